// What the runner and the gun-head bullets meet on the track: the runner's contacts, the goal, the
// end boxes and their colours, the chests.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/render/ParticleSystem.h"
#include "engine/render/Text3D.h"
#include "engine/tween/Tween.h"
#include "gameplay/CameraManager.h"
#include "gameplay/run/Chest.h"
#include "gameplay/run/EndingBox.h"
#include "gameplay/run/EndingSet.h"
#include "gameplay/run/Goal.h"
#include "gameplay/run/Player.h"
#include "gameplay/run/RBullet.h"
#include "gameplay/run/RVChest.h"
#include "tests/gameplay/run/RunFixture.h"

namespace {

using glm::vec3;
using runtest::ExpectNear;

// Feeds contacts to the runner, the goal, the end boxes and the chests, and checks what each one
// changes: the shared game state, the camera zoom, pooled objects and short-lived effects. Many
// tests hand a collider straight to OnTriggerEnter, so the outcome can be read before any frame
// runs; a few place objects on the track and let Step deliver the contact through physics. The
// derived fixtures add a goal, boxes or chests around the one runner made here at z 30. Game state
// carries over between passes of a loop, so the pickup and chest tables set it anew for each case.
class PickupTest : public runtest::RunTest {
protected:
    PickupTest() { runner = MakeRunner({0, 0, 30}); }

    eng::Collider& ColliderOf(eng::GameObject* go) { return *go->GetComponent<eng::Collider>(); }
    // The runner's contact with `other`, as physics delivers it.
    void Touch(eng::GameObject* other) { runner->GetComponent<Player>()->OnTriggerEnter(ColliderOf(other)); }
    bool Gone(eng::GameObject* go) { return go->IsDestroyRequested() || !go->activeSelf(); }

    eng::GameObject* runner;
};

// --- the runner ----------------------------------------------------------------------------------------

TEST_F(PickupTest, TheRunnersContactsByTag) {
    // One row per tag: the flags the contact must leave set, whether the touched object is given
    // up for destruction, and the reward it adds. An end box ends the stage but is not released by
    // the runner, while the gates and money are; "Block" and "Bullet" must change nothing.
    struct Case {
        const char* tag;
        bool ends, triple, panta, size, released;
        int money;
    };
    const Case cases[] = {
        {"EndBox", true, false, false, false, false, 0},  {"Triple", false, true, false, false, true, 0},
        {"Panta", false, false, true, false, true, 0},    {"Size", false, false, false, true, true, 0},
        {"Money", false, false, false, false, true, 25},  {"Block", false, false, false, false, false, 0},
        {"Bullet", false, false, false, false, false, 0},
    };
    for (const Case& c : cases) {
        // The handler only has to raise flags, so without this reset a flag raised by one row
        // would still be set in the next and fail its check.
        game().IsEnd = false;
        game().IsTriple = game().IsPanta = game().IsSize = false;
        game().RewardMoney = 0;
        game().Money = 160;
        eng::GameObject* other = MakeTagged(c.tag, c.tag, {1, 0, 31});
        Touch(other);
        EXPECT_EQ(game().IsEnd, c.ends) << c.tag;
        EXPECT_EQ(game().IsTriple, c.triple) << c.tag;
        EXPECT_EQ(game().IsPanta, c.panta) << c.tag;
        EXPECT_EQ(game().IsSize, c.size) << c.tag;
        // Read before the step below, so this sees the request for destruction made by the contact
        // itself, not its later completion.
        EXPECT_EQ(other->IsDestroyRequested(), c.released) << c.tag;
        EXPECT_EQ(game().RewardMoney, c.money) << c.tag;
        EXPECT_EQ(game().Money, 160) << "a pickup never touches the saved money";
        Step();
    }
}

// The three cases lie on one line, 20 plus 5 for each level: 25 at level 1, 70 at level 10 and 190
// at level 34.
TEST_F(PickupTest, AMoneyPickupPaysByTheHighestLevelAndBurstsWhereItWas) {
    struct Case {
        int maxLv, pays;
    };
    const Case cases[] = {{1, 25}, {10, 70}, {34, 190}};
    for (const Case& c : cases) {
        game().CurBulletMaxLv = c.maxLv;
        // Starting from 100 rather than 0 shows that the pay is added to the reward: level 10 must
        // give 170, not 70.
        game().RewardMoney = 100;
        Touch(MakeTagged("Coin", "Money", {-1, 0.5f, 33}));
        EXPECT_EQ(game().RewardMoney, 100 + c.pays);
    }
    // Each burst at its pickup, gone after 2 s of game time.
    EXPECT_EQ(LiveCount("MoneyParticle"), 3);
    // All three pickups lay at the same point, so one expected position serves for each live
    // burst. The activeSelf test passes over hidden pool members of the same name.
    engine().ForEachObject([](eng::GameObject& go) {
        if (go.Name() == "MoneyParticle" && go.activeSelf())
            ExpectNear(go.transform().position(), {-1, 0.5f, 33});
    });
    // The two waits bracket the lifetime: at 1.9 s all bursts are still live, and at 2.1 s none
    // is.
    StepSeconds(1.9);
    EXPECT_EQ(LiveCount("MoneyParticle"), 3);
    StepSeconds(0.2);
    EXPECT_EQ(LiveCount("MoneyParticle"), 0);
}

TEST_F(PickupTest, AMissingEffectStillPays) {
    // A null entry stands in for the effect's template. The resource and pool managers are then
    // cleared, so that nothing they held earlier can answer the request in its place.
    assets().Add(typeid(eng::GameObject), "MoneyParticle", nullptr);
    Managers::Resource()->Clear();
    Managers::Pool()->Clear();
    eng::GameObject* coin = MakeTagged("Coin", "Money");
    Touch(coin);
    EXPECT_EQ(game().RewardMoney, 25);
    // The coin must still be given up after the effect fails to appear; otherwise it would stay on
    // the track after paying.
    EXPECT_TRUE(coin->IsDestroyRequested());
}

// --- the goal ------------------------------------------------------------------------------------------

class GoalTest : public PickupTest {
protected:
    GoalTest() {
        // The z of 19.7 comes back in the tests below as the z of the stacked pieces.
        goalObject = MakeTagged("Goal1", "Untagged", {0, 0.5f, 19.7f});
        goal = goalObject->AddComponent<Goal>();
    }
    // The zoom is kept by the camera manager, not the goal, so it is read from there.
    float Zoom() { return Managers::Camera()->_Zoom; }

    eng::GameObject* goalObject;
    Goal* goal;
};

// Each bullet goes back to the pool and leaves one piece. The piece at index n sits at height 2 +
// 0.1 n, so index 2 is at 2.2, and the zoom after three bullets is 0.3.
TEST_F(GoalTest, EachBulletStacksAPieceAndZoomsOutByTheStack) {
    for (int i = 1; i <= 3; ++i) {
        eng::GameObject* bullet = TakeBullet();
        goal->OnTriggerEnter(ColliderOf(bullet));
        EXPECT_FALSE(bullet->activeSelf());
        // An assertion rather than an expectation, because the code after the loop indexes the
        // list up to 2 and would read out of range if a piece were missing.
        ASSERT_EQ(goal->moneyList().size(), static_cast<size_t>(i));
        EXPECT_NEAR(Zoom(), 0.1f * i, 1e-6f);
    }
    // The third piece at height 2.2, at x 0 and the goal's z; none of them the goal's child.
    ExpectNear(goal->moneyList()[0]->transform().position(), {0, 2.0f, 19.7f});
    ExpectNear(goal->moneyList()[2]->transform().position(), {0, 2.2f, 19.7f});
    // The pieces take the goal's z without being parented to it, so moving or hiding the goal does
    // not carry them along.
    for (const auto& piece : goal->moneyList()) EXPECT_EQ(piece->transform().parent(), nullptr);
    EXPECT_FALSE(game().IsEnd);
}

// The same handler takes another path for the runner: it ends the stage, stacks no piece and
// leaves the runner active, whereas a bullet is deactivated.
TEST_F(GoalTest, TheRunnerEntersAndTheStageEnds) {
    goal->OnTriggerEnter(ColliderOf(runner));
    EXPECT_TRUE(game().IsEnd);
    EXPECT_TRUE(goal->moneyList().empty());
    EXPECT_TRUE(runner->activeSelf());
}

TEST_F(GoalTest, DestoryMoneyReleasesEveryPieceOnceAndAMissingPieceIsSkipped) {
    for (int i = 0; i < 4; ++i) goal->OnTriggerEnter(ColliderOf(TakeBullet()));
    // The list is copied first because DestoryMoney empties it, and the pieces must still be
    // reachable afterwards to check that they are inactive.
    std::vector<eng::Ref<eng::GameObject>> pieces = goal->moneyList();
    resource().Destroy(pieces[1].Get());  // one already back (or gone) before the reset
    goal->DestoryMoney();
    EXPECT_TRUE(goal->moneyList().empty());
    for (const auto& piece : pieces) EXPECT_FALSE(piece->activeSelf());
    EXPECT_EQ(LiveCount("Money"), 0);
    // The pool holds each piece once: four hand-outs come back as four distinct pieces.
    std::vector<eng::GameObject*> again;
    // If a piece had been returned twice, by the early Destroy and again by DestoryMoney, the pool
    // could hand the same object out twice and two of these four pointers would be equal.
    for (int i = 0; i < 4; ++i) again.push_back(resource().Instantiate("Money"));
    // std::unique only finds equal neighbours, so the pointers have to be sorted before duplicates
    // can show.
    std::sort(again.begin(), again.end());
    EXPECT_EQ(std::unique(again.begin(), again.end()), again.end());
    goal->DestoryMoney();  // twice is harmless
}

TEST_F(GoalTest, AMissingPieceTemplateStillZoomsAndReleasesTheBullet) {
    assets().Add(typeid(eng::GameObject), "Money", nullptr);
    Managers::Resource()->Clear();
    Managers::Pool()->Clear();
    // Taken after the pool is cleared, so the bullet comes from the new pool and its return can be
    // checked there.
    eng::GameObject* bullet = TakeBullet();
    goal->OnTriggerEnter(ColliderOf(bullet));
    EXPECT_TRUE(goal->moneyList().empty());
    // The zoom goes with the number of stacked pieces, and with no piece made the stack is empty,
    // so it stays at 0. The bullet is released all the same.
    EXPECT_FLOAT_EQ(Zoom(), 0);
    EXPECT_FALSE(bullet->activeSelf());
}

TEST_F(GoalTest, ThroughPhysicsABulletAndTheRunnerReachTheTrigger) {
    // Ten units of width put both the bullet at x 2 and the runner at x -3 within the trigger's
    // reach.
    goalObject->GetComponent<eng::BoxCollider>()->size = {10, 6, 2};
    eng::GameObject* bullet = TakeBullet();
    bullet->transform().SetPosition({2, 0.5f, 15});
    // Fifteen frames are a quarter of a second, enough for the bullet to fly from z 15 to the
    // trigger near 19.7. The runner still stands at z 30 meanwhile, so the piece comes from the
    // bullet alone.
    Step(15);
    EXPECT_EQ(goal->moneyList().size(), 1u);
    runner->transform().SetPosition({-3, 0, 19.5f});
    Step();
    EXPECT_TRUE(game().IsEnd);
}

// --- end boxes -----------------------------------------------------------------------------------------

class EndingTest : public PickupTest {
protected:
    // An ending of `children` boxes in a row, and an EndingSet whose list has `listLength` entries.
    eng::GameObject* MakeEnding(int children, int listLength) {
        eng::GameObject* ending = engine().CreateObject("Ending");
        // The ending stays inactive until its boxes and list are filled, because activating it is
        // what colours the boxes; activated earlier, it would find nothing to colour.
        ending->SetActive(false);
        auto* set = ending->AddComponent<EndingSet>();
        for (int i = 0; i < children; ++i) {
            eng::GameObject* box = MakeBox(5);
            box->transform().SetParent(&ending->transform(), false);
            // Set after parenting, so the spacing of 2 is relative to the ending: boxes at z 0, 2,
            // 4 and so on.
            box->transform().SetLocalPosition({0, 0, 2.0f * i});
        }
        // The entries are left empty, as only their number matters here: EndingSet reaches the
        // meshes through its children.
        for (int i = 0; i < listLength; ++i) set->BoxMaterialList.emplace_back();
        ending->SetActive(true);
        return ending;
    }
    // An end box with HP `hp`: the box (trigger, tag "EndBox"), its body mesh below it in the shared
    // "Red" material, its number.
    eng::GameObject* MakeBox(int hp) {
        eng::GameObject* box = MakeTagged("EndBox", "EndBox");
        // Inactive until HP and _hpText are set, since the number is written on activation; the
        // hit test reads "12" from it without running a frame.
        box->SetActive(false);
        eng::GameObject* body = engine().CreateObject("Body", &box->transform());
        // Every box starts on the same material object, so a colour written straight to it would
        // show on all boxes at once. The colour tests rely on this to prove that each box gets its
        // own.
        body->AddComponent<eng::MeshRenderer>()->sharedMaterials = {red};
        eng::GameObject* number = engine().CreateObject("HP", &box->transform());
        auto* endBox = box->AddComponent<EndingBox>();
        endBox->HP = hp;
        endBox->_hpText = number->AddComponent<eng::Text3D>();
        box->SetActive(true);
        return box;
    }
    static eng::Color ColourOf(const eng::GameObject& box) {
        // The true argument includes inactive objects, so the colour can be read whether or not
        // the box is shown.
        return box.GetComponentInChildren<eng::MeshRenderer>(true)->sharedMaterials[0]->color;
    }
};

// With level 5 bullets, 12 goes to 7, then 2, then -3. HP is not clamped at 0, and the text shows
// the negative number too.
TEST_F(EndingTest, ABoxLosesTheBulletsLevelAndBreaksAtZeroOrBelow) {
    AddBulletTemplate(5);
    eng::GameObject* box = MakeBox(12);
    auto* endBox = box->GetComponent<EndingBox>();
    EXPECT_EQ(endBox->_hpText->text, "12");
    struct Hit {
        int hp;
        bool broken;
    };
    const Hit hits[] = {{7, false}, {2, false}, {-3, true}};
    for (const Hit& h : hits) {
        eng::GameObject* bullet = TakeBullet(5);
        bullet->transform().SetPosition({0.3f, 0.5f, -0.4f});
        endBox->OnTriggerEnter(ColliderOf(bullet));
        EXPECT_EQ(endBox->HP, h.hp);
        EXPECT_EQ(endBox->_hpText->text, std::to_string(h.hp));
        EXPECT_FALSE(bullet->activeSelf());
        EXPECT_EQ(box->IsDestroyRequested(), h.broken);
    }
    // Every hit leaves its own hit effect, but only the hit that takes HP to 0 or below adds a
    // break effect.
    EXPECT_EQ(LiveCount("HitParticle"), 3);
    EXPECT_EQ(LiveCount("EndBoxParticle"), 1);
    StepSeconds(0.1);
    EXPECT_EQ(LiveCount("HitParticle"), 0);  // 0.1 s each
    EXPECT_EQ(LiveCount("EndBoxParticle"), 1);
    // Together with the 0.1 s above this makes 0.55 s, just past the break effect's lifetime.
    StepSeconds(0.45);
    EXPECT_EQ(LiveCount("EndBoxParticle"), 0);  // 0.5 s
}

TEST_F(EndingTest, HitThreeByFiveEndsAtMinusTwoWithItsBreakEffectAtTheBox) {
    AddBulletTemplate(5);
    eng::GameObject* box = MakeBox(3);
    // Moved after the box was activated, so the effect has to take its place from where the box is
    // when it breaks.
    box->transform().SetPosition({0, 0, 120});
    box->GetComponent<EndingBox>()->OnTriggerEnter(ColliderOf(TakeBullet(5)));
    EXPECT_EQ(box->GetComponent<EndingBox>()->HP, -2);
    EXPECT_TRUE(box->IsDestroyRequested());
    engine().ForEachObject([](eng::GameObject& go) {
        if (go.Name() == "EndBoxParticle" && go.activeSelf())
            ExpectNear(go.transform().position(), {0, 0, 120});
    });
}

// The box goes by the RBullet component and not by the tag: neither the stray object tagged
// "Bullet" nor the runner carries one, so HP stays at 10 and no effect appears.
TEST_F(EndingTest, OnlyGunHeadBulletsCount) {
    eng::GameObject* box = MakeBox(10);
    auto* endBox = box->GetComponent<EndingBox>();
    eng::GameObject* plain = MakeTagged("Stray", "Bullet");  // tagged so, but no RBullet
    endBox->OnTriggerEnter(ColliderOf(plain));
    eng::GameObject* runnerTouch = runner;
    endBox->OnTriggerEnter(ColliderOf(runnerTouch));
    EXPECT_EQ(endBox->HP, 10);
    EXPECT_FALSE(plain->IsDestroyRequested());
    EXPECT_EQ(LiveCount("HitParticle"), 0);
}

// A pulse grows from 1 to 1.1 in 0.2 s and is back at 1 by 0.45 s. The second hit must first put
// the scale back to exactly 1; starting from the half-grown size would let quick hits swell the
// box further and further.
TEST_F(EndingTest, AHitPulsesTheBoxFromScaleOne) {
    eng::GameObject* box = MakeBox(10);
    auto* endBox = box->GetComponent<EndingBox>();
    endBox->OnTriggerEnter(ColliderOf(TakeBullet()));
    StepSeconds(0.1);
    endBox->OnTriggerEnter(ColliderOf(TakeBullet()));  // the running pulse is cut and starts again
    EXPECT_FLOAT_EQ(box->transform().localScale().x, 1.0f);
    StepSeconds(0.2);
    EXPECT_NEAR(box->transform().localScale().x, 1.1f, 1e-3f);
    StepSeconds(0.25);
    ExpectNear(box->transform().localScale(), vec3(1));
}

TEST_F(EndingTest, ThirtyBoxesInFiveBandsOfSix) {
    eng::GameObject* ending = MakeEnding(30, 30);
    const eng::Color cyan(0, 1, 1, 1), yellow(1, 235 / 255.0f, 4 / 255.0f, 1), greenBand(0, 1, 0, 1),
        blue(0, 0, 1, 1), redBand(1, 0, 0, 1);
    const eng::Color bands[] = {cyan, yellow, greenBand, blue, redBand};
    // Integer division gives the band: boxes 0 to 5 fall in band 0, 6 to 11 in band 1, and 24 to
    // 29 in band 4.
    for (int i = 0; i < 30; ++i)
        EXPECT_EQ(ColourOf(ending->transform().GetChild(i)->gameObject()), bands[i / 6]) << i;
    // Each box has its own material: the shared asset stays as it was.
    EXPECT_EQ(red->color, eng::Color(1, 0, 0, 0.8f));
    // 40 / 6 is 6, beyond the last band's index of 4, so indices past the end keep the last colour
    // instead of reading outside the bands.
    EXPECT_EQ(EndingSet::BandColor(40), redBand);
}

TEST_F(EndingTest, AListLongerThanTheChildrenColoursEveryChildAndAShorterOneLeavesTheRest) {
    // Entries 8 to 11 have no child to match and must be passed over without reaching for one.
    eng::GameObject* ending = MakeEnding(8, 12);
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(ColourOf(ending->transform().GetChild(i)->gameObject()), EndingSet::BandColor(i)) << i;
    eng::GameObject* shorter = MakeEnding(8, 3);
    // Only boxes 0 to 2 have an entry. Boxes 3 to 7 keep the shared red, whose alpha of 0.8 also
    // sets it apart from the opaque red band.
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(ColourOf(shorter->transform().GetChild(i)->gameObject()),
                  i < 3 ? EndingSet::BandColor(i) : red->color)
            << i;
}

TEST_F(EndingTest, TwoBoxesInOneStepEndTheStageOnce) {
    MakeEnding(2, 2);
    runner->transform().SetPosition({0, 0, 1});
    // Centred on z 1 with a depth of 3, the runner spans z -0.5 to 2.5 and so reaches the boxes at
    // z 0 and z 2 in the same step.
    runner->GetComponent<eng::BoxCollider>()->size = {1, 1, 3};  // across both boxes
    int ends = 0;
    game().IsEnd = false;
    // Any value other than 0.5 would do: finding 0.5 afterwards shows that ending the stage put
    // the interval back.
    game().FireRateInterval = 0.2f;
    Step();
    ends += game().IsEnd ? 1 : 0;
    EXPECT_EQ(ends, 1);
    EXPECT_FLOAT_EQ(game().FireRateInterval, 0.5f);
}

// --- chests --------------------------------------------------------------------------------------------

class ChestTest : public PickupTest {
protected:
    template <class C>
    C* MakeChest(bool sp = false) {
        eng::GameObject* go = MakeTagged("Chest", "Untagged", {1, 0.5f, 50});
        // The chest picks and creates its burst when it is activated, so head and isSP have to be
        // set while it is still inactive. A later isSP would come too late for the choice of
        // effect.
        go->SetActive(false);
        eng::GameObject* lid = engine().CreateObject("Head", &go->transform());
        auto* chest = go->AddComponent<C>();
        chest->head = lid;
        // Compiled for Chest only, so the template also builds for a chest type without an isSP
        // member.
        if constexpr (std::is_same_v<C, Chest>) chest->isSP = sp;
        go->SetActive(true);
        return chest;
    }
};

// The SP chest pays its 100 straight into Money, unlike a track pickup, which adds to RewardMoney;
// the reward must stay at 40 for every kind.
TEST_F(ChestTest, ChestsOpenOnceAndOnlyTheSpKindPays) {
    struct Case {
        const char* kind;
        bool sp;
        const char* burst;
        int pays;
    };
    const Case cases[] = {{"Chest", false, "MoneyParticle", 0},
                          {"Chest", true, "MoneyParticleSP", 100},
                          {"RVChest", false, "MoneyParticle", 0}};
    for (const Case& c : cases) {
        game().Money = 160;
        game().RewardMoney = 40;
        // Held by the base type so that one set of checks below serves both chest classes;
        // OnTriggerEnter is called through it.
        eng::Component* chest = nullptr;
        eng::GameObject* burst = nullptr;
        eng::GameObject* lid = nullptr;
        if (std::string(c.kind) == "Chest") {
            auto* ch = MakeChest<Chest>(c.sp);
            chest = ch;
            burst = ch->_moneyParticle.Get();
            lid = ch->head.Get();
        } else {
            auto* ch = MakeChest<RVChest>();
            chest = ch;
            burst = ch->_moneyParticle.Get();
            lid = ch->head.Get();
        }
        ASSERT_NE(burst, nullptr) << c.kind;
        EXPECT_EQ(burst->Name(), c.burst);
        EXPECT_EQ(burst->transform().parent(), &chest->transform());
        ExpectNear(burst->transform().position(), chest->transform().position());
        EXPECT_FALSE(burst->activeSelf());
        // Three bullets on one chest: paying for each would give 460, while the expected total is
        // 260. The chest does not consume bullets, so each stays active.
        for (int i = 0; i < 3; ++i) {
            eng::GameObject* bullet = TakeBullet();
            chest->OnTriggerEnter(ColliderOf(bullet));
            EXPECT_TRUE(bullet->activeSelf()) << "the bullet flies on";
        }
        chest->OnTriggerEnter(ColliderOf(runner));  // the runner does nothing to a chest
        EXPECT_EQ(game().Money, 160 + c.pays) << c.kind << c.sp;
        EXPECT_EQ(game().RewardMoney, 40);
        EXPECT_TRUE(burst->activeSelf());
        // By half a second the lid has finished turning to 90 degrees about x.
        StepSeconds(0.5);
        ExpectNear(lid->transform().eulerAngles(), {90, 0, 0}, 1e-2f);
    }
}

TEST_F(ChestTest, AChestEnabledAgainIsClosedWithTheBurstItHas) {
    Chest* chest = MakeChest<Chest>();
    chest->OnTriggerEnter(ColliderOf(TakeBullet()));
    // Long enough for the lid to have opened fully, so the check below sees a real return to 0
    // degrees.
    StepSeconds(0.6);
    eng::GameObject* burst = chest->_moneyParticle.Get();
    chest->gameObject().SetActive(false);
    chest->gameObject().SetActive(true);
    EXPECT_EQ(chest->_moneyParticle.Get(), burst);
    EXPECT_FALSE(burst->activeSelf());
    EXPECT_FALSE(chest->isOpen);
    ExpectNear(chest->head->transform().eulerAngles(), {0, 0, 0}, 1e-3f);
    // The same burst pointer alone would not show a second burst left behind as a child, so the
    // children are counted as well.
    int bursts = 0;
    for (eng::Transform* child : chest->transform().children())
        if (child->gameObject().Name() == "MoneyParticle") ++bursts;
    EXPECT_EQ(bursts, 1);
}

TEST_F(ChestTest, ThroughPhysicsTheFirstBulletOpensIt) {
    Chest* chest = MakeChest<Chest>(true);
    eng::GameObject* bullet = TakeBullet();
    // In line with the chest in x and y, and 3 units short of it in z.
    bullet->transform().SetPosition({1, 0.5f, 47});
    // Twenty frames are a third of a second, in which the bullet must cover more than 4 units to
    // pass z 51.
    Step(20);
    EXPECT_TRUE(chest->isOpen);
    EXPECT_EQ(game().Money, 100);
    EXPECT_GT(bullet->transform().position().z, 51.0f);  // through and on
}

}  // namespace
