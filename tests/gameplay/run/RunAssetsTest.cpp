// The run's authored data as the game loads it: every template parses and carries what its rules read.
#include <set>
#include <string>

#include <gtest/gtest.h>

#include "engine/physics/Collider.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/Renderers.h"
#include "engine/render/Text3D.h"
#include "framework/Poolable.h"
#include "gameplay/run/Chest.h"
#include "gameplay/run/EndingBox.h"
#include "gameplay/run/EndingSet.h"
#include "gameplay/run/FireRate.h"
#include "gameplay/run/Goal.h"
#include "gameplay/run/Player.h"
#include "gameplay/run/RBullet.h"
#include "gameplay/run/RVChest.h"
#include "tests/gameplay/run/RunFixture.h"

namespace {

// Loads the game's real asset folder instead of test-made templates and checks that the data fits
// what the run's code expects: tags, triggers, components, levels, hit points and places along the
// track. Some tests read a template as loaded, while others instantiate it so that the values its
// components set up at run time can be checked too. Null checks are assertions where later lines
// dereference the result.
class RunAssetsTest : public test::GameTest {
protected:
    RunAssetsTest() {
        // The root has to be set before the first load, since every template here is looked up by
        // name beneath it.
        assets().SetRoot(MS_ASSETS_DIR);
        engine().CreateObject("@Scene")->AddComponent<runtest::TestScene>();
    }
    ResourceManager& resource() { return *Managers::Resource(); }
    std::shared_ptr<eng::GameObject> Template(const std::string& name) {
        auto t = resource().Load<eng::GameObject>(name);
        // An expectation, because a fatal assertion cannot be used in a function that returns a
        // value. Callers that dereference the result therefore assert on it themselves.
        EXPECT_NE(t, nullptr) << name;
        return t;
    }
    static bool IsTrigger(const eng::GameObject& go) {
        const auto* c = go.GetComponent<eng::Collider>();
        // An object without a collider counts as no trigger, so a missing collider fails the check
        // instead of crashing it.
        return c && c->isTrigger;
    }
};

TEST_F(RunAssetsTest, RunnerAndGunHeadBulletsOfEveryLevel) {
    auto runner = Template("Runner");
    ASSERT_NE(runner, nullptr);
    EXPECT_EQ(runner->tag(), "Player");
    EXPECT_TRUE(IsTrigger(*runner));
    EXPECT_NE(runner->GetComponent<Player>(), nullptr);
    // Bullets are found by a name ending in their level, so every level from 1 to 34 needs its own
    // template.
    for (int lv = 1; lv <= 34; ++lv) {
        auto bullet = Template("RBullet" + std::to_string(lv));
        ASSERT_NE(bullet, nullptr);
        EXPECT_EQ(bullet->tag(), "Bullet");
        EXPECT_TRUE(IsTrigger(*bullet));
        EXPECT_NE(bullet->GetComponent<Poolable>(), nullptr) << "pooled";
        const auto* rb = bullet->GetComponent<RBullet>();
        ASSERT_NE(rb, nullptr);
        // An end box loses the bullet's level, so a template whose LV differed from the number in
        // its name would deal the wrong damage.
        EXPECT_EQ(rb->LV, lv);
        EXPECT_GT(rb->Speed, 0);
    }
}

TEST_F(RunAssetsTest, EffectsAreToldApartByColourSizeAndLifetime) {
    std::set<std::string> looks;
    for (const char* name : {"MoneyParticle", "MoneyParticleSP", "HitParticle", "EndBoxParticle"}) {
        auto t = Template(name);
        ASSERT_NE(t, nullptr);
        const auto* p = t->GetComponent<eng::ParticleSystem>();
        ASSERT_NE(p, nullptr) << name;
        // Each effect is reduced to one string of red, green, size and lifetime, and the set drops
        // repeats, so four entries mean four different looks. Blue is not included: effects that
        // differ in blue alone would count as the same.
        looks.insert(std::to_string(p->startColor.r) + std::to_string(p->startColor.g) +
                     std::to_string(p->startSize) + std::to_string(p->startLifetime));
    }
    EXPECT_EQ(looks.size(), 4u);
    EXPECT_FLOAT_EQ(Template("HitParticle")->GetComponent<eng::ParticleSystem>()->startLifetime, 0.1f);
    auto money = Template("Money");
    ASSERT_NE(money, nullptr);
    // The runner collects whatever it touches with the tag "Money", so a stacked piece must not
    // carry that tag; having no collider, it cannot set off a contact either.
    EXPECT_EQ(money->tag(), "Untagged");
    std::vector<eng::Collider*> colliders;
    // The true argument searches inactive children as well, so a hidden collider would also be
    // found.
    money->GetComponentsInChildren(colliders, true);
    EXPECT_TRUE(colliders.empty());
}

TEST_F(RunAssetsTest, GatesCarryTheirTagsTriggersAndTheFireRatePanel) {
    for (const char* name : {"Triple", "Panta", "Size"}) {
        auto gate = Template(name);
        ASSERT_NE(gate, nullptr);
        // The runner tells the gates apart by tag, so each tag must equal the template's name
        // exactly.
        EXPECT_EQ(gate->tag(), name);
        EXPECT_TRUE(IsTrigger(*gate));
    }
    // Instantiated rather than only loaded, so the panel material and the text are checked on a
    // live gate.
    eng::GameObject* gate = resource().Instantiate("FireRate");
    ASSERT_NE(gate, nullptr);
    EXPECT_TRUE(IsTrigger(*gate));
    auto* fireRate = gate->GetComponent<FireRate>();
    ASSERT_NE(fireRate, nullptr);
    ASSERT_TRUE(fireRate->backGround);
    ASSERT_TRUE(fireRate->rateText);
    ASSERT_EQ(fireRate->panelMat.size(), 2u);
    // Slot 1 carries the colour. A rate of 0 counts as positive and takes "Green".
    EXPECT_EQ(fireRate->panelMat[1], resource().Load<eng::Material>(fireRate->Rate >= 0 ? "Green" : "Red"));
    // Only the plus has to be added, as to_string already writes the minus: 3 reads "+3", 0 reads
    // "+0" and -3 reads "-3".
    EXPECT_EQ(fireRate->rateText->text, (fireRate->Rate >= 0 ? "+" : "") + std::to_string(fireRate->Rate));
}

TEST_F(RunAssetsTest, TheEndingHoldsThirtyBoxesInColourBandsWithRisingHitPoints) {
    eng::GameObject* ending = resource().Instantiate("Ending");
    ASSERT_NE(ending, nullptr);
    const auto* set = ending->GetComponent<EndingSet>();
    ASSERT_NE(set, nullptr);
    // Both counts are asserted first because the loop indexes the list and the children up to 29.
    ASSERT_EQ(set->BoxMaterialList.size(), 30u);
    ASSERT_EQ(ending->transform().childCount(), 30);
    // Starting from 0 makes the first box need at least 1 HP, and starting z from -1 lets the
    // first box stand at 0.
    int lastHp = 0;
    float lastZ = -1;
    for (int i = 0; i < 30; ++i) {
        eng::GameObject& box = ending->transform().GetChild(i)->gameObject();
        EXPECT_EQ(box.tag(), "EndBox");
        EXPECT_TRUE(IsTrigger(box));
        const auto* endBox = box.GetComponent<EndingBox>();
        ASSERT_NE(endBox, nullptr);
        EXPECT_GT(endBox->HP, lastHp);
        EXPECT_EQ(endBox->_hpText->text, std::to_string(endBox->HP));
        EXPECT_GT(box.transform().localPosition().z, lastZ);
        lastHp = endBox->HP;
        lastZ = box.transform().localPosition().z;
        // Entry i must be the mesh of child i; a list in another order would put the bands on the
        // wrong boxes.
        EXPECT_EQ(set->BoxMaterialList[i].Get(), box.GetComponentInChildren<eng::MeshRenderer>(true));
        EXPECT_EQ(set->BoxMaterialList[i]->sharedMaterials[0]->color, EndingSet::BandColor(i)) << i;
    }
    // The boxes' own colours leave the shared asset white.
    EXPECT_EQ(resource().Load<eng::Material>("EndBox")->color, eng::Color(1, 1, 1, 1));
}

TEST_F(RunAssetsTest, TheGoalsTriggerLiesBeyondTheLastEndBoxAcrossTheTrack) {
    eng::GameObject* goal = resource().Instantiate("Goal1");
    eng::GameObject* ending = resource().Instantiate("Ending");
    ASSERT_NE(goal, nullptr);
    ASSERT_NE(ending, nullptr);
    // Where field generation puts them for a field of `rows` rows.
    const float rows = 20;
    // With 20 rows the goal stands at z 29.7 and the ending at 114.7, always 85 apart whatever the
    // row count. The goal's trigger therefore has to lie far ahead of the goal's own position to
    // be beyond the boxes.
    goal->transform().SetPosition({0, 0.5f, rows + 9.7f});
    ending->transform().SetPosition({0, 0, rows + 94.7f});
    ASSERT_NE(goal->GetComponent<Goal>(), nullptr);
    // Bounds are in world space, so they are taken only after both objects have been moved into
    // place.
    const eng::Bounds trigger = goal->GetComponent<eng::Collider>()->bounds();
    const eng::Bounds lastBox =
        ending->transform().GetChild(29)->gameObject().GetComponent<eng::Collider>()->bounds();
    EXPECT_GT(trigger.min.z, lastBox.max.z);
    EXPECT_LE(trigger.min.x, -3.0f);  // the runner's side limit 2.5 plus its width
    EXPECT_GE(trigger.max.x, 3.0f);
    // The held runner is drawn down to y 0, so the trigger has to reach at least that low.
    EXPECT_LE(trigger.min.y, 0.0f);
    // A money piece made at the goal shows on the pedestal inside the goal.
    eng::GameObject* piece = resource().Instantiate("Money");
    piece->transform().SetPosition({0, 2, goal->transform().position().z});
    // The piece itself is placed at the goal's z, but what is seen is its first child, whose
    // offset must carry it forward into the trigger.
    const glm::vec3 shown = piece->transform().GetChild(0)->position();
    EXPECT_TRUE(trigger.Contains(shown)) << shown.z;

    // The track's furniture: pickups tagged "Money" and the three kinds of chest, closed.
    int coins = 0, chests = 0, sp = 0, rv = 0;
    for (eng::Transform* child : goal->transform().children()) {
        eng::GameObject& go = child->gameObject();
        if (go.CompareTag("Money")) {
            ++coins;
            EXPECT_TRUE(IsTrigger(go));
        }
        if (auto* c = go.GetComponent<Chest>()) {
            ++chests;
            sp += c->isSP ? 1 : 0;
            EXPECT_TRUE(c->head);
            // Asserted, since the next lines read the burst's name and active state through it.
            ASSERT_TRUE(c->_moneyParticle);
            EXPECT_EQ(c->_moneyParticle->Name(), c->isSP ? "MoneyParticleSP" : "MoneyParticle");
            EXPECT_FALSE(c->_moneyParticle->activeSelf());
        }
        if (go.GetComponent<RVChest>()) ++rv;
    }
    EXPECT_GE(coins, 10);
    // As exactly one of these is the SP kind, two or more leave at least one plain chest on the
    // track.
    EXPECT_GE(chests, 2);
    EXPECT_EQ(sp, 1);
    EXPECT_EQ(rv, 1);
}

}  // namespace
