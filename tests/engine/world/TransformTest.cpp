#include <gtest/gtest.h>
#include <glm/gtc/epsilon.hpp>

#include "tests/support/EngineFixture.h"

namespace {

class TransformTest : public test::EngineTest {};

::testing::AssertionResult Near(glm::vec3 a, glm::vec3 b, float eps = 1e-4f) {
    if (glm::all(glm::epsilonEqual(a, b, eps))) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << "(" << a.x << "," << a.y << "," << a.z << ") vs (" << b.x << "," << b.y << "," << b.z << ")";
}

TEST_F(TransformTest, WorldPlacementFollowsTheParentChain) {
    eng::Transform& p = engine().CreateObject("p")->transform();
    eng::Transform& c = engine().CreateObject("c", &p)->transform();
    p.SetLocalPosition({10, 0, 0});
    p.SetLocalEulerAngles({0, 90, 0});
    p.SetLocalScale(glm::vec3(2));
    c.SetLocalPosition({0, 0, 1});
    // Yaw 90 turns forward (+Z) to +X; scale 2 doubles the offset.
    EXPECT_TRUE(Near(c.position(), {12, 0, 0}));
    EXPECT_TRUE(Near(c.forward(), {1, 0, 0}));
    EXPECT_TRUE(Near(c.lossyScale(), {2, 2, 2}));
    c.SetPosition({10, 5, 0});
    EXPECT_TRUE(Near(c.localPosition(), {0, 2.5f, 0}));
}

TEST_F(TransformTest, EulerRoundTripsAndAxes) {
    struct Case {
        glm::vec3 euler;
    } cases[] = {{{0, 0, 0}}, {{30, 0, 0}}, {{0, 45, 0}}, {{0, 0, 60}}, {{10, 20, 30}}, {{350, 270, 5}}};
    for (const auto& k : cases) {
        glm::vec3 back = eng::Transform::ToEuler(eng::Transform::FromEuler(k.euler));
        glm::quat a = eng::Transform::FromEuler(k.euler), b = eng::Transform::FromEuler(back);
        EXPECT_NEAR(std::abs(glm::dot(a, b)), 1.0f, 1e-4f)
            << k.euler.x << "," << k.euler.y << "," << k.euler.z;
    }
    eng::Transform& t = engine().CreateObject("t")->transform();
    t.SetEulerAngles({-90, 0, 0});  // pitch up: forward becomes up
    EXPECT_TRUE(Near(t.forward(), {0, 1, 0}));
    EXPECT_TRUE(Near(t.eulerAngles(), {270, 0, 0}));
}

TEST_F(TransformTest, ReparentKeepsWorldOrLocalPlacement) {
    eng::Transform& a = engine().CreateObject("a")->transform();
    eng::Transform& b = engine().CreateObject("b")->transform();
    a.SetPosition({5, 0, 0});
    b.SetPosition({1, 1, 1});
    b.SetParent(&a, true);
    EXPECT_TRUE(Near(b.position(), {1, 1, 1}));
    EXPECT_TRUE(Near(b.localPosition(), {-4, 1, 1}));
    b.SetParent(nullptr, true);
    b.SetParent(&a, false);
    EXPECT_TRUE(Near(b.localPosition(), {1, 1, 1}));
    EXPECT_TRUE(Near(b.position(), {6, 1, 1}));
}

TEST_F(TransformTest, ChildrenAreOrderedAndIndexedSafely) {
    eng::Transform& p = engine().CreateObject("p")->transform();
    eng::Transform& c0 = engine().CreateObject("c0", &p)->transform();
    eng::Transform& c1 = engine().CreateObject("c1", &p)->transform();
    EXPECT_EQ(p.childCount(), 2);
    EXPECT_EQ(p.GetChild(0), &c0);
    EXPECT_EQ(p.GetChild(1), &c1);
    EXPECT_EQ(p.GetChild(2), nullptr);
    EXPECT_EQ(p.GetChild(-1), nullptr);
    EXPECT_EQ(c1.GetSiblingIndex(), 1);
    EXPECT_EQ(p.Find("c1"), &c1);
    // A parent inside its own subtree is refused.
    p.SetParent(&c0);
    EXPECT_EQ(p.parent(), nullptr);
    EXPECT_EQ(log().CountContaining("own descendant"), 1);
}

TEST_F(TransformTest, ReparentUnderInactiveParentDeactivatesInHierarchy) {
    test::Journal j;
    eng::GameObject* off = engine().CreateObject("off");
    off->SetActive(false);
    eng::GameObject* go = engine().CreateObject("go");
    go->AddComponent<test::Probe>(&j);
    j.Clear();
    go->transform().SetParent(&off->transform());
    EXPECT_FALSE(go->activeInHierarchy());
    EXPECT_EQ(j.lines, std::vector<std::string>{"go.OnDisable"});
}

}  // namespace
