/*
 * Pins down the order of work in an engine frame: participants push a word onto one shared list,
 * and the whole list is compared after Step(), so a swapped, missing or repeated call fails.
 * Components, waiting coroutines, a tween, a posted action and phase handlers all write to it. The
 * first test covers one full frame, the second when changes requested from Update take effect.
 */
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "engine/physics/Collider.h"
#include "engine/tween/Tween.h"
#include "tests/support/EngineFixture.h"

namespace {

using Lines = std::vector<std::string>;

// Records the callbacks it is told to, by name.
class Stage : public eng::Component {
public:
    Lines* lines = nullptr;
    // All off by default, so a stage adds only the lines its test asks for.
    bool start = false, update = false, late = false, destroy = false, trigger = false;

    void Start() override { Add(start, "Start"); }
    void Update() override { Add(update, "Update"); }
    void LateUpdate() override { Add(late, "LateUpdate"); }
    // The word names the point of the frame, not the callback: a destroyed object gets OnDestroy
    // when the flush frees it.
    void OnDestroy() override { Add(destroy, "flush"); }
    void OnTriggerEnter(eng::Collider&) override { Add(trigger, "physics"); }

private:
    void Add(bool on, const char* what) {
        if (on && lines) lines->push_back(what);
    }
};

// Arguments are taken by value and so live in the coroutine frame across the wait. Nothing is
// written before the wait is over.
template <class Wait>
eng::Routine After(Wait wait, Lines* lines, const char* what) {
    co_await wait;
    lines->push_back(what);
}

class FrameOrderTest : public test::EngineTest {
protected:
    Stage* Add(const char* name) {
        Stage* s = engine().CreateObject(name)->AddComponent<Stage>();
        s->lines = &lines;
        return s;
    }
    Lines lines;
};

TEST_F(FrameOrderTest, OneFrameRunsEveryPointInItsOrder) {
    // Everything is set up between frames, then one frame is stepped.
    Stage* a = Add("A");
    a->trigger = true;
    // Neither collider's object is moved, so the two overlap from the start and the first physics
    // step reports the trigger.
    a->gameObject().AddComponent<eng::BoxCollider>()->isTrigger = true;
    engine().CreateObject("B")->AddComponent<eng::SphereCollider>();

    Stage* fresh = Add("Fresh");
    fresh->start = fresh->update = fresh->late = true;

    Stage* owner = Add("Owner");
    owner->StartRoutine(After(eng::NextFrame{}, &lines, "next-frame wait"));
    // Zero seconds makes the wait due at its first check, so it ends within this frame and only
    // its place in the order is tested.
    owner->StartRoutine(After(eng::WaitForSeconds{0}, &lines, "game-time wait"));
    owner->StartRoutine(After(eng::WaitForSecondsRealtime{0}, &lines, "real-time wait"));
    owner->StartRoutine(After(eng::WaitForEndOfFrame{}, &lines, "end-of-frame wait"));

    float value = 0;
    eng::Tweens::To<float>(
        owner->gameObject(), [&value] { return value; },
        [&](float v) {
            value = v;
            lines.push_back("tween");
        },
        1.0f, 10.0f);

    Stage* doomed = Add("Doomed");
    doomed->destroy = true;
    engine().Destroy(&doomed->gameObject());

    engine().Post([&] { lines.push_back("posted"); });
    engine().AddPhaseHandler(eng::Engine::Phase::Input, [&] { lines.push_back("input"); });
    engine().AddPhaseHandler(eng::Engine::Phase::Draw, [&] { lines.push_back("draw"); });
    // Proves that set-up ran nothing early: the destroy, the post and the routines have all waited
    // for the step.
    ASSERT_TRUE(lines.empty());

    Step();
    EXPECT_EQ(lines,
              (Lines{"posted", "physics", "input", "Start", "Update", "next-frame wait", "game-time wait",
                     "real-time wait", "tween", "LateUpdate", "end-of-frame wait", "flush", "draw"}));
}

TEST_F(FrameOrderTest, ChangesMadeByCallbacksJoinTheFrameAtTheirNextPoint) {
    // A component enabled by Update starts in the next frame; a destroy asked for in Update goes in
    // this frame's flush; a scene load asked for in Update swaps after it.
    engine().RegisterScene("Next", 0, {nullptr, [this](eng::Engine&) { lines.push_back("scene built"); }});
    Stage* late = Add("Late");
    late->start = late->update = true;
    late->SetEnabled(false);
    Stage* doomed = Add("Doomed");
    doomed->destroy = true;
    // Without this, the scene swap would take the object along and the second frame would record
    // nothing.
    engine().DontDestroyOnLoad(&late->gameObject());

    struct Trigger : eng::Component {
        std::function<void()> action;
        void Update() override {
            // Emptying the member before the call makes the action run once, so a later Update
            // cannot repeat the requests.
            if (action) std::exchange(action, nullptr)();
        }
    };
    auto* trigger = engine().CreateObject("Trigger")->AddComponent<Trigger>();
    trigger->action = [&] {
        lines.push_back("Update asks");
        late->SetEnabled(true);
        engine().Destroy(&doomed->gameObject());
        EXPECT_TRUE(engine().LoadScene("Next"));
        // LoadScene has already returned true, yet the old scene stays active until the frame's
        // flush is done.
        EXPECT_EQ(engine().activeScene().name(), "Untitled");
    };
    Step();
    EXPECT_EQ(lines, (Lines{"Update asks", "flush", "scene built"}));
    EXPECT_EQ(engine().activeScene().name(), "Next");
    lines.clear();
    Step();
    // Enabled during the first frame's Update, the component gets its Start only now, followed by
    // Update in the same frame.
    EXPECT_EQ(lines, (Lines{"Start", "Update"}));
}

}  // namespace
