/*
 * Plays tweens and sequences frame by frame on a real engine and checks the values they write, the
 * callbacks they fire and the state of their handles. A test makes objects, starts tweens on them
 * through the static Tweens functions, advances time with Step(frames, seconds per frame) and
 * reads the targets back. Tweens work on the current engine, so tweens, their slots and the
 * default ease are state shared within a test. Callbacks capture locals by reference, so those
 * locals must outlive the frames that may call them. Many frame lengths are binary fractions such
 * as 0.25, which keeps the expected values exact.
 */
#include "engine/tween/Tween.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include <glm/gtc/quaternion.hpp>

#include "engine/world/Transform.h"
#include "tests/support/EngineFixture.h"

namespace {

using eng::Ease;
using eng::LoopType;
using eng::TweenHandle;
using eng::Tweens;

// A UI-like component with a property pair, animated through the generic To.
class Gauge : public eng::Component {
public:
    float fill() const { return fill_; }
    void SetFill(float f) {
        fill_ = f;
        ++writes;
    }
    const eng::Color& color() const { return color_; }
    void SetColor(const eng::Color& c) { color_ = c; }
    int writes = 0;

private:
    float fill_ = 0;
    eng::Color color_ = eng::colors::white;
};

// Fixture with short ways to make objects and read them back. Objects belong to the engine, so the
// references handed out hold until the object is destroyed, which takes effect at the end of a
// frame.
class TweenTest : public test::EngineTest {
protected:
    eng::GameObject& NewObject(const char* name = "Box") { return *engine().CreateObject(name); }
    eng::Transform& NewTransform(const char* name = "Box") { return NewObject(name).transform(); }
    float X(const eng::Transform& t) const { return t.position().x; }
    size_t Playing() { return Tweens::Get().PlayingCount(); }
};

// --- single tweens
// ---------------------------------------------------------------------------------------------

TEST_F(TweenTest, MovesAlongItsEaseAndLandsExactlyOnTheTargetThenCompletesOnce) {
    auto& t = NewTransform();
    std::vector<float> seenAtComplete;
    Tweens::MoveTo(t, {10, 4, -2}, 1.0f).SetEase(Ease::InQuad).OnComplete([&] {
        seenAtComplete.push_back(X(t));
    });

    // InQuad gives 0.25^2 = 0.0625 of the way, on every axis alike: x = 0.625 and y = 0.25.
    Step(1, 0.25);
    EXPECT_FLOAT_EQ(X(t), 10 * 0.0625f);
    EXPECT_FLOAT_EQ(t.position().y, 4 * 0.0625f);
    Step(1, 0.25);
    EXPECT_FLOAT_EQ(X(t), 2.5f);
    // These two frames bring the time to exactly 1 s, where the target must be hit without
    // rounding, hence EXPECT_EQ.
    Step(2, 0.25);
    EXPECT_EQ(t.position(), glm::vec3(10, 4, -2));
    // The callback ran after the final value was written.
    EXPECT_EQ(seenAtComplete, std::vector<float>{10});
    // Frames past the end must neither repeat the callback nor keep the tween in the playing
    // count.
    Step(5, 0.25);
    EXPECT_EQ(seenAtComplete.size(), 1u);
    EXPECT_EQ(Playing(), 0u);
}

TEST_F(TweenTest, EaseDefaultsToOutQuadAndCanBeChangedPerEngine) {
    auto& a = NewTransform("A");
    Tweens::MoveXTo(a, 1, 1.0f);
    // The default is taken when a tween is made. A keeps OutQuad and stands at 0.75 halfway, while
    // B, made after this line, is linear and stands at 0.5.
    Tweens::SetDefaultEase(Ease::Linear);
    auto& b = NewTransform("B");
    Tweens::MoveXTo(b, 1, 1.0f);
    Step(1, 0.5);
    EXPECT_FLOAT_EQ(X(a), 0.75f);
    EXPECT_FLOAT_EQ(X(b), 0.5f);
}

TEST_F(TweenTest, TransformFactoriesDriveTheirOwnProperty) {
    auto& parent = NewTransform("Parent");
    // Offsets the parent so that a local move written to the world position by mistake would show
    // up as a wrong local x.
    parent.SetPosition({100, 0, 0});
    auto& child = engine().CreateObject("Child", &parent)->transform();
    auto& other = NewTransform("Other");
    other.SetPosition({1, 2, 3});

    Tweens::LocalMoveTo(child, {0, 10, 0}, 1).SetEase(Ease::Linear);
    Tweens::MoveXTo(other, 5, 1).SetEase(Ease::Linear);
    Tweens::MoveZTo(other, 7, 1).SetEase(Ease::Linear);  // axes compose: Y stays free
    Tweens::ScaleTo(parent, 2.0f, 1).SetEase(Ease::Linear);
    // Halfway, x went from 1 to 3 on its way to 5 and z from 3 to 5 on its way to 7. Writing a
    // whole position from one axis tween would undo the other's part.
    Step(1, 0.5);
    EXPECT_EQ(child.localPosition(), glm::vec3(0, 5, 0));
    EXPECT_EQ(other.position(), glm::vec3(3, 2, 5));
    EXPECT_EQ(parent.localScale(), glm::vec3(1.5f));
    Step(1, 0.5);
    EXPECT_EQ(child.localPosition(), glm::vec3(0, 10, 0));
    EXPECT_EQ(other.position(), glm::vec3(5, 2, 7));
    EXPECT_EQ(parent.localScale(), glm::vec3(2));
}

TEST_F(TweenTest, RotationTakesTheShortWayOnEachAxis) {
    auto& t = NewTransform();
    t.SetEulerAngles({0, 350, 0});
    Tweens::RotateTo(t, {0, 10, 0}, 1).SetEase(Ease::Linear);
    // A quaternion and its negation are the same rotation, so the sign of the dot product is
    // dropped. The bound accepts a difference of about 0.16 degrees.
    auto sameRotation = [&](glm::vec3 euler) {
        return std::abs(glm::dot(t.rotation(), eng::Transform::FromEuler(euler))) > 1 - 1e-6f;
    };
    // From 350 to 10 is +20, so a quarter of the way is 355. The long way, -340, would be at 265.
    Step(1, 0.25);
    EXPECT_TRUE(sameRotation({0, 355, 0})) << t.eulerAngles().y;
    Step(1, 0.25);
    EXPECT_TRUE(sameRotation({0, 0, 0})) << t.eulerAngles().y;
    Step(2, 0.25);
    EXPECT_TRUE(sameRotation({0, 10, 0})) << t.eulerAngles().y;

    // Local, and downwards through 180: from 190 (read back as 190) to 170 is -20, not +340.
    auto& u = NewTransform("U");
    u.SetLocalEulerAngles({0, 0, 190});
    Tweens::LocalRotateTo(u, {0, 0, 170}, 1).SetEase(Ease::Linear);
    // Half of -20 from 190 is 180; half of +340 would have come out at 360.
    Step(1, 0.5);
    EXPECT_TRUE(std::abs(glm::dot(u.localRotation(), eng::Transform::FromEuler({0, 0, 180}))) > 1 - 1e-6f);
}

TEST_F(TweenTest, RelativeEndIsAChangeFromTheStart) {
    auto& t = NewTransform();
    t.SetPosition({1, 0, 0});
    // The end is 1 + 2 = 3. No ease is set, so this test looks at the position only once the tween
    // is over.
    Tweens::MoveTo(t, {2, 0, 0}, 1).SetRelative();
    auto& r = NewTransform("R");
    r.SetEulerAngles({0, 10, 0});
    // A relative turn is taken in full, not the short way.
    Tweens::RotateTo(r, {0, 360, 0}, 1).SetRelative().SetEase(Ease::Linear);
    Step(1, 0.5);
    // Half of 360 on top of 10 is 190. Taking the short way would have reduced the full turn to
    // nothing and left 10.
    EXPECT_TRUE(std::abs(glm::dot(r.rotation(), eng::Transform::FromEuler({0, 190, 0}))) > 1 - 1e-6f);
    Step(1, 0.5);
    EXPECT_EQ(t.position(), glm::vec3(3, 0, 0));
}

TEST_F(TweenTest, GenericToAnimatesComponentPropertiesThroughGettersAndSetters) {
    auto* gauge = NewObject().AddComponent<Gauge>();
    // An ordinary local, not a member of the gauge: the getter and setter decide what is animated,
    // and the component passed in is the tween's target.
    float plain = 2;
    Tweens::To(*gauge, &Gauge::fill, &Gauge::SetFill, 1.0f, 1).SetEase(Ease::Linear);
    Tweens::To(*gauge, &Gauge::color, &Gauge::SetColor, eng::colors::clear, 1).SetEase(Ease::Linear);
    Tweens::To<float>(
        *gauge, [&] { return plain; }, [&](float v) { plain = v; }, 4.0f, 1)
        .SetEase(Ease::Linear);
    // Writes the same variable as the tween before it, but waits a second first. Until its delay
    // is over it must not write, or the first check of plain would fail.
    Tweens::To<glm::vec2>(
        *gauge, [] { return glm::vec2(0); }, [&](glm::vec2 v) { plain = v.y; }, glm::vec2(0, 8), 2)
        .SetDelay(1)
        .SetEase(Ease::Linear);
    Step(1, 0.5);
    EXPECT_FLOAT_EQ(gauge->fill(), 0.5f);
    EXPECT_EQ(gauge->color(), eng::Color(0.5f, 0.5f, 0.5f, 0.5f));
    // Just the float tween has run so far: halfway from 2 to 4.
    EXPECT_FLOAT_EQ(plain, 3);
    // At 1.5 s the vec2 tween is 0.5 s into its 2 s, a quarter of the way to 8. The float tween
    // ends in this frame too and writes 4, but it was made earlier and so runs earlier.
    Step(1, 1.0);
    EXPECT_FLOAT_EQ(plain, 2);  // the vec2 tween, half a second past its delay, wrote last
}

TEST_F(TweenTest, StartValueIsReadWhenTheDelayIsOverNotWhenMade) {
    auto& t = NewTransform();
    TweenHandle h = Tweens::MoveXTo(t, 10, 1).SetDelay(0.5f).SetEase(Ease::Linear);
    Step(1, 0.25);
    EXPECT_EQ(X(t), 0);  // waiting: nothing written
    // Moves the target during the delay. A start value read when the tween was made would be 0 and
    // lead to 5 in the check at the end.
    t.SetPosition({4, 0, 0});
    // The delay ends exactly with this frame, so the start is read as 4 and no time is left over
    // to move.
    Step(1, 0.25);
    EXPECT_EQ(X(t), 4);
    Step(1, 0.5);
    EXPECT_FLOAT_EQ(X(t), 7);  // halfway from 4, where it was when the delay ended
    // Elapsed counts the 0.5 s delay as well as the 0.5 s played, while Duration leaves the delay
    // out.
    EXPECT_FLOAT_EQ(h.Elapsed(), 1.0f);
    EXPECT_FLOAT_EQ(h.Duration(), 1.0f);
}

TEST_F(TweenTest, ZeroLengthTweenCompletesOnItsFirstFrameEvenWhenLoopingForever) {
    auto& t = NewTransform();
    int completed = 0;
    // Endless loops of no length would never use up a frame's time, so such a tween has to end
    // after a single completion.
    Tweens::MoveXTo(t, 3, 0).SetLoops(-1).OnComplete([&] { ++completed; });
    Tweens::MoveYTo(t, 5, -1.0f);  // a negative length counts as zero
    // Even a tween without length writes nothing when it is made; its value appears with the next
    // frame.
    EXPECT_EQ(X(t), 0);
    Step();
    EXPECT_EQ(t.position(), glm::vec3(3, 5, 0));
    EXPECT_EQ(completed, 1);
    EXPECT_EQ(Playing(), 0u);
}

// --- kill, targets
// -----------------------------------------------------------------------------------------------

TEST_F(TweenTest, KillWithoutCompleteLeavesTheValueAndNeverCompletes) {
    auto& t = NewTransform();
    int completed = 0;
    TweenHandle h = Tweens::MoveXTo(t, 10, 1).SetEase(Ease::Linear).OnComplete([&] { ++completed; });
    Step(1, 0.25);
    // Stops at 2.5, a quarter of the way, and the eight frames that follow must not change that.
    h.Kill();
    EXPECT_FALSE(h.IsActive());
    Step(8, 0.25);
    EXPECT_FLOAT_EQ(X(t), 2.5f);
    EXPECT_EQ(completed, 0);
    h.Kill(true);  // a killed tween stays killed
    EXPECT_EQ(completed, 0);
    EXPECT_FLOAT_EQ(X(t), 2.5f);
}

TEST_F(TweenTest, KillWithCompleteJumpsToTheEndAndCompletes) {
    auto& t = NewTransform();
    int completed = 0, steps = 0;
    // Three yoyo loops end on the far side, so completing this one early must give 10 even though
    // the ease is left at its default.
    TweenHandle finite =
        Tweens::MoveXTo(t, 10, 1).SetLoops(3, LoopType::Yoyo).OnComplete([&] { ++completed; });
    auto& u = NewTransform("U");
    TweenHandle endless = Tweens::MoveXTo(u, 10, 1)
                              .SetEase(Ease::Linear)
                              .SetLoops(-1)
                              .OnStepComplete([&] { ++steps; })
                              .OnComplete([&] { ++completed; });
    // Two loops and a quarter: the endless tween has passed two loop ends and stands at 2.5 in its
    // third.
    Step(1, 2.25);
    EXPECT_FLOAT_EQ(X(u), 2.5f);
    EXPECT_EQ(steps, 2);
    finite.Kill(true);
    endless.Kill(true);  // ends where the loop under way ends
    EXPECT_EQ(X(t), 10);
    EXPECT_EQ(X(u), 10);
    // Completing early also reports the end of the loop under way, so the count goes from 2 to 3.
    EXPECT_EQ(steps, 3);
    // One completion from either tween, the endless one included.
    EXPECT_EQ(completed, 2);
    Step(4, 0.25);
    EXPECT_EQ(completed, 2);
    EXPECT_EQ(X(u), 10);
}

TEST_F(TweenTest, TweenWhoseTargetIsDestroyedEndsQuietly) {
    auto& go = NewObject();
    auto* gauge = go.AddComponent<Gauge>();
    int callbacks = 0;
    TweenHandle move = Tweens::MoveXTo(go.transform(), 10, 1).OnComplete([&] { ++callbacks; });
    // The setter writes through a plain pointer: were it called after the gauge is freed, ASan would say so.
    TweenHandle fill = Tweens::To(*gauge, &Gauge::fill, &Gauge::SetFill, 1.0f, 1)
                           .SetLoops(4, LoopType::Yoyo)
                           .OnStepComplete([&] { ++callbacks; })
                           .OnComplete([&] { ++callbacks; });
    Step(1, 0.25);
    // Destruction is deferred to the end of the next frame. After that go and gauge dangle, so
    // from there on the test may use just the handles.
    engine().Destroy(&go);
    Step(1, 0.25);  // destroyed at this frame's end: still present during its tween phase
    // Enough time for both tweens to have completed or passed loop ends, had they lived on, so a
    // stray callback would be counted.
    Step(10, 0.25);
    EXPECT_EQ(callbacks, 0);
    EXPECT_FALSE(move.IsActive());
    EXPECT_FALSE(fill.IsActive());
    EXPECT_EQ(Playing(), 0u);
    // Handles to it stay harmless.
    move.SetEase(Ease::OutBack).SetLoops(3).OnComplete([&] { ++callbacks; }).Kill(true);
    // Completing would normally write the end value; with the gauge gone this must not reach its
    // setter.
    fill.Kill(true);
    EXPECT_EQ(callbacks, 0);
}

TEST_F(TweenTest, KillTweensOfStopsOnlyThatTargetAndLeavesItsValues) {
    auto& t = NewTransform("T");
    auto& other = NewTransform("Other");
    int completed = 0;
    Tweens::MoveXTo(t, 10, 1).SetEase(Ease::Linear).OnComplete([&] { ++completed; });
    Tweens::ScaleTo(t, 3.0f, 1).SetEase(Ease::Linear).OnComplete([&] { ++completed; });
    Tweens::MoveXTo(other, 10, 1).SetEase(Ease::Linear).OnComplete([&] { ++completed; });
    Step(1, 0.5);
    EXPECT_TRUE(Tweens::IsTweening(t));

    // The result is the number of tweens stopped: the move and the scale, but not the one on the
    // other object.
    EXPECT_EQ(Tweens::KillTweensOf(t), 2);
    EXPECT_FALSE(Tweens::IsTweening(t));
    Step(4, 0.5);
    // Both stay where half a second left them: x at 5 of 10, the scale at 2 on its way from 1 to
    // 3.
    EXPECT_FLOAT_EQ(X(t), 5);
    EXPECT_EQ(t.localScale(), glm::vec3(2));
    EXPECT_EQ(X(other), 10);
    EXPECT_EQ(completed, 1);  // only the other target's

    // With complete each jumps to its end and completes.
    Tweens::MoveXTo(t, -4, 1).OnComplete([&] { ++completed; });
    // No frame has run since this tween was made, yet completing still takes it to its end value.
    EXPECT_EQ(Tweens::KillTweensOf(t, true), 1);
    EXPECT_EQ(X(t), -4);
    EXPECT_EQ(completed, 2);
}

TEST_F(TweenTest, CompletingByTargetLeavesTweensMadeByTheCallbacksPlaying) {
    auto& t = NewTransform();
    TweenHandle next;
    Tweens::MoveXTo(t, 10, 1).OnComplete([&] { next = Tweens::MoveXTo(t, 20, 1).SetEase(Ease::Linear); });
    // The callback makes a new tween on the same target while this call is at work. The result is
    // 1, not 2, because the new one is not swept up.
    EXPECT_EQ(Tweens::KillTweensOf(t, true), 1);
    EXPECT_TRUE(next.IsActive());
    Step(1, 0.5);
    EXPECT_FLOAT_EQ(X(t), 15);  // the new tween read its start where the completed one ended
}

// --- loops
// --------------------------------------------------------------------------------------------------------

TEST_F(TweenTest, YoyoEndsOnTheStartForEvenCountsAndOnTheEndForOdd) {
    struct Case {
        int loops;
        float end;
    };
    // A new transform for every case, so that each starts from x = 0.
    for (Case c : {Case{1, 10}, Case{2, 0}, Case{3, 10}, Case{4, 0}}) {
        SCOPED_TRACE(c.loops);
        auto& t = NewTransform();
        int steps = 0, completed = 0;
        Tweens::MoveXTo(t, 10, 0.5f)
            .SetEase(Ease::OutBack)
            .SetLoops(c.loops, LoopType::Yoyo)
            .OnStepComplete([&] { ++steps; })
            .OnComplete([&] { ++completed; });
        // One frame short of the end. Three loops of 0.5 s take 15 frames of 0.1 s, so 14 are
        // played here and the completion must come with the next one.
        Step(5 * c.loops - 1, 0.1);
        EXPECT_EQ(completed, 0);
        Step(1, 0.1);
        // OutBack swings past 10 on the way, so an exact end shows that the final value is set and
        // not left to the last sample.
        EXPECT_EQ(X(t), c.end);
        EXPECT_EQ(steps, c.loops);
        EXPECT_EQ(completed, 1);
    }
}

TEST_F(TweenTest, YoyoPlaysTheSameCurveBackwards) {
    auto& t = NewTransform();
    Tweens::MoveXTo(t, 10, 1).SetEase(Ease::InQuad).SetLoops(2, LoopType::Yoyo);
    Step(1, 0.75);
    float forwardAt75 = X(t);
    // Easing the way back afresh would give 10 * (1 - 0.25^2) = 9.375 instead of 5.625.
    Step(1, 0.5);  // 0.25 into the backward loop: the forward curve at 0.75
    EXPECT_FLOAT_EQ(X(t), forwardAt75);
    EXPECT_FLOAT_EQ(forwardAt75, 5.625f);
}

TEST_F(TweenTest, RestartAndIncrementalLoops) {
    auto& r = NewTransform("R");
    auto& i = NewTransform("I");
    Tweens::MoveXTo(r, 10, 1).SetEase(Ease::Linear).SetLoops(3, LoopType::Restart);
    Tweens::MoveXTo(i, 10, 1).SetEase(Ease::Linear).SetLoops(3, LoopType::Incremental);
    Step(1, 1.25);
    // A quarter into the second loop: Restart begins again at 0, Incremental adds the 10 gained in
    // the first loop.
    EXPECT_FLOAT_EQ(X(r), 2.5f);
    EXPECT_FLOAT_EQ(X(i), 12.5f);
    Step(1, 1.0);  // exactly on a boundary: the next loop has begun
    EXPECT_FLOAT_EQ(X(r), 2.5f);
    // The total is now exactly 3 s. This boundary is the last one, so no new loop begins and both
    // hold their end values: 10, and 3 * 10 = 30.
    Step(1, 0.75);
    EXPECT_EQ(X(r), 10);
    EXPECT_EQ(X(i), 30);
}

TEST_F(TweenTest, OnlyUnscaledTweensRunAtTimeScaleZero) {
    auto& scaled = NewTransform("Scaled");
    auto& unscaled = NewTransform("Unscaled");
    Tweens::MoveXTo(scaled, 10, 1).SetEase(Ease::Linear);
    // SetUpdate(true) makes the tween follow unscaled time.
    Tweens::MoveXTo(unscaled, 10, 1).SetEase(Ease::Linear).SetUpdate(true);
    engine().SetTimeScale(0);
    Step(2, 0.25);
    EXPECT_EQ(X(scaled), 0);
    EXPECT_FLOAT_EQ(X(unscaled), 5);
    engine().SetTimeScale(0.5f);
    // Half a second at scale 0.5 is 0.25 s for the scaled tween, so 2.5. The unscaled one gets the
    // full 0.5 s and reaches its end.
    Step(1, 0.5);
    EXPECT_FLOAT_EQ(X(scaled), 2.5f);
    EXPECT_EQ(X(unscaled), 10);
}

TEST_F(TweenTest, PausedTweenHoldsUntilPlayed) {
    auto& t = NewTransform();
    TweenHandle h = Tweens::MoveXTo(t, 10, 1).SetEase(Ease::Linear);
    Step(1, 0.25);
    h.Pause();
    // A paused tween still exists, so it is active but not playing.
    EXPECT_TRUE(h.IsActive());
    EXPECT_FALSE(h.IsPlaying());
    Step(4, 0.25);
    EXPECT_FLOAT_EQ(X(t), 2.5f);
    h.Play();
    // The second spent paused is not caught up on: this frame adds just its own 0.25 s.
    Step(1, 0.25);
    EXPECT_FLOAT_EQ(X(t), 5);
}

// --- callbacks during the pass
// ----------------------------------------------------------------------------------------

TEST_F(TweenTest, CallbacksMayKillAndMakeTweensDuringThePass) {
    auto& a = NewTransform("A");
    auto& b = NewTransform("B");
    auto& c = NewTransform("C");
    // Declared ahead of the callbacks, which capture them by reference. They are assigned before
    // the first frame, and so before a callback can run.
    TweenHandle killedByA, madeByA, self;
    int bCompleted = 0;
    self = Tweens::MoveXTo(a, 1, 0.5f).SetEase(Ease::Linear).OnComplete([&] {
        killedByA.Kill();
        self.Kill(true);  // itself, already complete: nothing more happens
        madeByA = Tweens::MoveXTo(c, 10, 1).SetEase(Ease::Linear);
    });
    // Made after A's tween and therefore played after it in the pass, which is what lets A's
    // callback stop it in time.
    killedByA = Tweens::MoveXTo(b, 10, 1).SetEase(Ease::Linear).OnComplete([&] { ++bCompleted; });
    Step(1, 0.25);
    EXPECT_FLOAT_EQ(X(b), 2.5f);
    Step(1, 0.25);
    // B comes after A in the pass and was killed before its turn: it kept last frame's value.
    EXPECT_FLOAT_EQ(X(b), 2.5f);
    EXPECT_TRUE(madeByA.IsActive());
    EXPECT_EQ(X(c), 0);  // made during the pass: plays from the next one
    // What is left is the tween made by the callback: A's has completed and B's is killed.
    EXPECT_EQ(Playing(), 1u);
    Step(1, 0.25);
    EXPECT_FLOAT_EQ(X(c), 2.5f);
    Step(10, 0.25);
    EXPECT_EQ(bCompleted, 0);
}

TEST_F(TweenTest, TweenMayKillOrCompleteItselfFromItsOwnStepCallback) {
    auto& a = NewTransform("A");
    auto& b = NewTransform("B");
    int aSteps = 0, aCompleted = 0, bSteps = 0, bCompleted = 0;
    TweenHandle ha, hb;
    ha = Tweens::MoveXTo(a, 10, 1).SetEase(Ease::Linear).SetLoops(5).OnComplete([&] { ++aCompleted; });
    // Set in a second step because the callback needs the handle it is attached to.
    ha.OnStepComplete([&] {
        if (++aSteps == 2) ha.Kill();
    });
    hb = Tweens::MoveXTo(b, 10, 1).SetEase(Ease::Linear).SetLoops(5).OnComplete([&] { ++bCompleted; });
    hb.OnStepComplete([&] {
        // The test for exactly 2 also guards against re-entry: completing calls this callback
        // again for the loops that remain, and those calls must not kill once more.
        if (++bSteps == 2) hb.Kill(true);
    });
    // One long frame crosses several loops: the kill stops the rest of it.
    Step(1, 2.5);
    // The 2.5 s frame passes loop ends at 1 s and 2 s. The second one kills, and the last 0.5 s is
    // dropped.
    EXPECT_EQ(aSteps, 2);
    EXPECT_EQ(aCompleted, 0);
    EXPECT_EQ(X(a), 10);  // the end of its second loop, where the callback ran
    // Two loop ends came from the frame itself. Kill(true) reports the remaining three, so a
    // finite tween completed early still gives one step callback per loop.
    EXPECT_EQ(bSteps, 5);
    EXPECT_EQ(bCompleted, 1);
    EXPECT_EQ(X(b), 10);
    Step(4, 1.0);
    EXPECT_EQ(aSteps, 2);
    EXPECT_EQ(bCompleted, 1);
}

TEST_F(TweenTest, ThrowingCallbackOrSetterIsLoggedAndTheRestPlayOn) {
    auto& a = NewTransform("A");
    auto& b = NewTransform("B");
    auto* gauge = NewObject("G").AddComponent<Gauge>();
    Tweens::MoveXTo(a, 1, 0.5f).OnComplete([] { throw std::runtime_error("boom"); });
    TweenHandle broken = Tweens::To<float>(
        *gauge, [] { return 0.0f; }, [](float) { throw std::runtime_error("setter"); }, 1.0f, 1);
    // Made last, so it is played after both throwing tweens in the frame; it gets to its end only
    // if neither exception escapes the pass.
    Tweens::MoveXTo(b, 10, 1).SetEase(Ease::Linear);
    Step(4, 0.25);
    EXPECT_EQ(X(b), 10);
    EXPECT_EQ(log().CountContaining("boom"), 1);
    // Four frames ran, so a tween kept alive after the exception would have logged it again.
    EXPECT_EQ(log().CountContaining("setter"), 1);  // once: the tween ended there
    EXPECT_FALSE(broken.IsActive());
}

// --- handles
// ---------------------------------------------------------------------------------------------------------

TEST_F(TweenTest, HandlesOfFinishedTweensAndOfAnotherEngineDoNothing) {
    // A default-made handle refers to no tween. The chained calls must still work on it and change
    // nothing.
    TweenHandle empty;
    empty.SetEase(Ease::InQuad).SetLoops(2).Kill(true);
    EXPECT_FALSE(empty.IsActive());

    auto& t = NewTransform();
    int completed = 0;
    TweenHandle first = Tweens::MoveXTo(t, 1, 0.25f).OnComplete([&] { ++completed; });
    Step(2, 0.25);
    EXPECT_FALSE(first.IsActive());
    // Its slot is taken by the next tween; the old handle must not reach it.
    TweenHandle second = Tweens::MoveXTo(t, 5, 1).SetEase(Ease::Linear);
    // The slot is reused, so the slot alone does not identify a tween; the other part of the key
    // has to tell the two apart.
    EXPECT_EQ(first.key().slot, second.key().slot);
    first.Kill(true);
    // Had these reached the new tween, it would be delayed and paused, and the next check would
    // fail.
    first.SetDelay(3).Pause();
    EXPECT_TRUE(second.IsPlaying());
    EXPECT_EQ(completed, 1);
    {
        // A second engine: its first tween takes slot 0 as well.
        eng::Engine other;
        auto& ot = other.CreateObject("Other")->transform();
        TweenHandle there = Tweens::MoveXTo(ot, 1, 1);
        EXPECT_EQ(there.key().slot, 0u);
        // This handle belongs to the fixture's engine. While the other engine is current it must
        // neither stop that engine's tween nor its own, which is checked once the block is left.
        second.Kill();
        EXPECT_TRUE(there.IsActive());
        TweenHandle(eng::TweenKey{0, 1}).Kill();  // an id of the first engine
        EXPECT_TRUE(there.IsActive());
    }
    // Back on the fixture's engine the handle works again.
    EXPECT_TRUE(second.IsActive());
    // The second tween started from 1, where the first had ended, so halfway to 5 is 3.
    Step(1, 0.5);
    EXPECT_FLOAT_EQ(X(t), 3);
}

// --- sequences
// -------------------------------------------------------------------------------------------------------

TEST_F(TweenTest, SequenceHandsLeftoverTimeToTheNextStep) {
    auto& t = NewTransform();
    int completed = 0;
    // Both moves are handed over before a frame has run, so from here on the sequence drives them.
    auto seq = Tweens::Sequence()
                   .Append(Tweens::MoveXTo(t, 1, 0.5f).SetEase(Ease::Linear))
                   .Append(Tweens::MoveXTo(t, 3, 0.5f).SetEase(Ease::Linear))
                   .OnComplete([&] { ++completed; });
    Step(1, 0.3);
    // 0.3 of 0.5 s is 0.6 of the way. Sums of 0.3 are not exact in binary, hence the tolerance.
    EXPECT_NEAR(X(t), 0.6f, 1e-5f);
    Step(1, 0.3);  // the first move ends 0.1 s before the frame does; the second gets that 0.1 s
    EXPECT_NEAR(X(t), 1 + 2 * 0.2f, 1e-5f);
    // At 0.9 s the second move is 0.4 s into its 0.5 s, so 1 + 2 * 0.8 = 2.6.
    Step(1, 0.3);
    EXPECT_NEAR(X(t), 1 + 2 * 0.8f, 1e-5f);
    EXPECT_EQ(completed, 0);
    Step(1, 0.3);  // 1.2 s: the sequence ended at 1.0 s, exactly on the second move's end
    EXPECT_EQ(X(t), 3);
    EXPECT_EQ(completed, 1);
    EXPECT_FALSE(seq.IsActive());
}

TEST_F(TweenTest, SequenceLaysOutJoinIntervalCallbackAndInsert) {
    auto& t = NewTransform();
    std::vector<std::string> calls;
    // The timeline: start at 0, X from 0 to 1, scale joined at 0 to 0.5, interval to 1.5 with a
    // callback at its end, Y from 1.5 to 2.5. The callback at 0.75 and the Z move from 3 to 3.5
    // are placed by absolute time and don't shift the rest.
    auto seq = Tweens::Sequence()
                   .AppendCallback([&] { calls.push_back("start"); })
                   .Append(Tweens::MoveXTo(t, 1, 1).SetEase(Ease::Linear))
                   .Join(Tweens::ScaleTo(t, 2.0f, 0.5f).SetEase(Ease::Linear))
                   .AppendInterval(0.5f)
                   .AppendCallback([&] { calls.push_back("after interval"); })
                   .Append(Tweens::MoveYTo(t, 5, 1).SetEase(Ease::Linear))
                   .InsertCallback(0.75f, [&] { calls.push_back("at 0.75"); })
                   .Insert(3.0f, Tweens::MoveZTo(t, 1, 0.5f).SetEase(Ease::Linear));
    Step(1, 0.25);
    // The inserted Z move ends last, at 3 + 0.5, and so sets the length, including the gap after
    // Y.
    EXPECT_FLOAT_EQ(seq.Duration(), 3.5f);
    EXPECT_FLOAT_EQ(X(t), 0.25f);
    EXPECT_EQ(t.localScale(), glm::vec3(1.5f));
    EXPECT_EQ(calls, std::vector<std::string>{"start"});
    Step(1, 1.0);  // 1.25: in the interval
    EXPECT_EQ(X(t), 1);
    EXPECT_EQ(t.localScale(), glm::vec3(2));
    t.SetPosition({1, 2, 0});  // the Y move reads its start at its turn, so from here
    Step(1, 0.75);             // 2.0
    // Callbacks run in the order of their time, not in the order they were added: the one at 0.75
    // was added last.
    EXPECT_EQ(calls, (std::vector<std::string>{"start", "at 0.75", "after interval"}));
    // Halfway from the 2 set above to 5. A start read when the sequence was built would have given
    // 2.5.
    EXPECT_FLOAT_EQ(t.position().y, 3.5f);
    Step(1, 1.25);  // 3.25
    EXPECT_EQ(t.position().y, 5);
    EXPECT_FLOAT_EQ(t.position().z, 0.5f);
    Step(1, 0.25);
    EXPECT_EQ(t.position(), glm::vec3(1, 5, 1));
    EXPECT_FALSE(seq.IsActive());
}

TEST_F(TweenTest, SequenceLoopsReplayItsStepsAndYoyoEndsWhereItBegan) {
    auto& t = NewTransform();
    int calls = 0, steps = 0;
    Tweens::Sequence()
        .Append(Tweens::MoveXTo(t, 1, 0.5f).SetEase(Ease::Linear))
        .AppendCallback([&] { ++calls; })
        .Append(Tweens::MoveXTo(t, 3, 0.5f).SetEase(Ease::Linear))
        .SetLoops(2, LoopType::Restart)
        .OnStepComplete([&] { ++steps; });
    // The start value kept from the first loop is 0, giving 0.5 halfway. Reading it again would
    // start from 3 and give 2.
    Step(1, 1.25);  // into the second loop: the steps start again from their first start values
    EXPECT_FLOAT_EQ(X(t), 0.5f);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(steps, 1);
    Step(1, 0.75);
    EXPECT_EQ(X(t), 3);
    EXPECT_EQ(calls, 2);
    // The callbacks belong to the sequence as a whole: one call per run through its steps, not one
    // per step.
    EXPECT_EQ(steps, 2);

    auto& u = NewTransform("U");
    u.SetPosition({-1, 0, 0});
    auto yoyo = Tweens::Sequence()
                    .Append(Tweens::MoveXTo(u, 1, 0.5f).SetEase(Ease::Linear))
                    .Append(Tweens::MoveXTo(u, 3, 0.5f).SetEase(Ease::Linear))
                    .SetLoops(2, LoopType::Yoyo);
    // The way back is at 0.75 on the timeline, halfway through the second step, which runs from 1
    // to 3.
    Step(1, 1.25);  // a quarter back: the second step halfway back
    EXPECT_FLOAT_EQ(X(u), 2);
    Step(1, 0.5);  // past the middle of the way back: the first step halfway back, the second at its start
    // Both steps write the same x, so going back the second must settle at its start, 1, before
    // the first writes 0; the other order would leave 1 here.
    EXPECT_FLOAT_EQ(X(u), 0);
    Step(1, 0.25);
    EXPECT_EQ(X(u), -1);
    EXPECT_FALSE(yoyo.IsActive());
}

TEST_F(TweenTest, SequenceEaseReshapesItsWholeTimeline) {
    auto& t = NewTransform();
    Tweens::Sequence()
        .Append(Tweens::MoveXTo(t, 1, 0.5f).SetEase(Ease::Linear))
        .Append(Tweens::MoveXTo(t, 2, 0.5f).SetEase(Ease::Linear))
        .SetEase(Ease::InQuad);
    Step(1, 0.5);  // timeline at 0.25: halfway through the first step
    EXPECT_FLOAT_EQ(X(t), 0.5f);
    Step(1, 0.25);  // 0.75^2 = 0.5625: just into the second step
    // The second step begins at 0.5 on the timeline, so 0.0625 of its 0.5 s has passed: an eighth
    // of the way from 1 to 2.
    EXPECT_NEAR(X(t), 1.125f, 1e-5f);
}

TEST_F(TweenTest, SequenceStepWhoseTargetGoesEndsQuietlyWhileTheSequenceGoesOn) {
    auto& gone = NewObject("Gone");
    auto& stays = NewTransform("Stays");
    int stepCompleted = 0, completed = 0;
    Tweens::Sequence()
        .Append(Tweens::MoveXTo(gone.transform(), 10, 1).OnComplete([&] { ++stepCompleted; }))
        .Join(Tweens::MoveXTo(stays, 10, 1).SetEase(Ease::Linear))
        .Append(Tweens::MoveYTo(stays, 10, 1).SetEase(Ease::Linear))
        .OnComplete([&] { ++completed; });
    Step(1, 0.25);
    engine().Destroy(&gone);
    Step(1, 0.25);  // freed at this frame's end
    // At 1.25 s the joined move has reached 10 and the Y move is a quarter done, although one step
    // has lost its target.
    Step(1, 0.75);
    EXPECT_EQ(stays.position(), glm::vec3(10, 2.5f, 0));
    EXPECT_EQ(completed, 0);
    Step(1, 0.75);
    EXPECT_EQ(stays.position(), glm::vec3(10, 10, 0));
    // A step that ends because its target is gone does not count as completed, but the sequence
    // around it does.
    EXPECT_EQ(stepCompleted, 0);
    EXPECT_EQ(completed, 1);
}

TEST_F(TweenTest, SequenceTiedToATargetEndsWithItAndIsKilledByIt) {
    auto& owner = NewObject("Owner");
    auto& t = NewTransform();
    int completed = 0;
    auto tied = Tweens::Sequence()
                    .Append(Tweens::MoveXTo(t, 10, 1).SetEase(Ease::Linear))
                    .SetTarget(owner)
                    .OnComplete([&] { ++completed; });
    Step(1, 0.25);
    // Destroys the object the sequence is tied to, not the one it moves, so t stays valid for the
    // checks below.
    engine().Destroy(&owner);
    Step(4, 0.25);
    EXPECT_FALSE(tied.IsActive());
    EXPECT_FLOAT_EQ(X(t), 5.0f);  // the frame of the destroy still played
    EXPECT_EQ(completed, 0);

    // Killing by a step's target stops that step only.
    auto& u = NewTransform("U");
    auto seq = Tweens::Sequence()
                   .Append(Tweens::MoveXTo(t, 0, 1).SetEase(Ease::Linear))
                   .Join(Tweens::MoveXTo(u, 10, 1).SetEase(Ease::Linear));
    Step(1, 0.5);
    EXPECT_TRUE(Tweens::IsTweening(u));
    // Counts the step. The sequence itself has no target and plays on.
    EXPECT_EQ(Tweens::KillTweensOf(u), 1);
    EXPECT_FALSE(Tweens::IsTweening(u));
    Step(1, 0.25);
    EXPECT_FLOAT_EQ(X(u), 5);
    // The other step goes from 5 to 0 and is three quarters done, while u stays at the 5 it had
    // when its step was killed.
    EXPECT_FLOAT_EQ(X(t), 1.25f);
    EXPECT_TRUE(seq.IsActive());

    // A step already at its end still counts: it must not play again in the next loop.
    auto& w = NewTransform("W");
    Tweens::Sequence()
        .Append(Tweens::ScaleTo(w, 2.0f, 0.5f).SetEase(Ease::Linear))
        .Append(Tweens::MoveXTo(t, 5, 0.5f).SetEase(Ease::Linear))
        .SetLoops(2);
    Step(1, 0.75);
    EXPECT_EQ(Tweens::KillTweensOf(w), 1);
    // This runs 0.25 s into the second loop, where a replayed scale step would stand at 1.5.
    Step(1, 0.5);
    EXPECT_EQ(w.localScale(), glm::vec3(2));
}

TEST_F(TweenTest, SequenceCallbackMayKillItsOwnSequenceOrCompleteIt) {
    auto& t = NewTransform();
    int completed = 0;
    eng::SequenceHandle killed, finished;
    // The callback inside needs the handle that this statement assigns. That works because it
    // captures the variable by reference and runs in a later frame.
    killed = Tweens::Sequence()
                 .Append(Tweens::MoveXTo(t, 1, 0.5f).SetEase(Ease::Linear))
                 .AppendCallback([&] { killed.Kill(); })
                 .Append(Tweens::MoveXTo(t, 9, 0.5f))
                 .OnComplete([&] { ++completed; });
    auto& u = NewTransform("U");
    finished = Tweens::Sequence()
                   .Append(Tweens::MoveXTo(u, 1, 0.5f).OnComplete([&] { finished.Kill(true); }))
                   .Append(Tweens::MoveXTo(u, 9, 0.5f))
                   .OnComplete([&] { ++completed; });
    // The frame passes the end of both first steps at 0.5 s, so both kills happen in the middle of
    // it with 0.25 s still to play.
    Step(1, 0.75);
    EXPECT_EQ(X(t), 1);  // stopped at the callback, before the second step began
    EXPECT_EQ(X(u), 9);  // completed at once, from inside its first step's callback
    // The completed sequence reports once, although the kill came from within its own playback;
    // the killed one reports nothing.
    EXPECT_EQ(completed, 1);
    EXPECT_EQ(Playing(), 0u);
}

TEST_F(TweenTest, SequenceRefusesStepsItCannotTake) {
    auto& t = NewTransform();
    auto seq = Tweens::Sequence().Append(Tweens::MoveXTo(t, 1, 1).SetEase(Ease::Linear));
    TweenHandle played = Tweens::MoveYTo(t, 1, 1).SetEase(Ease::Linear);
    // Sets up two of the refusals: the sequence is now under way, and the Y move has played
    // outside a sequence.
    Step(1, 0.5);
    seq.Append(Tweens::MoveZTo(t, 1, 1).SetEase(Ease::Linear));  // the sequence has started
    auto fresh = Tweens::Sequence();
    fresh.Append(played);  // the tween has played on its own
    fresh.Append(fresh);   // itself
    // This one is accepted and makes outer the parent of fresh, so that the next append would
    // close a cycle.
    auto outer = Tweens::Sequence().Append(fresh);
    fresh.Append(outer);  // its own parent
    EXPECT_EQ(log().CountContaining("Sequence:"), 4);
    Step(1, 0.5);
    // Each refused tween plays on as it did: the refused Z move on its own, from this frame.
    EXPECT_EQ(t.position(), glm::vec3(1, 1, 0.5f));
    // The refused Z move did not lengthen the sequence, which still ends after its one second.
    EXPECT_FALSE(seq.IsActive());
}

TEST_F(TweenTest, NestedSequencePlaysAsOneStep) {
    auto& t = NewTransform();
    auto inner = Tweens::Sequence()
                     .Append(Tweens::MoveXTo(t, 1, 0.5f).SetEase(Ease::Linear))
                     .Append(Tweens::MoveXTo(t, 2, 0.5f).SetEase(Ease::Linear));
    int completed = 0;
    Tweens::Sequence()
        .AppendInterval(0.5f)
        .Append(inner)
        .Append(Tweens::MoveYTo(t, 4, 1).SetEase(Ease::Linear))
        .OnComplete([&] { ++completed; });
    // The inner sequence takes 0.5 s to 1.5 s of the outer timeline. At 1.25 s it is 0.75 s in,
    // halfway through its second move from 1 to 2.
    Step(1, 1.25);
    EXPECT_FLOAT_EQ(X(t), 1.5f);
    Step(1, 1.0);
    EXPECT_EQ(X(t), 2);
    // The Y move waits for the whole inner sequence and starts at 1.5 s, so at 2.25 s it is three
    // quarters of the way to 4.
    EXPECT_FLOAT_EQ(t.position().y, 3);
    EXPECT_EQ(completed, 0);
    Step(1, 0.25);
    EXPECT_EQ(completed, 1);
}

TEST_F(TweenTest, KillAllStopsEverything) {
    auto& t = NewTransform();
    int completed = 0;
    Tweens::MoveXTo(t, 1, 1).OnComplete([&] { ++completed; });
    Tweens::Sequence().Append(Tweens::MoveYTo(t, 1, 1)).OnComplete([&] { ++completed; });
    // The sequence counts as one and its step is not counted apart. No frame has run yet, so the
    // position must stay at zero.
    EXPECT_EQ(Tweens::KillAll(), 2);
    Step(4, 0.5);
    EXPECT_EQ(completed, 0);
    EXPECT_EQ(t.position(), glm::vec3(0));
    EXPECT_EQ(Playing(), 0u);
}

}  // namespace
