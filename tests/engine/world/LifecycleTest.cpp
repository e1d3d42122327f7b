/*
 * Pins down the order and timing of component callbacks: probes append lines such as "root.Awake"
 * to a journal, and the tests compare them with exact lists. A typical test builds objects, clears
 * the journal to drop the set-up lines, advances with Step and compares. The lists together
 * describe one frame: pending Starts, then Updates, then LateUpdates, then the flush that carries
 * out destroy requests. Activation, enabling, pause and focus call back at once, inside the call
 * that changes them. Where one component must disturb another mid-frame, an Actor runs a function
 * given by the test from its own Update.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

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
    // Assigned after AddComponent, and may be left empty: Update then does nothing, so frames can
    // pass before a test arms it.
    std::function<void(Actor&)> onUpdate;
    void Update() override {
        if (onUpdate) onUpdate(*this);
    }
};

// Objects made with CreateBuilding stay silent until FinishBuilding on their root. Awake and
// OnEnable then come in pairs, object by object with the parent first, so root is already enabled
// when child wakes.
TEST_F(LifecycleTest, CreationCallbacksWaitForTheWholeTree) {
    Journal j;
    eng::GameObject* root = engine().CreateBuilding("root");
    AddProbe(root, &j);
    eng::GameObject* child = engine().CreateBuilding("child", &root->transform());
    AddProbe(child, &j);
    eng::GameObject* off = engine().CreateBuilding("off", &root->transform());
    // Switched off before the build ends, so FinishBuilding passes it over: it gets neither Awake
    // nor OnEnable until its first activation.
    off->SetActive(false);
    AddProbe(off, &j);
    EXPECT_TRUE(j.lines.empty());

    engine().FinishBuilding(root);
    EXPECT_EQ(j.lines,
              (std::vector<std::string>{"root.Awake", "root.OnEnable", "child.Awake", "child.OnEnable"}));

    j.Clear();
    Step();
    // Each phase covers the whole tree before the next begins: child.Start precedes root.Update,
    // so an Update may rely on the Start of other objects that were enabled in time for this
    // frame.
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
    // Added after b's probe, so b.Update is already in the journal when the function runs and the
    // lines for c follow it.
    auto* actor = b->AddComponent<Actor>();
    int frame = 0;
    eng::GameObject* spawned = nullptr;
    actor->onUpdate = [&](Actor& self) {
        // Counts this actor's Updates: the first Step makes it 1 and does nothing more, the second
        // makes it 2 and triggers the change.
        ++frame;
        if (frame == 2) {
            // Destroy itself and make another object inside its own Update.
            engine().Destroy(&self.gameObject());
            // Outside a build there is no waiting: c wakes and is enabled within AddComponent, in
            // the middle of the Update phase. It gets no Update or LateUpdate in this frame,
            // because its Start comes only with the next one.
            spawned = engine().CreateObject("c");
            spawned->AddComponent<Probe>(&j);
        }
    };
    EXPECT_EQ(j.lines, (std::vector<std::string>{"a.Awake", "a.OnEnable", "b.Awake", "b.OnEnable"}));
    Step();
    j.Clear();
    Step();  // frame 2: b goes at the end of the frame, c is made
    // The destroy request does not cut b's frame short. It still gets LateUpdate, and OnDisable
    // and OnDestroy follow once a and b have both had theirs.
    EXPECT_EQ(j.lines,
              (std::vector<std::string>{"a.Update", "b.Update", "c.Awake", "c.OnEnable", "a.LateUpdate",
                                        "b.LateUpdate", "b.OnDisable", "b.OnDestroy"}));
    j.Clear();
    Step();
    // c.Start comes ahead of a.Update although a is older, since pending Starts run before the
    // Update phase.
    EXPECT_EQ(j.lines,
              (std::vector<std::string>{"c.Start", "a.Update", "c.Update", "a.LateUpdate", "c.LateUpdate"}));
}

TEST_F(LifecycleTest, DestroyIsDeferredHarmlessTwiceAndTakesChildren) {
    Journal j;
    eng::GameObject* parent = engine().CreateObject("parent");
    eng::GameObject* child = engine().CreateObject("child", &parent->transform());
    // Only the child has a probe, so its OnDestroy line proves that destroying the parent reached
    // down the tree.
    AddProbe(child, &j);
    // A Ref tests false once its object is gone, which a raw pointer could not tell after the
    // flush.
    eng::Ref<eng::GameObject> parentRef(parent), childRef(child);

    engine().Destroy(parent);
    // The repeated request must not tear the tree down twice: the count of "child.OnDestroy" below
    // has to be 1.
    engine().Destroy(parent);
    EXPECT_TRUE(parentRef);  // still present until the flush
    // The request marks the children at once, although the objects themselves live until the
    // flush.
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

    // Turning the root off leaves the child's own flag alone. That is why activeSelf stays true
    // and why turning the root on again brings the child back without a call on it.
    root->SetActive(false);
    EXPECT_FALSE(child->activeInHierarchy());
    EXPECT_TRUE(child->activeSelf());
    root->SetActive(true);
    child->SetActive(false);
    child->SetActive(false);  // no change, no callback
    // Both directions go parent first. The last line comes from the child's own SetActive(false),
    // which does not touch the root.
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
    // Awake and OnEnable have already run at creation, but Start has not. While the component is
    // disabled, frames pass without Start or Update.
    p->SetEnabled(false);
    Step(2);
    EXPECT_EQ(p->updates, 0);
    j.Clear();
    p->SetEnabled(true);
    Step();
    // OnEnable is written inside SetEnabled, before the Step. Start then comes in that frame,
    // directly ahead of the first Update.
    EXPECT_EQ(j.lines, (std::vector<std::string>{"go.OnEnable", "go.Start", "go.Update", "go.LateUpdate"}));
}

TEST_F(LifecycleTest, ExceptionInACallbackIsLoggedAndTheFrameGoesOn) {
    Journal j;
    // Made before "good", so it throws earlier in the same Update phase. Two updates on the probe
    // show that the throw does not end the phase.
    eng::GameObject* bad = engine().CreateObject("bad");
    bad->AddComponent<Actor>()->onUpdate = [](Actor&) { throw std::runtime_error("boom"); };
    eng::GameObject* good = engine().CreateObject("good");
    Probe* p = AddProbe(good, &j);
    Step(2);
    EXPECT_EQ(p->updates, 2);
    // One entry for each of the two frames: a component that throws is not switched off and is
    // called again in the next frame.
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
    // No Step is needed: SetPaused and SetFocus call the components directly, and the same setter
    // gives Pause or Resume according to its argument.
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
    // OnDestroy closes the component's list, and the object stays alive without it.
    EXPECT_EQ(j.lines.back(), "go.OnDestroy");
}

// What an earlier component's Update does to a later one, and what the later one then gets: the
// rest of that frame, then the next frame (after "|").
TEST_F(LifecycleTest, ChangesToALaterComponentDuringUpdate) {
    using Lines = std::vector<std::string>;
    // Shared by the two cases that take b out at once. b.OnDisable is written during a's Update,
    // before c.Update, and b gets nothing more in this frame or the next.
    const Lines gone = {"b.OnDisable", "c.Update", "c.LateUpdate", "|", "c.Update", "c.LateUpdate"};
    const struct {
        const char* what;
        std::function<void(eng::Engine&, Probe&)> act;
        Lines lines;
    } cases[] = {
        {"disabled", [](eng::Engine&, Probe& b) { b.SetEnabled(false); }, gone},
        {"its object deactivated", [](eng::Engine&, Probe& b) { b.gameObject().SetActive(false); }, gone},
        // A destroyed component keeps testing present until the flush, so it is still called.
        {"destroyed",
         [](eng::Engine& e, Probe& b) { e.Destroy(&b); },
         {"b.Update", "c.Update", "b.LateUpdate", "c.LateUpdate", "b.OnDisable", "b.OnDestroy", "|",
          "c.Update", "c.LateUpdate"}},
        {"its object destroyed",
         [](eng::Engine& e, Probe& b) { e.Destroy(&b.gameObject()); },
         {"b.Update", "c.Update", "b.LateUpdate", "c.LateUpdate", "b.OnDisable", "b.OnDestroy", "|",
          "c.Update", "c.LateUpdate"}},
        // Enabled again: it has missed this frame's Update, and now comes last in enable order.
        {"disabled and enabled again",
         [](eng::Engine&, Probe& b) {
             // Going off and on puts b at the end of the enable order. The Update pass under way
             // does not reach it there, but LateUpdate does, after c. The next frame keeps c
             // before b, and there is no second b.Start, as Start has already run.
             b.SetEnabled(false);
             b.SetEnabled(true);
         },
         {"b.OnDisable", "b.OnEnable", "c.Update", "c.LateUpdate", "b.LateUpdate", "|", "c.Update",
          "b.Update", "c.LateUpdate", "b.LateUpdate"}},
    };
    for (const auto& tc : cases) {
        SCOPED_TRACE(tc.what);
        // A fresh engine for each case, so that enable order and leftover objects do not carry
        // over into the next.
        eng::Engine e;
        Journal j;
        // Creation order fixes the Update order a, b, c, so the actor acts before b's turn comes.
        auto* actor = e.CreateObject("a")->AddComponent<Actor>();
        Probe* b = AddProbe(e.CreateObject("b"), &j);
        AddProbe(e.CreateObject("c"), &j);
        // Gets the Starts out of the way while onUpdate is still empty.
        e.Step(1.0 / 60);
        j.Clear();
        bool acted = false;
        actor->onUpdate = [&](Actor&) {
            // exchange returns the old value, so the change is made in the first armed frame only
            // and the frame after "|" shows its lasting effect.
            if (!std::exchange(acted, true)) tc.act(e, *b);
        };
        e.Step(1.0 / 60);
        j.Add("|");
        e.Step(1.0 / 60);
        EXPECT_EQ(j.lines, tc.lines);
    }
}

// Update and LateUpdate reach exactly the components whose kind overrides them, in enable order.
class UpdateOnly : public eng::Component {
public:
    // Must be set before the first frame, since Update uses it unchecked. The other kinds below
    // have the same need.
    Journal* j = nullptr;
    void Update() override { j->Add(Name() + ".Update"); }
};
class LateOnly : public eng::Component {
public:
    Journal* j = nullptr;
    void LateUpdate() override { j->Add(Name() + ".LateUpdate"); }
};
// Access is checked on the type named in a call, so a virtual call through Component still reaches
// this private override.
class HiddenUpdate : public eng::Component {
public:
    Journal* j = nullptr;

private:
    void Update() override { j->Add(Name() + ".Update"); }
};
// Inherits Update and j from UpdateOnly, which shows that an override in a class between counts as
// well.
class DerivedLate : public UpdateOnly {
public:
    void LateUpdate() override { j->Add(Name() + ".LateUpdate"); }
};

TEST_F(LifecycleTest, EachPerFrameHookReachesTheKindsThatOverrideIt) {
    using eng::Component;
    static_assert(Component::OverridesUpdate<UpdateOnly>() && !Component::OverridesLateUpdate<UpdateOnly>());
    static_assert(!Component::OverridesUpdate<LateOnly>() && Component::OverridesLateUpdate<LateOnly>());
    static_assert(Component::OverridesUpdate<DerivedLate>() && Component::OverridesLateUpdate<DerivedLate>());
    // A private override cannot be seen from the engine: it counts as one.
    static_assert(Component::OverridesUpdate<HiddenUpdate>());

    Journal j;
    engine().CreateObject("u")->AddComponent<UpdateOnly>()->j = &j;
    engine().CreateObject("l")->AddComponent<LateOnly>()->j = &j;
    engine().CreateObject("h")->AddComponent<HiddenUpdate>()->j = &j;
    engine().CreateObject("d")->AddComponent<DerivedLate>()->j = &j;
    // Made without its kind known: called for both hooks.
    auto unknown = std::make_unique<LateOnly>();
    unknown->j = &j;
    // Passing a pointer to the base hides the kind from AddComponent, so hasUpdate is true here
    // and false for "l", though both are LateOnly. The extra Update call on "x" writes no line.
    engine().CreateObject("x")->AddComponent(std::unique_ptr<Component>(std::move(unknown)));
    EXPECT_TRUE(engine().Find("x")->GetComponent<LateOnly>()->hasUpdate());
    EXPECT_FALSE(engine().Find("l")->GetComponent<LateOnly>()->hasUpdate());
    Step(2);
    // Objects were enabled in the order u, l, h, d, x. Each phase picks its own kinds from that
    // order, so d appears in both and l only in the second.
    const std::vector<std::string> frame = {"u.Update",     "h.Update",     "d.Update",
                                            "l.LateUpdate", "d.LateUpdate", "x.LateUpdate"};
    std::vector<std::string> two = frame;
    two.insert(two.end(), frame.begin(), frame.end());
    EXPECT_EQ(j.lines, two);
}

}  // namespace
