// The run's road on the authored Game scene, in-process: a board strong enough to capture guns, the
// shot, the run steered by a finger through the gates, its end on the end panel, and the next stage
// with the field, the goal's money pieces and the gun heads gone and every pool holding each object once.
#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/input/Input.h"
#include "engine/platform/Screen.h"
#include "framework/Managers.h"
#include "framework/PoolManager.h"
#include "framework/Poolable.h"
#include "framework/ResourceManager.h"
#include "gameplay/CameraManager.h"
#include "gameplay/GameManager.h"
#include "gameplay/Gun.h"
#include "gameplay/UI_GameScene.h"
#include "gameplay/run/EndingBox.h"
#include "gameplay/run/FireRate.h"
#include "gameplay/run/Goal.h"
#include "gameplay/run/PlayerController.h"
#include "gameplay/run/RBullet.h"
#include "tests/support/StageFixture.h"

namespace {

using Images = UI_GameScene::Images;

class RunRoadTest : public test::StageTest {
protected:
    // Five level-20 bullets, one per column: the best column always breaks through to its gun.
    void StrongBoard() {
        for (size_t c = 0; c < 5; ++c) Place(c, 20);
    }
    // The field objects named `name` (gates, the goal, the ending), in field order.
    std::vector<eng::GameObject*> Field(const std::string& name) {
        std::vector<eng::GameObject*> out;
        for (const auto& r : game()._blockList)
            if (r && r->Name() == name) out.push_back(r.Get());
        return out;
    }
    // Steers the finger towards the next gate ahead of the runner (the centre once none is left) and
    // holds it until the run ends; a finger that was down before the run began is lifted and pressed
    // again, as a player does. True when the stage ended within `seconds`.
    bool RunWithFinger(double seconds) {
        std::vector<eng::Ref<eng::GameObject>> gates;
        for (const auto& r : game()._blockList)
            if (r && (r->GetComponent<FireRate>() || r->CompareTag("Triple") || r->CompareTag("Panta") ||
                      r->CompareTag("Size")))
                gates.push_back(r);
        const float width = static_cast<float>(eng::Screen::width());
        auto fingerX = [&] {
            const float z = game().Player->transform().position().z;
            for (const auto& g : gates)
                if (g && g->transform().position().z > z - 0.5f)
                    // x = 15 x (fraction - 0.5) once settled: a gate at +-1.5 wants 0.6 or 0.4.
                    return width * (0.5f + g->transform().position().x / 15.0f);
            return width * 0.5f;
        };
        eng::Input::InjectPointerDown({fingerX(), 480});
        bool pressedInRun = false;
        return StepUntil(
            [&] {
                if (game().IsEnd) return true;
                const bool running = Shown(Images::PlayerController);
                if (running && !pressedInRun) {
                    eng::Input::InjectPointerUp({fingerX(), 480});
                    eng::Input::InjectPointerDown({fingerX(), 480});
                    pressedInRun = true;
                } else {
                    eng::Input::InjectPointerMove({fingerX(), 480});
                }
                return false;
            },
            seconds);
    }
    // Every idle instance of the pool `name` handed out once: each distinct (none held twice).
    void ExpectNoDuplicateIn(const std::string& name) {
        const PoolManager::Pool* pool = Managers::Pool()->FindPool(name);
        if (!pool) return;
        const size_t idle = pool->IdleCount();
        std::set<eng::GameObject*> out;
        for (size_t i = 0; i < idle; ++i) out.insert(Managers::Resource()->Instantiate(name));
        EXPECT_EQ(out.size(), idle) << name;
        for (eng::GameObject* go : out) Managers::Resource()->Destroy(go);
    }
};

TEST_F(RunRoadTest, CaptureRunThroughTheGatesEndAtAnEndBoxAndTheNextStageIsClean) {
    StrongBoard();
    ASSERT_TRUE(ShootOut());
    ASSERT_FALSE(game().GunHeadList.empty());
    EXPECT_TRUE(game().IsGunHeadRun);
    EXPECT_TRUE(Shown(Images::PlayerController));
    const auto gates =
        Field("FireRate").size() + Field("Triple").size() + Field("Panta").size() + Field("Size").size();
    ASSERT_EQ(gates, 5u);
    const float startZ = game().Player->transform().position().z;

    ASSERT_TRUE(RunWithFinger(60));
    // Ended at an end box: the panel is up, the control is down, the stage reported once.
    EXPECT_TRUE(Shown(Images::EndGamePanel));
    EXPECT_FALSE(Shown(Images::PlayerController));
    EXPECT_EQ(EventsNamed("Clear"), (std::vector<std::string>{"Clear Stage=Stage 001"}));
    EXPECT_GT(game().Player->transform().position().z, startZ + 60);
    int passed = 0;
    for (const auto& r : game()._blockList)
        if (!r) ++passed;  // a gate the runner went through removed itself
    EXPECT_GE(passed, 3);
    std::vector<eng::Ref<Gun>> guns = game().GunHeadList;
    // Volleys keep flying for their two seconds, and nothing more is fired.
    StepUntil([] { return false; }, 2.5);

    ui().Ready();
    Step();
    EXPECT_TRUE(game()._blockList.empty());
    EXPECT_TRUE(game().GunHeadList.empty());
    for (const auto& g : guns) EXPECT_TRUE(!g || !g->gameObject().activeSelf());
    int fieldLeft = 0;
    engine().ForEachObject([&](eng::GameObject& go) {
        if (go.activeInHierarchy() && (go.GetComponent<EndingBox>() || go.GetComponent<Goal>() ||
                                       go.GetComponent<FireRate>() || go.GetComponent<RBullet>()))
            ++fieldLeft;
    });
    EXPECT_EQ(fieldLeft, 0);
    EXPECT_FALSE(Shown(Images::EndGamePanel));
    for (const char* pool : {"Gun0", "RBullet20", "HitParticle", "MoneyParticle", "EndBoxParticle", "Money"})
        ExpectNoDuplicateIn(pool);
}

TEST_F(RunRoadTest, BreakingEveryEndBoxReachesTheGoalWhoseMoneyPiecesGoWithTheField) {
    StrongBoard();
    ASSERT_TRUE(game().Shot());
    // An ending the volleys break box by box (each the bullet's level or less).
    for (eng::GameObject* ending : Field("Ending"))
        for (eng::Transform* box : ending->transform().children())
            box->gameObject().GetComponent<EndingBox>()->HP = 1;
    ASSERT_TRUE(StepUntil([this] { return game().BulletList.empty(); }));
    game().FireRateInterval = 0.05f;
    ASSERT_TRUE(RunWithFinger(90));
    Goal* goal = Field("Goal1").at(0)->GetComponent<Goal>();
    // The runner ended it at the goal, after bullets had stacked pieces there.
    ASSERT_FALSE(goal->moneyList().empty());
    EXPECT_EQ(EventsNamed("Clear").size(), 1u);
    std::vector<eng::Ref<eng::GameObject>> pieces = goal->moneyList();
    EXPECT_NEAR(Managers::Camera()->_Zoom, 0.1f * static_cast<float>(pieces.size()), 1e-4f);
    StepUntil([] { return false; }, 2.5);
    pieces = goal->moneyList();

    ui().Ready();
    Step();
    for (const auto& piece : pieces) EXPECT_FALSE(piece && piece->activeInHierarchy());
    ExpectNoDuplicateIn("Money");
    ExpectNoDuplicateIn("RBullet20");
}

}  // namespace
