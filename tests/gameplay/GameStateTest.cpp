// Game state and saved progress: the tables, the start of play, the corrections of saved values and
// the money operations.
#include <gtest/gtest.h>

#include "engine/audio/Audio.h"
#include "engine/core/Journal.h"
#include "engine/storage/Storage.h"
#include "framework/DataManager.h"
#include "framework/Managers.h"
#include "framework/SoundManager.h"
#include "gameplay/Bullet.h"
#include "gameplay/GameManager.h"
#include "gameplay/Quest.h"
#include "gameplay/Tile.h"
#include "tests/support/GameSceneFixture.h"

namespace {

using Texts = UI_GameScene::Texts;
using Images = UI_GameScene::Images;

// Checks the numbers and the saved state that play starts from. The two table tests read the
// price, step, strength and quest tables without a scene. The others use this class, which adds
// nothing to the shared scene fixture: they write saves, boot, and compare the GameManager fields,
// the screen texts and the log. Saves must be written before Boot or before a further Init,
// because that is when they are read. The last tests go the other way and watch what a running
// game saves and sends out.
class GameStateTest : public test::GameSceneTest {};

TEST(GameTables, PricesStepsAndStrengthsByLevel) {
    // Entry 0 in these arrays is a filler that makes the index equal the bullet level; the loops
    // start at 1 and never compare it.
    const int prices[17] = {0,   100, 200, 250, 310, 370, 420, 490, 540,
                            590, 630, 680, 720, 750, 800, 820, 860};
    const int steps[17] = {0,    52,   92,   161,   281,   355,   492,   862,   1508,
                           2866, 4529, 8746, 15233, 27589, 51021, 99859, 189029};
    for (int lv = 1; lv <= 16; ++lv) {
        EXPECT_EQ(GameManager::kBulletPriceList[lv], prices[lv]) << lv;
        EXPECT_EQ(GameManager::kBulletStackMax[lv], steps[lv]) << lv;
    }
    // Up to level 24 the strengths equal lv * (lv - 1) + 5: level 4 gives 4 * 3 + 5 = 17 and level
    // 24 gives 24 * 23 + 5 = 557. Level 25 would give 605, but from there on the value stays at
    // 600.
    const int hp[25] = {0,   5,   7,   11,  17,  25,  35,  47,  61,  77,  95,  115, 137,
                        161, 187, 215, 245, 277, 311, 347, 385, 425, 467, 511, 557};
    for (int lv = 1; lv <= 24; ++lv) EXPECT_EQ(Bullet::HpOf(lv), hp[lv]) << lv;
    for (int lv = 25; lv <= 34; ++lv) EXPECT_EQ(Bullet::HpOf(lv), 600) << lv;
    EXPECT_EQ(Bullet::HpOf(std::numeric_limits<int>::max()), 600);  // no overflow on nonsense
}

TEST(GameTables, QuestRows) {
    Quest q;
    // Each entry is a quest level with its bullet level and needed count. The order is not
    // strictly rising: level 47 asks for bullet level 15, level 48 for 14 again. The samples from
    // 54 to 138 fit five counts per bullet level: 138 - 54 = 84, 84 / 5 = 16 gives 17 + 16 = 33,
    // and the remainder 4 gives count 5.
    const std::pair<int, std::array<int, 2>> rows[] = {
        {0, {1, 1}},   {1, {1, 5}},   {4, {2, 5}},    {5, {3, 1}},    {8, {3, 6}},
        {20, {7, 4}},  {43, {14, 5}}, {47, {15, 4}},  {48, {14, 5}},  {49, {15, 1}},
        {50, {15, 2}}, {51, {16, 3}}, {52, {16, 4}},  {53, {16, 5}},  {54, {17, 1}},
        {58, {17, 5}}, {59, {18, 1}}, {138, {33, 5}}, {139, {34, 1}}, {163, {34, 25}}};
    for (const auto& [level, row] : rows) EXPECT_EQ(q.QuestLvAndCount[level], row) << level;
    EXPECT_EQ(q.QuestLvAndCount.size(), 164u);
    // Every row asks for a bullet level that exists and at least one bullet.
    for (const auto& row : q.QuestLvAndCount) {
        EXPECT_GE(row[0], 1);
        EXPECT_LE(row[0], 34);
        EXPECT_GE(row[1], 1);
    }
    // Rows run from 0 to 163, so 164 is the first level without one. The answer 0 is no bullet
    // level, so it can't be mistaken for a real request.
    q.QuestLv = 164;
    EXPECT_EQ(q.CurrentBulletLv(), 0);
    EXPECT_FALSE(Quest::HasRow(-1));
}

TEST_F(GameStateTest, AFreshStartReportsStageZeroOnceAndShowsTheStartingValues) {
    assets().Add(typeid(eng::AudioClip), "BackGround", eng::AudioClip::MakeSilent("BackGround", 1.0f));
    // Analytics has to be ready before Boot, because the report is sent during it and would
    // otherwise be dropped.
    AnalyticsReady();
    Boot();
    EXPECT_EQ(Events(), (std::vector<std::string>{"Clear Stage=Stage 000"}));
    GameManager& g = game();
    EXPECT_EQ(g.Money, 160);
    EXPECT_EQ(g.Stage, 0);
    EXPECT_EQ(g._gridlv, 0);
    EXPECT_EQ(g.BulletDefaultLv, 1);
    EXPECT_EQ(g.BulletPrice, 100);
    EXPECT_EQ(g._curBulletStack, 0);
    EXPECT_EQ(g.CurBulletMaxLv, 1);
    EXPECT_EQ(g.GunLv, 0);
    EXPECT_TRUE(g.IsEnd);
    EXPECT_FALSE(g.IsShot);
    EXPECT_FLOAT_EQ(g.FireRateInterval, 0.5f);
    EXPECT_EQ(g._lvListParents.size(), 5u);
    // This flag marks the report as made; a later start that finds it set sends nothing.
    EXPECT_EQ(eng::PlayerPrefs::GetInt("clear"), 1);

    // Two rows of five, in board order.
    ASSERT_EQ(g.TileList.size(), 10u);
    for (size_t i = 0; i < 10; ++i) {
        const glm::vec3 p = tile(i).transform().position();
        // The column is i % 5, shifted by 2 so that x runs from -2 to 2, and the row i / 5 becomes
        // z. Tile 7 has column 2 and row 1, so it lies at (0, 1, 1).
        EXPECT_EQ(p, glm::vec3(static_cast<float>(i % 5) - 2.0f, 1.0f, static_cast<float>(i / 5))) << i;
        EXPECT_EQ(&tile(i).transform().parent()->gameObject(), g.TileParents.Get());
    }
    EXPECT_TRUE(g.BulletList.empty());
    EXPECT_FALSE(g.Player->activeSelf());
    EXPECT_FALSE(g._trash->activeSelf());
    ASSERT_TRUE(g._girdImg);

    EXPECT_EQ(TextOf(Texts::StageText), "LEVEL 0");
    EXPECT_EQ(TextOf(Texts::MoneyText), "160");
    EXPECT_EQ(TextOf(Texts::BulletPriceText), "100");
    EXPECT_EQ(TextOf(Texts::BulletStackText), "0 / 52");
    EXPECT_TRUE(Shown(Images::Guide));
    // The music is asked for on the Bgm channel at half volume.
    eng::AudioSource* bgm = Managers::Sound()->Source(Define::Sound::Bgm);
    EXPECT_TRUE(bgm->isPlaying());
    EXPECT_EQ(bgm->clip->Name(), "BackGround");
    EXPECT_FLOAT_EQ(bgm->volume(), 0.5f);
}

TEST_F(GameStateTest, TheStageZeroReportIsOnlyForTheFirstRun) {
    // The stage is still 0 in this run, so only the flag can hold the report back.
    eng::PlayerPrefs::SetInt("clear", 1);
    AnalyticsReady();
    Boot();
    EXPECT_TRUE(Events().empty());
}

TEST_F(GameStateTest, TheFirstRunIsMarkedReportedEvenWhenAnalyticsDropsTheReport) {
    Boot();  // analytics not ready: the report is dropped
    EXPECT_TRUE(Events().empty());
    // The flag is set even though nothing was sent, so the dropped report is not made up for at
    // the next start.
    EXPECT_EQ(eng::PlayerPrefs::GetInt("clear"), 1);
}

TEST_F(GameStateTest, SavedProgressIsRestored) {
    eng::SaveData::Save("Money", 1234);
    eng::SaveData::Save("Stage", 6);
    // Each grid level adds a row of five tiles to the first ten: 10 + 2 * 5 = 20.
    eng::SaveData::Save("Grid", 2);
    // The count must lie below the step of the saved default level, 161 for level 3, or it would
    // be corrected and the test would no longer show a plain restore.
    eng::SaveData::Save("CurBulletStack", 40);
    eng::SaveData::Save("DefaultBulletLv", 3);
    eng::SaveData::Save("MaxLv", 9);
    eng::SaveData::Save("GunLv", 4);
    Boot();
    GameManager& g = game();
    EXPECT_EQ(g.Money, 1234);
    EXPECT_EQ(g.Stage, 6);
    EXPECT_EQ(g.TileList.size(), 20u);
    EXPECT_EQ(g._curBulletStack, 40);
    EXPECT_EQ(g.BulletDefaultLv, 3);
    // The price is not saved; it follows from the default bullet level, and level 3 costs 250.
    EXPECT_EQ(g.BulletPrice, 250);
    EXPECT_EQ(g.CurBulletMaxLv, 9);
    EXPECT_EQ(g.GunLv, 4);
    EXPECT_EQ(TextOf(Texts::StageText), "LEVEL 6");
    EXPECT_EQ(TextOf(Texts::BulletStackText), "40 / 161");
    // At a stage other than 0 the guide keeps its hidden start.
    EXPECT_FALSE(Shown(Images::Guide));
    // Usable values must pass without a correction, so no warning at all may be in the log.
    for (const auto& e : log().Entries()) EXPECT_NE(e.channel, eng::LogChannel::Warning) << e.text;
}

// A saved value the game cannot use is corrected, with one line naming the key; the rest of the save
// is kept as it was.
struct Correction {
    // The name the value is saved under, which the log line must quote.
    const char* key;
    int saved;
    // The value the game must hold after the start, in place of the saved one.
    int used;
    // A pointer to member lets a single loop read a different GameManager field for each row.
    int GameManager::*field;
};

TEST_F(GameStateTest, SavedValuesOutOfRangeAreCorrectedOneLineEach) {
    // Values above the range fall to its top, 7 to 3 for the grid and 99 to 34 for the highest
    // bullet level. Values below it rise to the bottom, which is 1 for the default bullet level
    // and 0 for the others.
    const Correction cases[] = {
        {"Grid", 7, 3, &GameManager::_gridlv},
        {"DefaultBulletLv", 0, 1, &GameManager::BulletDefaultLv},
        {"CurBulletStack", -5, 0, &GameManager::_curBulletStack},
        {"MaxLv", 99, 34, &GameManager::CurBulletMaxLv},
        {"GunLv", -1, 0, &GameManager::GunLv},
        {"Stage", -3, 0, &GameManager::Stage},
    };
    for (const Correction& c : cases) eng::SaveData::Save(c.key, c.saved);
    eng::SaveData::Save("Money", 77);
    Boot();
    for (const Correction& c : cases) {
        EXPECT_EQ(game().*c.field, c.used) << c.key;
        // The key is matched with its quotes and the count must be exactly 1, so both a missing
        // line and a repeated one fail.
        EXPECT_EQ(log().CountContaining(std::string("Saved \"") + c.key + "\""), 1) << c.key;
    }
    EXPECT_EQ(game().Money, 77);
    EXPECT_EQ(game().TileList.size(), 25u);
    // The price must come from the corrected level 1, not from the saved 0.
    EXPECT_EQ(game().BulletPrice, 100);
}

TEST_F(GameStateTest, ThePurchaseCountIsKeptBelowTheStepOfItsLevel) {
    // Below level 16 the highest count kept is one less than the step: 52 becomes 51 at level 1,
    // and 5000 becomes 92 - 1 = 91 at level 2. Level 16 is the last in the table, and there the
    // full step of 189029 may stay.
    const struct {
        int lv, saved, used;
    } cases[] = {{1, 52, 51}, {1, 51, 51}, {2, 5000, 91}, {16, 189029, 189029}, {16, 999999, 189029}};
    Boot();
    for (const auto& c : cases) {
        eng::SaveData::Save("DefaultBulletLv", c.lv);
        eng::SaveData::Save("CurBulletStack", c.saved);
        game().Init();  // a new start of play reads the saves again
        EXPECT_EQ(game()._curBulletStack, c.used) << c.lv << " " << c.saved;
    }
}

TEST_F(GameStateTest, AnUnusableBoardEntryCountsAsEmptyAndTheRestStays) {
    // Entries belong to tiles by position. There are eight for a board of ten, so the last two
    // tiles have no entry and stay empty.
    nlohmann::json list = nlohmann::json::array({
        {{"isBullet", true}, {"BulletLv", 2}},
        {{"isBullet", true}, {"BulletLv", 35}},               // above the highest level
        {{"isBullet", true}, {"BulletLv", 0}},                // no level
        {{"isBullet", true}},                                 // a member missing
        {{"isBullet", true}, {"BulletLv", 3}, {"extra", 1}},  // a member too many
        {{"isBullet", "yes"}, {"BulletLv", 3}},               // the wrong type
        {{"isBullet", false}, {"BulletLv", 7}},               // empty anyway
        {{"isBullet", true}, {"BulletLv", 34}},
    });
    eng::Engine::Get().Service<eng::Storage>().save().SaveList("TileList", list);
    Boot();
    // An unusable entry leaves its own tile empty and does not shift the rest, so level 34 stays
    // on tile 7.
    const int want[10] = {2, 0, 0, 0, 0, 0, 0, 34, 0, 0};
    for (size_t i = 0; i < 10; ++i) {
        EXPECT_EQ(tile(i).BulletLv, want[i]) << i;
        EXPECT_EQ(tile(i).isBullet, want[i] != 0) << i;
    }
    // Several entries are unusable, yet the list as a whole is reported in one line.
    EXPECT_EQ(log().CountContaining("Saved \"TileList\""), 1);
    // No highest level was saved here, so it has to be raised to the best bullet found on the
    // board.
    EXPECT_EQ(game().CurBulletMaxLv, 34);
    EXPECT_EQ(game().BulletList.size(), 2u);
}

TEST_F(GameStateTest, MoneyChangesAreSavedAndShownAtOnce) {
    Boot();
    std::vector<nlohmann::json> saved;
    // Set after Boot and limited to one key, so the list holds only the balances written by the
    // calls below.
    engine().Service<eng::Storage>().SetSaveObserver(
        [&](const std::string& key, const nlohmann::json& value) {
            if (key == "Money") saved.push_back(value);
        });
    game().GetMoney(40);
    EXPECT_EQ(TextOf(Texts::MoneyText), "200");
    game().SpendMoney(250);  // not tested for affordability: callers do that
    EXPECT_EQ(game().Money, -50);
    EXPECT_EQ(TextOf(Texts::MoneyText), "-50");
    // Each change makes one save, holding the new total and not the difference: 160 + 40 = 200,
    // then 200 - 250 = -50.
    EXPECT_EQ(saved, (std::vector<nlohmann::json>{200, -50}));
    // A saved sum near the end of the range stops there rather than wrapping.
    game().Money = std::numeric_limits<int>::max() - 10;
    game().GetMoney(150);
    EXPECT_EQ(game().Money, std::numeric_limits<int>::max());
    // The lower end holds in the same way: 5 above the minimum, spending 100 stops at the minimum.
    game().Money = std::numeric_limits<int>::min() + 5;
    game().SpendMoney(100);
    EXPECT_EQ(game().Money, std::numeric_limits<int>::min());
}

TEST_F(GameStateTest, TheHapticPulseFollowsTheSwitch) {
    Boot();
    // Wiring the buttons during Boot gives haptics of its own, so the journal is emptied after it
    // and not before.
    eng::Journal::Clear();
    game().Haptic(eng::HapticPreset::MediumImpact);
    Managers::Data()->SetUseHaptic(false);
    game().Haptic(eng::HapticPreset::MediumImpact);
    // Two pulses were asked for, but the second came after the switch went off. The count is
    // asserted because the next line reads the first entry.
    ASSERT_EQ(eng::Journal::Count("haptics"), 1u);
    EXPECT_EQ(eng::Journal::Entries("haptics")[0]["haptic"], "MediumImpact");
}

}  // namespace
