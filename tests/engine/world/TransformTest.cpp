/*
 * Checks transform arithmetic and hierarchy rules: placement through the parent chain, Euler
 * conversion, reparenting, child order and the caching of world values. Vectors are compared with
 * a tolerance through Near, and rotations through the dot product of their quaternions. The last
 * test recomputes world values from local ones with ChainWorld and ChainRotation, and compares
 * them with what the transform returns after each kind of change.
 */
#include <gtest/gtest.h>

#include <functional>

#include <glm/gtc/epsilon.hpp>
#include <glm/gtc/matrix_transform.hpp>

#include "tests/support/EngineFixture.h"

namespace {

class TransformTest : public test::EngineTest {};

::testing::AssertionResult Near(glm::vec3 a, glm::vec3 b, float eps = 1e-4f) {
    // All three components must lie within eps. Returning an AssertionResult lets a failure print
    // both vectors, where a plain bool would not.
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
    // Setting a world position goes back through the parent: (10, 5, 0) less (10, 0, 0) is (0, 5,
    // 0), the yaw leaves Y alone, and dividing by 2 gives 2.5.
    c.SetPosition({10, 5, 0});
    EXPECT_TRUE(Near(c.localPosition(), {0, 2.5f, 0}));
}

TEST_F(TransformTest, EulerRoundTripsAndAxes) {
    struct Case {
        glm::vec3 euler;
    } cases[] = {{{0, 0, 0}}, {{30, 0, 0}}, {{0, 45, 0}}, {{0, 0, 60}}, {{10, 20, 30}}, {{350, 270, 5}}};
    for (const auto& k : cases) {
        // Different angles can describe one rotation, so the angles are not compared themselves.
        // They are turned back into quaternions, and as q and -q are the same rotation, the
        // absolute dot product has to be 1.
        glm::vec3 back = eng::Transform::ToEuler(eng::Transform::FromEuler(k.euler));
        glm::quat a = eng::Transform::FromEuler(k.euler), b = eng::Transform::FromEuler(back);
        EXPECT_NEAR(std::abs(glm::dot(a, b)), 1.0f, 1e-4f)
            << k.euler.x << "," << k.euler.y << "," << k.euler.z;
    }
    eng::Transform& t = engine().CreateObject("t")->transform();
    t.SetEulerAngles({-90, 0, 0});  // pitch up: forward becomes up
    EXPECT_TRUE(Near(t.forward(), {0, 1, 0}));
    // The angle set as -90 is read back as 270.
    EXPECT_TRUE(Near(t.eulerAngles(), {270, 0, 0}));
}

TEST_F(TransformTest, ReparentKeepsWorldOrLocalPlacement) {
    eng::Transform& a = engine().CreateObject("a")->transform();
    eng::Transform& b = engine().CreateObject("b")->transform();
    a.SetPosition({5, 0, 0});
    b.SetPosition({1, 1, 1});
    // With true the world position is kept, so the local one becomes (1, 1, 1) less (5, 0, 0).
    b.SetParent(&a, true);
    EXPECT_TRUE(Near(b.position(), {1, 1, 1}));
    EXPECT_TRUE(Near(b.localPosition(), {-4, 1, 1}));
    b.SetParent(nullptr, true);
    // With false the local position is kept and the object moves in the world, to (6, 1, 1). The
    // detach above kept world placement, so local is (1, 1, 1) again beforehand.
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
    // Indexes past the end and below zero give null, so callers can probe without checking
    // childCount first.
    EXPECT_EQ(p.GetChild(2), nullptr);
    EXPECT_EQ(p.GetChild(-1), nullptr);
    EXPECT_EQ(c1.GetSiblingIndex(), 1);
    EXPECT_EQ(p.Find("c1"), &c1);
    // A parent inside its own subtree is refused.
    p.SetParent(&c0);
    // The refusal leaves the parent as it was and writes one log line. A loop in the chain would
    // keep walks up to the root from ending.
    EXPECT_EQ(p.parent(), nullptr);
    EXPECT_EQ(log().CountContaining("own descendant"), 1);
}

TEST_F(TransformTest, ReparentUnderInactiveParentDeactivatesInHierarchy) {
    test::Journal j;
    eng::GameObject* off = engine().CreateObject("off");
    // Switched off before go is attached, so it is the new parent alone that makes go inactive.
    off->SetActive(false);
    eng::GameObject* go = engine().CreateObject("go");
    go->AddComponent<test::Probe>(&j);
    j.Clear();
    go->transform().SetParent(&off->transform());
    EXPECT_FALSE(go->activeInHierarchy());
    // Written inside SetParent, without a Step, and once only.
    EXPECT_EQ(j.lines, std::vector<std::string>{"go.OnDisable"});
}

// World values are cached once read; every change above a leaf, made after a read, shows in the
// leaf's next read, as the parent chain computed afresh gives it.
glm::mat4 ChainWorld(const eng::Transform& t) {
    // Scale is applied first, then rotation, then translation, as the rightmost factor acts first
    // on a point.
    glm::mat4 local = glm::translate(glm::mat4(1.0f), t.localPosition()) * glm::mat4_cast(t.localRotation()) *
                      glm::scale(glm::mat4(1.0f), t.localScale());
    // Recurses up to the root, so the parent's matrix stands on the left and nothing cached in
    // between is used.
    return t.parent() ? ChainWorld(*t.parent()) * local : local;
}
// Multiplies the rotations alone, since the scale in the matrices would distort a rotation taken
// from them.
glm::quat ChainRotation(const eng::Transform& t) {
    return t.parent() ? ChainRotation(*t.parent()) * t.localRotation() : t.localRotation();
}

TEST_F(TransformTest, CachedWorldValuesFollowEveryChangeAboveThem) {
    using eng::Transform;
    // Each change runs twice on the same tree and has to move the leaf both times. That is why the
    // reparenting cases switch back and forth between two parents, and the others add to the
    // current value instead of setting a fixed one.
    const struct {
        const char* what;
        std::function<void(Transform& root, Transform& mid, Transform& other)> change;
    } cases[] = {
        {"root local position",
         [](Transform& r, Transform&, Transform&) {
             r.SetLocalPosition(r.localPosition() + glm::vec3(1, 0, 0));
         }},
        {"root local rotation",
         [](Transform& r, Transform&, Transform&) {
             r.SetLocalEulerAngles(r.localEulerAngles() + glm::vec3(0, 30, 0));
         }},
        {"root local scale",
         [](Transform& r, Transform&, Transform&) { r.SetLocalScale(r.localScale() * 1.5f); }},
        {"middle world position",
         [](Transform&, Transform& m, Transform&) {
             m.Translate({0, 2, 0});
         }},
        {"middle world rotation",
         [](Transform&, Transform& m, Transform&) {
             m.SetEulerAngles(m.eulerAngles() + glm::vec3(15, 0, 0));
         }},
        {"middle to another parent, local kept",
         [](Transform&, Transform& m, Transform& o) { m.SetParent(m.parent() == &o ? nullptr : &o, false); }},
        {"middle to another parent, world kept, then that parent moved",
         [](Transform&, Transform& m, Transform& o) {
             // In the second round the middle is already under the other parent, so only the turn
             // moves the leaf. Reparenting with world placement kept would not move it by itself.
             if (m.parent() != &o) m.SetParent(&o, true);
             o.SetLocalRotation(o.localRotation() * glm::angleAxis(0.5f, glm::vec3(0, 0, 1)));
         }},
        {"the root under another parent",
         [](Transform& r, Transform&, Transform& o) { r.SetParent(r.parent() ? nullptr : &o, false); }},
    };
    for (const auto& tc : cases) {
        SCOPED_TRACE(tc.what);
        Transform& other = engine().CreateObject("other")->transform();
        // Offset and turned, so that moving a part of the tree under it with local values kept
        // changes the leaf's world placement.
        other.SetLocalPosition({5, 0, 0});
        other.SetLocalEulerAngles({0, 0, 90});
        Transform& root = engine().CreateObject("root")->transform();
        root.SetLocalPosition({1, 2, 3});
        root.SetLocalEulerAngles({10, 20, 30});
        root.SetLocalScale(glm::vec3(2));
        Transform& mid = engine().CreateObject("mid", &root)->transform();
        mid.SetLocalPosition({0, 1, 0});
        mid.SetLocalEulerAngles({0, 45, 0});
        Transform& leaf = engine().CreateObject("leaf", &mid)->transform();
        leaf.SetLocalPosition({0, 0, 1});
        // Twice: the second change comes after the cache was filled again.
        for (int round = 0; round < 2; ++round) {
            // Reading position and rotation fills the cache. Without these reads, a change that
            // failed to mark the leaf as stale would go unnoticed.
            glm::vec3 before = leaf.position();
            (void)leaf.rotation();
            tc.change(root, mid, other);
            // Guards the test itself: if a change left the leaf in place, a stale value would pass
            // the comparison below.
            EXPECT_FALSE(Near(leaf.position(), before, 1e-3f))
                << "round " << round << ": the leaf did not move";
            // Column 3 of the matrix holds the translation, which is the world position.
            EXPECT_TRUE(Near(leaf.position(), glm::vec3(ChainWorld(leaf)[3])));
            EXPECT_NEAR(std::abs(glm::dot(leaf.rotation(), ChainRotation(leaf))), 1.0f, 1e-5f);
            const glm::mat4 world = leaf.localToWorldMatrix(), chain = ChainWorld(leaf);
            // Compares the matrix column by column, leaving out the bottom row: columns 0 to 2
            // hold the scaled axes and column 3 the position.
            for (int c = 0; c < 4; ++c) EXPECT_TRUE(Near(glm::vec3(world[c]), glm::vec3(chain[c])));
            // Going to world space and back must return the same point, so the inverse has to
            // follow the change as well.
            EXPECT_TRUE(Near(leaf.InverseTransformPoint(leaf.TransformPoint({1, 2, 3})), {1, 2, 3}));
        }
    }
}

}  // namespace
