/*
 * Carries out small helpers on numbers, transforms, particle systems and buttons. The numeric ones
 * walk a span, and each Average builds on the matching Sum. The position setters write either a
 * transform's world position or a rectangle's anchored one, depending on the overload. The button
 * helper relies on the Managers hub for its animation controller and its haptic.
 */
#include "framework/Extension.h"

#include "engine/animation/Animator.h"
#include "engine/render/ParticleSystem.h"
#include "engine/ui/Button.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UIGraphics.h"
#include "framework/Managers.h"
#include "framework/ResourceManager.h"
#include "framework/UI_Base.h"
#include "gameplay/GameManager.h"

int32_t Extension::Sum(std::span<const int32_t> values) {
    // Adding as unsigned makes overflow well defined, where signed overflow would be undefined
    // behaviour: 2147483647 + 1 comes back as -2147483648.
    uint32_t sum = 0;
    for (int32_t v : values) sum += static_cast<uint32_t>(v);
    return static_cast<int32_t>(sum);
}

float Extension::Sum(std::span<const float> values) {
    float sum = 0;
    for (float v : values) sum += v;
    return sum;
}

double Extension::Sum(std::span<const double> values) {
    double sum = 0;
    for (double v : values) sum += v;
    return sum;
}

float Extension::Average(std::span<const int32_t> values) {
    if (values.empty()) return std::numeric_limits<float>::quiet_NaN();
    // Both sides become float before the division, so the fraction survives: {1, 2} gives 3 / 2 =
    // 1.5.
    return static_cast<float>(Sum(values)) / static_cast<float>(values.size());
}

float Extension::Average(std::span<const float> values) {
    if (values.empty()) return std::numeric_limits<float>::quiet_NaN();
    return Sum(values) / static_cast<float>(values.size());
}

double Extension::Average(std::span<const double> values) {
    if (values.empty()) return std::numeric_limits<double>::quiet_NaN();
    return Sum(values) / static_cast<double>(values.size());
}

void Extension::SetPositionX(eng::Transform& t, float x) {
    glm::vec3 p = t.position();
    t.SetPosition({x, p.y, p.z});
}
void Extension::SetPositionY(eng::Transform& t, float y) {
    glm::vec3 p = t.position();
    t.SetPosition({p.x, y, p.z});
}
void Extension::SetPositionZ(eng::Transform& t, float z) {
    glm::vec3 p = t.position();
    t.SetPosition({p.x, p.y, z});
}

// A rectangle's anchored 3D position is its anchored position with the placement's own local z.
void Extension::SetPositionX(eng::RectTransform& t, float x) {
    t.anchoredPosition.x = x;
}
void Extension::SetPositionY(eng::RectTransform& t, float y) {
    t.anchoredPosition.y = y;
}
void Extension::SetPositionZ(eng::RectTransform& t, float z) {
    glm::vec3 p = t.transform().localPosition();
    t.transform().SetLocalPosition({p.x, p.y, z});
}

void Extension::SetAlpha(eng::Graphic& graphic, float alpha) {
    eng::Color c = graphic.color;
    c.a = alpha;
    graphic.color = c;
}

void Extension::PlayAllParticle(eng::ParticleSystem& ps) {
    std::vector<eng::ParticleSystem*> all;
    ps.gameObject().GetComponentsInChildren(all, false);
    // ps is started here only when it is not first in the list, an empty list included; when it is
    // first, the loop below starts it.
    if (all.empty() || all.front() != &ps) ps.Play(false);
    for (eng::ParticleSystem* p : all) p->Play(false);
}

void Extension::StopAllParticle(eng::ParticleSystem& ps) {
    std::vector<eng::ParticleSystem*> all;
    ps.gameObject().GetComponentsInChildren(all, false);
    if (all.empty() || all.front() != &ps) ps.Stop(false);
    for (eng::ParticleSystem* p : all) p->Stop(false);
}

void Extension::AddButtonEvent(eng::Button* button, std::function<void()> action, bool isAni) {
    if (!button) return;
    // Removing first means a second call swaps the action instead of making one click run both.
    button->onClick.RemoveAllListeners();
    button->onClick.AddListener(std::move(action));
    if (!isAni) return;
    button->transition = eng::Transition::Animation;
    eng::Animator* animator = GetOrAddComponent<eng::Animator>(&button->gameObject());
    animator->runtimeAnimatorController =
        Managers::Resource()->Load<eng::AnimatorController>("ButtonAnimation");
    // Game() is null while the hub is still being built and has no GameManager yet; the haptic is
    // then skipped.
    if (GameManager* game = Managers::Game()) game->Haptic(eng::HapticPreset::LightImpact);
}
