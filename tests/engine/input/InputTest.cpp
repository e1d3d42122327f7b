/*
 * Drives pointer input by injecting events and stepping the engine, then checks the resulting
 * mouse and touch state. Injected events wait in a queue until the Input phase of the next step,
 * so a test injects first, steps, and reads after. Press and release edges last one frame, while
 * the held state and the position carry over.
 */
#include "engine/input/Input.h"

#include <cmath>
#include <string>
#include <vector>

#include <fmt/format.h>
#include <gtest/gtest.h>

#include "tests/support/EngineFixture.h"

namespace {

using eng::Input;
using eng::PointerAction;
using eng::TouchPhase;

class InputTest : public test::EngineTest {
protected:
    // "down held up touches", for compact frame-by-frame checks.
    static std::string State() {
        // A dash stands for false, so "DH- 1" is a press that began this frame and is still held,
        // with one touch.
        return fmt::format("{}{}{} {}", Input::GetMouseButtonDown(0) ? "D" : "-",
                           Input::GetMouseButton(0) ? "H" : "-", Input::GetMouseButtonUp(0) ? "U" : "-",
                           Input::touchCount());
    }
};

TEST_F(InputTest, EventsApplyAtTheNextStepAndStateFollowsThePress) {
    Input::InjectPointerDown({10, 20});
    EXPECT_EQ(State(), "--- 0") << "nothing changes before the Input phase";
    EXPECT_EQ(engine().Service<Input>().queuedCount(), 1u);

    Step();
    EXPECT_EQ(State(), "DH- 1");
    EXPECT_EQ(Input::mousePosition(), glm::vec2(10, 20));
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Began);

    Step();
    EXPECT_EQ(State(), "-H- 1") << "held, no longer pressed this frame";
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Stationary);

    Input::InjectPointerMove({15, 20});
    Input::InjectPointerMove({30, 40});
    Step();
    EXPECT_EQ(Input::mousePosition(), glm::vec2(30, 40));
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Moved);
    // The delta runs from the last frame's position, (10, 20), to the final one. Measured from the
    // merged move at (15, 20) it would be (15, 20).
    EXPECT_EQ(Input::GetTouch(0).deltaPosition, glm::vec2(20, 20));
    ASSERT_EQ(engine().Service<Input>().frameEvents().size(), 1u) << "consecutive moves merge";

    Input::InjectPointerUp({31, 41});
    Step();
    EXPECT_EQ(State(), "--U 1") << "the release frame still counts the touch";
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Ended);

    Step();
    EXPECT_EQ(State(), "--- 0");
    EXPECT_EQ(Input::mousePosition(), glm::vec2(31, 41)) << "the position stays after release";
    // With no touch left, asking for index 0 still returns a value, marked by finger id -1.
    EXPECT_EQ(Input::GetTouch(0).fingerId, -1);
}

TEST_F(InputTest, PressAndReleaseInOneFrame) {
    // A tap queues a press and a release together, so one frame shows both edges but no held
    // button.
    Input::InjectTap({100, 200});
    Step();
    EXPECT_EQ(State(), "D-U 1");
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Ended);
    Step();
    EXPECT_EQ(State(), "--- 0");

    // Release then press again within one frame: both edges, and held afterwards.
    Input::InjectPointerDown({1, 1});
    Step();
    Input::InjectPointerUp({1, 1});
    Input::InjectPointerDown({2, 2});
    Step();
    EXPECT_EQ(State(), "DHU 1");
}

TEST_F(InputTest, UnpairedEventsBecomeMovesAndOtherButtonsStayUp) {
    Input::InjectPointerUp({5, 5});  // a release with nothing held
    Step();
    EXPECT_EQ(State(), "--- 0");
    ASSERT_EQ(engine().Service<Input>().frameEvents().size(), 1u);
    // The stray release is turned into a move: it updates the position but gives no release edge.
    EXPECT_EQ(engine().Service<Input>().frameEvents()[0].action, PointerAction::Move);
    EXPECT_EQ(Input::mousePosition(), glm::vec2(5, 5));

    Input::InjectPointerDown({6, 6});
    Input::InjectPointerDown({7, 7});  // a second press while held
    Step();
    const auto& events = engine().Service<Input>().frameEvents();
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0].action, PointerAction::Down);
    EXPECT_EQ(events[1].action, PointerAction::Move);
    // Besides the two other real buttons this covers indexes out of range, which read as not
    // pressed instead of failing.
    for (int button : {1, 2, -1, 99}) {
        EXPECT_FALSE(Input::GetMouseButton(button)) << button;
        EXPECT_FALSE(Input::GetMouseButtonDown(button)) << button;
    }
    EXPECT_TRUE(Input::GetMouseButton(0));
}

TEST_F(InputTest, NonFinitePositionsAreDroppedWithAWarning) {
    Input::InjectPointerDown({NAN, 3});
    Input::InjectPointerMove({INFINITY, 3});
    // The events are refused while being injected, before any step, with one warning each.
    EXPECT_EQ(engine().Service<Input>().queuedCount(), 0u);
    EXPECT_EQ(log().CountContaining("non-finite position"), 2);
    Step();
    EXPECT_EQ(State(), "--- 0");
}

TEST_F(InputTest, EventsInjectedDuringAFrameWaitForTheNextOne) {
    // A component injecting from Update: the Input phase of this frame has passed already.
    struct Injector : eng::Component {
        // Limits the injection to the first Update, so the second step has exactly one press to
        // apply.
        bool done = false;
        void Update() override {
            if (!done) Input::InjectPointerDown({1, 2});
            done = true;
        }
    };
    engine().CreateObject("injector")->AddComponent<Injector>();
    Step();
    EXPECT_EQ(State(), "--- 0");
    Step();
    EXPECT_EQ(State(), "DH- 1");
}

TEST_F(InputTest, MultiTouchFlagIsTheApplicationSetting) {
    EXPECT_TRUE(Input::multiTouchEnabled());
    Input::SetMultiTouchEnabled(false);
    // The static setter writes to the engine's application settings, so both views show the same
    // value.
    EXPECT_FALSE(engine().app().multiTouchEnabled);
}

}  // namespace
