/*
 * Checks how ResourceManager loads templates by name, clones them and destroys the clones, at once
 * or after a delay. Loads go through a cache that also remembers misses, and Instantiate builds on
 * those loads. The templates here are not pooled, so Destroy really ends an object, and the tests
 * hold eng::Ref handles to see when that happens.
 */
#include <gtest/gtest.h>

#include "engine/audio/Audio.h"
#include "framework/Managers.h"
#include "framework/ResourceManager.h"
#include "tests/support/GameFixture.h"

namespace {

class ResourceManagerTest : public test::GameTest {
protected:
    ResourceManager& res() { return *Managers::Resource(); }
};

TEST_F(ResourceManagerTest, CacheByNameIncludingMissesAndKinds) {
    EXPECT_EQ(res().Load<eng::GameObject>("Nothing"), nullptr);
    // The miss is remembered: a template added later under that name is not seen until Clear.
    AddTemplate("Nothing", false);
    EXPECT_EQ(res().Load<eng::GameObject>("Nothing"), nullptr);
    res().Clear();
    EXPECT_NE(res().Load<eng::GameObject>("Nothing"), nullptr);

    // A name first loaded as one kind answers none for another.
    AddTemplate("Bullet1", false);
    EXPECT_NE(res().Load<eng::GameObject>("Bullet1"), nullptr);
    EXPECT_EQ(res().Load<eng::AudioClip>("Bullet1"), nullptr);
}

TEST_F(ResourceManagerTest, TemplateFileLoadsAndClonesCarryItsName) {
    // tests/fixtures/framework/Crate.template.json
    std::shared_ptr<eng::GameObject> crate = res().Load<eng::GameObject>("Crate");
    ASSERT_NE(crate, nullptr);
    // What the cache holds is the template itself. The clones made from it below are ordinary
    // objects.
    EXPECT_TRUE(crate->IsTemplate());
    eng::GameObject* a = res().Instantiate("Crate");
    eng::GameObject* b = res().Instantiate("Crate");
    ASSERT_NE(a, nullptr);
    EXPECT_NE(a, b);
    EXPECT_EQ(a->Name(), "Crate");
    EXPECT_FALSE(a->IsTemplate());
}

TEST_F(ResourceManagerTest, MissingTemplateLogsAtEveryCall) {
    EXPECT_EQ(res().Instantiate("Ghost"), nullptr);
    // The miss is already cached by now, yet each form still writes its own line, so three calls
    // give three lines.
    EXPECT_EQ(res().Instantiate("Ghost", 1.0f), nullptr);
    EXPECT_EQ(res().Instantiate("Ghost", glm::vec3(0)), nullptr);
    EXPECT_EQ(log().Count(eng::LogChannel::Info, "Failed to load prefab : Ghost"), 3);
}

TEST_F(ResourceManagerTest, ThreeInstantiateFormsWithPlainClones) {
    AddTemplate("Box", false, [](eng::GameObject& t) { t.transform().SetLocalPosition({0, 1, 0}); });
    eng::GameObject* parent = engine().CreateObject("parent");
    // The parent is shifted along x and the template along y, so the clone's world position (10 +
    // 0, 0 + 1, 0) shows that both offsets count.
    parent->transform().SetPosition({10, 0, 0});

    eng::GameObject* under = res().Instantiate("Box", &parent->transform());
    EXPECT_EQ(under->transform().parent(), &parent->transform());
    EXPECT_EQ(under->transform().position(), glm::vec3(10, 1, 0));  // template's local placement

    eng::Ref<eng::GameObject> timed(res().Instantiate("Box", 0.0f, &parent->transform()));
    EXPECT_TRUE(timed);
    Step();
    EXPECT_FALSE(timed);  // timer 0: destroyed at the end of the frame

    // The position given replaces the template's own offset: the result is (5, 5, 5), not (5, 6,
    // 5).
    eng::GameObject* placed = res().Instantiate("Box", glm::vec3(5, 5, 5));
    EXPECT_EQ(placed->transform().position(), glm::vec3(5, 5, 5));
    EXPECT_EQ(placed->transform().parent(), nullptr);
}

TEST_F(ResourceManagerTest, DelayedDestroyCountsRealTime) {
    AddTemplate("Box", false);
    eng::Ref<eng::GameObject> box(res().Instantiate("Box"));
    res().Destroy(box.Get(), 1.5f);
    engine().SetTimeScale(0);  // real time goes on
    // 1.45 s stops just short of the 1.5 s delay, and the next 0.1 s carries the clock to 1.55 s,
    // past it.
    StepSeconds(1.45);
    EXPECT_TRUE(box);
    StepSeconds(0.1);
    EXPECT_FALSE(box);
}

TEST_F(ResourceManagerTest, DelayedDestroyWaitsTheWholeMillisecondsAsWritten) {
    // Delays are single-precision values: 0.7 s is 700 ms (in double precision it would be 699).
    AddTemplate("Box", false);
    for (auto [seconds, ms] : {std::pair{0.7f, 700}, std::pair{0.29f, 290}, std::pair{1.5f, 1500}}) {
        eng::Ref<eng::GameObject> box(res().Instantiate("Box"));
        res().Destroy(box.Get(), seconds);
        // With frames of 1 ms, the box for 0.7 s has to survive 699 of them and be gone after the
        // 700th.
        Step(ms - 1, 0.001);
        EXPECT_TRUE(box) << seconds;
        Step(1, 0.001);
        EXPECT_FALSE(box) << seconds;
    }
}

TEST_F(ResourceManagerTest, DelayedDestroyOfAnObjectGoneMeanwhileDoesNothing) {
    AddTemplate("Box", false);
    eng::Ref<eng::GameObject> box(res().Instantiate("Box"));
    res().Destroy(box.Get(), 0.5f);
    // The object goes first and the delay runs out half a second later, so the waiting destroy
    // finds nothing left and must end without an exception.
    engine().Destroy(box.Get());
    StepSeconds(1);
    EXPECT_FALSE(box);
    for (const auto& e : log().Entries()) EXPECT_NE(e.channel, eng::LogChannel::Exception) << e.text;
    // A huge delay is clamped, not overflowed.
    eng::Ref<eng::GameObject> other(res().Instantiate("Box"));
    // 1e12 s is 1e15 ms, far beyond a 32-bit integer. A delay that wrapped round could come out
    // negative and destroy the object at the next frame.
    res().Destroy(other.Get(), 1e12f);
    Step();
    EXPECT_TRUE(other);
}

}  // namespace
