/*
 * Runs a gate whose number starts at random, grows with each bullet and is spent when the runner
 * passes. OnEnable draws the values and fills panelMat before the first SetPanel, which writes
 * that list back to the renderer. Later changes to Rate go through SetFireRate, so sign,
 * background and text stay in step with it.
 */
#include "gameplay/run/FireRate.h"

#include <string>

#include "engine/physics/Collider.h"
#include "engine/tween/Tween.h"
#include "engine/world/Engine.h"
#include "framework/Managers.h"
#include "framework/ResourceManager.h"
#include "gameplay/GameManager.h"

namespace {
constexpr size_t kSignSlot = 1;
const eng::Color kGreen{0, 1, 0, 1};
const eng::Color kRed{1, 0, 0, 1};
}  // namespace

eng::MeshRenderer* FireRate::Renderer() const {
    if (auto* own = GetComponent<eng::MeshRenderer>()) return own;
    return gameObject().GetComponentInChildren<eng::MeshRenderer>(true);
}

void FireRate::OnEnable() {
    eng::Random& random = eng::Engine::Get().random();
    Rate = random.Range(-100, 150);
    _dmg = random.Range(1, 4);
    const eng::MeshRenderer* renderer = Renderer();
    // Without a renderer the list starts empty, and SetPanel grows it to two slots.
    panelMat = renderer ? renderer->sharedMaterials : std::vector<std::shared_ptr<eng::Material>>{};
    SetPanel();
}

void FireRate::SetFireRate(int dmg) {
    Rate += dmg;
    SetPanel();
}

void FireRate::SetPanel() {
    const bool up = Rate >= 0;
    // Only this gate's list changes: the shared "Green" or "Red" goes into its own sign slot.
    if (panelMat.size() <= kSignSlot) panelMat.resize(kSignSlot + 1);
    panelMat[kSignSlot] = Managers::Resource()->Load<eng::Material>(up ? "Green" : "Red");
    if (eng::MeshRenderer* renderer = Renderer()) renderer->sharedMaterials = panelMat;
    if (eng::SpriteRenderer* background = backGround.Get()) background->color = up ? kGreen : kRed;
    if (eng::Text3D* text = rateText.Get()) {
        // A negative number already brings its own minus sign; zero counts as up and reads "+0".
        text->text = up ? "+" + std::to_string(Rate) : std::to_string(Rate);
        eng::Transform& t = text->transform();
        eng::Tweens::KillTweensOf(t);
        t.SetLocalScale(glm::vec3(0.1f));
        eng::Tweens::ScaleTo(t, 0.12f, 0.1f).SetLoops(2, eng::LoopType::Yoyo).SetEase(eng::Ease::OutCubic);
    }
}

void FireRate::OnTriggerEnter(eng::Collider& other) {
    eng::GameObject& go = other.gameObject();
    if (go.CompareTag("Bullet")) {
        SetFireRate(_dmg);
        Managers::Resource()->Destroy(&go);
    }
    if (go.CompareTag("Player")) {
        // Each point takes 0.002 off the interval, held within 0.05 to 0.5: from 0.3, a Rate of 50
        // gives 0.2 and a Rate of -100 gives 0.5.
        Managers::Game()->SetFireRateInaterval(Rate);
        Managers::Resource()->Destroy(&gameObject());
    }
}
