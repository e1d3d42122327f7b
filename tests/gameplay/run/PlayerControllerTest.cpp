// The run's touch control: the runner's movement over frames, and the volley routine's timing.
#include <gtest/gtest.h>

#include "engine/input/Input.h"
#include "engine/platform/Screen.h"
#include "gameplay/Gun.h"
#include "gameplay/run/PlayerController.h"
#include "tests/gameplay/run/RunFixture.h"

namespace {

using eng::Input;
using glm::vec2;
using glm::vec3;
using runtest::ExpectNear;

constexpr float kCentreY = 480;

class PlayerControllerTest : public runtest::RunTest {
protected:
    PlayerControllerTest() {
        eng::Screen::SetSize(540, 960);
        runner = MakeRunner({0, 1, 0});
    }

    // The touch area with the control, shown (enabled) now.
    PlayerController* MakeControl(float followSpeed = 0, float sensitive = 0) {
        eng::GameObject* area = engine().CreateObject("PlayerController");
        area->SetActive(false);
        auto* control = area->AddComponent<PlayerController>();
        control->FollowSpeed = followSpeed;
        control->sensitive = sensitive;
        area->SetActive(true);
        return control;
    }
    void Press(float x) {
        Input::InjectPointerDown({x, kCentreY});
        Step();
    }
    void Hold(float x, int frames) {
        Input::InjectPointerMove({x, kCentreY});
        Step(frames);
    }
    void Release(float x) {
        Input::InjectPointerUp({x, kCentreY});
        Step();
    }
    vec3 At() const { return runner->transform().position(); }
    int Volleys() const { return runtest::EnableCounter::count(); }

    eng::GameObject* runner;
};

TEST_F(PlayerControllerTest, ZeroFollowSpeedAndSensitivityFallBackBeforeTheFirstFrame) {
    struct Case {
        float follow, sensitive, expectFollow, expectSensitive;
    };
    const Case cases[] = {{0, 0, 7, 15}, {3, -2, 3, -2}, {-1, 0, -1, 15}, {0, 20, 7, 20}};
    for (const Case& c : cases) {
        PlayerController* control = MakeControl(c.follow, c.sensitive);
        EXPECT_EQ(control->FollowSpeed, c.follow) << "not before the first frame";
        Step();
        EXPECT_EQ(control->FollowSpeed, c.expectFollow);
        EXPECT_EQ(control->sensitive, c.expectSensitive);
        control->gameObject().SetActive(false);
    }
}

TEST_F(PlayerControllerTest, TheFirstRunStartsFromTheRawPointerFractionAtTheRightLimit) {
    Input::InjectPointerMove({270, kCentreY});
    PlayerController* control = MakeControl();
    Press(270);  // Start reads 0.5, then the press: the runner goes to where it was when enabled
    EXPECT_FLOAT_EQ(control->posX(), 0.5f);
    EXPECT_TRUE(control->input());
    ExpectNear(At(), {0, 1, 0});
    // Held at the centre: _posX heads for 0 at 7 per second while the target starts at +2.5
    // (15 x 0.44 clamped); x closes a sixth of the way each frame, y is drawn to 0, z runs at 7/s.
    struct Frame {
        float posX, x, z;
    };
    const Frame frames[] = {{0.441667f, 0.416667f, 0.116667f},
                            {0.390139f, 0.763889f, 0.233333f},
                            {0.344623f, 1.053241f, 0.35f},
                            {0.304417f, 1.294367f, 0.466667f}};
    float y = 1;
    for (const Frame& f : frames) {
        Hold(270, 1);
        y -= y / 6;
        EXPECT_NEAR(control->posX(), f.posX, 1e-5f);
        EXPECT_NEAR(At().x, f.x, 1e-4f);
        EXPECT_NEAR(At().y, y, 1e-4f);
        EXPECT_NEAR(At().z, f.z, 1e-4f);
    }
}

TEST_F(PlayerControllerTest, HeldPointerSettlesTheRunnerWithinTheSideLimits) {
    PlayerController* control = MakeControl();
    // Pointer x -> where the runner settles: offset from the centre x 15, never beyond +-2.5, reached
    // one sixth of the width out from the centre.
    struct Case {
        float pointerX, x;
    };
    const Case cases[] = {{270, 0},    {315, 1.25f}, {225, -1.25f}, {360, 2.5f},
                          {450, 2.5f}, {540, 2.5f},  {135, -2.5f},  {0, -2.5f}};
    Press(270);
    for (const Case& c : cases) {
        Hold(c.pointerX, 240);  // 4 seconds
        EXPECT_NEAR(control->posX(), c.pointerX / 540 - 0.5f, 1e-4f) << c.pointerX;
        EXPECT_NEAR(At().x, c.x, 1e-3f) << c.pointerX;
        EXPECT_NEAR(At().y, 0, 1e-4f);
    }
}

TEST_F(PlayerControllerTest, TheRunnerRunsForwardOnlyWhileHeldOnGameTime) {
    MakeControl();
    Step();
    EXPECT_FLOAT_EQ(At().z, 0);  // no press yet
    Press(270);
    Hold(270, 60);
    EXPECT_NEAR(At().z, 7, 1e-3f);
    Release(270);
    const float stopped = At().z;
    Step(60);
    EXPECT_FLOAT_EQ(At().z, stopped);

    // A new press puts it where it was released; time scale 0 freezes it.
    Press(270);
    EXPECT_FLOAT_EQ(At().z, stopped);
    engine().SetTimeScale(0);
    Hold(500, 60);
    EXPECT_FLOAT_EQ(At().z, stopped);
    engine().SetTimeScale(1);
    Hold(270, 30);
    EXPECT_NEAR(At().z, stopped + 3.5f, 1e-3f);
}

TEST_F(PlayerControllerTest, AFingerAlreadyDownWhenEnabledIsIgnoredUntilPressedAgain) {
    Press(400);  // before the run's control exists
    PlayerController* control = MakeControl();
    Hold(400, 30);
    EXPECT_FALSE(control->input());
    ExpectNear(At(), {0, 1, 0});
    Release(400);
    Step(40);
    EXPECT_EQ(Volleys(), 0);  // no volley routine either
    Press(400);
    Hold(400, 30);
    EXPECT_GT(At().z, 3.0f);
}

TEST_F(PlayerControllerTest, EnablingRecordsTheRunnersPositionForTheNextPress) {
    PlayerController* control = MakeControl();
    Press(270);
    Hold(270, 30);
    Release(270);
    control->gameObject().SetActive(false);
    runner->transform().SetPosition({0, 0, 42});  // the next stage's start
    control->gameObject().SetActive(true);
    ExpectNear(control->lastPos(), {0, 0, 42});
    EXPECT_FALSE(control->input());
    Press(270);
    EXPECT_NEAR(At().z, 42, 1e-4f);
}

// --- volleys -----------------------------------------------------------------------------------------

class VolleyTimingTest : public PlayerControllerTest {
protected:
    VolleyTimingTest() {
        MakeGunHead(1);
        control = MakeControl();
    }
    PlayerController* control;
};

TEST_F(VolleyTimingTest, TheFirstVolleyComesOneIntervalAfterThePressAndThenEveryInterval) {
    Press(270);
    Hold(270, 29);
    EXPECT_EQ(Volleys(), 0);
    Hold(270, 1);
    EXPECT_EQ(Volleys(), 1);  // 0.5 s after the press
    Hold(270, 30);
    EXPECT_EQ(Volleys(), 2);
    // A change counts from the next wait: the one under way keeps its 0.5 s.
    game().FireRateInterval = 0.1f;
    Hold(270, 29);
    EXPECT_EQ(Volleys(), 2);
    Hold(270, 1);
    EXPECT_EQ(Volleys(), 3);
    Hold(270, 6);
    EXPECT_EQ(Volleys(), 4);
}

TEST_F(VolleyTimingTest, AReleaseBeforeOneIntervalFiresNothingAndEveryPressWaitsAfresh) {
    Press(270);
    Hold(270, 20);
    Release(270);
    Step(60);
    EXPECT_EQ(Volleys(), 0);
    Press(270);
    Hold(270, 20);
    Release(270);
    Press(270);
    Hold(270, 29);
    EXPECT_EQ(Volleys(), 0);
    Hold(270, 1);
    EXPECT_EQ(Volleys(), 1);
}

TEST_F(VolleyTimingTest, TimeScaleZeroFreezesTheWait) {
    Press(270);
    Hold(270, 15);
    engine().SetTimeScale(0);
    Hold(270, 120);
    EXPECT_EQ(Volleys(), 0);
    engine().SetTimeScale(1);
    Hold(270, 14);
    EXPECT_EQ(Volleys(), 0);
    Hold(270, 1);
    EXPECT_EQ(Volleys(), 1);
}

TEST_F(VolleyTimingTest, APressAndReleaseInOneFrameLeavesNoVolleysFiring) {
    Tap({270, kCentreY});
    EXPECT_FALSE(control->input());
    Step(90);
    EXPECT_EQ(Volleys(), 0);
    // Two quick presses: still one routine, so one volley per interval.
    Press(270);
    Release(270);
    Press(270);
    Hold(270, 29);
    EXPECT_EQ(Volleys(), 0);
    Hold(270, 1);
    EXPECT_EQ(Volleys(), 1);
}

TEST_F(VolleyTimingTest, HidingTheTouchAreaStopsTheVolleys) {
    Press(270);
    Hold(270, 20);
    control->gameObject().SetActive(false);
    Hold(270, 60);
    EXPECT_EQ(Volleys(), 0);
    control->SetEnabled(true);
    control->gameObject().SetActive(true);
    Hold(270, 60);
    EXPECT_EQ(Volleys(), 0);  // the held finger came from before: ignored
}

TEST_F(VolleyTimingTest, AnEmptyGunListFiresNothing) {
    game().GunHeadList.clear();
    Press(270);
    Hold(270, 90);
    EXPECT_EQ(Volleys(), 0);
    EXPECT_GT(At().z, 5.0f);  // the runner still runs
}

}  // namespace
