/*
 * Covers registering, loading and swapping scenes that are built by code. SetUp registers three
 * scenes, and the tests load them by name, by build index, in the background or through Boot. They
 * then look at which objects survived, how often "Level" was built and which callbacks its probe
 * wrote. A direct LoadScene does its work inside the call, while LoadSceneAsync returns an
 * operation that moves on with Step.
 */
#include <gtest/gtest.h>

#include "tests/support/EngineFixture.h"

namespace {

class SceneTest : public test::EngineTest {
protected:
    void SetUp() override {
        // Two code-built scenes; "Level" counts how often it is built.
        engine().RegisterScene("Menu", 0, {nullptr, [](eng::Engine& e) {
                                               auto* go = e.CreateBuilding("menuRoot");
                                               go->AddComponent<test::Probe>(nullptr);
                                           }});
        engine().RegisterScene("Level", 1, {nullptr, [this](eng::Engine& e) {
                                                ++builds;
                                                // The builder does not call FinishBuilding itself.
                                                // The load does the finishing, and Awake and
                                                // OnEnable reach the journal at the swap.
                                                auto* go = e.CreateBuilding("levelRoot");
                                                go->AddComponent<test::Probe>(&journal);
                                                e.CreateBuilding("levelChild", &go->transform());
                                            }});
        // Its first function fails and gives a reason, so LoadScene returns false and the reason
        // shows up in the log. There is no builder to fall back on.
        engine().RegisterScene("Broken", 2,
                               {[](std::string& error) {
                                    error = "bad data";
                                    return false;
                                },
                                nullptr});
    }
    int builds = 0;
    // A member, because the "Level" builder captures the fixture and may run in a later Step.
    test::Journal journal;
};

TEST_F(SceneTest, RegistryByNameAndBuildIndex) {
    EXPECT_TRUE(engine().HasScene("Menu"));
    EXPECT_EQ(engine().SceneNameAt(1), "Level");
    // An index with no scene gives an empty name and no error.
    EXPECT_EQ(engine().SceneNameAt(7), "");
    ASSERT_TRUE(engine().LoadScene(1));
    EXPECT_EQ(engine().activeScene().name(), "Level");
    EXPECT_EQ(engine().activeScene().buildIndex(), 1);
    EXPECT_NE(engine().Find("levelChild"), nullptr);
}

TEST_F(SceneTest, UnknownOrBrokenSceneIsAClearErrorNotACrash) {
    EXPECT_FALSE(engine().LoadScene("Nope"));
    EXPECT_FALSE(engine().LoadScene(42));
    EXPECT_FALSE(engine().LoadScene("Broken"));
    EXPECT_EQ(log().CountContaining("'Nope' could not be loaded"), 1);
    EXPECT_EQ(log().CountContaining("bad data"), 1);
    // Even a failed request returns an operation. It is already done and marked failed, so a
    // caller can ask it at once without stepping.
    auto op = engine().LoadSceneAsync("Nope");
    EXPECT_TRUE(op->isDone());
    EXPECT_TRUE(op->failed());
}

TEST_F(SceneTest, SingleLoadDestroysAllButKeptObjectsAndNewObjectsGoToTheActiveScene) {
    ASSERT_TRUE(engine().LoadScene("Menu"));
    eng::GameObject* kept = engine().CreateObject("kept");
    // Made while "Menu" is active, the object would go with that scene. This call puts it in the
    // persistent scene, which a single load leaves alone.
    engine().DontDestroyOnLoad(kept);
    eng::Ref<eng::GameObject> menuRoot(engine().Find("menuRoot"));
    ASSERT_TRUE(menuRoot);
    ASSERT_TRUE(engine().LoadScene("Level"));
    // No Step in between: unlike a destroy request, a scene load has removed the old objects by
    // the time it returns.
    EXPECT_FALSE(menuRoot);
    EXPECT_NE(engine().Find("kept"), nullptr);
    EXPECT_EQ(kept->scene(), &engine().persistentScene());
    eng::GameObject* fresh = engine().CreateObject("fresh");
    EXPECT_EQ(fresh->scene(), &engine().activeScene());
}

TEST_F(SceneTest, BackgroundLoadHoldsAtNinetyPercentUntilActivationIsAllowed) {
    ASSERT_TRUE(engine().LoadScene("Menu"));
    eng::Ref<eng::GameObject> menuRoot(engine().Find("menuRoot"));
    auto op = engine().LoadSceneAsync("Level");
    // Set before the first frame, so that the load cannot swap scenes before it is held back.
    op->SetAllowSceneActivation(false);
    Step(10);
    EXPECT_FLOAT_EQ(op->progress(), 0.9f);
    EXPECT_FALSE(op->isDone());
    EXPECT_TRUE(menuRoot);
    // The builder runs only at the swap, so while the load is held the old scene stays whole and
    // nothing of the new one exists.
    EXPECT_EQ(builds, 0);

    op->SetAllowSceneActivation(true);
    Step();
    EXPECT_TRUE(op->isDone());
    EXPECT_FLOAT_EQ(op->progress(), 1.0f);
    EXPECT_FALSE(menuRoot);
    EXPECT_EQ(builds, 1);
    // The new scene's objects were called back at the swap; they start in the next frame.
    EXPECT_EQ(journal.lines, (std::vector<std::string>{"levelRoot.Awake", "levelRoot.OnEnable"}));
    Step();
    EXPECT_EQ(journal.lines[2], "levelRoot.Start");
}

// Takes the shared pointer by value: the coroutine's copy keeps the operation alive while it
// waits, after the caller's temporary is gone.
eng::Routine AwaitLoad(std::shared_ptr<eng::AsyncOperation> op, bool* done) {
    co_await *op;
    *done = true;
}

TEST_F(SceneTest, ARoutineCanAwaitALoadAndAKeptOwnerSurvivesIt) {
    eng::GameObject* keeper = engine().CreateObject("keeper");
    // Without this the load would destroy the owner, and its routine would stop before it could
    // set the flag.
    engine().DontDestroyOnLoad(keeper);
    bool done = false;
    keeper->AddComponent<test::Probe>()->StartRoutine(AwaitLoad(engine().LoadSceneAsync("Level"), &done));
    Step(3);
    EXPECT_TRUE(done);
}

TEST_F(SceneTest, StartHooksRunAroundTheFirstLoad) {
    std::vector<std::string> order;
    // Looks for "levelRoot" to tell which side of the load it is on, so the first line is
    // "before:empty".
    eng::RegisterStartHook(eng::StartPoint::BeforeSceneLoad, [&] {
        order.push_back(std::string("before:") + (engine().Find("levelRoot") ? "scene" : "empty"));
    });
    eng::RegisterStartHook(eng::StartPoint::AfterSceneLoad, [&] {
        // The frame count in the line shows that Boot runs this hook before any frame:
        // "after:scene:0".
        order.push_back(std::string("after:") + (engine().Find("levelRoot") ? "scene" : "empty") + ":" +
                        std::to_string(engine().time().frameCount));
    });
    ASSERT_TRUE(engine().Boot("Level"));
    EXPECT_EQ(order, (std::vector<std::string>{"before:empty", "after:scene:0"}));
}

}  // namespace
