// The board: laying out tiles, restoring the saved board, buying, the bought-level progression,
// holding a bullet, and the drop rules in their order.
#include <gtest/gtest.h>

#include "engine/core/Journal.h"
#include "engine/input/Input.h"
#include "engine/storage/Storage.h"
#include "engine/tween/Tween.h"
#include "engine/ui/UIGraphics.h"
#include "framework/Managers.h"
#include "gameplay/Bullet.h"
#include "gameplay/GameManager.h"
#include "gameplay/Tile.h"
#include "tests/support/GameSceneFixture.h"

namespace {

using Buttons = UI_GameScene::Buttons;
using Images = UI_GameScene::Images;
using Texts = UI_GameScene::Texts;

// Helpers for comparing the live tiles, the saved record and the texts on screen. The saved values
// are read by Boot and again by game().Init(), so a test writes its saves before one of these;
// table tests boot once and call Init for each row.
class BoardTest : public test::GameSceneTest {
protected:
    // The levels on the board, in board order (0: empty).
    std::vector<int> Levels() {
        // The level counts only when isBullet is set, so a value left on an emptied tile reads as
        // 0.
        std::vector<int> out;
        for (const auto& t : game().TileList) out.push_back(t->isBullet ? t->BulletLv : 0);
        return out;
    }
    // Fills a short list with zeros up to the present number of tiles, so call it after the board
    // has its final size. On a board of 10, {0, 3} becomes 0, 3 and eight zeros. A longer list
    // would be cut.
    std::vector<int> Padded(std::vector<int> v) {
        v.resize(game().TileList.size(), 0);
        return v;
    }
    // The saved board record as levels.
    std::vector<int> SavedLevels() {
        std::vector<int> out;
        // Without a saved record the default is an empty list, which gives no levels at all.
        for (const TileRecord& r : eng::SaveData::Load<std::vector<TileRecord>>("TileList", {}))
            out.push_back(r.isBullet ? r.BulletLv : 0);
        return out;
    }
    // Drops the bullet of tile `from` at `at` through the drop rules and the release.
    void Drop(size_t from, glm::vec3 at) {
        // The order follows a real drag: press, drop rules, release, then a step in which replaced
        // objects go away. The bullet is not used after PosChange, since a move, merge or sale
        // removes it. Its transform is not moved here; the rules get the position as an argument.
        Bullet* b = bulletOn(from);
        // A fatal assertion in a helper leaves the helper only; the calling test carries on with
        // its own checks.
        ASSERT_NE(b, nullptr);
        game().BulletTouchDown(b->LV, b);
        game().PosChange(b, at, &tile(from), b->LV);
        game().BulletTouchUp();
        Step();
    }
    glm::vec3 PosOf(size_t i) { return tile(i).transform().position(); }
    glm::vec3 TrashPos() { return game()._trash->transform().position(); }
};

TEST_F(BoardTest, AddTileAddsAnEmptyRowOnTheFieldSideUntilFiveRows) {
    Boot();
    game().AddTile();
    // The board starts with two rows of five, so one more row makes 15.
    ASSERT_EQ(game().TileList.size(), 15u);
    for (size_t i = 10; i < 15; ++i) {
        // The column is i % 5 - 2, so x runs from -2 to 2, and the third row lies at z 2. Tile 13,
        // for example, is at x = 3 - 2 = 1.
        EXPECT_EQ(PosOf(i), glm::vec3(static_cast<float>(i % 5) - 2.0f, 1.0f, 2.0f));
        EXPECT_FALSE(tile(i).isBullet);
    }
    // The saved value counts added rows, not the rows in total.
    EXPECT_EQ(eng::SaveData::Load<int>("Grid", 0), 1);
    // The background follows: its sprite names the rows, and it lies under the board's middle.
    EXPECT_FLOAT_EQ(game()._girdImg->transform().position().z, 1.0f);
    game().AddTile();
    game().AddTile();
    game().AddTile();  // already five rows
    // 10 + 3 * 5 = 25: the fourth of these calls to AddTile adds nothing, and the row level stays
    // at 3.
    EXPECT_EQ(game().TileList.size(), 25u);
    EXPECT_EQ(game()._gridlv, 3);
}

TEST_F(BoardTest, TheSavedBoardIsRestoredInBoardOrderAndRaisesTheHighestLevel) {
    eng::SaveData::Save("MaxLv", 2);
    eng::PlayerPrefs::SetInt("clear", 1);
    // Eight records for a board of ten; the last two tiles stay empty.
    SaveBoard({0, 3, 0, 0, 1, 0, 0, 9});
    AnalyticsReady();
    Boot();
    // The highest level starts at 2. Restoring in board order, 3 beats it and is reported, 1 is
    // not, and 9 beats 3 and is reported. Another order would give other events.
    EXPECT_EQ(Events(), (std::vector<std::string>{"LV Bullet_LV=LV_3", "LV Bullet_LV=LV_9"}));
    EXPECT_EQ(Levels(), Padded({0, 3, 0, 0, 1, 0, 0, 9}));
    EXPECT_EQ(game().CurBulletMaxLv, 9);
    EXPECT_EQ(eng::SaveData::Load<int>("MaxLv", 0), 9);
    ASSERT_EQ(game().BulletList.size(), 3u);
    // Each restored bullet stands on its tile, under the bullets' parent, at its template's level.
    for (size_t i : {1u, 4u, 7u}) {
        Bullet* b = bulletOn(i);
        ASSERT_NE(b, nullptr);
        EXPECT_EQ(b->gameObject().Name(), "Bullet" + std::to_string(b->LV));
        EXPECT_EQ(b->CurTile.Get(), &tile(i));
        EXPECT_EQ(b->transform().position(), PosOf(i));
        EXPECT_EQ(&b->transform().parent()->gameObject(), game().BulletParents.Get());
        EXPECT_EQ(b->Hp, Bullet::HpOf(b->LV));
        EXPECT_EQ(b->_lvText->text, std::to_string(b->LV));
    }
}

TEST_F(BoardTest, ARecordLongerThanTheBoardKeepsItsFirstTilesOnly) {
    // Longer than the largest board of 25, and three times the ten tiles there are here.
    std::vector<int> levels(30, 1);
    SaveBoard(levels);
    Boot();
    EXPECT_EQ(Levels(), std::vector<int>(10, 1));
    EXPECT_EQ(SavedLevels(), std::vector<int>(10, 1));  // written again by the placements
}

TEST_F(BoardTest, ANewBulletGrowsFromNothingToFullSize) {
    Boot();
    Bullet* b = game().AddBullet(&tile(3), 5);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->transform().localScale(), glm::vec3(0.0f));
    StepSeconds(0.25);
    const float mid = b->transform().localScale().x;
    // Out-quint at half time is 1 - 0.5^5 = 0.969, between the two bounds; a linear tween would be
    // at 0.5 and fail.
    EXPECT_GT(mid, 0.8f);  // out-quint: most of the way at half time
    EXPECT_LT(mid, 1.0f);
    // Brings the total to 0.55 seconds, just past the half-second tween, so the scale must be
    // exactly 1 and not merely close.
    StepSeconds(0.3);
    EXPECT_EQ(b->transform().localScale(), glm::vec3(1.0f));
}

TEST_F(BoardTest, AMissingBulletTemplateLeavesTheTileEmpty) {
    Boot();
    EXPECT_EQ(game().AddBullet(&tile(0), 35), nullptr);
    // The tile is marked only once a bullet really exists. Otherwise a failed load would block it
    // for good and save a bullet that is not there.
    EXPECT_FALSE(tile(0).isBullet);
    EXPECT_EQ(log().Count(eng::LogChannel::Info, "Failed to load prefab : Bullet35"), 1);
    EXPECT_EQ(game().AddBullet(nullptr, 1), nullptr);
}

TEST_F(BoardTest, BuyingTakesTheFirstFreeTileInBoardOrderAndSpendsThePrice) {
    eng::SaveData::Save("Money", 1000);
    SaveBoard({4, 0, 0});
    Boot();
    tile(1).isGiftBox = true;  // a gift box is passed over
    // Cleared after Boot, so the haptic counted below can only come from the click.
    eng::Journal::Clear();
    ASSERT_TRUE(Click(Buttons::AddBullet));
    // Tile 0 is taken and tile 1 holds the gift box, so the purchase lands on tile 2. The second
    // one goes to tile 3.
    EXPECT_EQ(Levels(), Padded({4, 0, 1}));
    // 1000 less the price of 100 for a level 1 bullet.
    EXPECT_EQ(game().Money, 900);
    EXPECT_EQ(eng::SaveData::Load<int>("Money", 0), 900);
    EXPECT_EQ(eng::SaveData::Load<int>("CurBulletStack", 0), 1);
    EXPECT_EQ(SavedLevels(), Padded({4, 0, 1}));
    EXPECT_EQ(TextOf(Texts::MoneyText), "900");
    EXPECT_EQ(TextOf(Texts::BulletStackText), "1 / 52");
    EXPECT_EQ(eng::Journal::Count("haptics"), 1u);
    EXPECT_EQ(eng::Journal::Entries("haptics")[0]["haptic"], "MediumImpact");
    Click(Buttons::AddBullet);
    EXPECT_EQ(Levels(), Padded({4, 0, 1, 1}));
    EXPECT_EQ(game().BulletList.size(), 3u);
}

TEST_F(BoardTest, APurchaseIsRefusedWithoutMoneyOrAFreeTileOrDuringAShot) {
    const struct {
        const char* what;
        int money;
        bool full, shot;
    } cases[] = {{"short of money", 99, false, false},
                 {"full board", 5000, true, false},
                 {"shot under way", 5000, false, true}};
    Boot();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        eng::SaveData::Save("Money", c.money);
        // Three added rows give 25 tiles, which the record of 25 bullets fills completely in the
        // full case.
        eng::SaveData::Save("Grid", 3);
        SaveBoard(std::vector<int>(c.full ? 25 : 0, 2));
        game().Init();
        // Set after Init, so that reloading cannot undo it.
        game().IsShot = c.shot;
        const std::vector<int> before = Levels();
        eng::Journal::Clear();
        Click(Buttons::AddBullet);
        EXPECT_EQ(Levels(), before);
        EXPECT_EQ(game().Money, c.money);
        // A refused purchase must not count toward the next bought level either.
        EXPECT_EQ(game()._curBulletStack, 0);
        EXPECT_EQ(eng::Journal::Count("haptics"), 0u);
    }
}

TEST_F(BoardTest, TheBoughtLevelRisesAtItsStepAndStopsAtSixteen) {
    eng::PlayerPrefs::SetInt("clear", 1);
    AnalyticsReady();
    Boot();
    GameManager& g = game();
    // The call adds one itself: 51 becomes 52, the step for level 1, so the level rises to 2 and
    // the count starts again at 0.
    g._curBulletStack = 51;
    g.SetDefaultBulletLv();  // the 52nd purchase at level 1
    EXPECT_EQ(g.BulletDefaultLv, 2);
    EXPECT_EQ(g.BulletPrice, 200);
    EXPECT_EQ(g._curBulletStack, 0);
    EXPECT_EQ(eng::SaveData::Load<int>("DefaultBulletLv", 0), 2);
    EXPECT_EQ(eng::SaveData::Load<int>("CurBulletStack", -1), 0);
    EXPECT_EQ(TextOf(Texts::BulletStackText), "0 / 92");

    // A count already past the step still rises.
    g._curBulletStack = 500;
    // 501 is far past the step of 92, but one call raises the level by one only and does not carry
    // the surplus on.
    g.SetDefaultBulletLv();
    EXPECT_EQ(g.BulletDefaultLv, 3);

    // At the last bought level the count stops at its step and the bar stays full.
    g.BulletDefaultLv = 16;
    // One below the step. The first of the three calls reaches 189029 and the other two must leave
    // it there.
    g._curBulletStack = 189028;
    for (int i = 0; i < 3; ++i) g.SetDefaultBulletLv();
    EXPECT_EQ(g.BulletDefaultLv, 16);
    EXPECT_EQ(g._curBulletStack, 189029);
    EXPECT_EQ(eng::SaveData::Load<int>("CurBulletStack", 0), 189029);
    EXPECT_FLOAT_EQ(ui().GetImage(Images::Fill)->fillAmount(), 1.0f);
    EXPECT_EQ(TextOf(Texts::BulletStackText), "189029 / 189029");
    // Two rises, two events: calls at the last level report nothing.
    EXPECT_EQ(Events(), (std::vector<std::string>{"LV def_Bullet_LV=LV_2", "LV def_Bullet_LV=LV_3"}));
}

TEST_F(BoardTest, APressShowsTheTrashAndAMarkerOnEveryOtherBulletOfItsLevel) {
    SaveBoard({2, 2, 3, 0, 2});
    Boot();
    game().BulletTouchDown(2, bulletOn(0));
    EXPECT_TRUE(game()._trash->activeSelf());
    // Level 2 stands on tiles 0, 1 and 4. The held bullet gets no marker and neither does the
    // level 3 on tile 2, which leaves tiles 1 and 4.
    ASSERT_EQ(game()._readyParticleList.size(), 2u);
    EXPECT_EQ(game()._readyParticleList[0]->transform().position(), PosOf(1));
    EXPECT_EQ(game()._readyParticleList[1]->transform().position(), PosOf(4));
    EXPECT_EQ(game()._readyParticleList[0]->Name(), "ReadyParticle");
    // Copied because the release empties the list; the copy still lets the test see that the
    // marker objects were destroyed.
    const auto markers = game()._readyParticleList;
    game().BulletTouchUp();
    Step();
    EXPECT_TRUE(game()._readyParticleList.empty());
    EXPECT_FALSE(game()._trash->activeSelf());
    for (const auto& m : markers) EXPECT_FALSE(m);
}

TEST_F(BoardTest, MoveToAFreeTileRemakesTheBulletThere) {
    SaveBoard({3});
    Boot();
    // Tells a remade bullet from a moved one: the Ref turns false only if the old object is
    // destroyed.
    const eng::Ref<Bullet> held(bulletOn(0));
    eng::Journal::Clear();
    // The offset is sqrt(0.09 + 0.09) = 0.42 from the tile's centre, so it still counts as on the
    // tile.
    Drop(0, PosOf(6) + glm::vec3(0.3f, 0, 0.3f));  // within 0.5 of tile 6
    EXPECT_EQ(Levels(), Padded({0, 0, 0, 0, 0, 0, 3}));
    EXPECT_FALSE(held);
    ASSERT_EQ(game().BulletList.size(), 1u);
    EXPECT_EQ(game().BulletList[0].Get(), bulletOn(6));
    EXPECT_EQ(SavedLevels(), Padded({0, 0, 0, 0, 0, 0, 3}));
    // A move gives a light haptic, where a merge or a purchase gives a medium one.
    EXPECT_EQ(eng::Journal::Entries("haptics").at(0)["haptic"], "LightImpact");
}

TEST_F(BoardTest, MergeMakesTheNextLevelOnTheTarget) {
    eng::SaveData::Save("MaxLv", 2);
    eng::PlayerPrefs::SetInt("clear", 1);
    SaveBoard({2, 0, 2});
    AnalyticsReady();
    Boot();
    eng::Journal::Clear();
    Drop(0, PosOf(2));
    // The result, 3, beats the saved highest of 2, so it is reported and saved. The two level 2
    // bullets restored at Boot reported nothing.
    EXPECT_EQ(Events(), (std::vector<std::string>{"LV Bullet_LV=LV_3"}));
    EXPECT_EQ(eng::SaveData::Load<int>("MaxLv", 0), 3);
    ASSERT_EQ(eng::Journal::Count("haptics"), 1u);
    EXPECT_EQ(eng::Journal::Entries("haptics")[0]["haptic"], "MediumImpact");
    EXPECT_EQ(Levels(), Padded({0, 0, 3}));
    EXPECT_EQ(game().CurBulletMaxLv, 3);
    // Two bullets go and one is made, so the list must have lost both old entries.
    EXPECT_EQ(game().BulletList.size(), 1u);
    // A new highest level of 3 or more shows the unlock panel for it.
    EXPECT_TRUE(Shown(Images::UnLockBulletPanel));
    EXPECT_EQ(TextOf(Texts::UnLockBulletText), "TIER 3\nBULLET\nUNLOCK");
    EXPECT_EQ(TextOf(Texts::UnLockRewardBulletLvText), "2");
}

TEST_F(BoardTest, TheUnlockPanelOnlyForANewHighestLevelOfThreeOrMore) {
    const struct {
        int lv, maxLv;
        bool panel;
    } cases[] = {{1, 1, false}, {2, 2, true}, {2, 5, false}, {4, 4, true}, {3, 2, true}};
    Boot();
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "level " << c.lv << ", highest " << c.maxLv);
        eng::SaveData::Save("MaxLv", c.maxLv);
        SaveBoard({c.lv, c.lv});
        game().Init();
        // The panel may still be open from the row before, which would make a row that expects
        // none fail.
        ui().CloseUnLockBulletPanel();
        Drop(0, PosOf(1));
        EXPECT_EQ(Levels(), Padded({0, c.lv + 1}));
        EXPECT_EQ(Shown(Images::UnLockBulletPanel), c.panel);
    }
}

TEST_F(BoardTest, DropsThatMatchNoRuleReturnTheBulletToItsTile) {
    const struct {
        const char* what;
        std::vector<int> board;
        size_t target;
    } cases[] = {{"where it was pressed", {5, 0}, 0},
                 {"on another level", {5, 6}, 1},
                 {"two of level 34", {34, 34}, 1},
                 {"between tiles", {5, 0}, 99}};
    Boot();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        SaveBoard(c.board);
        game().Init();
        const int money = game().Money;
        // The point (0.5, 0.5) is sqrt(0.5) = 0.71 from the nearest tile centres, beyond the reach
        // of 0.5.
        const glm::vec3 at = c.target == 99 ? glm::vec3(0.5f, 1.0f, 0.5f) : PosOf(c.target);
        Bullet* held = bulletOn(0);
        // Drop does not move the transform, so it is moved here; otherwise the check that the
        // bullet went back would prove nothing.
        held->transform().SetPosition(at);
        Drop(0, at);
        EXPECT_EQ(Levels(), Padded(c.board));
        // Same object, unlike a move to a free tile, which destroys the bullet and makes a new
        // one.
        EXPECT_EQ(bulletOn(0), held);  // the same bullet, back on its tile
        EXPECT_EQ(held->transform().position(), PosOf(0));
        EXPECT_EQ(game().Money, money);
    }
}

TEST_F(BoardTest, AGiftBoxTileIsPassedOverAndTheTrashSellsOnlyWhenNoTileQualifies) {
    Boot();
    GameManager& g = game();
    // Put the trash right on tile 1, which holds a gift box: the drop sells.
    g._trash->transform().SetPosition(PosOf(1));
    tile(1).isGiftBox = true;
    g.AddBullet(&tile(0), 5);
    Drop(0, PosOf(1));
    EXPECT_EQ(Levels(), Padded({}));
    // The starting money is 160, and a level 5 sale pays 5 * 25 + 25 = 150.
    EXPECT_EQ(g.Money, 160 + 150);
    // Without the gift box the tile comes first: a move, nothing sold.
    tile(1).isGiftBox = false;
    g.AddBullet(&tile(0), 5);
    // The trash still lies on tile 1, so the same drop now meets both rules, and the tile must
    // win.
    Drop(0, PosOf(1));
    EXPECT_EQ(Levels(), Padded({0, 5}));
    EXPECT_EQ(g.Money, 310);
}

TEST_F(BoardTest, SellingPaysTwentyFivePerLevelPlusTwentyFiveAndSavesTheBoard) {
    SaveBoard({5, 1});
    Boot();
    std::vector<std::string> keys;
    // Installed after Boot, so the list holds just the writes of the sale: first the money, then
    // the board.
    engine().Service<eng::Storage>().SetSaveObserver(
        [&](const std::string& key, const nlohmann::json&) { keys.push_back(key); });
    // About 0.28 from the trash's centre, close enough to count as dropped on it.
    Drop(0, TrashPos() + glm::vec3(0.2f, 0, -0.2f));
    EXPECT_EQ(game().Money, 160 + 150);
    EXPECT_EQ(TextOf(Texts::MoneyText), "310");
    EXPECT_EQ(Levels(), Padded({0, 1}));
    EXPECT_EQ(SavedLevels(), Padded({0, 1}));
    EXPECT_EQ(keys, (std::vector<std::string>{"Money", "TileList"}));
    EXPECT_EQ(game().BulletList.size(), 1u);
}

TEST_F(BoardTest, ASaleLeavesTheQuestDisplayAsItWas) {
    SaveBoard({1});  // quest level 0: one level-1 bullet
    Boot();
    EXPECT_TRUE(game().IsQuestClear);
    Drop(0, TrashPos());
    // The sold bullet was the one that met the quest, yet the sale does not evaluate the quest
    // again, so flag and text stay.
    EXPECT_TRUE(game().IsQuestClear);
    EXPECT_EQ(TextOf(Texts::QuestText), "1 / 1");
}

TEST_F(BoardTest, ARealTouchDragsABulletOntoItsTwinAndMergesThem) {
    SaveBoard({1, 0, 0, 0, 0, 0, 0, 1});
    Boot();
    Step();
    Bullet* held = bulletOn(0);
    // Input is in screen pixels, so board positions are projected first. Each injected event gets
    // its own Step, so that press, moves and release are handled in separate frames.
    const glm::vec2 start = ScreenOf(PosOf(0));
    eng::Input::InjectPointerDown(start);
    Step();
    EXPECT_TRUE(held->_isDown);
    EXPECT_TRUE(game()._trash->activeSelf());
    EXPECT_EQ(game()._readyParticleList.size(), 1u);
    // Dragging follows the pointer at height 1.
    const glm::vec2 mid = ScreenOf(glm::vec3(0.0f, 1.0f, 0.5f));
    eng::Input::InjectPointerMove(mid);
    Step();
    eng::Input::InjectPointerMove(ScreenOf(PosOf(7)) + glm::vec2(3, 0));
    Step();
    EXPECT_NEAR(held->transform().position().y, 1.0f, 1e-4f);
    // Expecting 0.05 with a tolerance of 0.05 accepts distances from 0 to 0.1, which leaves room
    // for the 3 pixel offset of the pointer.
    EXPECT_NEAR(glm::distance(held->transform().position(), PosOf(7)), 0.05f, 0.05f);
    eng::Input::InjectPointerUp(ScreenOf(PosOf(7)));
    Step();
    // The two level 1 bullets became one of level 2 on tile 7, where the release took place.
    EXPECT_EQ(Levels(), Padded({0, 0, 0, 0, 0, 0, 0, 2}));
    EXPECT_FALSE(game()._trash->activeSelf());
    EXPECT_TRUE(game()._readyParticleList.empty());
}

TEST_F(BoardTest, PressesDuringAShotAreIgnored) {
    SaveBoard({1});
    Boot();
    game().IsShot = true;
    Drag(PosOf(0), PosOf(1));
    EXPECT_EQ(Levels(), Padded({1}));
    // The trash appears on a press, so its staying hidden shows that the press itself was refused,
    // not just the drop.
    EXPECT_FALSE(game()._trash->activeSelf());
}

}  // namespace
