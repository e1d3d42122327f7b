// The shot: its start, the flight, each contact rule with its arithmetic, removals and the gun capture.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/Journal.h"
#include "engine/physics/Collider.h"
#include "engine/tween/Tween.h"
#include "framework/Managers.h"
#include "framework/PoolManager.h"
#include "framework/ResourceManager.h"
#include "gameplay/Block.h"
#include "gameplay/Bullet.h"
#include "gameplay/CameraManager.h"
#include "gameplay/GameManager.h"
#include "gameplay/Gun.h"
#include "gameplay/Tile.h"
#include "tests/support/StageFixture.h"

namespace {

// Fires the bullets placed on the board and checks what each contact does to the bullet, the field
// and the stage's money. Most tests call Shot first, add a field object by hand and then call
// OnTriggerEnter directly, so the outcome of a contact does not depend on movement or frame time.
// The last test lets physics find the contacts on a generated field instead. Bullets in flight are
// those in BulletList and field objects those in _blockList, so leaving a list is how a removal
// shows.
class ShotTest : public test::StageTest {
protected:
    // The tile must hold a bullet, so call this after Place; an empty tile has nothing to
    // dereference.
    Bullet& BoardBullet(size_t index) { return *tile(index).Bullet.Get(); }
    // A field object made from its template and listed, as field generation does.
    eng::GameObject* Field(const std::string& name, glm::vec3 pos) {
        eng::GameObject* go = Managers::Resource()->Instantiate(name);
        go->transform().SetPosition(pos);
        // Listing matters: DestoryBlock leaves an object alone when it is not in this list, so an
        // unlisted block could not be removed by a contact.
        game()._blockList.emplace_back(go);
        return go;
    }
    static eng::Collider& Col(eng::GameObject* go) { return *go->GetComponent<eng::Collider>(); }
    bool Listed(eng::GameObject* go) {
        for (auto& r : game()._blockList)
            if (r.Get() == go) return true;
        return false;
    }
    // Compares addresses only and reads nothing from the bullet, so it can also be asked about one
    // that a contact has just removed.
    bool Flying(Bullet& b) {
        for (auto& r : game().BulletList)
            if (r.Get() == &b) return true;
        return false;
    }
};

TEST_F(ShotTest, ARefusedShotChangesNothing) {
    // Empty board: false, the money set to 0, no sound, no stage, no field.
    game().RewardMoney = 9;
    // The refusal for an empty board resets the money, 9 to 0, whereas the refusal during a shot
    // below keeps its 7.
    EXPECT_FALSE(game().Shot());
    EXPECT_EQ(game().RewardMoney, 0);
    EXPECT_EQ(game().Stage, 0);
    EXPECT_TRUE(game()._blockList.empty());
    EXPECT_TRUE(Plays("Shot").empty());
    // A shot under way: false, the money untouched.
    Place(0, 3);
    ASSERT_TRUE(game().Shot());
    game().RewardMoney = 7;
    EXPECT_FALSE(game().Shot());
    EXPECT_EQ(game().RewardMoney, 7);
    EXPECT_EQ(game().Stage, 1);
    EXPECT_EQ(Plays("Shot").size(), 1u);
}

TEST_F(ShotTest, EveryBoardBulletFliesStraightAheadWithItsLabelHidden) {
    Place(0, 2);
    Place(7, 5);
    Bullet& a = BoardBullet(0);
    Bullet& b = BoardBullet(7);
    ASSERT_TRUE(game().Shot());
    EXPECT_TRUE(game().IsShot);
    EXPECT_FALSE(game().IsEnd);
    EXPECT_FALSE(a._lvText->gameObject().activeSelf());
    EXPECT_TRUE(a.IsRoutineRunning("IShot"));
    const float za = a.transform().position().z, zb = b.transform().position().z;
    Step(6);
    // Six frames of 1/60 s make 0.1 s, so each bullet moves a tenth of its own speed along z.
    EXPECT_NEAR(a.transform().position().z - za, 6 * a._speed / 60.0f, 1e-3f);
    EXPECT_NEAR(b.transform().position().z - zb, 6 * b._speed / 60.0f, 1e-3f);
    EXPECT_FLOAT_EQ(a.transform().position().x, -2);
    EXPECT_EQ(Plays("Shot")[0]["volume"], 1.0);
}

TEST_F(ShotTest, BlockContactsCompareStrengthsTable) {
    struct Case {
        const char* name;
        int bulletHp, blockHp, blockLv;
        bool bulletLives;
        int bulletHpAfter;
        bool blockLives;
        int blockHpAfter, paid;
    };
    const Case cases[] = {
        {"stronger bullet flies on", 30, 12, 12, true, 18, false, 0, 12},
        {"equal: both go, the block pays", 12, 12, 12, false, 0, false, 0, 12},
        {"weaker bullet: the block keeps the difference", 5, 12, 12, false, 0, true, 7, 0},
    };
    Place(0, 1);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Fetched anew for each row, because FinishStage ends the shot and brings the board's
        // bullet back for the next one.
        Bullet& bullet = BoardBullet(0);
        ASSERT_TRUE(game().Shot());
        // Overrides the strength that the bullet's level gives, so that each row sets both sides
        // of the comparison.
        bullet.Hp = c.bulletHp;
        eng::GameObject* block = Field("Block12", {-2, 1, 3});
        block->GetComponent<Block>()->SetHP(c.blockHp);
        block->GetComponent<Block>()->BlockLv = c.blockLv;
        game().RewardMoney = 0;
        // Cleared after Shot, so the counts below hold only the sounds and haptics of this one
        // contact.
        eng::Journal::Clear();
        bullet.OnTriggerEnter(Col(block));
        EXPECT_EQ(Flying(bullet), c.bulletLives);
        if (c.bulletLives) {
            // Strength is read only from a survivor: 30 against 12 leaves 18. In the third row the
            // block survives instead, with 12 - 5 = 7.
            EXPECT_EQ(bullet.Hp, c.bulletHpAfter);
        }
        EXPECT_EQ(Listed(block), c.blockLives);
        EXPECT_EQ(block->activeInHierarchy(), c.blockLives);  // a released block is back in its pool
        if (c.blockLives) {
            EXPECT_EQ(block->GetComponent<Block>()->HP, c.blockHpAfter);
        }
        EXPECT_EQ(game().RewardMoney, c.paid);
        const auto blockSounds = Plays("Block");
        // The size is asserted before the first entry is indexed, since a surviving block makes no
        // sound.
        ASSERT_EQ(blockSounds.size(), c.blockLives ? 0u : 1u);
        if (!c.blockLives) {
            EXPECT_FLOAT_EQ(blockSounds[0]["volume"].get<float>(), 0.2f);
        }
        EXPECT_EQ(eng::Journal::Count("haptics"), 1u);  // light, with the haptic switch on
        FinishStage();
    }
}

TEST_F(ShotTest, AWeakenedBlockMeetsTheNextBulletOfItsColumn) {
    Place(0, 1);  // strength 5
    Place(5, 1);
    Bullet& first = BoardBullet(0);
    Bullet& second = BoardBullet(5);
    ASSERT_TRUE(game().Shot());
    eng::GameObject* block = Field("Block8", {-2, 1, 3});
    block->GetComponent<Block>()->BlockLv = 8;
    // 8 - 5 leaves the block 3, and nothing is paid while it stands.
    first.OnTriggerEnter(Col(block));
    EXPECT_EQ(block->GetComponent<Block>()->HP, 3);
    EXPECT_EQ(game().RewardMoney, 0);
    second.OnTriggerEnter(Col(block));
    // The second bullet spends only what the block has left: 5 - 3 = 2.
    EXPECT_EQ(second.Hp, 2);
    EXPECT_FALSE(Listed(block));
    // The payment follows BlockLv, not the remaining strength: 8 is paid although the block was
    // down to 3.
    EXPECT_EQ(game().RewardMoney, 8);
}

TEST_F(ShotTest, AGiftBoxCountsPaysNothingAndLeavesTheBulletsStrength) {
    Place(0, 4);
    Bullet& bullet = BoardBullet(0);
    ASSERT_TRUE(game().Shot());
    const int hp = bullet.Hp;
    eng::GameObject* gift = Field("GiftBoxBlock", {-2, 1, 3});
    eng::Journal::Clear();
    bullet.OnTriggerEnter(Col(gift));
    EXPECT_EQ(game().GiftBoxCount, 1);
    EXPECT_EQ(game().RewardMoney, 0);
    EXPECT_EQ(bullet.Hp, hp);
    EXPECT_TRUE(Flying(bullet));
    EXPECT_FALSE(Listed(gift));
    EXPECT_EQ(Plays("GetGiftBox").size(), 1u);
    // Breaking a gift box plays the ordinary block sound as well as its own.
    EXPECT_EQ(Plays("Block").size(), 1u);
}

TEST_F(ShotTest, TheBulletStopRemovesTheBulletAndAnUnlistedObjectIsLeftAlone) {
    Place(0, 4);
    Bullet& bullet = BoardBullet(0);
    ASSERT_TRUE(game().Shot());
    eng::GameObject* stop = Field("Destory", {0, 0, 30});
    bullet.OnTriggerEnter(Col(stop));
    EXPECT_TRUE(game().BulletList.empty());
    // DestoryBlock on an object the field does not hold: nothing, no sound.
    eng::GameObject* stray = Managers::Resource()->Instantiate("Block3");
    eng::Journal::Clear();
    game().DestoryBlock(stray);
    EXPECT_TRUE(stray->activeInHierarchy());
    EXPECT_TRUE(Plays("Block").empty());
}

TEST_F(ShotTest, GunsAreCapturedInOrderIntoTheRunnersSlots) {
    for (int c = 0; c < 3; ++c) Place(c, c + 1);
    ASSERT_TRUE(game().Shot());
    std::vector<eng::GameObject*> guns;
    for (int c = 0; c < 3; ++c) guns.push_back(Field("Gun0", {static_cast<float>(c - 2), 1, 20}));
    // The contacts come in column order, which fixes both the order of GunHeadList and the slot
    // each gun gets.
    for (int c = 0; c < 3; ++c) BoardBullet(c).OnTriggerEnter(Col(guns[static_cast<size_t>(c)]));
    ASSERT_EQ(game().GunHeadList.size(), 3u);
    EXPECT_TRUE(game().BulletList.empty());
    for (int c = 0; c < 3; ++c) {
        Gun* gun = game().GunHeadList[static_cast<size_t>(c)].Get();
        EXPECT_EQ(&gun->gameObject(), guns[static_cast<size_t>(c)]);
        // The captured gun takes its ammunition name from the level of the bullet that hit it:
        // levels 1, 2 and 3 give RBullet1 to RBullet3.
        EXPECT_EQ(gun->BulletName, "RBullet" + std::to_string(c + 1));
        // With its collider off, a captured gun gives no further contacts.
        EXPECT_FALSE(gun->GetComponent<eng::BoxCollider>()->enabled());
        EXPECT_EQ(gun->transform().parent(), &game().Player->transform());
    }
    // 70 frames of 1/60 s are about 1.17 s, enough for the move to finish before exact positions
    // are compared.
    Step(70);  // the 1 s move to the slots
    EXPECT_EQ(guns[0]->transform().localPosition(), glm::vec3(0, 0.5f, 0));
    // The first gun takes the middle slot; the second and third stand half a unit behind it, to
    // its left and right.
    EXPECT_EQ(guns[1]->transform().localPosition(), glm::vec3(-0.5f, 0.5f, -0.5f));
    EXPECT_EQ(guns[2]->transform().localPosition(), glm::vec3(0.5f, 0.5f, -0.5f));
}

TEST_F(ShotTest, AGunContactDuringTheRunChangesNothing) {
    Place(0, 1);
    ASSERT_TRUE(game().Shot());
    eng::GameObject* gun = Field("Gun0", {-2, 1, 20});
    // Set by hand, so the contact arrives as if the run had already begun; the bullet then stays
    // in flight and the gun's collider stays on.
    game().IsGunHeadRun = true;
    BoardBullet(0).OnTriggerEnter(Col(gun));
    EXPECT_TRUE(game().GunHeadList.empty());
    EXPECT_TRUE(gun->GetComponent<eng::BoxCollider>()->enabled());
    EXPECT_EQ(game().BulletList.size(), 1u);
}

TEST_F(ShotTest, ThroughPhysicsABulletBreaksItsColumnAtAnyFrameTime) {
    // One strong bullet in the middle column against a generated field, stepped at 60, 10 and 4
    // frames a second: it meets every block of its lane, in order, and ends at its gun.
    Place(2, 5);  // strength 25
    // A longer frame carries the bullet further in one step, up to a quarter second of flight
    // here, so contacts must be found along the path and not just at its end.
    for (double dt : {1.0 / 60, 0.1, 0.25}) {
        SCOPED_TRACE(dt);
        ASSERT_TRUE(game().Shot());
        int blocksInLane = 0, giftsInLane = 0;
        // Counted before stepping, from the generated cells of the middle column, to compare with
        // what the bullet collects.
        for (int c : game()._lvListParents[2])
            (c == GameManager::kGiftBoxCell ? giftsInLane : blocksInLane)++;
        ASSERT_TRUE(StepUntil([&] { return game().BulletList.empty(); }, 30, dt));
        int left = 0;
        // Entries may be empty references, hence the first check. The middle column lies at x = 0,
        // and the tag keeps other field objects out of the count.
        for (auto& r : game()._blockList)
            if (r && std::abs(r->transform().position().x) < 0.1f && r->CompareTag("Block")) ++left;
        EXPECT_EQ(left, 0);
        // Holds on each pass only because readying the next stage sets the count back to 0.
        EXPECT_EQ(game().GiftBoxCount, giftsInLane);
        // One captured gun shows that the bullet ended at its gun and not at the bullet stop.
        EXPECT_EQ(game().GunHeadList.size(), 1u);
        FinishStage();
    }
}

}  // namespace
