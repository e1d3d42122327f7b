/*
 * Follows pooled instances from hand-out to release through ResourceManager, and reads the idle
 * count of the pool behind it. Instantiate takes an idle instance or makes one, Destroy
 * deactivates it and puts it back, and the next Instantiate returns the one released last. The
 * tests cover the ways this cycle can break: double releases, old lifetimes, a cleared pool, a
 * renamed instance and a missing scene root. Because objects are reused, a raw pointer can name
 * the same object in two successive uses.
 */
#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "framework/BaseScene.h"
#include "framework/Managers.h"
#include "framework/PoolManager.h"
#include "framework/ResourceManager.h"
#include "framework/SceneManagerEx.h"
#include "tests/support/GameFixture.h"

namespace {

// A scene root that does nothing, so pooled hand-outs have a current scene.
class TestScene : public BaseScene {
public:
    void Clear() override {}

protected:
    void Init() override {}
};

class PoolTest : public test::GameTest {
protected:
    void SetUp() override {
        AddTemplate("Coin", true);
        engine().CreateObject("@Scene")->AddComponent<TestScene>();
    }
    ResourceManager& res() { return *Managers::Resource(); }
    // Looked up afresh on each call, since the pool does not exist until the first hand-out or
    // prewarm makes it.
    const PoolManager::Pool* pool() { return Managers::Pool()->FindPool("Coin"); }
};

TEST_F(PoolTest, FirstUseMakesFiveIdleInstancesUnderTheirRootAndHandsOneOut) {
    eng::GameObject* coin = res().Instantiate("Coin");
    ASSERT_NE(coin, nullptr);
    EXPECT_EQ(coin->Name(), "Coin");
    EXPECT_TRUE(coin->activeInHierarchy());
    EXPECT_TRUE(coin->GetComponent<Poolable>()->IsUsing());
    ASSERT_NE(pool(), nullptr);
    // Five were made and one is out, so 5 - 1 = 4 are idle, and the same four hang under the
    // pool's root.
    EXPECT_EQ(pool()->IdleCount(), 4u);
    eng::Transform* poolRoot = pool()->Root();
    EXPECT_EQ(poolRoot->gameObject().Name(), "Coin_Root");
    EXPECT_EQ(poolRoot->parent(), Managers::Pool()->root());
    EXPECT_EQ(Managers::Pool()->root()->gameObject().Name(), "@Pool_Root");
    EXPECT_EQ(poolRoot->childCount(), 4);
    // Handed out without a parent: at the top of the current scene, not kept across loads.
    EXPECT_EQ(coin->transform().parent(), nullptr);
    EXPECT_EQ(coin->scene(), &engine().activeScene());
}

TEST_F(PoolTest, SixthHandOutIsNewAllComeBackAndLastInFirstOut) {
    std::vector<eng::GameObject*> out;
    // The first five hand-outs drain the pool, and the sixth finds it empty and gets a new
    // instance. That one joins the pool when released, so the idle count goes from 0 to 6.
    for (int i = 0; i < 6; ++i) out.push_back(res().Instantiate("Coin"));
    EXPECT_EQ(pool()->IdleCount(), 0u);
    std::set<eng::GameObject*> distinct(out.begin(), out.end());
    EXPECT_EQ(distinct.size(), 6u);
    for (auto* go : out) res().Destroy(go);
    EXPECT_EQ(pool()->IdleCount(), 6u);
    EXPECT_FALSE(out[5]->activeSelf());
    // The one pushed last comes out first.
    EXPECT_EQ(res().Instantiate("Coin"), out[5]);
    EXPECT_EQ(res().Instantiate("Coin"), out[4]);
}

TEST_F(PoolTest, ReleasingAnIdleInstanceAgainIsIgnored) {
    eng::GameObject* a = res().Instantiate("Coin");
    res().Destroy(a);
    res().Destroy(a);  // e.g. two contacts in one frame
    // The first release brings 4 idle back to 5. A second push of the same object would make it 6.
    EXPECT_EQ(pool()->IdleCount(), 5u);
    eng::GameObject* first = res().Instantiate("Coin");
    eng::GameObject* second = res().Instantiate("Coin");
    EXPECT_NE(first, second);  // never one object handed to two owners
}

TEST_F(PoolTest, LifetimeRunsOnGameTimeAndAReleaseStopsIt) {
    eng::GameObject* timed = res().Instantiate("Coin", 1.5f);
    // At scale 0 three seconds of frames add nothing to game time, so the whole 1.5 s is still
    // ahead when the scale returns to 1.
    engine().SetTimeScale(0);
    StepSeconds(3);
    EXPECT_TRUE(timed->activeSelf());  // game time stands still
    engine().SetTimeScale(1);
    StepSeconds(1.5);
    EXPECT_FALSE(timed->activeSelf());

    // Released early and handed out again: the old lifetime never fires on the new use.
    eng::GameObject* early = res().Instantiate("Coin", 1.0f);
    res().Destroy(early);
    eng::GameObject* reused = res().Instantiate("Coin");
    // Fatal, because the check below proves something only if this is the very object whose 1 s
    // lifetime was started before.
    ASSERT_EQ(reused, early);
    StepSeconds(2);
    EXPECT_TRUE(reused->activeSelf());
}

TEST_F(PoolTest, TimerZeroReturnsAtTheNextFrameAndPositionFormSchedulesNothing) {
    eng::GameObject* zero = res().Instantiate("Coin", 0.0f);
    EXPECT_TRUE(zero->activeSelf());
    Step();
    EXPECT_FALSE(zero->activeSelf());
    eng::GameObject* placed = res().Instantiate("Coin", glm::vec3(1, 2, 3));
    EXPECT_EQ(placed->transform().position(), glm::vec3(1, 2, 3));
    StepSeconds(5);
    EXPECT_TRUE(placed->activeSelf());
}

TEST_F(PoolTest, ClearDestroysIdleInstancesAndALaterReleaseDestroys) {
    eng::GameObject* out = res().Instantiate("Coin");
    // A reference rather than a raw pointer, since it turns false once the object is destroyed and
    // can then be tested without touching freed memory.
    eng::Ref<eng::GameObject> idleRoot(&pool()->Root()->gameObject());
    Managers::Pool()->Clear();
    Step();
    EXPECT_FALSE(idleRoot);
    eng::Ref<eng::GameObject> outRef(out);
    // After Clear there is no pool to return to, so the release destroys the object instead of
    // keeping it inactive.
    res().Destroy(out);
    Step();
    EXPECT_FALSE(outRef);
}

TEST_F(PoolTest, HandOutWithoutASceneRootStaysInTheActiveScene) {
    engine().Destroy(engine().Find("@Scene"));
    Step();
    eng::GameObject* coin = res().Instantiate("Coin");
    ASSERT_NE(coin, nullptr);
    EXPECT_EQ(coin->scene(), &engine().activeScene());
    EXPECT_EQ(coin->transform().parent(), nullptr);
}

}  // namespace

namespace {

// Releases its own object from its OnDisable: a second release inside the first.
class ReleasesOnDisable : public eng::Component {
public:
    // Runs when the outer release deactivates the object, before that release has returned, so the
    // nested call meets an instance that is halfway back to its pool.
    void OnDisable() override { Managers::Resource()->Destroy(&gameObject()); }
};

TEST_F(PoolTest, AReleaseFromTheInstancesOwnDisableIsIgnored) {
    AddTemplate("Echo", true, [](eng::GameObject& t) { t.AddComponent<ReleasesOnDisable>(); });
    eng::GameObject* a = res().Instantiate("Echo");
    res().Destroy(a);
    const PoolManager::Pool* echo = Managers::Pool()->FindPool("Echo");
    EXPECT_EQ(echo->IdleCount(), 5u);
    // Had the nested release pushed the object a second time, these two hand-outs would return the
    // same pointer.
    EXPECT_NE(res().Instantiate("Echo"), res().Instantiate("Echo"));
}

TEST_F(PoolTest, APoolsTemplateLoadsAndARenamedInstanceIsDestroyedOnRelease) {
    eng::GameObject* coin = res().Instantiate("Coin");
    EXPECT_EQ(res().Load<eng::GameObject>("Coin"), Managers::Pool()->GetOriginal("Coin"));
    // An instance finds its way back by name. Once renamed it fits no pool, so its release
    // destroys it and the idle count stays at 5 - 1 = 4.
    coin->SetName("Coin (renamed)");
    eng::Ref<eng::GameObject> ref(coin);
    res().Destroy(coin);
    Step();
    EXPECT_FALSE(ref);
    EXPECT_EQ(pool()->IdleCount(), 4u);
}

TEST_F(PoolTest, PrewarmTopsTheIdleInstancesUpAndTheHandOutsThenMakeNone) {
    // A first pool is made with the count asked for.
    res().Prewarm("Coin", 8);
    ASSERT_NE(pool(), nullptr);
    EXPECT_EQ(pool()->IdleCount(), 8u);
    // Remembers the transforms of the eight made up front. Instances leave this root when handed
    // out but keep their transform, so one made later can be told apart.
    std::set<eng::Transform*> made(pool()->Root()->children().begin(), pool()->Root()->children().end());
    std::vector<eng::GameObject*> out;
    for (int i = 0; i < 8; ++i) out.push_back(res().Instantiate("Coin"));
    for (eng::GameObject* go : out) EXPECT_EQ(made.count(&go->transform()), 1u) << "made at the hand-out";
    for (eng::GameObject* go : out) res().Destroy(go);
    // Enough idle already: nothing is made; more asked for: topped up.
    res().Prewarm("Coin", 3);
    EXPECT_EQ(pool()->IdleCount(), 8u);
    // Eight are idle and ten are asked for, so two are made. The count is a target for the idle
    // instances, not a number to add.
    res().Prewarm("Coin", 10);
    EXPECT_EQ(pool()->IdleCount(), 10u);
    // A template that is not pooled, or missing, is left alone.
    AddTemplate("Plain", false);
    res().Prewarm("Plain", 4);
    res().Prewarm("Nowhere", 4);
    EXPECT_EQ(Managers::Pool()->FindPool("Plain"), nullptr);
    EXPECT_EQ(Managers::Pool()->FindPool("Nowhere"), nullptr);
}

}  // namespace
