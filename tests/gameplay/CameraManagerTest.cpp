// The camera's views: the lerp rule, the front pick, the end of the shot and the running view.
#include <cmath>
#include <limits>

#include <gtest/gtest.h>

#include "engine/tween/Tween.h"
#include "framework/Managers.h"
#include "framework/ResourceManager.h"
#include "gameplay/Bullet.h"
#include "gameplay/CameraManager.h"
#include "gameplay/GameManager.h"
#include "gameplay/Gun.h"
#include "gameplay/Tile.h"
#include "gameplay/UI_GameScene.h"
#include "sdk/SdkState.h"
#include "tests/support/StageFixture.h"

namespace {

using glm::vec3;

class CameraManagerTest : public test::StageTest {
protected:
    CameraManager& camera() { return *Managers::Camera(); }
    Bullet& BoardBullet(size_t index) { return *tile(index).Bullet.Get(); }
    static void ExpectNear(vec3 a, vec3 b, float eps = 1e-3f) {
        EXPECT_NEAR(a.x, b.x, eps);
        EXPECT_NEAR(a.y, b.y, eps);
        EXPECT_NEAR(a.z, b.z, eps);
    }
    // A captured gun, as a bullet reaching the end of its column would make it.
    void Capture() {
        eng::GameObject* gun = Managers::Resource()->Instantiate("Gun0");
        game()._blockList.emplace_back(gun);
        game().AddGunHead(gun, "Bullet1");
    }
};

TEST(CameraFollowTest, LerpRuleTable) {
    struct Case {
        float dt, speed;
        vec3 expected;
    };
    const vec3 from(0, 0, 0), to(10, 20, -40);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    for (const Case& c : {Case{0.05f, 10, {5, 10, -20}}, Case{0.01f, 10, {1, 2, -4}}, Case{0.1f, 10, to},
                          Case{1.0f, 10, to}, Case{0.0f, 10, from}, Case{-0.1f, 10, from},
                          Case{0.1f, -3, from}, Case{nan, 10, from}, Case{1.0f / 60, 0, from}}) {
        SCOPED_TRACE(testing::Message() << c.dt << " x " << c.speed);
        const vec3 got = CameraManager::Follow(from, to, c.dt, c.speed);
        EXPECT_NEAR(got.x, c.expected.x, 1e-4f);
        EXPECT_NEAR(got.y, c.expected.y, 1e-4f);
        EXPECT_NEAR(got.z, c.expected.z, 1e-4f);
    }
    // Landing is exact, not a rounding away.
    EXPECT_EQ(CameraManager::Follow({0.1f, 0.7f, 0.3f}, {1.3f, 2.9f, 7.7f}, 1, 1), vec3(1.3f, 2.9f, 7.7f));
}

TEST_F(CameraManagerTest, TheLaterOfTwoLevelBulletsIsFollowedAndTheFollowViewTurns) {
    Place(0, 1);
    Place(4, 1);
    camera().followSpeed = 1000;  // lands on the point each frame
    ASSERT_TRUE(game().Shot());
    EXPECT_EQ(camera()._target.Get(), &BoardBullet(4).gameObject());
    Step(3);
    EXPECT_EQ(camera()._target.Get(), &BoardBullet(4).gameObject());
    const float z = BoardBullet(4).transform().position().z;
    // The camera stands over the front bullet as it was at the last step (before this frame's flight).
    EXPECT_NEAR(camera().transform().position().y, 14, 1e-4f);
    EXPECT_NEAR(camera().transform().position().z, z - 2, 0.2f);
    // Half way through its 2 s ease-out quintic turn from straight down towards 70 degrees.
    StepSeconds(1.0);
    const vec3 angles = camera().transform().eulerAngles();
    EXPECT_GT(angles.x, 70.0f);
    EXPECT_LT(angles.x, 71.5f);
}

TEST_F(CameraManagerTest, WhenTheFollowedBulletGoesTheNextFrontIsFollowed) {
    Place(0, 1);  // z 0
    Place(6, 2);  // z 1: in front
    ASSERT_TRUE(game().Shot());
    Bullet& front = BoardBullet(6);
    Bullet& back = BoardBullet(0);
    EXPECT_EQ(camera()._target.Get(), &front.gameObject());
    front.DestoryBullet();
    Step();
    EXPECT_EQ(camera()._target.Get(), &back.gameObject());
}

TEST_F(CameraManagerTest, TheLastBulletGoneWithoutAGunEndsTheStageAndNoRunningView) {
    Place(0, 1);
    ASSERT_TRUE(game().Shot());
    BoardBullet(0).DestoryBullet();
    EXPECT_FALSE(game().IsEnd);
    Step();
    EXPECT_TRUE(game().IsEnd);
    EXPECT_FALSE(camera().IsRoutineRunning("FindTarget"));
    EXPECT_EQ(Plays("End").size(), 1u);
    EXPECT_EQ(Plays("End1").size(), 1u);
    StepSeconds(1);
    EXPECT_FALSE(camera().IsRoutineRunning("Running"));
    EXPECT_FALSE(game().IsGunHeadRun);
}

TEST_F(CameraManagerTest, WithAGunTheRunStartsAndTheRunningViewFollowsAfterHalfASecondOfGameTime) {
    Place(0, 1);
    ASSERT_TRUE(game().Shot());
    Capture();
    BoardBullet(0).DestoryBullet();
    Step();
    EXPECT_TRUE(game().IsGunHeadRun);
    EXPECT_FALSE(game().IsEnd);
    // Game time stopped: the wait does not pass.
    eng::Time::SetTimeScale(0);
    StepSeconds(2);
    EXPECT_FALSE(camera().IsRoutineRunning("Running"));
    eng::Time::SetTimeScale(1);
    StepSeconds(0.45);
    EXPECT_FALSE(camera().IsRoutineRunning("Running"));
    StepSeconds(0.1);
    EXPECT_TRUE(camera().IsRoutineRunning("Running"));
    // A short shot: the follow view's 2 s turn was killed; the running view's own angle holds.
    StepSeconds(2.5);
    ExpectNear(camera().transform().eulerAngles(), {25, 355, 0}, 0.05f);
    // The view stands behind the runner, raised and moved back by the zoom.
    camera().followSpeed = 1000;
    camera().ZoomOut(5);
    EXPECT_FLOAT_EQ(camera()._Zoom, 0.5f);
    Step(2);
    const vec3 p = game().Player->transform().position();
    ExpectNear(camera().transform().position(), {p.x + 1.5f, 8.2f, p.z - 10.5f});
    // The end stops the running view; the camera stays.
    game().EndGame();
    EXPECT_FALSE(camera().IsRoutineRunning("Running"));
}

TEST_F(CameraManagerTest, ARunEndedDuringTheHalfSecondGetsNoRunningView) {
    Place(0, 1);
    ASSERT_TRUE(game().Shot());
    Capture();
    BoardBullet(0).DestoryBullet();
    Step();
    game().EndGame();
    StepSeconds(1);
    EXPECT_FALSE(camera().IsRoutineRunning("Running"));
}

TEST_F(CameraManagerTest, TheInterstitialIsAskedForFromStage8) {
    struct Case {
        int stage;
        int asked;
    };
    for (const Case& c : {Case{1, 0}, Case{7, 0}, Case{8, 1}, Case{15, 1}}) {
        SCOPED_TRACE(c.stage);
        game().Stage = c.stage;
        Vellumark::SdkState::Get().cachedLogLevel.store(4);  // the facade's info lines shown
        log().Clear();
        game().ChangeRunningGame();
        EXPECT_EQ(log().CountContaining("ShowInterstitial is called"), c.asked);
        EXPECT_TRUE(Shown(UI_GameScene::Images::PlayerController));
    }
}

TEST_F(CameraManagerTest, AResetDuringTheRunningViewBringsBackTheBoardView) {
    Place(0, 1);
    ASSERT_TRUE(game().Shot());
    Capture();
    BoardBullet(0).DestoryBullet();
    StepSeconds(1);
    ASSERT_TRUE(camera().IsRoutineRunning("Running"));
    camera().ZoomOut(3);
    camera().ResetCamera();
    EXPECT_FALSE(camera().IsRoutineRunning("Running"));
    EXPECT_EQ(camera()._Zoom, 0);
    EXPECT_FALSE(eng::Tweens::IsTweening(camera().transform()));
    EXPECT_EQ(camera().transform().position(), vec3(0, 13, 1.5f));
    ExpectNear(camera().transform().eulerAngles(), {90, 0, 0}, 0.01f);
    Step(10);
    EXPECT_EQ(camera().transform().position(), vec3(0, 13, 1.5f));
}

}  // namespace
