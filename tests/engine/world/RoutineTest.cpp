/*
 * Checks when coroutines run, wait, nest and stop. StartRoutine runs the first step inside the
 * call, and later steps come from the engine's frames, so the tests start a routine, advance with
 * Step or StepSeconds and read counters the routine has written through pointers. Those counters
 * are locals of the test and must outlive the routine's last resume. A routine belongs to its
 * component and ends with the deactivation or destruction of the object, while StartTask runs one
 * without such an owner.
 */
#include <array>
#include <atomic>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/EngineFixture.h"

namespace {

class RoutineTest : public test::EngineTest {
protected:
    // Each call makes a new object, so two owners can be deactivated or destroyed apart from each
    // other.
    eng::Component* Owner(const char* name = "owner") {
        return engine().CreateObject(name)->AddComponent<test::Probe>();
    }
};

// Pushes before it waits. With n = 3 the start gives 0 and the next two frames 1 and 2, and a
// third frame is needed to leave the loop and end.
eng::Routine Count(std::vector<int>* out, int n) {
    for (int i = 0; i < n; ++i) {
        out->push_back(i);
        co_await eng::NextFrame{};
    }
}

TEST_F(RoutineTest, FirstStepRunsInsideTheCallThenOnePerFrame) {
    std::vector<int> seen;
    Owner()->StartRoutine("count", Count(&seen, 3));
    EXPECT_EQ(seen, std::vector<int>{0});
    Step();
    EXPECT_EQ(seen, (std::vector<int>{0, 1}));
    Step(5);
    EXPECT_EQ(seen, (std::vector<int>{0, 1, 2}));
    EXPECT_EQ(engine().RoutineCount(), 0u);
}

// Parameters are copied into the coroutine's own frame, so a temporary wait passed by the caller
// stays valid across the suspension.
eng::Routine WaitThen(eng::Routine* unused, auto wait, int* done) {
    co_await wait;
    ++*done;
}

TEST_F(RoutineTest, GameTimeWaitStandsStillAtTimeScaleZeroRealTimeGoesOn) {
    int game = 0, real = 0;
    eng::Component* c = Owner();
    c->StartRoutine(WaitThen(nullptr, eng::WaitForSeconds{0.5f}, &game));
    c->StartRoutine(WaitThen(nullptr, eng::WaitForSecondsRealtime{0.5f}, &real));
    // Set after both routines have begun waiting, so it is the clock that stops, not the start.
    // Two seconds of frames then add nothing to game time.
    engine().SetTimeScale(0);
    StepSeconds(2.0);
    EXPECT_EQ(game, 0);
    EXPECT_EQ(real, 1);
    engine().SetTimeScale(1);
    // Game time starts counting only now: 0.4 s falls short of 0.5 s, and the further 0.1 s
    // reaches it.
    StepSeconds(0.4);
    EXPECT_EQ(game, 0);
    StepSeconds(0.1);
    EXPECT_EQ(game, 1);
}

TEST_F(RoutineTest, WaitsEndAtTheRightFrame) {
    // 0.5 s at 60 fps: due on the 30th frame after the start (time 0.5), not earlier.
    int done = 0;
    Owner()->StartRoutine(WaitThen(nullptr, eng::WaitForSeconds{0.5f}, &done));
    Step(29);
    EXPECT_EQ(done, 0);
    Step();
    EXPECT_EQ(done, 1);
    // A wait of zero ends at the next frame, also at time scale 0.
    int zero = 0;
    engine().SetTimeScale(0);
    // Even a zero wait suspends, so the counter is still 0 when StartRoutine returns.
    Owner("z")->StartRoutine(WaitThen(nullptr, eng::WaitForSeconds{0}, &zero));
    EXPECT_EQ(zero, 0);
    Step();
    EXPECT_EQ(zero, 1);
}

// Counts once in the start call and once per frame after it, so after k frames the counter is 1 +
// k, as long as the routine is not stopped.
eng::Routine Forever(int* ticks) {
    for (;;) {
        ++*ticks;
        co_await eng::NextFrame{};
    }
}

TEST_F(RoutineTest, DeactivationStopsRoutinesDisablingTheComponentDoesNot) {
    int a = 0, b = 0;
    eng::Component* ca = Owner("a");
    eng::Component* cb = Owner("b");
    ca->StartRoutine(Forever(&a));
    cb->StartRoutine(Forever(&b));
    // The component being disabled does not matter to its routines: b reaches 1 + 3 = 4.
    // Deactivating the object ends them, so a stays at 1.
    cb->SetEnabled(false);
    ca->gameObject().SetActive(false);
    Step(3);
    EXPECT_EQ(a, 1);  // stopped: never resumes, also after reactivation
    EXPECT_EQ(b, 4);
    ca->gameObject().SetActive(true);
    Step(2);
    EXPECT_EQ(a, 1);
}

TEST_F(RoutineTest, DestroyStopsRoutinesAndStartOnInactiveObjectFails) {
    int a = 0;
    eng::Component* c = Owner("a");
    c->StartRoutine(Forever(&a));
    engine().Destroy(&c->gameObject());
    Step(3);
    EXPECT_EQ(a, 2);  // ran in the frame of the destroy request, then stopped
    eng::Component* off = Owner("off");
    off->gameObject().SetActive(false);
    // On an inactive object the start is refused: the result tests false and a line is logged,
    // with no exception.
    EXPECT_FALSE(off->StartRoutine(Forever(&a)));
    EXPECT_EQ(log().CountContaining("inactive"), 1);
}

TEST_F(RoutineTest, StopByNameStopsEveryRoutineOfThatNameOnly) {
    int x = 0, y = 0, z = 0;
    eng::Component* c = Owner();
    c->StartRoutine("X", Forever(&x));
    c->StartRoutine("X", Forever(&y));
    c->StartRoutine("Z", Forever(&z));
    // Both routines named "X" stop after their first step, at 1 each, while "Z" goes on to 1 + 2 =
    // 3.
    c->StopRoutine("X");
    Step(2);
    EXPECT_EQ(x, 1);
    EXPECT_EQ(y, 1);
    EXPECT_EQ(z, 3);
}

TEST_F(RoutineTest, IsRoutineRunningAsksByNameOnOneComponent) {
    int x = 0, n = 0;
    std::vector<int> seen;
    eng::Component* c = Owner();
    eng::Component* other = Owner("other");
    EXPECT_FALSE(c->IsRoutineRunning("X"));
    c->StartRoutine("X", Forever(&x));
    c->StartRoutine("X", Forever(&n));
    // Pushes one value and then waits a frame, so it still counts as running until the next Step
    // lets it end.
    c->StartRoutine("Short", Count(&seen, 1));
    EXPECT_TRUE(c->IsRoutineRunning("X"));
    EXPECT_TRUE(c->IsRoutineRunning("Short")) << "waiting counts as running";
    EXPECT_FALSE(other->IsRoutineRunning("X")) << "asked per component";
    EXPECT_FALSE(c->IsRoutineRunning("x")) << "names compare exactly";
    Step();
    EXPECT_FALSE(c->IsRoutineRunning("Short")) << "finished";
    c->StopRoutine("X");
    EXPECT_FALSE(c->IsRoutineRunning("X"));
    c->StartRoutine("X", Forever(&x));
    c->gameObject().SetActive(false);
    EXPECT_FALSE(c->IsRoutineRunning("X")) << "deactivation stops them";
}

eng::Routine Inner(std::vector<std::string>* log) {
    log->push_back("inner start");
    co_await eng::NextFrame{};
    log->push_back("inner end");
}

eng::Routine Outer(std::vector<std::string>* log) {
    log->push_back("outer start");
    // Inner begins at once inside this await. When it ends, this routine goes on in the same
    // frame.
    co_await Inner(log);
    log->push_back("outer after inner");
    co_await eng::WaitForEndOfFrame{};
    log->push_back("outer end of frame");
}

TEST_F(RoutineTest, NestedRoutineResumesItsCallerWhenItEnds) {
    std::vector<std::string> seen;
    Owner()->StartRoutine(Outer(&seen));
    EXPECT_EQ(seen, (std::vector<std::string>{"outer start", "inner start"}));
    // One Step is enough for three things: Inner resumes and ends, Outer goes on, and its
    // end-of-frame wait is met before the Step returns.
    Step();
    EXPECT_EQ(seen, (std::vector<std::string>{"outer start", "inner start", "inner end", "outer after inner",
                                              "outer end of frame"}));
}

TEST_F(RoutineTest, StoppingAnOuterRoutineStopsItsNestedOne) {
    std::vector<std::string> seen;
    eng::Component* c = Owner();
    c->StartRoutine("outer", Outer(&seen));
    // Inner has no name of its own and is the one waiting at this moment. Stopping the outer
    // routine has to take it along, or "inner end" would still appear.
    c->StopRoutine("outer");
    Step(3);
    EXPECT_EQ(seen, (std::vector<std::string>{"outer start", "inner start"}));
}

// StopRoutine is called while this coroutine is executing, so its frame must stay alive until the
// next co_await. The first increment therefore happens and the second does not.
eng::Routine StopsItself(eng::Component* self, int* after) {
    co_await eng::NextFrame{};
    self->StopRoutine("me");
    ++*after;  // the current step finishes; nothing resumes later
    co_await eng::NextFrame{};
    ++*after;
}

TEST_F(RoutineTest, ARoutineMayStopItself) {
    int after = 0;
    eng::Component* c = Owner();
    c->StartRoutine("me", StopsItself(c, &after));
    Step(3);
    EXPECT_EQ(after, 1);
}

// Waits a frame first, so the exception is thrown from within Step and not inside StartRoutine.
eng::Routine Throws() {
    co_await eng::NextFrame{};
    throw std::runtime_error("bad routine");
}

TEST_F(RoutineTest, ExceptionEndsTheRoutineWithALogLine) {
    Owner()->StartRoutine("t", Throws());
    // The second frame shows that a failed routine is not resumed or logged again.
    Step(2);
    EXPECT_EQ(log().CountContaining("bad routine"), 1);
    EXPECT_EQ(engine().RoutineCount(), 0u);
}

eng::Routine UntilFlag(const bool* flag, int* done) {
    // The lambda copies the pointer, not the flag, so a change the test makes later is seen at the
    // next check.
    co_await eng::WaitUntil{[flag] { return *flag; }};
    ++*done;
}

TEST_F(RoutineTest, WaitUntilAndTasksOnRealTime) {
    bool flag = false;
    int done = 0, task = 0;
    Owner()->StartRoutine(UntilFlag(&flag, &done));
    // Waits on real time, so it ends although game time is stopped in the next line. The WaitUntil
    // above also goes on being checked at time scale 0.
    engine().StartTask(WaitThen(nullptr, eng::WaitForSecondsRealtime{1.0f}, &task), "delay");
    engine().SetTimeScale(0);
    Step(10);
    EXPECT_EQ(done, 0);
    flag = true;
    Step();
    EXPECT_EQ(done, 1);
    StepSeconds(1.0);
    EXPECT_EQ(task, 1);
}

TEST_F(RoutineTest, MainThreadQueueRunsWorkFromOtherThreadsAtTheNextFrame) {
    std::atomic<int> ranOn{0};
    std::thread::id mainId = std::this_thread::get_id();
    bool onMain = false;
    std::thread worker([&] {
        engine().Post([&] {
            onMain = std::this_thread::get_id() == mainId;
            ranOn = 1;
        });
    });
    // Joining first proves that the work was posted and is only waiting: ranOn is still 0 until
    // Step runs it on the main thread.
    worker.join();
    EXPECT_EQ(ranOn.load(), 0);
    Step();
    EXPECT_EQ(ranOn.load(), 1);
    EXPECT_TRUE(onMain);
}

// Waits whose predicates own heap memory, in the forms a coroutine may write them: the test with its
// arguments, and a named predicate (reused for two waits). Each must hold the memory in one place and
// free it once.
bool FlagAndWords(const std::shared_ptr<bool>& flag, const std::vector<std::string>& words) {
    // The size check exposes damaged copies: if the words were lost on the way, this would stay
    // false and the wait would not end.
    return *flag && words.size() == 8;
}

eng::Routine UntilOwned(std::shared_ptr<bool> flag, int* done) {
    const std::vector<std::string> words(8, std::string(64, 'x'));
    // The arguments are named locals that live in the coroutine frame. The wait has to keep them,
    // and whatever it copies, valid over several frames.
    co_await eng::WaitUntil(&FlagAndWords, flag, words);
    ++*done;
    auto cleared = [flag, text = std::string(100, 'y')] { return !*flag && text.size() == 100; };
    co_await eng::WaitUntil{cleared};
    // The second use of the same predicate. Had the first wait moved from it, the captured flag
    // and text would be gone here.
    co_await eng::WaitUntil{cleared};
    ++*done;
}

TEST_F(RoutineTest, InlineWaitsWhosePredicatesOwnMemoryResumeOnceAndFreeItOnce) {
    auto flag = std::make_shared<bool>(false);
    int done = 0;
    Owner()->StartRoutine(UntilOwned(flag, &done));
    // Two routines share the flag, one owned by a component and one a task, so each stage adds 2
    // to the counter: 2 after the flag is set, 4 after it is cleared.
    engine().StartTask(UntilOwned(flag, &done), "task");
    Step(3);
    EXPECT_EQ(done, 0);
    *flag = true;
    Step();
    EXPECT_EQ(done, 2);
    *flag = false;
    // Two frames are enough for both waits on the cleared flag, which follow one another in each
    // routine.
    Step(2);
    EXPECT_EQ(done, 4);
    EXPECT_EQ(engine().RoutineCount(), 0u);
    // Only the test's own hold is left: every copy the waits made is gone.
    EXPECT_EQ(flag.use_count(), 1);
}

// Frames of every size, up to beyond the largest block the frame cache keeps, made and freed by
// nested awaits frame after frame.
eng::Routine Big(int* sum) {
    // Used again after the wait, so the whole array has to be kept in the coroutine frame, which
    // makes that frame large. The value read back is the last one, 2047, and would show memory
    // that was overwritten.
    std::array<int, 2048> values{};
    for (size_t i = 0; i < values.size(); ++i) values[i] = static_cast<int>(i);
    co_await eng::NextFrame{};
    *sum += values[values.size() - 1];
}

eng::Routine Small(int* sum) {
    co_await eng::NextFrame{};
    *sum += 1;
}

// Each round takes two frames, one in Small and one in Big, so 50 rounds end in the 100th frame.
eng::Routine AwaitsEveryFrame(int* sum, int rounds) {
    for (int i = 0; i < rounds; ++i) {
        co_await Small(sum);
        co_await Big(sum);
    }
}

TEST_F(RoutineTest, NestedRoutinesOfEverySizeResumeTheirCallerFrameAfterFrame) {
    int sum = 0;
    eng::Component* owner = Owner();
    for (int i = 0; i < 4; ++i) owner->StartRoutine(AwaitsEveryFrame(&sum, 50));
    // After 99 frames the four owners are in their last Big. One more frame ends them all, with 4
    // * 50 * 2048 = 409600 added up.
    Step(99);
    EXPECT_EQ(engine().RoutineCount(), 4u);
    Step();
    EXPECT_EQ(sum, 4 * 50 * (1 + 2047));
    EXPECT_EQ(engine().RoutineCount(), 0u);
}

}  // namespace
