/*
 * Runs scene changes from the booted Game scene and checks their order: fade out, wait, clear,
 * load, fade in and swap. SetUp takes the transition's Animator from under the hub, and its state
 * hash tells which fade was started last. The hub is kept across loads, so that pointer stays
 * usable after the swap.
 */
#include <gtest/gtest.h>

#include "engine/animation/Animator.h"
#include "engine/data/Data.h"
#include "framework/BaseScene.h"
#include "framework/Managers.h"
#include "framework/SceneManagerEx.h"
#include "framework/UIManager.h"
#include "tests/support/GameFixture.h"

namespace {

class SceneManagerExTest : public test::GameTest {
protected:
    void SetUp() override {
        assets().SetRoot(MS_ASSETS_DIR);
        ASSERT_TRUE(eng::RegisterSceneFiles(engine(), MS_ASSETS_DIR));
        ASSERT_TRUE(engine().Boot("Game"));
        Step();
        transition = engine()
                         .Find("@Managers")
                         ->transform()
                         .Find("SceneTrasition")
                         ->gameObject()
                         .GetComponent<eng::Animator>();
        // A fatal failure in SetUp makes GoogleTest skip the test body, so State never
        // dereferences a null animator.
        ASSERT_NE(transition, nullptr);
    }
    int State() const { return transition->GetCurrentStateHash(); }
    eng::Animator* transition = nullptr;
};

TEST_F(SceneManagerExTest, FadeOutWaitClearLoadHeldThenFadeInAndActivate) {
    SceneManagerEx* scenes = Managers::Scene();
    eng::Ref<eng::GameObject> oldRoot(engine().Find("GameScene"));
    eng::Ref<eng::GameObject> kept(engine().Find("@Managers"));
    // Opened so that the clearing can be seen: the popup count has to stay 1 during the wait and
    // drop to 0 afterwards.
    ASSERT_NE(Managers::UI()->ShowPopupUI<UI_PopupInternet>(), nullptr);
    scenes->LoadScene(Define::Scene::Loading);
    EXPECT_EQ(State(), scenes->fadeOutHash);
    StepSeconds(0.45);
    EXPECT_EQ(Managers::UI()->popupCount(), 1u);  // nothing cleared before 500 ms
    EXPECT_TRUE(oldRoot);
    EXPECT_EQ(engine().activeScene().name(), "Game");
    StepSeconds(0.2);
    // Faded back in once the load reached 0.9; the swap follows at a frame's end.
    StepSeconds(0.1);
    EXPECT_EQ(State(), scenes->fadeInHash);
    EXPECT_EQ(Managers::UI()->popupCount(), 0u);
    EXPECT_EQ(transition->runtimeAnimatorController->Name(), "SceneTrasitionAnimator");
    EXPECT_FALSE(oldRoot);
    EXPECT_EQ(engine().activeScene().name(), "Loading");
    EXPECT_TRUE(kept);
    EXPECT_EQ(Managers::Scene()->CurrentScene()->SceneType(), Define::Scene::Loading);
    EXPECT_FALSE(scenes->isLoading());
}

TEST_F(SceneManagerExTest, ASecondLoadWhileOneRunsIsIgnoredWithOneLine) {
    Managers::Scene()->LoadScene(Define::Scene::Loading);
    // The second request is dropped, not queued: after a second the active scene is Loading, not
    // Game.
    Managers::Scene()->LoadScene(Define::Scene::Game);
    EXPECT_EQ(log().CountContaining("already under way"), 1);
    StepSeconds(1.0);
    EXPECT_EQ(engine().activeScene().name(), "Loading");
}

TEST_F(SceneManagerExTest, ASceneThatCannotLoadIsLoggedFadesBackInAndEnds) {
    // A failed load also has to clear the loading flag, or later calls would be turned away as
    // already under way.
    Managers::Scene()->LoadScene(Define::Scene::Unknown);
    StepSeconds(1.0);
    EXPECT_EQ(log().CountContaining("'Unknown' could not be loaded"), 1);
    EXPECT_EQ(State(), Managers::Scene()->fadeInHash);
    EXPECT_FALSE(Managers::Scene()->isLoading());
    EXPECT_EQ(engine().activeScene().name(), "Game");
}

}  // namespace
