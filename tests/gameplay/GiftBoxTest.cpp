// The board's gift boxes: the level a box opens into, placement when the next stage is readied,
// opening by a touch, the rewarded box's countdown on game time, and its reward path.
#include <gtest/gtest.h>

#include "engine/core/Journal.h"
#include "engine/core/Random.h"
#include "engine/storage/Storage.h"
#include "engine/ui/UIGraphics.h"
#include "engine/world/Engine.h"
#include "framework/Managers.h"
#include "framework/ResourceManager.h"
#include "gameplay/Bullet.h"
#include "gameplay/GameManager.h"
#include "gameplay/GiftBox.h"
#include "gameplay/RVGiftBox.h"
#include "gameplay/Tile.h"
#include "tests/support/GameSceneFixture.h"

namespace {

TEST(GiftBoxLevel, LiesBetweenItsBoundsForEachPairOfLevels) {
    struct Case {
        int maxLv, defaultLv, low, high;  // every level from low to high, both included
    };
    const Case cases[] = {
        {1, 1, 1, 1},      // lo and hi both 1
        {10, 2, 3, 7},     // (3, 8)
        {34, 16, 16, 26},  // lo 10 raised to the bought level
        {16, 16, 12, 16},  // lo 16 above hi 12: any level from 12 to 16
        {5, 1, 1, 3},      // lo (int)1.5, hi 4
        {2, 1, 1, 1},      // hi (int)1.6 = 1: lo equals hi
        {4, 3, 3, 3},      // lo 3 equals hi (int)3.2
    };
    for (const Case& c : cases) {
        eng::Random random(7);
        // Scripted draws at the ends of the draw's range give its ends.
        random.ScriptNext({-1000, 1000});
        EXPECT_EQ(GiftBox::OpenLevel(c.maxLv, c.defaultLv, random), c.low) << c.maxLv << "/" << c.defaultLv;
        EXPECT_EQ(GiftBox::OpenLevel(c.maxLv, c.defaultLv, random), c.high) << c.maxLv << "/" << c.defaultLv;
        // Unscripted draws stay inside and reach both ends.
        std::vector<int> seen(35, 0);
        for (int i = 0; i < 400; ++i) {
            const int lv = GiftBox::OpenLevel(c.maxLv, c.defaultLv, random);
            ASSERT_GE(lv, c.low) << c.maxLv << "/" << c.defaultLv;
            ASSERT_LE(lv, c.high) << c.maxLv << "/" << c.defaultLv;
            ++seen[lv];
        }
        EXPECT_GT(seen[c.low], 0);
        EXPECT_GT(seen[c.high], 0);
    }
}

class GiftBoxTest : public test::GameSceneTest {
protected:
    // Boots with `levels` on the board and the highest level `maxLv`.
    void BootWith(const std::vector<int>& levels, int maxLv) {
        SaveBoard(levels);
        eng::SaveData::Save("MaxLv", maxLv);
        eng::PlayerPrefs::SetInt("clear", 1);
        AnalyticsReady();
        Boot();
    }
    // The board's bullets leave as in a shot: their objects go, their tiles keep the record.
    void FlyAway() {
        for (const eng::Ref<Bullet>& b : game().BulletList)
            if (b) Managers::Resource()->Destroy(&b->gameObject());
        game().BulletList.clear();
        Step();
    }
    // What stands on each tile, in board order: "." empty, "b<lv>" a bullet, "g" a gift box, "r" a
    // rewarded box.
    std::vector<std::string> Board() {
        std::vector<std::string> out(game().TileList.size(), ".");
        for (size_t i = 0; i < out.size(); ++i)
            if (tile(i).isBullet) out[i] = "b" + std::to_string(tile(i).BulletLv);
        for (GiftBox* box : Boxes<GiftBox>()) out[IndexOf(box->CurTile.Get())] = "g";
        for (RVGiftBox* box : Boxes<RVGiftBox>()) out[IndexOf(box->CurTile.Get())] = "r";
        return out;
    }
    template <class Box>
    std::vector<Box*> Boxes() {
        std::vector<Box*> out;
        eng::Transform& parent = game().BulletParents->transform();
        for (int i = 0; i < parent.childCount(); ++i) {
            eng::GameObject& go = parent.GetChild(i)->gameObject();
            if (Box* box = go.GetComponent<Box>(); box && go.activeSelf() && !go.IsDestroyRequested())
                out.push_back(box);
        }
        return out;
    }
    size_t IndexOf(const Tile* t) {
        for (size_t i = 0; i < game().TileList.size(); ++i)
            if (game().TileList[i].Get() == t) return i;
        ADD_FAILURE() << "a box on no tile";
        return 0;
    }
    // A touch pressed and released on tile i.
    void TapTile(size_t i) { Tap(ScreenOf(tile(i).transform().position())); }
    int Plays(const std::string& clip) {
        int n = 0;
        for (const auto& e : eng::Journal::Entries("audio"))
            if (e.value("play", "") == clip) ++n;
        return n;
    }
    std::vector<std::string> RVEvents() {
        std::vector<std::string> out;
        for (const std::string& e : Events())
            if (e.rfind("RV", 0) == 0) out.push_back(e);
        return out;
    }
    static std::vector<std::string> Row(std::initializer_list<const char*> cells, size_t n = 10) {
        std::vector<std::string> out(cells.begin(), cells.end());
        out.resize(n, ".");
        return out;
    }
};

TEST_F(GiftBoxTest, BoxesFillTheFirstFreeTilesAndThoseWithoutATileAreLost) {
    BootWith({1, 2, 0, 1, 2, 1, 2, 1, 0, 2}, 4);
    FlyAway();
    game().GiftBoxCount = 3;
    const size_t scripted = engine().random().ScriptedLeft();
    game().ResetBullet();
    EXPECT_EQ(Board(), Row({"b1", "b2", "g", "b1", "b2", "b1", "b2", "b1", "g", "b2"}));
    EXPECT_EQ(game().GiftBoxCount, 0);
    EXPECT_TRUE(tile(2).isGiftBox);
    EXPECT_FALSE(tile(2).isBullet);
    // Highest level 4: no rewarded box and no coin flip for one.
    EXPECT_EQ(engine().random().ScriptedLeft(), scripted);
    // The boxes stand at their tiles, under "@BulletParents".
    for (GiftBox* box : Boxes<GiftBox>())
        EXPECT_EQ(box->transform().position(), box->CurTile->transform().position());
    // The record of the recorded bullets is saved again, boxes are not.
    const auto saved = eng::SaveData::Load<std::vector<TileRecord>>("TileList", {});
    ASSERT_EQ(saved.size(), 10u);
    EXPECT_FALSE(saved[2].isBullet);
}

TEST_F(GiftBoxTest, TheRewardedBoxGoesToTheFirstLaterFreeTileWhoseFlipIsZero) {
    BootWith({5, 0, 0, 0, 0, 0}, 5);
    FlyAway();
    game().GiftBoxCount = 2;
    // Tiles 1 and 2 take the gift boxes; tiles 3 and 4 flip 1, tile 5 flips 0; no flip after.
    engine().random().ScriptNext({1, 1, 0, 0, 0});
    game().ResetBullet();
    EXPECT_EQ(Board(), Row({"b5", "g", "g", ".", ".", "r"}));
    EXPECT_EQ(engine().random().ScriptedLeft(), 2u);  // no flip after the box is placed
    engine().random().Range(0, 2);
    engine().random().Range(0, 2);
    EXPECT_TRUE(tile(5).isGiftBox);

    // The next readying keeps the boxes there; every flip failing, no further rewarded box comes.
    FlyAway();
    engine().random().ScriptNext({1, 1, 1, 1, 1, 1});
    game().ResetBullet();
    EXPECT_EQ(Board(), Row({"b5", "g", "g", ".", ".", "r"}));
    EXPECT_EQ(engine().random().ScriptedLeft(), 0u);
}

class RewardedBoxLevelTest : public GiftBoxTest, public ::testing::WithParamInterface<int> {};

TEST_P(RewardedBoxLevelTest, ARewardedBoxNeedsAHighestLevelOfFive) {
    const int maxLv = GetParam();
    BootWith({}, maxLv);
    engine().random().ScriptNext(std::vector<double>(10, 0));
    game().ResetBullet();
    EXPECT_EQ(Boxes<RVGiftBox>().size(), maxLv >= 5 ? 1u : 0u);
    EXPECT_EQ(Board()[0], maxLv >= 5 ? "r" : ".");
    // One flip, the first, when a box may go; none below level 5.
    EXPECT_EQ(engine().random().ScriptedLeft(), maxLv >= 5 ? 9u : 10u);
}

INSTANTIATE_TEST_SUITE_P(HighestLevels, RewardedBoxLevelTest, ::testing::Values(1, 4, 5, 34));

TEST_F(GiftBoxTest, AFullBoardGetsNoBoxes) {
    BootWith(std::vector<int>(10, 6), 6);
    FlyAway();
    game().GiftBoxCount = 2;
    engine().random().ScriptNext(std::vector<double>(10, 0));
    game().ResetBullet();
    EXPECT_TRUE(Boxes<GiftBox>().empty());
    EXPECT_TRUE(Boxes<RVGiftBox>().empty());
    EXPECT_EQ(game().GiftBoxCount, 0);
    EXPECT_EQ(engine().random().ScriptedLeft(), 10u);
}

TEST_F(GiftBoxTest, ATouchOpensAGiftBoxIntoABulletOfItsLevel) {
    BootWith({}, 10);
    game().BulletDefaultLv = 2;
    game().AddGiftBox(&tile(3));
    eng::Journal::Clear();
    engine().random().ScriptNext({5});
    TapTile(3);
    ASSERT_NE(bulletOn(3), nullptr);
    EXPECT_EQ(bulletOn(3)->LV, 5);
    EXPECT_FALSE(tile(3).isGiftBox);
    EXPECT_TRUE(Boxes<GiftBox>().empty());
    EXPECT_EQ(Plays("Open"), 1);
    EXPECT_NE(engine().Find("OpenParticle"), nullptr);
    StepSeconds(1.1);
    EXPECT_EQ(engine().Find("OpenParticle"), nullptr);  // a lifetime of 1 s
    // The bullet went through AddBullet: saved with the board, and counted by the quest.
    const auto saved = eng::SaveData::Load<std::vector<TileRecord>>("TileList", {});
    ASSERT_GT(saved.size(), 3u);
    EXPECT_EQ(saved[3].BulletLv, 5);
}

TEST_F(GiftBoxTest, BoxesIgnoreTouchesDuringAShot) {
    BootWith({}, 6);
    game().AddGiftBox(&tile(0));
    game().AddRVGiftBox(&tile(1));
    game().IsShot = true;
    TapTile(0);
    TapTile(1);
    EXPECT_EQ(Board(), Row({"g", "r"}));
    EXPECT_TRUE(Boxes<RVGiftBox>()[0]->IsRoutineRunning("Timer"));
    EXPECT_FALSE(log().Contains("ShowRewarded"));
}

TEST_F(GiftBoxTest, TheCountdownRunsOnGameTimeAndRemovesTheBoxWhenEmpty) {
    BootWith({}, 6);
    game().AddRVGiftBox(&tile(4));
    RVGiftBox* box = Boxes<RVGiftBox>().at(0);
    eng::Image* ring = box->_countImg.Get();
    ASSERT_NE(ring, nullptr);
    EXPECT_NEAR(ring->fillAmount(), 1.0f, 0.01f);
    StepSeconds(2.5);
    EXPECT_NEAR(ring->fillAmount(), 0.5f, 0.01f);
    // The no-internet pause stops game time: the ring stands still.
    engine().SetTimeScale(0);
    StepSeconds(10);
    EXPECT_NEAR(ring->fillAmount(), 0.5f, 0.01f);
    EXPECT_EQ(Boxes<RVGiftBox>().size(), 1u);
    engine().SetTimeScale(1);
    StepSeconds(2.4);
    EXPECT_EQ(Boxes<RVGiftBox>().size(), 1u);
    StepSeconds(0.2);
    EXPECT_TRUE(Boxes<RVGiftBox>().empty());
    EXPECT_FALSE(tile(4).isGiftBox);
    EXPECT_EQ(game().FirstFreeTile(), &tile(0));
}

TEST_F(GiftBoxTest, AReleaseStopsTheCountdownForGoodAndAsksForARewardedAd) {
    BootWith({}, 8);
    game().AddRVGiftBox(&tile(2));
    StepSeconds(1);
    TapTile(2);
    RVGiftBox* box = Boxes<RVGiftBox>().at(0);
    EXPECT_FALSE(box->IsRoutineRunning("Timer"));
    // No rewarded ad is ready: the facade refuses, no reward comes, the box stays without a countdown.
    const float fill = box->_countImg->fillAmount();
    StepSeconds(8);
    EXPECT_EQ(Boxes<RVGiftBox>().size(), 1u);
    EXPECT_FLOAT_EQ(box->_countImg->fillAmount(), fill);
    EXPECT_TRUE(tile(2).isGiftBox);
    EXPECT_EQ(bulletOn(2), nullptr);
}

TEST_F(GiftBoxTest, TheRewardPlacesABulletOneBelowTheHighestLevel) {
    BootWith({3}, 8);
    game().AddRVGiftBox(&tile(2));
    RVGiftBox* box = Boxes<RVGiftBox>().at(0);
    const std::function<void()> reward = box->RewardCallback();
    eng::Journal::Clear();
    reward();
    ASSERT_NE(bulletOn(2), nullptr);
    EXPECT_EQ(bulletOn(2)->LV, 7);
    EXPECT_FALSE(tile(2).isGiftBox);
    EXPECT_EQ(RVEvents(), (std::vector<std::string>{"RV RV_Type=RVGiftBox"}));
    EXPECT_EQ(Plays("Open"), 1);
    EXPECT_NE(engine().Find("OpenParticle"), nullptr);
    EXPECT_TRUE(Boxes<RVGiftBox>().empty());
    // The facade invokes a reward once; a second call (a late duplicate) gives nothing more.
    reward();
    Step();
    reward();
    EXPECT_EQ(RVEvents().size(), 1u);
    EXPECT_EQ(game().BulletList.size(), 2u);
}

TEST_F(GiftBoxTest, ALateRewardForABoxThatIsGoneDoesNothing) {
    BootWith({}, 8);
    game().AddRVGiftBox(&tile(0));
    const std::function<void()> reward = Boxes<RVGiftBox>().at(0)->RewardCallback();
    StepSeconds(5.2);  // the countdown removed it
    ASSERT_TRUE(Boxes<RVGiftBox>().empty());
    Step();
    reward();
    EXPECT_EQ(bulletOn(0), nullptr);
    EXPECT_FALSE(tile(0).isBullet);
    EXPECT_TRUE(RVEvents().empty());
}

TEST_F(GiftBoxTest, ARewardDuringAShotOnlyRecordsTheBulletOnItsTile) {
    BootWith({1}, 9);
    game().AddRVGiftBox(&tile(6));
    const std::function<void()> reward = Boxes<RVGiftBox>().at(0)->RewardCallback();
    FlyAway();
    game().IsShot = true;
    reward();
    // No bullet object joins the flying ones; the tile holds the record, saved with the board.
    EXPECT_TRUE(game().BulletList.empty());
    EXPECT_EQ(bulletOn(6), nullptr);
    EXPECT_TRUE(tile(6).isBullet);
    EXPECT_EQ(tile(6).BulletLv, 8);
    EXPECT_FALSE(tile(6).isGiftBox);
    EXPECT_EQ(eng::SaveData::Load<std::vector<TileRecord>>("TileList", {}).at(6).BulletLv, 8);
    EXPECT_EQ(RVEvents(), (std::vector<std::string>{"RV RV_Type=RVGiftBox"}));
    EXPECT_TRUE(Boxes<RVGiftBox>().empty());
    // The next readying makes it.
    game().IsShot = false;
    game().ResetBullet();
    ASSERT_NE(bulletOn(6), nullptr);
    EXPECT_EQ(bulletOn(6)->LV, 8);
}

}  // namespace
