/*
 * Exercises component queries on one object, up and down the hierarchy, and across the whole
 * engine. Together the tests fix two rules: a query for a base kind also matches a derived one,
 * and inactive objects or disabled components are passed over unless the caller asks for them with
 * true.
 */
#include <gtest/gtest.h>

#include "tests/support/EngineFixture.h"

namespace {

class Base : public eng::Component {};
class Derived : public Base {};
class Other : public eng::Component {};

class LookupTest : public test::EngineTest {};

TEST_F(LookupTest, GetAddAndGetOrAddMatchDerivedKinds) {
    eng::GameObject* go = engine().CreateObject("go");
    auto* d = go->AddComponent<Derived>();
    EXPECT_EQ(go->GetComponent<Base>(), d);
    EXPECT_EQ(go->GetComponent<Other>(), nullptr);
    // The Derived already there satisfies a request for Base, so nothing is added. The request for
    // Other finds no match and does add one, which makes three with the transform.
    EXPECT_EQ(go->GetOrAddComponent<Base>(), d);
    auto* o = go->GetOrAddComponent<Other>();
    EXPECT_EQ(go->GetComponent<Other>(), o);
    EXPECT_EQ(go->GetComponents<eng::Component>().size(), 3u);  // transform, derived, other
}

TEST_F(LookupTest, InChildrenAndInParentWithAndWithoutInactive) {
    eng::GameObject* root = engine().CreateObject("root");
    eng::GameObject* mid = engine().CreateObject("mid", &root->transform());
    eng::GameObject* leaf = engine().CreateObject("leaf", &mid->transform());
    auto* inLeaf = leaf->AddComponent<Other>();
    auto* inMid = mid->AddComponent<Base>();
    // This makes leaf inactive in the hierarchy too, so without the flag the search fails both
    // downwards from root and upwards from leaf.
    mid->SetActive(false);
    EXPECT_EQ(root->GetComponentInChildren<Other>(), nullptr);
    EXPECT_EQ(root->GetComponentInChildren<Other>(true), inLeaf);
    EXPECT_EQ(leaf->GetComponentInParent<Base>(), nullptr);
    EXPECT_EQ(leaf->GetComponentInParent<Base>(true), inMid);
    mid->SetActive(true);
    EXPECT_EQ(leaf->GetComponentInParent<Base>(), inMid);
    std::vector<Other*> all;
    root->GetComponentsInChildren(all);
    EXPECT_EQ(all.size(), 1u);
}

TEST_F(LookupTest, FindByExactNameAndFirstActiveComponent) {
    eng::GameObject* a = engine().CreateObject("Main Camera");
    eng::GameObject* hidden = engine().CreateObject("Hidden");
    hidden->AddComponent<Other>();
    hidden->SetActive(false);
    auto* visible = engine().CreateObject("Visible")->AddComponent<Other>();
    EXPECT_EQ(engine().Find("Main Camera"), a);
    EXPECT_EQ(engine().Find("main camera"), nullptr);
    EXPECT_EQ(engine().Find("Hidden"), nullptr);
    EXPECT_EQ(engine().FindObjectOfType<Other>(), visible);
    // A disabled component on an active object is skipped like one on an inactive object. With
    // true both are found, hence 2.
    visible->SetEnabled(false);
    EXPECT_EQ(engine().FindObjectOfType<Other>(), nullptr);
    EXPECT_EQ(engine().FindObjectsOfType<Other>(true).size(), 2u);
}

}  // namespace
