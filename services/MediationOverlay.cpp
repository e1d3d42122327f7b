/*
 * Draws placeholder fullscreen and banner ads out of engine UI objects and holds at most one of
 * each in file-level references. ShowFullscreen builds the canvas tree and gives the reward
 * callback to a clock component, which counts down frame by frame, grants the reward and switches
 * on the hidden close button. That button's listener owns the close callback and takes the overlay
 * down. The references belong to the engine in g_engine, so the show and query calls run Adopt
 * first to drop those left from another engine.
 */
#include "services/MediationOverlay.h"

#include <cmath>
#include <string>
#include <utility>

#include <fmt/format.h>

#include "engine/core/Ref.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UIGraphics.h"
#include "engine/world/Engine.h"

namespace svc {
namespace {

// Runs a fullscreen placeholder: counts real time down, then grants the reward and shows the close.
class FullscreenClock final : public eng::Component {
public:
    MediationOverlay::Kind kind = MediationOverlay::Kind::Interstitial;
    bool grantsReward = false;
    // Seconds left; zero or less means the countdown is over. It must start above zero, or Update
    // returns at once and neither the reward nor the close button ever comes.
    float remaining = 0;
    // Emptied as it is called, so one overlay grants at most one reward.
    std::function<void()> onReward;
    eng::Ref<eng::Text> countdown;
    eng::Ref<eng::GameObject> close;

    void Update() override {
        if (remaining <= 0) return;
        remaining -= eng::Time::unscaledDeltaTime();
        if (remaining > 0) {
            // Rounding up keeps the number at 1 or more while time is left: 4.2 seconds shows 5
            // and 0.3 shows 1.
            if (auto* t = countdown.Get())
                t->text =
                    fmt::format("{} {}", kind == MediationOverlay::Kind::Rewarded ? "Reward in" : "Close in",
                                static_cast<int>(std::ceil(remaining)));
            return;
        }
        if (auto* t = countdown.Get())
            t->text = kind == MediationOverlay::Kind::Rewarded && grantsReward ? "Reward granted" : "";
        // The reward is given before the close button is switched on, so onReward comes ahead of
        // any onClosed. An interstitial never gets here with a reward, whatever grantsReward says.
        if (kind == MediationOverlay::Kind::Rewarded && grantsReward && onReward)
            std::exchange(onReward, {})();
        if (auto* go = close.Get()) go->SetActive(true);
    }
};

// The engine the objects below were made in: a reference is only meaningful there.
eng::Engine* g_engine = nullptr;
eng::Ref<eng::GameObject> g_fullscreen;
eng::Ref<eng::Button> g_close;
eng::Ref<eng::GameObject> g_banner;
// Means something only while g_banner refers to a strip.
BannerPosition g_bannerPosition = BannerPosition::BottomCenter;

eng::GameObject* Child(eng::GameObject& parent, const char* name) {
    return eng::Engine::Get().CreateObject(name, &parent.transform());
}

// Equal anchors give a box of exactly `size` hung on that point of the parent; anchors {0,0} and
// {1,1} with a zero size stretch it over the whole parent. ApplyLayout comes last so that it works
// from the new values.
eng::RectTransform* Place(eng::GameObject& go, glm::vec2 anchorMin, glm::vec2 anchorMax, glm::vec2 pivot,
                          glm::vec2 position, glm::vec2 size) {
    auto* rt = go.GetOrAddComponent<eng::RectTransform>();
    rt->anchorMin = anchorMin;
    rt->anchorMax = anchorMax;
    rt->pivot = pivot;
    rt->anchoredPosition = position;
    rt->sizeDelta = size;
    rt->ApplyLayout();
    return rt;
}

eng::Text* Label(eng::GameObject& go, std::string text, int size, eng::Color color) {
    auto* t = go.AddComponent<eng::Text>();
    t->text = std::move(text);
    t->fontSize = size;
    t->color = color;
    t->alignment = eng::TextAnchor::MiddleCenter;
    // The text takes no pointer hits. The "X" label stretches over the whole close button, and the
    // hit has to land on the button behind it.
    t->raycastTarget = false;
    return t;
}

// A root canvas above the game, scaled like a phone screen of 360 x 640 points.
eng::GameObject* Root(const char* name, int order) {
    eng::Engine& engine = eng::Engine::Get();
    eng::GameObject* root = engine.CreateObject(name);
    auto* canvas = root->AddComponent<eng::Canvas>();
    canvas->sortingOrder = order;
    auto* scaler = root->AddComponent<eng::CanvasScaler>();
    scaler->uiScaleMode = eng::ScaleMode::ScaleWithScreenSize;
    scaler->referenceResolution = {360.0f, 640.0f};
    // Expand keeps the full 360 x 640 area on screen at other aspect ratios, so the 320-point-wide
    // texts and banner still fit.
    scaler->screenMatchMode = eng::ScreenMatchMode::Expand;
    root->AddComponent<eng::GraphicRaycaster>();
    engine.DontDestroyOnLoad(root);
    return root;
}

// Destroys the object only if the current engine is the one it was made in; otherwise just lets go
// of the reference. The reference is empty afterwards in both cases.
void DestroyRef(eng::Ref<eng::GameObject>& ref) {
    if (eng::Engine::Current() && eng::Engine::Current() == g_engine)
        if (auto* go = ref.Get()) eng::Engine::Get().Destroy(go);
    ref.Reset();
}

// Forgets references made in another engine (a test's earlier engine).
void Adopt() {
    // With no current engine the references are dropped as well and g_engine becomes null.
    if (g_engine == eng::Engine::Current()) return;
    g_fullscreen.Reset();
    g_close.Reset();
    g_banner.Reset();
    g_engine = eng::Engine::Current();
}

}  // namespace

void MediationOverlay::ShowFullscreen(Kind kind, bool grantsReward, std::function<void()> onReward,
                                      std::function<void()> onClosed) {
    // Without an engine nothing is drawn and both callbacks are discarded uncalled.
    if (!eng::Engine::Current()) return;
    // Has to come before anything is created: it ties the new references to this engine. With an
    // outdated g_engine, DestroyRef would later forget the overlay without destroying it.
    Adopt();
    DestroyRef(g_fullscreen);
    const bool rewarded = kind == Kind::Rewarded;
    eng::GameObject* root = Root("MediationFullscreenAd", kFullscreenOrder);

    eng::GameObject* backdrop = Child(*root, "Backdrop");
    Place(*backdrop, {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0});
    backdrop->AddComponent<eng::Image>()->color =
        rewarded ? eng::Color{0.10f, 0.16f, 0.30f, 0.96f} : eng::Color{0.12f, 0.12f, 0.14f, 0.96f};

    eng::GameObject* title = Child(*root, "Title");
    Place(*title, {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 60}, {320, 60});
    Label(*title, rewarded ? "Rewarded ad" : "Interstitial ad", 30, eng::colors::white);

    eng::GameObject* note = Child(*root, "Note");
    Place(*note, {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 15}, {320, 30});
    Label(*note, "test placeholder", 16, eng::Color{0.75f, 0.75f, 0.8f, 1.0f});

    eng::GameObject* count = Child(*root, "Countdown");
    Place(*count, {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, -40}, {320, 40});
    eng::Text* countText = Label(*count, "", 22, eng::Color{1.0f, 0.85f, 0.3f, 1.0f});

    eng::GameObject* close = Child(*root, "Close");
    // Anchor and pivot both sit in the top right corner, so the offset of -12 leaves the 44 x 44
    // button 12 points inside both edges.
    Place(*close, {1, 1}, {1, 1}, {1, 1}, {-12, -12}, {44, 44});
    close->AddComponent<eng::Image>()->color = eng::Color{0.92f, 0.92f, 0.92f, 1.0f};
    auto* button = close->AddComponent<eng::Button>();
    eng::GameObject* cross = Child(*close, "Label");
    Place(*cross, {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0});
    Label(*cross, "X", 24, eng::Color{0.1f, 0.1f, 0.1f, 1.0f});
    // Stays inactive until the clock ends, which is also why CloseButton returns null until then.
    close->SetActive(false);

    // Added once the countdown text and close button exist, and filled in completely before the
    // direct Update call, which would return early while `remaining` is still 0.
    auto* clock = root->AddComponent<FullscreenClock>();
    clock->kind = kind;
    clock->grantsReward = grantsReward;
    clock->remaining = rewarded ? kRewardedCountdown : kInterstitialCountdown;
    clock->onReward = std::move(onReward);
    clock->countdown = countText;
    clock->close = close;
    clock->Update();  // the first countdown text at once (no time has passed)

    g_fullscreen = root;
    g_close = button;
    // The listener keeps its own reference to this overlay, to tell it from a later one.
    const eng::Ref<eng::GameObject> self = root;
    button->onClick.AddListener([self, onClosed = std::move(onClosed)]() mutable {
        // A click from an overlay that has been replaced or cleared does nothing, so it cannot
        // take down its successor.
        if (!(g_fullscreen == self)) return;
        // The overlay is forgotten before onClosed runs, so the callback finds FullscreenShowing
        // false and may show the next ad without it being removed here.
        DestroyRef(g_fullscreen);
        g_close.Reset();
        if (onClosed) std::exchange(onClosed, {})();
    });
}

eng::Button* MediationOverlay::CloseButton() {
    Adopt();
    eng::Button* b = g_close.Get();
    return b && b->gameObject().activeInHierarchy() ? b : nullptr;
}

bool MediationOverlay::FullscreenShowing() {
    Adopt();
    return static_cast<bool>(g_fullscreen);
}

void MediationOverlay::ShowBannerStrip(BannerPosition position) {
    if (!eng::Engine::Current()) return;
    Adopt();
    // Asking again for the same position keeps the existing strip; another position builds a new
    // one.
    if (g_banner && g_bannerPosition == position) return;
    DestroyRef(g_banner);
    g_bannerPosition = position;
    eng::GameObject* root = Root("MediationBannerAd", kBannerOrder);
    const int v = static_cast<int32_t>(position);
    // Rows: top (0..2), middle (3..5), bottom (6..8); columns left, centre, right as the name says.
    float y = v <= 2 ? 1.0f : v >= 6 ? 0.0f : 0.5f;
    // Only the left and right names move x away from the centre. A centred position with value 7
    // ends up with x = 0.5 and y = 0.
    float x = 0.5f;
    if (position == BannerPosition::TopLeft || position == BannerPosition::CenterLeft ||
        position == BannerPosition::BottomLeft)
        x = 0.0f;
    if (position == BannerPosition::TopRight || position == BannerPosition::CenterRight ||
        position == BannerPosition::BottomRight)
        x = 1.0f;
    eng::GameObject* strip = Child(*root, "Strip");
    // Using the same point for anchors and pivot keeps the strip inside the canvas: at {0.5, 0}
    // its bottom edge lies on the canvas bottom, and at {1, 1} its top right corner meets the
    // canvas corner.
    Place(*strip, {x, y}, {x, y}, {x, y}, {0, 0}, {320, 50});
    strip->AddComponent<eng::Image>()->color = eng::Color{0.98f, 0.80f, 0.20f, 1.0f};
    eng::GameObject* label = Child(*strip, "Label");
    Place(*label, {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0});
    Label(*label, "Banner ad (test)", 18, eng::Color{0.15f, 0.12f, 0.05f, 1.0f});
    g_banner = root;
}

// The remembered position stays, but with g_banner empty the next show builds a strip even at that
// same position. DestroyRef does its own engine check, so Adopt isn't needed here.
void MediationOverlay::HideBannerStrip() {
    DestroyRef(g_banner);
}

bool MediationOverlay::BannerStripShowing() {
    Adopt();
    return static_cast<bool>(g_banner);
}

void MediationOverlay::Clear() {
    DestroyRef(g_fullscreen);
    // The button belongs to the overlay just destroyed, so its reference goes too.
    g_close.Reset();
    DestroyRef(g_banner);
}

}  // namespace svc
