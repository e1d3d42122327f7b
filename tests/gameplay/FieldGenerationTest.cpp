// Field generation: column strengths, depth, block levels and gift cells, and where everything stands.
#include <map>
#include <numeric>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/physics/Collider.h"
#include "framework/Managers.h"
#include "framework/PoolManager.h"
#include "gameplay/Block.h"
#include "gameplay/GameManager.h"
#include "gameplay/Gun.h"
#include "gameplay/Tile.h"
#include "tests/support/StageFixture.h"

namespace {

constexpr int G = GameManager::kGiftBoxCell;

class FieldGenerationTest : public test::StageTest {
protected:
    // Names and positions of the field's objects in the order made.
    std::vector<std::string> Names() {
        std::vector<std::string> out;
        for (auto& r : game()._blockList) out.push_back(r ? r->Name() : "<gone>");
        return out;
    }
    eng::GameObject* Made(const std::string& name, int k = 0) {
        for (auto& r : game()._blockList)
            if (r && r->Name() == name && k-- == 0) return r.Get();
        return nullptr;
    }
    // Block levels of a column without its gift cells, summed.
    static int BlockTotal(const std::vector<int>& column) {
        int sum = 0;
        for (int c : column)
            if (c != G) sum += c;
        return sum;
    }
};

TEST_F(FieldGenerationTest, ColumnCellsFromStrengthTable) {
    struct Case {
        const char* name;
        int stage;  // Stage as it stands when the column is made
        int rows, hp, maxLv;
        bool isPass;
        std::vector<double> draws;  // in order: the stage-6 +-1 draw, the cell draws, the increments
        std::vector<int> cells;
    };
    const Case cases[] = {
        {"one increment at stage 1", 1, 3, 4, 53, true, {1, 1, 1, 2}, {1, 1, 2}},
        {"gift cells: at most rows / 2 + 1", 1, 3, 5, 53, true, {0, 0, 0, 0, 2, 2}, {G, G, 3}},
        {"increments skip gift cells", 1, 4, 6, 53, false, {1, 0, 2, 3, 1, 3, 3}, {1, G, 1, 3}},
        {"no room to draw for: a full cell is drawn again",
         1,
         3,
         6,
         2,
         true,
         {1, 1, 1, 0, 0, 1, 2},
         {2, 2, 2}},
        {"stage 6 pass: one less", 6, 3, 6, 53, true, {1, 1, 1, 0, 1}, {2, 2, 1}},
        {"stage 6 other column: +1", 6, 3, 6, 53, false, {1, 1, 1, 1, 0, 1, 2, 2}, {2, 2, 3}},
        {"stage 6 other column: -1", 6, 3, 6, 53, false, {-1, 1, 1, 1, 0, 1}, {2, 2, 1}},
        {"stage 5 exactly: no change for either", 5, 3, 6, 53, true, {1, 1, 1, 0, 1, 2}, {2, 2, 2}},
        {"as many rows as strength: level 1 only, no draw for +-1", 6, 3, 3, 53, false, {1, 1, 1}, {1, 1, 1}},
        {"an empty column", 6, 4, 0, 53, false, {3, 3, 0, 3}, {1, 1, G, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        game().Stage = c.stage;
        engine().random().ScriptNext(c.draws);
        EXPECT_EQ(game().SetBlockListLv(c.rows, c.hp, c.maxLv, c.isPass), c.cells);
        EXPECT_EQ(engine().random().ScriptedLeft(), 0u);
    }
}

TEST_F(FieldGenerationTest, SaturationAt53DropsTheIncrementsThatDoNotFit) {
    // 60 rows, a strength of 3000 and four gift cells: every block cell ends at 53.
    game().Stage = 12;
    std::vector<double> draws{0, 0, 0, 0};  // the pass column's count needs no draw; 4 gift cells first
    for (int i = 4; i < 60; ++i) draws.push_back(1);
    engine().random().ScriptNext(draws);
    const std::vector<int> cells = game().SetBlockListLv(60, 3000, 53, true);
    ASSERT_EQ(cells.size(), 60u);
    EXPECT_EQ(std::count(cells.begin(), cells.end(), G), 4);
    for (int c : cells)
        if (c != G) {
            EXPECT_EQ(c, 53);
        }
}

TEST_F(FieldGenerationTest, MaxDmgAndIndexTakesTheFirstLargestAndLogsWhatItSaw) {
    struct Case {
        std::vector<int> list;
        std::pair<int, int> result;
    };
    for (const Case& c : {Case{{}, {0, 0}}, Case{{5, 5, 3}, {5, 0}}, Case{{0, 7, 7, 2}, {7, 1}},
                          Case{{0, 0, 0, 0, 0}, {0, 0}}, Case{{1, 2, 3, 4, 9}, {9, 4}}}) {
        EXPECT_EQ(GameManager::MaxDmgAndIndex(c.list), c.result);
    }
    log().Clear();
    GameManager::MaxDmgAndIndex({3, 8});
    std::vector<std::string> lines;
    for (const auto& e : log().Entries()) lines.push_back(e.text);
    EXPECT_EQ(lines, (std::vector<std::string>{"3", "8", "(8, 1)"}));
}

TEST_F(FieldGenerationTest, DepthFromStrength) {
    struct Case {
        int hp;
        double draw;  // scripted; clamped by the draw to its range
        int rows;
    };
    for (const Case& c : {Case{4, 1, 3}, Case{10, 3, 3}, Case{20, 9, 9}, Case{200, 60, 60}, Case{200, 99, 60},
                          Case{15000, 7000, 60}, Case{0, 0, 3}}) {
        SCOPED_TRACE(c.hp);
        engine().random().ScriptNext({c.draw});
        EXPECT_EQ(game().FieldDepth(c.hp), c.rows);
    }
    // Unscripted: always within 3..60; 200 and more always 60.
    for (int hp : {5, 50, 199, 200, 600, 3000})
        for (int i = 0; i < 20; ++i) {
            const int rows = game().FieldDepth(hp);
            EXPECT_GE(rows, 3);
            EXPECT_LE(rows, 60);
            if (hp >= 200) {
                EXPECT_EQ(rows, 60);
            }
        }
}

TEST_F(FieldGenerationTest, TheFirstShotWithOneBulletLaysOutTheWholeField) {
    Place(0, 1);  // strength 5 in column 0
    // rows: draw (1, 2) -> 1, raised to 3; column 0: cells 1 1 1, one increment on cell 0; columns 1..4:
    // cells, one gift in column 2; gates: kinds 0 1 2 3 4 and sides 0 1 0 1 0.
    engine().random().ScriptNext(
        {1, 1, 1, 1, 0, 1, 1, 1, 0, 1, 1, 1, 1, 1, 1, 1, 1, 0, 0, 1, 1, 2, 0, 3, 1, 4, 0});
    ASSERT_TRUE(game().Shot());
    EXPECT_EQ(engine().random().ScriptedLeft(), 0u);
    EXPECT_EQ(game().Stage, 1);
    ASSERT_EQ(game()._lvListParents.size(), 5u);
    EXPECT_EQ(game()._lvListParents[0], (std::vector<int>{2, 1, 1}));
    EXPECT_EQ(game()._lvListParents[2], (std::vector<int>{G, 1, 1}));
    for (int c : {1, 3, 4}) EXPECT_EQ(game()._lvListParents[c], (std::vector<int>{1, 1, 1}));

    const std::vector<std::string> names = Names();
    ASSERT_EQ(names.size(), 5u * 4 + 3 + 5);
    EXPECT_EQ(std::vector<std::string>(names.begin(), names.begin() + 4),
              (std::vector<std::string>{"Block2", "Block1", "Block1", "Gun0"}));
    EXPECT_EQ(names[8], "GiftBoxBlock");
    EXPECT_EQ(std::vector<std::string>(names.begin() + 20, names.end()),
              (std::vector<std::string>{"Destory", "Goal1", "Ending", "Panta", "Size", "Triple", "Triple",
                                        "FireRate"}));
    EXPECT_EQ(Made("Block2")->GetComponent<Block>()->BlockLv, 2);
    EXPECT_EQ(Made("Block2")->transform().position(), glm::vec3(-2, 1, 8));
    EXPECT_EQ(Made("Block1", 1)->transform().position(), glm::vec3(-2, 1, 10));
    EXPECT_EQ(Made("Block2")->transform().parent(), &game().BlockParents->transform());
    for (int c = 0; c < 5; ++c) {
        eng::GameObject* gun = Made("Gun0", c);
        ASSERT_NE(gun, nullptr);
        EXPECT_EQ(gun->transform().position(), glm::vec3(c - 2, 1, 14));
    }
    EXPECT_EQ(Made("Destory")->transform().position(), glm::vec3(0, 0, 16));
    EXPECT_FLOAT_EQ(Made("Goal1")->transform().position().z, 2 + 10.7f);
    EXPECT_FLOAT_EQ(Made("Ending")->transform().position().z, 2 + 95.7f);
    EXPECT_EQ(game().AdvertyObject->transform().position(), glm::vec3(-7, 10, (2 + 95.7f) - 15));
    const float gateX[] = {1.5f, -1.5f, 1.5f, -1.5f, 1.5f};
    for (int k = 0; k < 5; ++k) {
        eng::GameObject* gate = game()._blockList[static_cast<size_t>(23 + k)].Get();
        EXPECT_EQ(gate->transform().position(), glm::vec3(gateX[k], 0.5f, 2 + 90.7f - 10.0f * (k + 1)));
    }
    EXPECT_TRUE(game().Player->activeSelf());
    EXPECT_EQ(game().Player->transform().position(), glm::vec3(0, 0, 17));
}

TEST_F(FieldGenerationTest, TheBestColumnsTotalByStageWithTheStage5QuirkKept) {
    // One level-1 bullet (strength 5), three rows, no gift cells: the best column's levels add up to
    // 3 + (hp - 3), less one for the pass from stage 6 on; hp is 4 below stage 5 and 5 from it.
    struct Case {
        int stageBefore;
        int total;
    };
    for (const Case& c : {Case{2, 4}, Case{3, 4}, Case{4, 5}, Case{5, 4}, Case{9, 4}}) {
        SCOPED_TRACE(c.stageBefore + 1);
        game().Stage = c.stageBefore;
        if (!tile(0).isBullet) Place(0, 1);
        std::vector<double> draws{1};  // rows
        for (int i = 0; i < 3; ++i) draws.push_back(1);
        engine().random().ScriptNext(draws);
        ASSERT_TRUE(game().Shot());
        EXPECT_EQ(BlockTotal(game()._lvListParents[0]), c.total);
        EXPECT_EQ(game()._lvListParents[0].size(), 3u);
        FinishStage();
    }
}

TEST_F(FieldGenerationTest, StrengthsAreTheColumnsHpSumsAndTheFirstLargestIsTheBestColumn) {
    // Columns 1 and 3 both at 10 (two level-1 bullets each); column 1 is the best: it alone gets hp - 1.
    Place(1, 1);
    Place(6, 1);
    Place(3, 1);
    Place(8, 1);
    Place(4, 1);
    log().Clear();
    ASSERT_TRUE(game().Shot());
    EXPECT_EQ(log().Count(eng::LogChannel::Info, "(10, 1)"), 1);
    EXPECT_EQ(log().Count(eng::LogChannel::Info, "5"), 1);
}

TEST_F(FieldGenerationTest, RowsAreAddedAtStages7_20And35BeforeTheStrengths) {
    Place(0, 1);
    for (int stage : {6, 19, 34}) {
        SCOPED_TRACE(stage + 1);
        game().Stage = stage;
        const size_t tiles = game().TileList.size();
        ASSERT_TRUE(game().Shot());
        EXPECT_EQ(game().TileList.size(), tiles + 5);
        for (size_t i = tiles; i < tiles + 5; ++i) EXPECT_FALSE(game().TileList[i]->isBullet);
        FinishStage();
    }
    // At the top row count nothing more is added.
    game().Stage = 6;
    const size_t tiles = game().TileList.size();
    ASSERT_TRUE(game().Shot());
    EXPECT_EQ(game().TileList.size(), tiles);
}

TEST_F(FieldGenerationTest, GateKindsComeOutByTheirShares) {
    // The kind draw (0, 15): 0 Panta, 1 Size, 2..3 Triple, 4..14 FireRate.
    std::map<std::string, int> seen;
    for (int kind = 0; kind < 15; ++kind) seen[GameManager::GateTemplate(kind)]++;
    EXPECT_EQ(seen, (std::map<std::string, int>{{"FireRate", 11}, {"Panta", 1}, {"Size", 1}, {"Triple", 2}}));
}

TEST_F(FieldGenerationTest, AMissingTemplateIsSkippedWithTheResourceManagersLine) {
    game().GunLv = 10;  // a gun template the assets lack
    Place(0, 1);
    ASSERT_TRUE(game().Shot());
    EXPECT_EQ(log().Count(eng::LogChannel::Info, "Failed to load prefab : Gun10"), 5);
    EXPECT_EQ(game()._blockList.size(), 15u + 3 + 5);
}

TEST_F(FieldGenerationTest, ACapturedGunsColliderIsOnAgainWhenThePooledGunIsPlacedAgain) {
    Place(2, 1);
    ASSERT_TRUE(game().Shot());
    ASSERT_TRUE(StepUntil([&] { return game().BulletList.empty(); }));
    // The stage's only bullet broke through the middle column and took its gun.
    ASSERT_EQ(game().GunHeadList.size(), 1u);
    Gun* captured = game().GunHeadList[0].Get();
    EXPECT_FALSE(captured->GetComponent<eng::BoxCollider>()->enabled());
    // Readied at once, within the captured gun's 1 s move to its slot: placed again, it stays put.
    FinishStage();
    ASSERT_TRUE(game().Shot());
    Step(30);
    int c = 0;
    for (auto& r : game()._blockList)
        if (r->Name() == "Gun0") {
            EXPECT_NEAR(r->transform().position().x, static_cast<float>(c++ - 2), 1e-4f);
        }
    EXPECT_EQ(c, 5);
    for (auto& r : game()._blockList)
        if (r->Name() == "Gun0") {
            EXPECT_TRUE(r->GetComponent<eng::BoxCollider>()->enabled());
        }
}

// Before the first hit the shot readies as many idle effects as its field can want (one per block of
// each level, per gift box and per bullet), so the flight takes them without making any.
TEST_F(FieldGenerationTest, TheShotReadiesThePooledEffectsOfItsWholeField) {
    for (size_t i = 0; i < 5; ++i) Place(i, 4);
    ASSERT_TRUE(game().Shot());
    std::map<std::string, size_t> wanted;
    for (auto& r : game()._blockList) {
        if (r && r->CompareTag("Block")) ++wanted[r->Name() + "Particle"];
        if (r && r->CompareTag("GiftBox")) ++wanted["GiftBoxParticle"];
    }
    wanted["DestoryBulletParticle"] += 5;
    std::map<std::string, size_t> idle;
    for (const auto& [name, count] : wanted) {
        const PoolManager::Pool* pool = Managers::Pool()->FindPool(name);
        ASSERT_NE(pool, nullptr) << name;
        EXPECT_GE(pool->IdleCount(), count) << name;
        idle[name] = pool->IdleCount();
    }
    ASSERT_TRUE(StepUntil([&] { return game().BulletList.empty(); }));
    // Every effect back (2 s at the most): each pool as large as it was readied.
    StepUntil([] { return false; }, 2.5);
    for (const auto& [name, count] : idle)
        EXPECT_EQ(Managers::Pool()->FindPool(name)->IdleCount(), count) << name << ": made during the flight";
}

}  // namespace
