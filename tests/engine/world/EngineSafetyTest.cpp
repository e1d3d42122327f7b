// What callbacks may do to the engine in the middle of its walks, and what the engine survives.
#include <gtest/gtest.h>

#include "engine/assets/Assets.h"
#include "tests/support/EngineFixture.h"

namespace {

// Calls back into the engine from component callbacks, coroutine frames and log sinks, then checks
// what is left afterwards. The fixture-based cases hang lambdas on a component that forwards its
// callbacks to them, so a test can destroy, create, load or start something at an exact point of a
// walk, and Step() then lets deferred work finish. The teardown cases build engines of their own,
// because what they check happens while an engine is being destroyed. The log case needs no engine
// at all.
class Hooks : public eng::Component {
public:
    // Calling an empty std::function throws, so each override tests its hook first; a test sets
    // only the ones it needs.
    std::function<void(Hooks&)> onStart, onUpdate, onDisable, onDestroy;
    void Start() override {
        if (onStart) onStart(*this);
    }
    void Update() override {
        if (onUpdate) onUpdate(*this);
    }
    void OnDisable() override {
        if (onDisable) onDisable(*this);
    }
    void OnDestroy() override {
        if (onDestroy) onDestroy(*this);
    }
};

class Holder : public eng::Component {
public:
    // A shared hold: the object lives at least as long as this component, and destroying the
    // component may release the last one.
    std::shared_ptr<eng::Object> held;
};

class EngineSafetyTest : public test::EngineTest {
protected:
    void SetUp() override {
        // Each builder makes one object with its own name, so Find("inA") or Find("inB") tells
        // which scene was built.
        engine().RegisterScene("A", 0, {nullptr, [](eng::Engine& e) { e.CreateBuilding("inA"); }});
        engine().RegisterScene("B", 1, {nullptr, [](eng::Engine& e) { e.CreateBuilding("inB"); }});
    }
    Hooks* MakeHooks(const char* name, eng::Transform* parent = nullptr) {
        return engine().CreateObject(name, parent)->AddComponent<Hooks>();
    }
};

TEST_F(EngineSafetyTest, DestroyingAComponentOfADyingTreeFromItsOnDestroyIsSafe) {
    Hooks* parent = MakeHooks("parent");
    Hooks* child = MakeHooks("child", &parent->transform());
    // Destroying the parent already takes the child along, so this asks for the child a second
    // time while the tree is being torn down. The count of 0 afterwards shows that both are gone.
    parent->onDestroy = [child](Hooks&) { eng::Engine::Get().Destroy(child); };
    engine().Destroy(&parent->gameObject());
    Step();
    EXPECT_EQ(engine().ObjectCount(), 0u);
}

TEST_F(EngineSafetyTest, ASceneLoadAskedForInsideAFrameSwapsAtItsEnd) {
    ASSERT_TRUE(engine().LoadScene("A"));
    int updatesAfterAsking = 0;
    Hooks* asker = MakeHooks("asker");
    Hooks* other = MakeHooks("other");
    // Start comes before either component's Update, so the request is already pending when both
    // updates run: one from asker and one from other make the 2 expected below.
    asker->onStart = [](Hooks&) { EXPECT_TRUE(eng::Engine::Get().LoadScene("B")); };
    asker->onUpdate = [&](Hooks&) { ++updatesAfterAsking; };
    other->onUpdate = [&](Hooks&) { ++updatesAfterAsking; };
    Step();
    EXPECT_EQ(updatesAfterAsking, 2);  // both still ran in the frame of the request
    EXPECT_EQ(engine().activeScene().name(), "B");
    EXPECT_NE(engine().Find("inB"), nullptr);
    EXPECT_EQ(engine().Find("asker"), nullptr);
}

TEST_F(EngineSafetyTest, ObjectsMadeWhileASceneUnloadsDoNotOutliveItUnseen) {
    ASSERT_TRUE(engine().LoadScene("A"));
    MakeHooks("maker")->onDestroy = [](Hooks&) { eng::Engine::Get().CreateObject("late"); };
    ASSERT_TRUE(engine().LoadScene("B"));
    // No Step lies between the load and this check, so "late" must be out of reach as soon as
    // LoadScene returns. The count after the Step then shows it is not lingering unnamed.
    EXPECT_EQ(engine().Find("late"), nullptr);
    Step();
    EXPECT_EQ(engine().ObjectCount(), 1u);  // inB
}

TEST_F(EngineSafetyTest, ChildrenAddedToADyingTreeGetTheirCallbacksAndTheirRoutinesStop) {
    test::Journal j;
    Hooks* parent = MakeHooks("parent");
    int ticks = 0;
    parent->onDisable = [&](Hooks& self) {
        Hooks* late = MakeHooks("late", &self.transform());
        late->gameObject().AddComponent<test::Probe>(&j);
        // The counter goes in as a parameter, not a capture: parameters are copied into the
        // coroutine frame, while the closure dies at the end of this statement and its captures
        // would dangle on a later resume.
        late->StartRoutine([](int* t) -> eng::Routine {
            for (;;) {
                ++*t;
                co_await eng::NextFrame{};
            }
        }(&ticks));
    };
    engine().Destroy(&parent->gameObject());
    Step(3);
    // The single tick is the run up to the first co_await. A routine that outlived its object
    // would be resumed during the three steps and count higher.
    EXPECT_EQ(ticks, 1);
    EXPECT_NE(std::find(j.lines.begin(), j.lines.end(), "late.OnDestroy"), j.lines.end());
    EXPECT_EQ(engine().ObjectCount(), 0u);
}

TEST_F(EngineSafetyTest, AChildTakenOutOfADyingTreeBeforeTheFlushStays) {
    eng::GameObject* parent = engine().CreateObject("parent");
    eng::GameObject* child = engine().CreateObject("child", &parent->transform());
    engine().Destroy(parent);
    EXPECT_TRUE(child->IsDestroyRequested());
    // The child was marked only through its parent, so leaving the tree before the flush clears
    // the mark.
    child->transform().SetParent(nullptr);
    EXPECT_FALSE(child->IsDestroyRequested());
    Step();
    EXPECT_TRUE(eng::Ref<eng::GameObject>(child));
    EXPECT_EQ(engine().Find("parent"), nullptr);
}

TEST_F(EngineSafetyTest, InstantiatingUnderItsOwnChildCopiesTheTreeOnce) {
    eng::GameObject* original = engine().CreateObject("tree");
    eng::GameObject* leaf = engine().CreateObject("leaf", &original->transform());
    // The target parent lies inside the source, so a copy that followed the live child list could
    // meet itself. The result is tree > leaf > copy > copied leaf, hence one child under each of
    // copy and leaf.
    eng::GameObject* copy = engine().Instantiate(*original, &leaf->transform());
    EXPECT_EQ(copy->transform().parent(), &leaf->transform());
    EXPECT_EQ(copy->transform().childCount(), 1);
    EXPECT_EQ(leaf->transform().childCount(), 1);
}

TEST_F(EngineSafetyTest, AComponentOnItsWayOutStillStopsWithItsObject) {
    test::Journal j;
    eng::GameObject* go = engine().CreateObject("go");
    test::Probe* p = go->AddComponent<test::Probe>(&j);
    engine().Destroy(p);
    // Drops what was logged so far, so the lists below hold only what SetActive and then the flush
    // cause. Until that flush the component is still attached and must hear that its object went
    // inactive.
    j.Clear();
    go->SetActive(false);
    EXPECT_EQ(j.lines, std::vector<std::string>{"go.OnDisable"});
    Step();
    EXPECT_EQ(j.lines, (std::vector<std::string>{"go.OnDisable", "go.OnDestroy"}));
}

TEST_F(EngineSafetyTest, BadDeltasAndScalesNeverPoisonTheClocks) {
    // NaN spreads through every sum it enters, so one bad delta added to a clock would spoil it
    // for good. The ordinary Step below then runs with the infinite scale already requested.
    engine().Step(std::numeric_limits<double>::quiet_NaN());
    engine().SetTimeScale(std::numeric_limits<float>::infinity());
    Step();
    EXPECT_TRUE(std::isfinite(engine().time().time));
    EXPECT_TRUE(std::isfinite(engine().time().unscaledTime));
}

eng::Routine Guarded(eng::Engine* e, eng::RoutineHandle* other) {
    // Stops another routine when this frame goes (at a stop or at teardown).
    struct Guard {
        eng::Engine* e;
        eng::RoutineHandle* other;
        // The loop below never ends, so this runs only when the coroutine frame is destroyed. It
        // then changes the set of routines while the engine is in the middle of stopping them.
        ~Guard() {
            e->StopRoutine(*other);
            e->StartTask([]() -> eng::Routine { co_await eng::NextFrame{}; }());
        }
    } guard{e, other};
    for (;;) co_await eng::NextFrame{};
}

TEST(EngineTeardown, FramesThatStopOrStartRoutinesAndHeldTemplatesGoQuietly) {
    eng::LogCapture log;
    {
        eng::Engine engine;
        eng::RoutineHandle helper;
        auto* owner = engine.CreateObject("owner")->AddComponent<Holder>();
        // The helper's handle is assigned only by the next statement; passing its address lets the
        // guard read the later value.
        owner->StartRoutine("guarded", Guarded(&engine, &helper));
        helper = owner->StartRoutine("helper", []() -> eng::Routine {
            for (;;) co_await eng::NextFrame{};
        }());
        // The last hold of a template sits on a component: teardown frees it with the objects.
        owner->held = eng::Assets::HoldTemplate(engine.CreateTemplate("Loose"));
        engine.Step(1.0 / 60);
        owner->gameObject().SetActive(false);  // stops both, running the guard once
        owner->gameObject().SetActive(true);
        owner->StartRoutine("guarded", Guarded(&engine, &helper));
    }
    EXPECT_EQ(eng::Engine::Current(), nullptr);
}

TEST(EngineTeardown, EnginesGoneOutOfOrderLeaveNoDanglingCurrent) {
    auto a = std::make_unique<eng::Engine>();
    auto b = std::make_unique<eng::Engine>();
    // The older engine goes first, so its end must not disturb Current, which belongs to the newer
    // one.
    a.reset();
    EXPECT_EQ(eng::Engine::Current(), b.get());
    b.reset();
    EXPECT_NE(eng::Engine::Current(), b.get());
}

TEST(LogSinks, ASinkThatAddsOrRemovesSinksIsSafe) {
    eng::LogCapture capture;
    int added = -1, seen = 0;
    int self = eng::Log::AddSink([&](eng::LogChannel, std::string_view) {
        // The -1 means nothing was added yet, so only the first message registers the second sink,
        // while the log is still delivering that message.
        if (added < 0) added = eng::Log::AddSink([&](eng::LogChannel, std::string_view) { ++seen; });
    });
    eng::Log::Info("one");
    eng::Log::Info("two");
    // Both sinks capture locals by reference, so they must be removed before this function
    // returns.
    eng::Log::RemoveSink(self);
    eng::Log::RemoveSink(added);
    EXPECT_EQ(seen, 1);  // added during "one": sees "two" only
    EXPECT_EQ(capture.Entries().size(), 2u);
}

}  // namespace
