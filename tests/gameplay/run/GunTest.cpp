// Volleys of the captured guns, the gun-head bullets and the second bullet mover.
#include <cmath>
#include <vector>

#include <gtest/gtest.h>

#include "gameplay/Gun.h"
#include "gameplay/run/RBullet.h"
#include "gameplay/run/RunningBullet.h"
#include "tests/gameplay/run/RunFixture.h"

namespace {

using glm::vec3;
using runtest::ExpectNear;

class GunTest : public runtest::RunTest {
protected:
    GunTest() { MakeRunner({0.5f, 0, 20}); }

    // The bullets handed out now, in scene order.
    std::vector<eng::GameObject*> Bullets() {
        std::vector<eng::GameObject*> out;
        engine().ForEachObject([&](eng::GameObject& go) {
            if (go.GetComponent<RBullet>() && go.activeInHierarchy()) out.push_back(&go);
        });
        return out;
    }
    // Heading of a bullet in degrees from +z towards +x.
    static float Yaw(const eng::GameObject& go) {
        const vec3 f = go.transform().forward();
        return std::atan2(f.x, f.z) * 57.29578f;
    }
};

TEST_F(GunTest, VolleyShapesPerMode) {
    struct Case {
        bool panta, triple;
        std::vector<float> yaws;
    };
    const Case cases[] = {
        {false, false, {0}},
        {false, true, {-15, 0, 15}},
        {true, false, {-10, -5, 0, 5, 10}},
        {true, true, {-10, -5, 0, 5, 10}},  // five-way wins
    };
    Gun* gun = MakeGunHead(1, {-0.5f, 0.5f, -0.5f});
    const vec3 muzzle = gun->ShotPos->position();
    for (const Case& c : cases) {
        game().IsPanta = c.panta;
        game().IsTriple = c.triple;
        const int before = runtest::EnableCounter::count();
        gun->Shot();
        std::vector<eng::GameObject*> bullets = Bullets();
        ASSERT_EQ(bullets.size(), c.yaws.size());
        EXPECT_EQ(runtest::EnableCounter::count() - before, static_cast<int>(c.yaws.size()));
        // Made in order, so the latest hand-outs are the last ones in the scene.
        for (size_t i = 0; i < bullets.size(); ++i) {
            EXPECT_EQ(bullets[i]->Name(), "RBullet1");
            EXPECT_NEAR(Yaw(*bullets[i]), c.yaws[i], 1e-3f);
            ExpectNear(bullets[i]->transform().position(), muzzle);
            ExpectNear(bullets[i]->transform().localScale(), vec3(1));
            EXPECT_EQ(bullets[i]->transform().parent(), nullptr);
            resource().Destroy(bullets[i]);
        }
    }
}

TEST_F(GunTest, BigBulletsFromTheirNextCreationAndTheTemplateOfTheCapturingLevel) {
    AddBulletTemplate(17);
    Gun* gun = MakeGunHead(17);
    gun->Shot();
    eng::GameObject* small = Bullets().at(0);
    EXPECT_EQ(small->Name(), "RBullet17");
    EXPECT_EQ(small->GetComponent<RBullet>()->LV, 17);
    game().IsSize = true;
    ExpectNear(small->transform().localScale(), vec3(1));  // one in flight keeps its size
    gun->Shot();
    ExpectNear(Bullets().at(1)->transform().localScale(), vec3(2));
    // Recycled ones too: the size is set whenever a bullet is handed out.
    resource().Destroy(small);
    game().IsSize = false;
    gun->Shot();
    for (eng::GameObject* b : Bullets())
        EXPECT_EQ(b->transform().localScale().x, b == Bullets().at(0) ? 2 : 1);
}

TEST_F(GunTest, BulletsFlyAlongTheirHeadingOnGameTimeAndGoBackAfterTwoSeconds) {
    Gun* gun = MakeGunHead(1);
    game().IsTriple = true;
    const vec3 muzzle = gun->ShotPos->position();
    gun->Shot();
    std::vector<eng::GameObject*> bullets = Bullets();
    Step(30);  // 0.5 s at speed 20: 10 units along each heading
    ExpectNear(bullets[1]->transform().position(), muzzle + vec3(0, 0, 10), 1e-3f);
    ExpectNear(bullets[2]->transform().position(),
               muzzle + 10.0f * vec3(std::sin(0.2617994f), 0, std::cos(0.2617994f)), 1e-3f);
    engine().SetTimeScale(0);
    Step(200);
    ExpectNear(bullets[1]->transform().position(), muzzle + vec3(0, 0, 10), 1e-3f);
    EXPECT_EQ(Bullets().size(), 3u);
    engine().SetTimeScale(1);
    Step(89);
    EXPECT_EQ(Bullets().size(), 3u);
    Step(1);  // 2 s of game time since the volley
    EXPECT_EQ(Bullets().size(), 0u);
    EXPECT_EQ(IdleCount("RBullet1"), 5u);
}

TEST_F(GunTest, AMissingTemplateSkipsItsBulletsAndTheOtherGunsStillFire) {
    Gun* broken = MakeGunHead(9);
    MakeGunHead(1);
    game().GunheadShot();
    EXPECT_EQ(Bullets().size(), 1u);
    EXPECT_TRUE(log().Contains("Failed to load prefab : RBullet9"));
    // A gun gone from the list (released with the field) is passed over.
    engine().Destroy(&broken->gameObject());
    Step();
    game().IsPanta = true;
    game().GunheadShot();
    EXPECT_EQ(Bullets().size(), 6u);
}

TEST_F(GunTest, TheSecondMoverStepsAtThePhysicsStepWhateverTheFrameTime) {
    eng::GameObject* go = engine().CreateObject("Mover");
    go->transform().SetEulerAngles({0, 90, 0});
    go->AddComponent<RunningBullet>()->Speed = 50;
    Step(1, 1.0 / 30.0);
    ExpectNear(go->transform().position(), {1, 0, 0});
    Step(1, 1.0 / 120.0);
    ExpectNear(go->transform().position(), {2, 0, 0});
}

}  // namespace
