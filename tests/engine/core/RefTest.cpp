/*
 * Checks that a reference notices the death of its object: it turns false, yields null and throws
 * a descriptive error on use, even once the slot has a new owner. Each test destroys an object and
 * runs Step before looking at its references again.
 */
#include <gtest/gtest.h>

#include "tests/support/EngineFixture.h"

namespace {

class RefTest : public test::EngineTest {};

TEST_F(RefTest, DeadRefTestsFalseAndThrowsAClearErrorOnUse) {
    eng::GameObject* go = engine().CreateObject("thing");
    eng::Ref<eng::GameObject> ref(go);
    eng::Ref<eng::GameObject> never;
    EXPECT_TRUE(ref);
    EXPECT_EQ(ref->Name(), "thing");
    EXPECT_FALSE(never);
    engine().Destroy(go);
    Step();
    EXPECT_FALSE(ref);
    EXPECT_EQ(ref.Get(), nullptr);
    try {
        (void)ref->Name();
        FAIL() << "expected a missing-reference error";
    } catch (const eng::MissingReferenceError& e) {
        EXPECT_NE(std::string(e.what()).find("GameObject"), std::string::npos);
    }
    EXPECT_THROW((void)never->Name(), eng::MissingReferenceError);
}

TEST_F(RefTest, AReusedSlotNeverRevivesAnOldRef) {
    eng::GameObject* first = engine().CreateObject("first");
    eng::Ref<eng::GameObject> old(first);
    const eng::ObjectId oldId = old.Id();
    engine().Destroy(first);
    Step();
    // Make objects until one takes the freed slot.
    eng::GameObject* reuser = nullptr;
    // An object and its transform have separate ids, so either may land on the freed index; both
    // are compared. Once one does, the old id must still resolve to null, so the index alone
    // cannot decide whether a reference is alive.
    for (int i = 0; i < 64 && !reuser; ++i) {
        eng::GameObject* go = engine().CreateObject("n");
        if (go->Id().index == oldId.index) reuser = go;
        if (go->transform().Id().index == oldId.index) reuser = go;
    }
    ASSERT_NE(reuser, nullptr) << "the slot table should reuse freed slots";
    EXPECT_FALSE(old);
    EXPECT_EQ(eng::Object::Resolve(oldId), nullptr);
}

TEST_F(RefTest, ComponentRefsFollowTheirObject) {
    eng::GameObject* go = engine().CreateObject("go");
    eng::Ref<eng::Transform> t(&go->transform());
    eng::Ref<eng::Component> base = t;  // converts to a base kind
    EXPECT_TRUE(base);
    engine().Destroy(go);
    Step();
    EXPECT_FALSE(t);
    EXPECT_FALSE(base);
}

}  // namespace
