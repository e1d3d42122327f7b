#include <gtest/gtest.h>

#include "tests/support/EngineFixture.h"

using test::Journal;
using test::Probe;

namespace {

class LifecycleTest : public test::EngineTest {};

// Makes a probe under a tree being built, so callbacks wait for FinishBuilding.
Probe* AddProbe(eng::GameObject* go, Journal* j) {
    return go->AddComponent<Probe>(j);
}

// A component that acts inside its own Update.
class Actor : public eng::Component {
public:
    std::function<void(Actor&)> onUpdate;
    void Update() override {
        if (onUpdate) onUpdate(*this);
    }
};

TEST_F(LifecycleTest, CreationCallbacksWaitForTheWholeTree) {
    Journal j;
    eng::GameObject* root = engine().CreateBuilding("root");
    AddProbe(root, &j);
    eng::GameObject* child = engine().CreateBuilding("child", &root->transform());
    AddProbe(child, &j);
    eng::GameObject* off = engine().CreateBuilding("off", &root->transform());
    off->SetActive(false);
    AddProbe(off, &j);
    EXPECT_TRUE(j.lines.empty());

    engine().FinishBuilding(root);
    EXPECT_EQ(j.lines,
              (std::vector<std::string>{"root.Awake", "root.OnEnable", "child.Awake", "child.OnEnable"}));

    j.Clear();
    Step();
    EXPECT_EQ(j.lines, (std::vector<std::string>{"root.Start", "child.Start", "root.Update", "child.Update",
                                                 "root.LateUpdate", "child.LateUpdate"}));

    // The inactive object wakes when first activated.
    j.Clear();
    off->SetActive(true);
    EXPECT_EQ(j.lines, (std::vector<std::string>{"off.Awake", "off.OnEnable"}));
}

TEST_F(LifecycleTest, FullOrderWithMidFrameDestroyAndInstancing) {
    Journal j;
    eng::GameObject* a = engine().CreateObject("a");
    AddProbe(a, &j);
    eng::GameObject* b = engine().CreateObject("b");
    AddProbe(b, &j);
    auto* actor = b->AddComponent<Actor>();
    int frame = 0;
    eng::GameObject* spawned = nullptr;
    actor->onUpdate = [&](Actor& self) {
        ++frame;
        if (frame == 2) {
            // Destroy itself and make another object inside its own Update.
            engine().Destroy(&self.gameObject());
            spawned = engine().CreateObject("c");
            spawned->AddComponent<Probe>(&j);
        }
    };
    EXPECT_EQ(j.lines, (std::vector<std::string>{"a.Awake", "a.OnEnable", "b.Awake", "b.OnEnable"}));
    Step();
    j.Clear();
    Step();  // frame 2: b goes at the end of the frame, c is made
    EXPECT_EQ(j.lines,
              (std::vector<std::string>{"a.Update", "b.Update", "c.Awake", "c.OnEnable", "a.LateUpdate",
                                        "b.LateUpdate", "b.OnDisable", "b.OnDestroy"}));
    j.Clear();
    Step();
    EXPECT_EQ(j.lines,
              (std::vector<std::string>{"c.Start", "a.Update", "c.Update", "a.LateUpdate", "c.LateUpdate"}));
}

TEST_F(LifecycleTest, DestroyIsDeferredHarmlessTwiceAndTakesChildren) {
    Journal j;
    eng::GameObject* parent = engine().CreateObject("parent");
    eng::GameObject* child = engine().CreateObject("child", &parent->transform());
    AddProbe(child, &j);
    eng::Ref<eng::GameObject> parentRef(parent), childRef(child);

    engine().Destroy(parent);
    engine().Destroy(parent);
    EXPECT_TRUE(parentRef);  // still present until the flush
    EXPECT_TRUE(childRef->IsDestroyRequested());
    Step();
    EXPECT_FALSE(parentRef);
    EXPECT_FALSE(childRef);
    EXPECT_EQ(std::count(j.lines.begin(), j.lines.end(), "child.OnDestroy"), 1);
    EXPECT_EQ(engine().ObjectCount(), 0u);
}

TEST_F(LifecycleTest, ActivationChangesCallEnableAndDisableDownTheTree) {
    Journal j;
    eng::GameObject* root = engine().CreateObject("root");
    AddProbe(root, &j);
    eng::GameObject* child = engine().CreateObject("child", &root->transform());
    AddProbe(child, &j);
    Step();
    j.Clear();

    root->SetActive(false);
    EXPECT_FALSE(child->activeInHierarchy());
    EXPECT_TRUE(child->activeSelf());
    root->SetActive(true);
    child->SetActive(false);
    child->SetActive(false);  // no change, no callback
    EXPECT_EQ(j.lines, (std::vector<std::string>{"root.OnDisable", "child.OnDisable", "root.OnEnable",
                                                 "child.OnEnable", "child.OnDisable"}));
    // An inactive object's components get no Update.
    j.Clear();
    Step();
    EXPECT_EQ(j.lines, (std::vector<std::string>{"root.Update", "root.LateUpdate"}));
}

TEST_F(LifecycleTest, DisabledComponentStartsOnlyOnceEnabledAndReachesAFrame) {
    Journal j;
    eng::GameObject* go = engine().CreateObject("go");
    Probe* p = AddProbe(go, &j);
    p->SetEnabled(false);
    Step(2);
    EXPECT_EQ(p->updates, 0);
    j.Clear();
    p->SetEnabled(true);
    Step();
    EXPECT_EQ(j.lines, (std::vector<std::string>{"go.OnEnable", "go.Start", "go.Update", "go.LateUpdate"}));
}

TEST_F(LifecycleTest, ExceptionInACallbackIsLoggedAndTheFrameGoesOn) {
    Journal j;
    eng::GameObject* bad = engine().CreateObject("bad");
    bad->AddComponent<Actor>()->onUpdate = [](Actor&) { throw std::runtime_error("boom"); };
    eng::GameObject* good = engine().CreateObject("good");
    Probe* p = AddProbe(good, &j);
    Step(2);
    EXPECT_EQ(p->updates, 2);
    EXPECT_EQ(log().CountContaining("boom"), 2);
    EXPECT_EQ(log().Entries().front().channel, eng::LogChannel::Exception);
}

TEST_F(LifecycleTest, PauseAndFocusReachLiveComponents) {
    Journal j;
    AddProbe(engine().CreateObject("go"), &j);
    j.Clear();
    engine().SetPaused(true);
    engine().SetPaused(false);
    engine().SetFocus(false);
    EXPECT_EQ(j.lines, (std::vector<std::string>{"go.Pause", "go.Resume", "go.Blur"}));
    EXPECT_FALSE(engine().app().focused);
}

TEST_F(LifecycleTest, DestroyingAComponentAloneKeepsItsObject) {
    Journal j;
    eng::GameObject* go = engine().CreateObject("go");
    Probe* p = AddProbe(go, &j);
    engine().Destroy(p);
    EXPECT_EQ(go->GetComponent<Probe>(), p);  // still there until the flush
    Step();
    EXPECT_EQ(go->GetComponent<Probe>(), nullptr);
    EXPECT_TRUE(eng::Ref<eng::GameObject>(go));
    EXPECT_EQ(j.lines.back(), "go.OnDestroy");
}

}  // namespace
