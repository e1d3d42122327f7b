// The field's authored data: every template the field generation and the hits name exists with the
// tag, collider and fields the rules rely on.
#include <string>

#include <gtest/gtest.h>

#include "engine/audio/Audio.h"
#include "engine/physics/Collider.h"
#include "engine/render/Renderers.h"
#include "engine/render/Text3D.h"
#include "framework/Poolable.h"
#include "gameplay/Block.h"
#include "gameplay/Gun.h"
#include "tests/support/GameFixture.h"

namespace {

// Loads the shipped templates, materials and sounds by name and checks the tags, colliders and
// fields that gameplay code looks up at run time. SetUp points the asset root at the real assets,
// and Template does the typed loading for the prefab tests. Most checks read the template
// directly. Behaviour that needs a live object, such as a block's shown strength or a collider's
// world bounds, is checked on an instance.
class FieldAssetsTest : public test::GameTest {
protected:
    void SetUp() override { assets().SetRoot(MS_ASSETS_DIR); }
    std::shared_ptr<eng::GameObject> Template(const std::string& name) {
        // The cast gives null when the asset is of another kind, so callers assert the result
        // before using it. They also keep the shared pointer while they use components taken from
        // it.
        return std::dynamic_pointer_cast<eng::GameObject>(assets().Load(typeid(eng::GameObject), name));
    }
};

TEST_F(FieldAssetsTest, BlocksCarryTheirLevelAsStrengthAndShowIt) {
    for (int lv = 1; lv <= 53; ++lv) {
        SCOPED_TRACE(lv);
        auto t = Template("Block" + std::to_string(lv));
        ASSERT_TRUE(t);
        EXPECT_EQ(t->tag(), "Block");
        auto* box = t->GetComponent<eng::BoxCollider>();
        ASSERT_NE(box, nullptr);
        EXPECT_TRUE(box->isTrigger);
        auto* block = t->GetComponent<Block>();
        ASSERT_NE(block, nullptr);
        // Block7 must hold 7: the number in the name and the authored strength have to agree,
        // since generation picks blocks by name.
        EXPECT_EQ(block->_maxHP, lv);
        EXPECT_TRUE(block->_hpText);
        EXPECT_NE(t->GetComponent<Poolable>(), nullptr);
        // The effect's name is the block's name plus "Particle", the same rule by which the shot's
        // pools are looked up.
        EXPECT_TRUE(Template("Block" + std::to_string(lv) + "Particle"));
    }
    // An instance shows its strength, and a lowered strength.
    eng::GameObject* go = engine().Instantiate(*Template("Block12"));
    auto* block = go->GetComponent<Block>();
    EXPECT_EQ(block->HP, 12);
    EXPECT_EQ(block->_hpText->text, "12");
    block->SetHP(5);
    EXPECT_EQ(block->_hpText->text, "5");
    // Switching off and on is what a pooled block goes through on reuse. The lowered 5 must not
    // survive it: strength and text return to the authored 12.
    go->SetActive(false);
    go->SetActive(true);
    EXPECT_EQ(block->HP, 12);
    EXPECT_EQ(block->_hpText->text, "12");
}

TEST_F(FieldAssetsTest, TheFieldsOtherTemplatesHaveTheirTagsAndTriggers) {
    struct Case {
        const char* name;
        const char* tag;
        bool trigger;  // has a trigger collider on its root
    };
    for (const Case& c : {Case{"GiftBoxBlock", "GiftBox", true}, Case{"Destory", "Destory", true},
                          Case{"Goal1", "Untagged", true}, Case{"Panta", "Panta", true},
                          Case{"Size", "Size", true}, Case{"Triple", "Triple", true},
                          Case{"FireRate", "Untagged", true}, Case{"Ending", "Untagged", false}}) {
        SCOPED_TRACE(c.name);
        auto t = Template(c.name);
        ASSERT_TRUE(t);
        EXPECT_EQ(t->tag(), c.tag);
        auto* col = t->GetComponent<eng::Collider>();
        // A root without a collider counts as false, which is how Ending passes; its tagged boxes
        // are children.
        EXPECT_EQ(col != nullptr && col->isTrigger, c.trigger);
    }
    // Track templates are plain; field blocks are pooled.
    for (const char* plain : {"Goal1", "Ending", "Panta", "Size", "Triple", "FireRate"})
        EXPECT_EQ(Template(plain)->GetComponent<Poolable>(), nullptr) << plain;
    EXPECT_NE(Template("GiftBoxBlock")->GetComponent<Poolable>(), nullptr);
    // The ending's boxes end the run.
    auto ending = Template("Ending");
    // Asserted first, because the next line reads child 0.
    ASSERT_EQ(ending->transform().childCount(), 30);
    EXPECT_EQ(ending->transform().GetChild(0)->gameObject().tag(), "EndBox");
    for (const char* effect : {"ShotParticle", "GiftBoxParticle", "DestoryBulletParticle"})
        EXPECT_TRUE(Template(effect)) << effect;
}

TEST_F(FieldAssetsTest, TheBulletStopSpansTheFiveLanesAtBulletHeight) {
    eng::GameObject* stop = engine().Instantiate(*Template("Destory"));
    stop->transform().SetPosition({0, 0, 20});
    const eng::Bounds b = stop->GetComponent<eng::BoxCollider>()->bounds();
    // Lane centres stand at x -2 to 2, one unit apart, so the outer lanes reach -2.5 and 2.5. The
    // stop must cover them all or a bullet could pass beside it.
    EXPECT_LE(b.min.x, -2.5f);
    EXPECT_GE(b.max.x, 2.5f);
    // Blocks stand at y 1, so the box has to contain that height.
    EXPECT_LE(b.min.y, 1.0f);
    EXPECT_GE(b.max.y, 1.0f);
}

TEST_F(FieldAssetsTest, GunsHaveABoxColliderAndAMuzzle) {
    // Levels 0 to 9 are the whole set; the generation tests use Gun10 as a name the assets lack.
    for (int lv = 0; lv <= 9; ++lv) {
        SCOPED_TRACE(lv);
        auto t = Template("Gun" + std::to_string(lv));
        ASSERT_TRUE(t);
        EXPECT_EQ(t->tag(), "Gun");
        EXPECT_NE(t->GetComponent<eng::BoxCollider>(), nullptr);
        auto* gun = t->GetComponent<Gun>();
        ASSERT_NE(gun, nullptr);
        ASSERT_TRUE(gun->ShotPos);
        // The muzzle is measured in the gun's own space, so it must sit more than 0.5 ahead of the
        // gun's origin whatever the gun's placement.
        EXPECT_GT(gun->ShotPos->localPosition().z, 0.5f);
    }
}

TEST_F(FieldAssetsTest, SkiesAndSoundsLoad) {
    for (int i = 0; i <= 6; ++i) {
        auto sky = std::dynamic_pointer_cast<eng::Material>(
            assets().Load(typeid(eng::Material), "Sky" + std::to_string(i)));
        ASSERT_TRUE(sky) << i;
        EXPECT_EQ(sky->shader, "Skybox");
    }
    // End and End1 are separate clips, and both play when a stage ends.
    for (const char* s : {"Shot", "GetGiftBox", "Block", "End", "End1"}) {
        auto clip = std::dynamic_pointer_cast<eng::AudioClip>(assets().Load(typeid(eng::AudioClip), s));
        ASSERT_TRUE(clip) << s;
        // A minimum length also catches a clip that loads but holds no sound data.
        EXPECT_GT(clip->length(), 0.05f) << s;
    }
}

}  // namespace
