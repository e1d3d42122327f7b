// The game's own animator controllers (assets/): the button press, the next button's pulse and the
// scene change's fade, played on objects made in the test and watched frame by frame.
#include <algorithm>
#include <vector>

#include <gtest/gtest.h>

#include "engine/EngineKinds.h"
#include "engine/animation/Animator.h"
#include "engine/assets/Assets.h"
#include "engine/input/Input.h"
#include "engine/platform/Screen.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UIGraphics.h"
#include "tests/support/EngineFixture.h"

namespace {

using eng::Animator;
using eng::AnimatorController;

// Sets up a screen with an event system and a canvas that takes pointer input, so injected presses
// reach a button the way real ones do and the button drives its animator itself.
class AuthoredControllersTest : public test::EngineTest {
protected:
    AuthoredControllersTest() {
        eng::RegisterEngineKinds();
        // kCenter is half of this size. If one changes the other has to follow, or the presses
        // miss the button.
        eng::Screen::SetSize(540, 960);
        engine().Service<eng::Assets>().SetRoot(MS_ASSETS_DIR);
        engine().CreateObject("EventSystem")->AddComponent<eng::EventSystem>();
        canvas = engine().CreateObject("Canvas");
        canvas->AddComponent<eng::Canvas>();
        canvas->AddComponent<eng::GraphicRaycaster>();
    }
    std::shared_ptr<AnimatorController> Load(const char* name) {
        auto c = engine().Service<eng::Assets>().Load<AnimatorController>(name);
        EXPECT_NE(c, nullptr) << name;
        return c;
    }
    // A button in the middle of the screen whose press plays `controller`.
    eng::Button* MakeButton(const char* controller) {
        eng::GameObject* go = engine().CreateObject("Button", &canvas->transform());
        go->AddComponent<eng::RectTransform>()->SetSizeDelta({200, 100});
        // Gives the button a graphic for the raycaster to hit.
        go->AddComponent<eng::Image>();
        auto* button = go->AddComponent<eng::Button>();
        // Makes the button report its changes as triggers on the animator; the tests themselves
        // never set one.
        button->transition = eng::Transition::Animation;
        go->AddComponent<Animator>()->runtimeAnimatorController = Load(controller);
        return button;
    }
    // The x scale after each of `frames` frames.
    std::vector<float> Scales(eng::GameObject* go, int frames) {
        // Entry i is the scale after frame i + 1, so at 60 frames a second index 29 stands for 0.5
        // s.
        std::vector<float> out;
        for (int i = 0; i < frames; ++i) {
            Step();
            out.push_back(go->transform().localScale().x);
        }
        return out;
    }

    eng::GameObject* canvas = nullptr;
    static constexpr glm::vec2 kCenter{270, 480};
};

TEST_F(AuthoredControllersTest, AButtonPopsInShrinksWhilePressedAndSpringsBack) {
    eng::Button* button = MakeButton("ButtonAnimation");
    eng::GameObject* go = &button->gameObject();
    // Twelve frames, 0.2 s, cover the whole entrance: it starts small, shoots past full size and
    // settles at 1.
    std::vector<float> start = Scales(go, 12);
    EXPECT_LT(start.front(), 0.95f);
    EXPECT_GT(*std::max_element(start.begin(), start.end()), 1.02f) << "a small overshoot";
    EXPECT_FLOAT_EQ(start.back(), 1.0f);

    eng::Input::InjectPointerDown(kCenter);
    std::vector<float> held = Scales(go, 8);
    // The second frame already has to show the press, which leaves the first for the input to
    // arrive.
    EXPECT_LT(held[1], 1.0f);
    EXPECT_FLOAT_EQ(held.back(), 0.9f) << "held pressed";
    eng::Input::InjectPointerUp(kCenter);
    std::vector<float> released = Scales(go, 12);
    EXPECT_FLOAT_EQ(released.back(), 1.0f);
    // A trigger the controller lacks would be logged as a missing parameter, so a silent log shows
    // that the names in the button and in the asset agree.
    EXPECT_EQ(log().CountContaining("Animator"), 0) << "every trigger the button sets exists";
}

TEST_F(AuthoredControllersTest, TheNextButtonPulsesUntilPressed) {
    eng::Button* button = MakeButton("NextBtn");
    eng::GameObject* go = &button->gameObject();
    // Two seconds, long enough for two pulses: peaks at 0.5 s and 1.5 s with the normal size
    // between them at 1 s.
    std::vector<float> pulse = Scales(go, 120);
    EXPECT_NEAR(pulse[29], 1.12f, 1e-3f) << "biggest half-way through its second";
    EXPECT_NEAR(pulse[59], 1.0f, 1e-3f);
    EXPECT_NEAR(pulse[89], 1.12f, 1e-3f) << "and again";
    eng::Input::InjectPointerDown(kCenter);
    EXPECT_FLOAT_EQ(Scales(go, 10).back(), 0.9f);
    eng::Input::InjectPointerUp(kCenter);
    std::vector<float> after = Scales(go, 30);
    // After the release the pulse has to begin anew: 30 frames later it is near its peak again.
    // The wider tolerance leaves room for a frame or so spent on the release.
    EXPECT_NEAR(after.back(), 1.12f, 1e-2f) << "the pulse starts again";
    EXPECT_EQ(log().CountContaining("Animator"), 0);
}

TEST_F(AuthoredControllersTest, TheSceneChangeFadesItsImageOutAndInOnRealTime) {
    auto original = engine().Service<eng::Assets>().Load<eng::GameObject>("SceneTrasition");
    ASSERT_NE(original, nullptr);
    eng::GameObject* go = engine().Instantiate(*original);
    auto* fade = go->transform().Find("Fade")->gameObject().GetComponent<eng::Image>();
    auto* animator = go->GetComponent<Animator>();
    ASSERT_NE(fade, nullptr);
    ASSERT_NE(animator, nullptr);
    engine().SetTimeScale(0);  // the fade runs behind a paused game too

    Step();
    EXPECT_GT(fade->color.a, 0.9f) << "the first scene fades in from black";
    StepSeconds(0.25);
    // 16 frames, or 0.267 s, into a fade of half a second, the alpha is about 0.47, inside the
    // tolerance.
    EXPECT_NEAR(fade->color.a, 0.5f, 0.05f);
    StepSeconds(0.3);
    EXPECT_EQ(fade->color.a, 0.0f);

    animator->Play("FadeOut");
    std::vector<float> alpha;
    // 32 frames are 0.53 s, slightly more than the fade, so the last entries show the value held
    // at its end.
    for (int i = 0; i < 32; ++i) {
        Step();
        alpha.push_back(fade->color.a);
    }
    EXPECT_TRUE(std::is_sorted(alpha.begin(), alpha.end())) << "darkens steadily";
    // Index 14 is the 15th frame, 0.25 s, half-way through the fade.
    EXPECT_NEAR(alpha[14], 0.5f, 0.02f);
    EXPECT_EQ(alpha.back(), 1.0f) << "black when the old scene goes";
    EXPECT_EQ(fade->color.r + fade->color.g + fade->color.b, 0.0f);
    EXPECT_FALSE(fade->raycastTarget) << "the fade never takes a touch";
    animator->Play("FadeIn");
    StepSeconds(0.55);
    EXPECT_EQ(fade->color.a, 0.0f);
}

}  // namespace
