/*
 * Tests trigger contacts, shape overlap, swept motion and raycasts of the physics service. The
 * contact tests build objects with the fixture's makers, attach a component that writes each
 * contact to a shared journal, step the engine and compare the lines or the service's pair count
 * with a hand-written or brute-force answer. The tests on bare shapes skip the engine and set the
 * library's answer against slower calculations or worked numbers. Tests that run several cases in
 * one engine have to clear the journal and destroy the objects in between, or contacts of one case
 * would show up in the next.
 */
#include <algorithm>
#include <cmath>
#include <functional>
#include <random>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/data/Fields.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/Sweep.h"
#include "tests/support/EngineFixture.h"

namespace {

using eng::BoxCollider;
using eng::CapsuleCollider;
using eng::Collider;
using eng::GameObject;
using eng::Physics;
using eng::SphereCollider;
using eng::WorldShape;
using glm::vec3;

// Records "<object>.<label><-<other object>" for each contact, then runs an optional action.
class TriggerProbe : public eng::Component {
public:
    // Lets the probe be created without arguments, as a registered kind or as the base of another
    // type. Such a probe has a null journal and an empty action, so it records nothing, yet it
    // still counts as a trigger handler.
    TriggerProbe() = default;
    TriggerProbe(test::Journal* j, std::string label) : journal(j), label(std::move(label)) {}
    void OnTriggerEnter(Collider& other) override {
        // The line is written before the action runs, so it is there even when the action throws
        // or destroys one of the two objects.
        if (journal) journal->Add(gameObject().Name() + label + "<-" + other.gameObject().Name());
        if (action) action(other);
    }
    // Not owned: Probe points it at the fixture's own journal.
    test::Journal* journal = nullptr;
    std::string label;
    std::function<void(Collider&)> action;
};

class PhysicsTest : public test::EngineTest {
public:
    GameObject* Make(const std::string& name, vec3 pos) {
        GameObject* go = engine().CreateObject(name);
        go->transform().SetPosition(pos);
        // The reference is remembered so that ClearAll can destroy the object later; it goes empty
        // by itself if a test destroys the object first. The list is in creation order.
        made_.emplace_back(go);
        return go;
    }
    // The default size of 1 gives a box reaching 0.5 from its centre on each side, the figure on
    // which the distances in these tests rest.
    GameObject* Box(const std::string& name, vec3 pos, vec3 size = vec3(1), bool trigger = true) {
        GameObject* go = Make(name, pos);
        auto* c = go->AddComponent<BoxCollider>();
        c->size = size;
        c->isTrigger = trigger;
        return go;
    }
    GameObject* Sphere(const std::string& name, vec3 pos, float radius = 0.5f, bool trigger = true) {
        GameObject* go = Make(name, pos);
        auto* c = go->AddComponent<SphereCollider>();
        c->radius = radius;
        c->isTrigger = trigger;
        return go;
    }
    // direction picks the long axis: 0 for x, 1 for y, 2 for z. height includes both caps, so
    // height 3 reaches 1.5 from the centre along that axis.
    GameObject* Capsule(const std::string& name, vec3 pos, float radius, float height, int direction) {
        GameObject* go = Make(name, pos);
        auto* c = go->AddComponent<CapsuleCollider>();
        c->radius = radius;
        c->height = height;
        c->direction = direction;
        c->isTrigger = true;
        return go;
    }
    // The probe is returned so that a test can give it an action or disable it.
    TriggerProbe* Probe(GameObject* go, const std::string& label = "") {
        return go->AddComponent<TriggerProbe>(&journal, label);
    }
    // Destroys every object made so far that is still there and runs the flush.
    void ClearAll() {
        for (auto& r : made_)
            if (r) engine().Destroy(r.Get());
        made_.clear();
        // Destruction is only requested above; the step carries it out. The journal is not touched
        // here and has to be cleared separately.
        Step();
    }
    using Lines = std::vector<std::string>;
    test::Journal journal;
    std::vector<eng::Ref<GameObject>> made_;
};

TEST_F(PhysicsTest, ContactBeginsOncePerLastingOverlapOnBothSidesAndAgainAfterReentry) {
    GameObject* a = Box("A", vec3(0));
    // B is not a trigger, so the contact rests on A's box alone.
    GameObject* b = Sphere("B", vec3(0.5f, 0, 0), 0.5f, /*trigger=*/false);
    Probe(a, "1");
    Probe(a, "2")->SetEnabled(false);  // disabled components hear contacts too
    Probe(b);

    // Five passes over a lasting overlap: contacts that repeated would show as extra lines.
    Step(5);
    // Every component of A with B's collider, then B with A's.
    EXPECT_EQ(journal.lines, (Lines{"A1<-B", "A2<-B", "B<-A"}));
    EXPECT_EQ(engine().Service<Physics>().overlappingPairCount(), 1u);

    journal.Clear();
    b->transform().SetPosition(vec3(5, 0, 0));
    Step(2);
    EXPECT_TRUE(journal.lines.empty());
    // Moving apart ends the pair without a call to either side; this is what lets the next overlap
    // begin anew.
    EXPECT_EQ(engine().Service<Physics>().overlappingPairCount(), 0u);

    b->transform().SetPosition(vec3(-0.5f, 0.2f, 0));
    Step(3);
    EXPECT_EQ(journal.lines, (Lines{"A1<-B", "A2<-B", "B<-A"}));
}

TEST_F(PhysicsTest, ContactNeedsATriggerTwoObjectsAndLiveColliders) {
    // Each case: two overlapping colliders set up one way; whether a contact begins.
    struct Case {
        const char* name;
        std::function<void(GameObject* a, GameObject* b)> setup;
        bool contact;
    };
    const std::vector<Case> cases = {
        {"both triggers", [](GameObject*, GameObject*) {}, true},
        {"one trigger", [](GameObject* a, GameObject*) { a->GetComponent<Collider>()->isTrigger = false; },
         true},
        {"no trigger",
         [](GameObject* a, GameObject* b) {
             a->GetComponent<Collider>()->isTrigger = false;
             b->GetComponent<Collider>()->isTrigger = false;
         },
         false},
        {"collider disabled",
         [](GameObject*, GameObject* b) { b->GetComponent<Collider>()->SetEnabled(false); }, false},
        {"object inactive", [](GameObject*, GameObject* b) { b->SetActive(false); }, false},
        {"parent inactive",
         [](GameObject*, GameObject* b) {
             GameObject* parent = eng::Engine::Get().CreateObject("P");
             b->transform().SetParent(&parent->transform());
             parent->SetActive(false);
         },
         false},
        {"destroy requested", [](GameObject*, GameObject* b) { eng::Engine::Get().Destroy(b); }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        journal.Clear();
        GameObject* a = Box("A", vec3(0));
        // Unit boxes 0.3 apart overlap by 0.7, so whether a contact begins depends on the setup
        // step alone.
        GameObject* b = Box("B", vec3(0.3f, 0, 0));
        Probe(a);
        Probe(b);
        // Runs before the first step, so the first pass already sees the altered flags and no
        // contact can begin under the original ones.
        c.setup(a, b);
        Step();
        EXPECT_EQ(!journal.lines.empty(), c.contact);
        ClearAll();
    }
}

TEST_F(PhysicsTest, CollidersOfOneObjectNeverPair) {
    GameObject* a = Box("A", vec3(0));
    // The sphere shares the box's centre and both are triggers with a handler present, so nothing
    // but the shared object can keep them from pairing.
    a->AddComponent<SphereCollider>()->isTrigger = true;
    Probe(a);
    Step(2);
    EXPECT_TRUE(journal.lines.empty());
}

TEST_F(PhysicsTest, EnablingAColliderLaterBeginsTheContact) {
    GameObject* a = Box("A", vec3(0));
    GameObject* b = Box("B", vec3(0.3f, 0, 0));
    Probe(a);
    Probe(b);
    // Overlap, triggers and handlers are in place from the start; the collider's enabled state is
    // all that changes between the two checks.
    b->GetComponent<Collider>()->SetEnabled(false);
    Step(2);
    EXPECT_TRUE(journal.lines.empty());
    b->GetComponent<Collider>()->SetEnabled(true);
    Step(2);
    EXPECT_EQ(journal.lines, (Lines{"A<-B", "B<-A"}));
}

// What A's handler does to B before B's turn; B (and B's other pairs) must then get nothing.
TEST_F(PhysicsTest, NoContactForAnObjectGoneEarlierInTheSameDispatch) {
    struct Case {
        const char* name;
        std::function<void(GameObject* b)> act;
    };
    const std::vector<Case> cases = {
        {"destroyed", [](GameObject* b) { eng::Engine::Get().Destroy(b); }},
        {"released to a pool (deactivated)", [](GameObject* b) { b->SetActive(false); }},
        {"collider disabled", [](GameObject* b) { b->GetComponent<Collider>()->SetEnabled(false); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        journal.Clear();
        // Ids in creation order: A < B < C; pairs (A,B) then (B,C).
        GameObject* a = Box("A", vec3(0));
        GameObject* b = Box("B", vec3(0.8f, 0, 0));
        // Neighbours are 0.8 apart and overlap, but A and C are 1.6 apart, more than the 1.0 two
        // unit boxes can span, so they form no pair.
        GameObject* cObj = Box("C", vec3(1.6f, 0, 0));
        TriggerProbe* first = Probe(a, "1");
        Probe(a, "2");
        Probe(b);
        Probe(cObj);
        first->action = [&](Collider& other) { c.act(&other.gameObject()); };
        Step();
        // Even A's second probe stays silent, because B is gone before its turn comes. B hears
        // nothing of A, and C hears nothing of B.
        EXPECT_EQ(journal.lines, (Lines{"A1<-B"}));
        ClearAll();
    }
}

TEST_F(PhysicsTest, SceneLoadInsideAHandlerSwapsAtTheFramesEndAndFreesTheOthersSafely) {
    // A is kept across loads; its handler loads a scene, which swaps once the frame ends, so the rest
    // of this dispatch still meets live objects.
    engine().RegisterScene("Empty", 1, eng::SceneSource{nullptr, [](eng::Engine&) {}});
    GameObject* a = Box("A", vec3(0));
    // Keeps A through the scene swap, so the object whose handler asked for the load is still
    // there at the end.
    engine().DontDestroyOnLoad(a);
    Box("B", vec3(0.8f, 0, 0));
    Box("C", vec3(1.6f, 0, 0));
    Probe(a)->action = [](Collider&) { eng::Engine::Get().LoadScene("Empty"); };
    Probe(engine().Find("B"));
    Probe(engine().Find("C"));
    Step();
    // Just the first line is pinned down; how much of the dispatch follows the load request is
    // left open.
    ASSERT_FALSE(journal.lines.empty());
    EXPECT_EQ(journal.lines.front(), "A<-B");
    EXPECT_EQ(engine().Find("B"), nullptr);
    EXPECT_EQ(engine().activeScene().name(), "Empty");
    // B and C went with the old scene, so A's collider is the one still registered.
    EXPECT_EQ(engine().Service<Physics>().colliderCount(), 1u);
    // The pair count is read after another step, once a pass has run without B.
    Step();
    EXPECT_EQ(engine().Service<Physics>().overlappingPairCount(), 0u);
}

TEST_F(PhysicsTest, HandlerDestroyingItsOwnObjectEndsThePair) {
    GameObject* a = Box("A", vec3(0));
    GameObject* b = Box("B", vec3(0.5f, 0, 0));
    // A hears B first as the lower id and then destroys itself, so B must not be told about A in
    // the second half of the pair.
    Probe(a)->action = [a](Collider&) { eng::Engine::Get().Destroy(a); };
    Probe(b);
    Step();
    EXPECT_EQ(journal.lines, (Lines{"A<-B"}));
}

TEST_F(PhysicsTest, PooledObjectTakenAgainWhileOverlappingBeginsAgain) {
    GameObject* a = Box("A", vec3(0));
    GameObject* b = Box("B", vec3(0.5f, 0, 0));
    Probe(a);
    Probe(b);
    Step();
    journal.Clear();
    b->SetActive(false);  // released
    // This pass runs while B is inactive and ends the pair. Coming back at the same place
    // therefore counts as a new contact.
    Step();
    b->SetActive(true);  // taken again at the same place
    Step();
    EXPECT_EQ(journal.lines, (Lines{"A<-B", "B<-A"}));
}

TEST_F(PhysicsTest, HandlerExceptionIsLoggedAndTheDispatchGoesOn) {
    GameObject* a = Box("A", vec3(0));
    GameObject* b = Box("B", vec3(0.5f, 0, 0));
    Probe(a, "1")->action = [](Collider&) { throw std::runtime_error("boom"); };
    Probe(a, "2");
    Probe(b);
    Step();
    EXPECT_EQ(journal.lines, (Lines{"A1<-B", "A2<-B", "B<-A"}));
    // The logged text names the callback before the exception's message. The lines above show that
    // A's second probe and B were still called.
    EXPECT_EQ(log().Count(eng::LogChannel::Exception, "OnTriggerEnter: boom"), 1);
}

TEST_F(PhysicsTest, DispatchOrderFollowsColliderIdsNotPlacement) {
    // Created (and so numbered) 0..4; two clusters placed so the sweep meets them in another order.
    GameObject* p0 = Box("P0", vec3(5, 0, 0));
    GameObject* p1 = Box("P1", vec3(-5, 0, 0));
    GameObject* p2 = Box("P2", vec3(4.5f, 0, 0));
    GameObject* p3 = Box("P3", vec3(-5.5f, 0, 0));
    GameObject* p4 = Box("P4", vec3(5.2f, 0.1f, 0));
    for (GameObject* p : {p0, p1, p2, p3, p4}) Probe(p);
    Step();
    // Pairs come in the order of (lower id, higher id): (0,2), (0,4), (1,3), (2,4), and within a
    // pair the lower side is called first. P2 and P4 overlap as well, being 0.7 apart. By position
    // along x, the cluster of P1 and P3 would have come first.
    EXPECT_EQ(journal.lines,
              (Lines{"P0<-P2", "P2<-P0", "P0<-P4", "P4<-P0", "P1<-P3", "P3<-P1", "P2<-P4", "P4<-P2"}));
    // Ids are kept across disable and enable: the order does not change when P0 comes back.
    journal.Clear();
    p0->SetActive(false);
    Step();
    p0->SetActive(true);
    Step();
    // Just P0's two pairs begin again. The pairs (1,3) and (2,4) lasted throughout and stay
    // silent.
    EXPECT_EQ(journal.lines, (Lines{"P0<-P2", "P2<-P0", "P0<-P4", "P4<-P0"}));
}

TEST_F(PhysicsTest, ManyMovingCollidersMatchABruteForceCount) {
    // Colliders shuffle every frame; the sweep (with its kept order) must find what all-pairs finds.
    std::mt19937 rng(7);
    std::uniform_real_distribution<float> pos(-10.0f, 10.0f);
    std::vector<Collider*> colliders;
    for (int i = 0; i < 120; ++i) {
        GameObject* go =
            i % 3 == 0 ? Sphere("S", vec3(pos(rng), pos(rng), 0)) : Box("B", vec3(pos(rng), pos(rng), 0));
        Probe(go);  // pairs without a handler on either side are not tested
        colliders.push_back(go->GetComponent<Collider>());
    }
    for (int frame = 0; frame < 10; ++frame) {
        // Frames 0, 4 and 8 throw the colliders up to 10 units along each axis, which upsets the
        // order kept from the last pass; in the other frames they drift by at most 0.5, the case
        // where a kept order helps.
        for (Collider* c : colliders)
            c->transform().Translate(vec3(pos(rng), pos(rng), 0) * (frame % 4 == 0 ? 1.0f : 0.05f));
        Step();
        size_t expected = 0;
        // Tests each of the 120 * 119 / 2 = 7140 pairs. Nothing moves between the step and this
        // loop, so both counts describe the same placement.
        for (size_t i = 0; i < colliders.size(); ++i)
            for (size_t j = i + 1; j < colliders.size(); ++j)
                expected += Physics::Overlap(*colliders[i], *colliders[j]);
        EXPECT_EQ(engine().Service<Physics>().overlappingPairCount(), expected) << "frame " << frame;
    }
}

TEST_F(PhysicsTest, PairsMatchAllPairsOnLinesLatticesPilesAndMixedSizes) {
    // Layouts that put pairs on the grid's edges: colliders authored to touch exactly along a line
    // (one row of cells) or on a lattice (every neighbour direction, diagonals included), a pile on one
    // point, sizes on both sides of "much larger than a typical one", and a dense field with outliers
    // far away on every side. Each is shifted a few times and checked against all-pairs.
    struct Layout {
        const char* name;
        std::function<void()> build;
    };
    // The layouts are built in table order from this one generator, so adding or moving a random
    // layout changes the ones after it.
    std::mt19937 rng(5);
    std::uniform_real_distribution<float> pos(-6.0f, 6.0f);
    const std::vector<Layout> layouts = {
        {"line along X",
         [&] {
             // Unit boxes one unit apart share exact faces, and touching counts as overlap, so
             // this gives 39 pairs before the first shift. Cell borders that treated a shared face
             // as apart would lose them.
             for (int i = 0; i < 40; ++i) Box("B", vec3(float(i), 0, 0));
         }},
        {"line along Z, boxes and spheres",
         [&] {
             // Odd positions get a box and even ones a sphere of radius 0.5, so neighbours again
             // touch exactly.
             for (int i = 0; i < 40; ++i)
                 i % 2 ? Box("B", vec3(0, 0, float(i))) : Sphere("S", vec3(0, 0, float(i)), 0.5f);
         }},
        {"lattice",
         [&] {
             for (int x = 0; x < 10; ++x)
                 for (int z = 0; z < 10; ++z) Box("B", vec3(float(x), 0, float(z)));
         }},
        {"pile",
         [&] {
             // All twenty share one point, so each pairs with every other: 190 pairs.
             for (int i = 0; i < 20; ++i) Box("B", vec3(0.5f));
         }},
        {"mixed sizes",
         [&] {
             // Six of the twelve sizes are 1, so the typical size stays small while 2.9 to 3.5
             // straddle three times that size and 10 lies far above it.
             const float sizes[] = {1, 1, 1, 1, 1, 1, 0.5f, 2.9f, 3.0f, 3.1f, 3.5f, 10};
             for (int i = 0; i < 120; ++i)
                 Box("B", vec3(pos(rng), 0, pos(rng)),
                     vec3(sizes[static_cast<size_t>(i) % std::size(sizes)]));
         }},
        {"outliers",
         [&] {
             for (int i = 0; i < 200; ++i) Box("B", vec3(pos(rng), 0, pos(rng)));
             // At 1e5 neighbouring float values are about 0.008 apart, so the 0.4 spacing survives
             // and each group of three still overlaps. The distance stretches the occupied area
             // far beyond the dense field.
             for (vec3 far : {vec3(1e5f, 0, 0), vec3(-1e5f, 0, 0), vec3(0, 0, 1e5f), vec3(0, 0, -1e5f)})
                 for (int i = 0; i < 3; ++i) Box("Far", far + vec3(0.4f * float(i), 0, 0));
         }},
    };
    for (const Layout& layout : layouts) {
        // Comes first in the loop, so that made_ holds just the objects of this layout when it is
        // read below. It also clears the pairs of the layout before.
        ClearAll();
        layout.build();
        std::vector<Collider*> colliders;
        // Every object made by a layout carries a collider, so the lookup can be used without a
        // check.
        for (auto& r : made_) {
            Probe(r.Get());
            colliders.push_back(r->GetComponent<Collider>());
        }
        for (int frame = 0; frame < 4; ++frame) {
            Step();
            size_t expected = 0;
            for (size_t i = 0; i < colliders.size(); ++i)
                for (size_t j = i + 1; j < colliders.size(); ++j)
                    expected += Physics::Overlap(*colliders[i], *colliders[j]);
            EXPECT_EQ(engine().Service<Physics>().overlappingPairCount(), expected)
                << layout.name << ", frame " << frame;
            // All colliders move by the same amount, which shifts the layout against the grid.
            // Rounding can still turn an exact touch into a tiny gap, so the expected count is
            // worked out anew in every frame.
            for (Collider* c : colliders) c->transform().Translate(vec3(0.37f, 0, 0.21f));
        }
    }
}

TEST_F(PhysicsTest, ContactsAndTheirOrderMatchAllPairsOnAMixedField) {
    // A field of every kind of collider: turned and scaled, children of moving parents, a floor that
    // spans the field, a few far away, with and without trigger and handler. Every frame they move (now
    // and then all jump); the contacts delivered must be those all-pairs finds, in (lower, higher)
    // physicsId order, each beginning once.
    std::mt19937 rng(11);
    std::uniform_real_distribution<float> pos(-12.0f, 12.0f), unit(0.0f, 1.0f), angle(0.0f, 360.0f);
    struct Item {
        Collider* collider;
        bool probe;
    };
    std::vector<Item> items;
    std::vector<GameObject*> parents;
    for (int i = 0; i < 4; ++i) {
        // Parents carry no collider. Their turn and their scale, between 0.5 and 1.5, reach the
        // physics through their children alone.
        GameObject* p = Make("Parent" + std::to_string(i), vec3(pos(rng), 0, pos(rng)));
        p->transform().SetEulerAngles(vec3(0, angle(rng), 0));
        p->transform().SetLocalScale(vec3(0.5f + unit(rng)));
        parents.push_back(p);
    }
    for (int i = 0; i < 150; ++i) {
        const std::string name = "O" + std::to_string(i);
        // The height works out to at most 0.6 either way, so the field is nearly flat and crowded
        // enough for many contacts.
        const vec3 at(pos(rng), 0.5f * pos(rng) * 0.1f, pos(rng));
        const bool trigger = unit(rng) < 0.7f;
        GameObject* go = nullptr;
        switch (i % 3) {
            case 0:
                go = Box(name, at, vec3(0.5f) + vec3(unit(rng), unit(rng), unit(rng)) * 1.5f, trigger);
                break;
            case 1: go = Sphere(name, at, 0.2f + unit(rng), trigger); break;
            default:
                // The capsules lie down: along x where i divides by 4, along z otherwise. The
                // maker sets them as triggers, so the drawn flag has to be written afterwards.
                go = Capsule(name, at, 0.2f + 0.4f * unit(rng), 1.0f + 2.0f * unit(rng), i % 4 == 0 ? 0 : 2);
                go->GetComponent<Collider>()->isTrigger = trigger;
        }
        // Each one turns about y; every fifth is also turned about z.
        go->transform().SetEulerAngles(vec3(0, angle(rng), i % 5 == 0 ? angle(rng) : 0.0f));
        if (i % 7 == 0)
            go->transform().SetParent(&parents[static_cast<size_t>(i) % parents.size()]->transform());
        // Every eleventh goes about a million units out. These land within 0.6 of x = 1e6 at the
        // same z, so they can meet each other there, where neighbouring floats are already 1/16
        // apart.
        if (i % 11 == 0) go->transform().SetPosition(vec3(1e6f + pos(rng) * 0.05f, 0, -1e6f));
        const bool probe = unit(rng) < 0.6f;
        if (probe) Probe(go);
        items.push_back({go->GetComponent<Collider>(), probe});
    }
    // The floor is a trigger without a handler, so its pairs count just where the other side has a
    // probe, and then that side alone is told.
    GameObject* floor = Box("Floor", vec3(0, -0.5f, 0), vec3(30, 0.2f, 30));
    items.push_back({floor->GetComponent<Collider>(), false});
    // Sorted once by physics id, so that an index pair with i < j is a (lower, higher) id pair and
    // walking the pairs gives the delivery order. The sets below store these indexes, so the order
    // of items must not change afterwards.
    std::sort(items.begin(), items.end(),
              [](const Item& a, const Item& b) { return a.collider->physicsId() < b.collider->physicsId(); });

    std::set<std::pair<size_t, size_t>> before;
    for (int frame = 0; frame < 12; ++frame) {
        // Frames 4 and 9 move things by up to 6 units along an axis, the rest by up to 0.3.
        const float step = frame % 5 == 4 ? 6.0f : 0.3f;
        for (const Item& it : items) {
            if (it.collider->gameObject().Name() == "Floor") continue;
            eng::Transform& t = it.collider->transform();
            // Children skip their own move in even frames, so there they can be carried by the
            // parent's turn alone. A pass that watched just a collider's own transform would miss
            // that.
            if (t.parent() == nullptr || frame % 2) t.Translate(vec3(pos(rng), 0, pos(rng)) * (step / 12.0f));
            if (frame % 3 == 0) t.SetLocalEulerAngles(t.localEulerAngles() + vec3(0, 17, 0));
        }
        for (GameObject* p : parents)
            p->transform().SetEulerAngles(p->transform().eulerAngles() + vec3(0, 9, 0));
        journal.Clear();
        Step();
        // This set holds every pair that overlaps now; the expected lines hold just those that
        // were not in the previous frame's set. The first is compared with the pair count, the
        // second with the journal.
        std::set<std::pair<size_t, size_t>> now;
        Lines expected;
        for (size_t i = 0; i < items.size(); ++i) {
            for (size_t j = i + 1; j < items.size(); ++j) {
                const Item& a = items[i];
                const Item& b = items[j];
                if (&a.collider->gameObject() == &b.collider->gameObject()) continue;
                // The trigger and handler rules come before the geometry, so a pair failing them
                // enters neither the set nor the lines even if the shapes overlap.
                if (!a.collider->isTrigger && !b.collider->isTrigger) continue;
                if (!a.probe && !b.probe) continue;
                if (!Physics::Overlap(*a.collider, *b.collider)) continue;
                now.insert({i, j});
                if (before.count({i, j})) continue;
                const std::string na = a.collider->gameObject().Name(), nb = b.collider->gameObject().Name();
                // The lower id is told first, then the higher one, and each of them just if it has
                // a probe.
                if (a.probe) expected.push_back(na + "<-" + nb);
                if (b.probe) expected.push_back(nb + "<-" + na);
            }
        }
        // Stops at the first difference: later frames build on the previous set and would repeat
        // the same failure in other forms.
        ASSERT_EQ(journal.lines, expected) << "frame " << frame;
        EXPECT_EQ(engine().Service<Physics>().overlappingPairCount(), now.size()) << "frame " << frame;
        before = std::move(now);
    }
}

TEST_F(PhysicsTest, APairNeedsATriggerAndAHandlerBetweenItsTwoSides) {
    // Every mix of the two flags on each side of an overlapping pair: a contact exactly when one side is
    // a trigger and one side (the same or the other) has a handler; the others make no contact and no pair.
    struct Side {
        bool trigger, handler;
    };
    // Four kinds of side against four give sixteen pairs, with both orders of each mix, so the
    // rule is also tested for which side has the lower id.
    const Side sides[] = {{true, true}, {true, false}, {false, true}, {false, false}};
    struct Made {
        GameObject* a;
        GameObject* b;
        bool contact;
    };
    std::vector<Made> made;
    float x = 0;
    for (const Side& sa : sides) {
        for (const Side& sb : sides) {
            GameObject* a = Box("A" + std::to_string(made.size()), vec3(x, 0, 0), vec3(1), sa.trigger);
            GameObject* b = Sphere("B" + std::to_string(made.size()), vec3(x + 0.6f, 0, 0), 0.5f, sb.trigger);
            if (sa.handler) Probe(a);
            if (sb.handler) Probe(b);
            // Trigger and handler may sit on different sides: a plain trigger against a handler
            // without a trigger does make contact, two triggers without a handler do not. Nine of
            // the sixteen pairs qualify.
            made.push_back({a, b, (sa.trigger || sb.trigger) && (sa.handler || sb.handler)});
            // Ten units keep the pairs well out of each other's reach, so a line can come from its
            // own pair alone.
            x += 10.0f;
        }
    }
    Step();
    size_t contacts = 0;
    for (const Made& m : made) {
        SCOPED_TRACE(m.a->Name());
        const std::string an = m.a->Name(), bn = m.b->Name();
        // Either direction will do, since with a handler on one side just one of the two lines is
        // written.
        const bool heard = std::any_of(journal.lines.begin(), journal.lines.end(), [&](const std::string& l) {
            return l == an + "<-" + bn || l == bn + "<-" + an;
        });
        EXPECT_EQ(heard, m.contact);
        contacts += m.contact;
    }
    EXPECT_EQ(engine().Service<Physics>().overlappingPairCount(), contacts);
}

TEST_F(PhysicsTest, AColliderChangedInPlaceIsPlacedAnew) {
    // A pass keeps a collider's axes and extents while only its position moves; each change below (of
    // its size, centre, rotation, scale, or its parent's) must show in the next pass.
    GameObject* parent = Make("Parent", vec3(0));
    GameObject* a = Box("A", vec3(0), vec3(1));
    a->transform().SetParent(&parent->transform());
    Probe(a);
    // B fills x from 2.9 to 3.1, so A has to reach 2.9 along x to meet it; at first it ends at
    // 0.5.
    Box("B", vec3(3, 0, 0), vec3(0.2f));
    auto* box = a->GetComponent<BoxCollider>();
    Physics& physics = engine().Service<Physics>();
    Step();
    ASSERT_EQ(physics.overlappingPairCount(), 0u);
    struct Change {
        const char* name;
        std::function<void()> apply;
        bool overlap;
    };
    // The steps build on each other and their order matters. Size 6 reaches x = 3 and centre 2.5
    // puts the far face there too. The scale of 6 then stays to the end, so turning by 90 degrees
    // about y takes the long side off the x axis and the contact ends. A parent scale of 0.5 cuts
    // the reach to 1.5. Unparenting keeps the turn that came from the parent, so contact returns
    // once the rotation is reset.
    const std::vector<Change> changes = {
        {"size", [&] { box->size = vec3(6, 1, 1); }, true},
        {"size back", [&] { box->size = vec3(1); }, false},
        {"centre", [&] { box->center = vec3(2.5f, 0, 0); }, true},
        {"centre back", [&] { box->center = vec3(0); }, false},
        {"scale", [&] { a->transform().SetLocalScale(vec3(6, 1, 1)); }, true},
        {"rotation", [&] { a->transform().SetLocalEulerAngles(vec3(0, 90, 0)); }, false},
        {"rotation back", [&] { a->transform().SetLocalEulerAngles(vec3(0)); }, true},
        {"parent scale", [&] { parent->transform().SetLocalScale(vec3(0.5f)); }, false},
        {"parent scale back", [&] { parent->transform().SetLocalScale(vec3(1)); }, true},
        {"parent rotation", [&] { parent->transform().SetEulerAngles(vec3(0, 90, 0)); }, false},
        {"unparented", [&] { a->transform().SetParent(nullptr); }, false},
        {"rotation as a root", [&] { a->transform().SetEulerAngles(vec3(0)); }, true},
        {"moved only", [&] { a->transform().SetPosition(vec3(0, 0, 5)); }, false},
        {"moved back", [&] { a->transform().SetPosition(vec3(0)); }, true},
    };
    for (const Change& c : changes) {
        SCOPED_TRACE(c.name);
        c.apply();
        Step();
        // B has no probe, but A's is enough for the pair to be counted.
        EXPECT_EQ(physics.overlappingPairCount(), c.overlap ? 1u : 0u);
    }
}

TEST_F(PhysicsTest, AKeptShapeEqualsAFreshOneAfterEveryChange) {
    // UpdateWorldShape keeps what did not change; after any change its result must be exactly what a
    // fresh worldShape() gives, for every kind, as a root and as a child.
    GameObject* parent = Make("Parent", vec3(0));
    std::vector<Collider*> colliders;
    // Three shapes, each as a root and as a child, make six colliders.
    for (int kind = 0; kind < 3; ++kind) {
        for (bool child : {false, true}) {
            GameObject* go = Make("C", vec3(0));
            if (child) go->transform().SetParent(&parent->transform());
            Collider* c = kind == 0   ? static_cast<Collider*>(go->AddComponent<BoxCollider>())
                          : kind == 1 ? static_cast<Collider*>(go->AddComponent<SphereCollider>())
                                      : static_cast<Collider*>(go->AddComponent<CapsuleCollider>());
            colliders.push_back(c);
        }
    }
    // The list is applied in turn to one collider, so later entries meet what earlier ones left
    // behind. The negative scale covers mirroring. Entries that do not concern a collider, such as
    // height on a sphere, are useful as well: nothing may change then.
    const std::vector<std::function<void(Collider&)>> changes = {
        [](Collider& c) { c.transform().Translate(vec3(1, 2, 3)); },
        [](Collider& c) { c.transform().SetLocalEulerAngles(vec3(10, 20, 30)); },
        [](Collider& c) { c.transform().SetLocalScale(vec3(2, 0.5f, -1)); },
        [](Collider& c) { c.center = vec3(0.5f, -1, 2); },
        [](Collider& c) {
            if (auto* b = dynamic_cast<BoxCollider*>(&c)) b->size = vec3(3, 1, 2);
            if (auto* s = dynamic_cast<SphereCollider*>(&c)) s->radius = 2;
            if (auto* k = dynamic_cast<CapsuleCollider*>(&c)) k->radius = 0.25f;
        },
        [](Collider& c) {
            if (auto* k = dynamic_cast<CapsuleCollider*>(&c)) k->height = 5;
        },
        [](Collider& c) {
            if (auto* k = dynamic_cast<CapsuleCollider*>(&c)) k->direction = 0;
        },
        [&](Collider&) { parent->transform().SetEulerAngles(vec3(0, 45, 0)); },
        [&](Collider&) { parent->transform().SetLocalScale(vec3(1, 3, 1)); },
        [&](Collider&) { parent->transform().Translate(vec3(4, 0, 0)); },
        [](Collider& c) { c.transform().SetParent(nullptr); },
    };
    for (Collider* c : colliders) {
        // The shape and its cache belong to this one collider, because an update reuses what they
        // hold from the last call.
        WorldShape kept;
        eng::ShapeCache cache;
        // Fills both before the first change, so each update in the loop starts from an older
        // state and not from nothing.
        c->UpdateWorldShape(kept, cache);
        for (size_t k = 0; k < changes.size(); ++k) {
            SCOPED_TRACE("kind " + std::to_string(static_cast<int>(c->shape())) + " change " +
                         std::to_string(k));
            changes[k](*c);
            for (int again = 0; again < 2; ++again) {  // changed, then unchanged
                const eng::Bounds b = c->UpdateWorldShape(kept, cache);
                const WorldShape fresh = c->worldShape();
                // Exact equality and no tolerance: a kept value has to be the very number a full
                // calculation would give, or small differences would decide touching cases
                // differently.
                EXPECT_EQ(kept.center, fresh.center);
                EXPECT_EQ(kept.halfExtents, fresh.halfExtents);
                EXPECT_EQ(kept.radius, fresh.radius);
                EXPECT_EQ(kept.p0, fresh.p0);
                EXPECT_EQ(kept.p1, fresh.p1);
                for (int i = 0; i < 3; ++i) EXPECT_EQ(kept.axis[i], fresh.axis[i]);
                // The update also returns bounds, which must fit the shape it has just written.
                EXPECT_EQ(b.min, fresh.bounds().min);
                EXPECT_EQ(b.max, fresh.bounds().max);
            }
        }
    }
}

// --- shape pairs ----------------------------------------------------------------------------------------

TEST_F(PhysicsTest, ShapePairTable) {
    struct Case {
        const char* name;
        // Functions rather than objects, because the objects have to be created when their case
        // runs and be gone before the next one.
        std::function<GameObject*(PhysicsTest&)> a, b;
        bool overlap;
    };
    auto box = [](vec3 pos, vec3 euler = vec3(0), vec3 size = vec3(1)) {
        return [=](PhysicsTest& t) {
            GameObject* go = t.Box("a", pos, size);
            go->transform().SetEulerAngles(euler);
            return go;
        };
    };
    auto sphere = [](vec3 pos, float r = 0.5f) {
        return [=](PhysicsTest& t) { return t.Sphere("s", pos, r); };
    };
    // Half the height less the radius gives the half length of the core segment: radius 0.5 and
    // height 2 leave a segment from -0.5 to 0.5 with a cap around each end.
    auto capsule = [](vec3 pos, float r, float h, int dir, vec3 euler = vec3(0)) {
        return [=](PhysicsTest& t) {
            GameObject* go = t.Capsule("c", pos, r, h, dir);
            go->transform().SetEulerAngles(euler);
            return go;
        };
    };
    // A unit box whose placement comes from its parent.
    auto childBox = [](vec3 scale, vec3 euler = vec3(0)) {
        return [=](PhysicsTest& t) {
            GameObject* parent = t.Make("parent", vec3(0));
            parent->transform().SetLocalScale(scale);
            parent->transform().SetEulerAngles(euler);
            GameObject* child = t.Box("child", vec3(0));
            // With false the child keeps its local placement, so the parent's scale and turn act
            // on it: scale 2 makes the unit box reach 1.0, and scale 0.5 makes it reach 0.25.
            child->transform().SetParent(&parent->transform(), false);
            return child;
        };
    };
    // About 0.707. A unit box turned by 45 degrees reaches this far from its centre, so against an
    // upright one the limit is 0.5 + 0.707, and the cases lie 0.01 to either side.
    const float diag = std::sqrt(0.5f);  // half diagonal of a unit square
    // Each threshold is tried from both sides where possible. A sphere of 0.5 at (0.8, 0.8) is 0.3
    // * 1.414 = 0.424 from the box corner and overlaps; at 0.9 it is 0.566 away and does not. The
    // diamonds' bounds cross, but their facing sides are 1 apart along the diagonal while the
    // centres are 1.414 apart. For the capsule across the corner, 0.67 * 1.414 - 0.707 = 0.240 is
    // within the radius of 0.25, while 0.68 gives 0.255.
    const std::vector<Case> cases = {
        {"box-box touching faces", box(vec3(0)), box(vec3(1, 0, 0)), true},
        {"box-box apart", box(vec3(0)), box(vec3(1.01f, 0, 0)), false},
        {"box-box rotated corner in", box(vec3(0)), box(vec3(0.5f + diag - 0.01f, 0, 0), vec3(0, 45, 0)),
         true},
        {"box-box rotated corner out", box(vec3(0)), box(vec3(0.5f + diag + 0.01f, 0, 0), vec3(0, 45, 0)),
         false},
        // Bounds overlap, the boxes do not.
        {"box-box diamonds", box(vec3(0), vec3(0, 0, 45)), box(vec3(1, 1, 0), vec3(0, 0, 45)), false},
        // Crossed edges (X-rotated top edge along X, Z-rotated bottom edge along Z): only edge axes separate.
        {"box-box edge on edge", box(vec3(0), vec3(45, 0, 0)),
         box(vec3(0, 2 * diag - 0.01f, 0), vec3(0, 0, 45)), true},
        {"box-box edge near edge", box(vec3(0), vec3(45, 0, 0)),
         box(vec3(0, 2 * diag + 0.01f, 0), vec3(0, 0, 45)), false},
        {"sphere-box near corner in", box(vec3(0)), sphere(vec3(0.8f, 0.8f, 0)), true},
        {"sphere-box near corner out", box(vec3(0)), sphere(vec3(0.9f, 0.9f, 0)), false},
        {"sphere-box touching face", box(vec3(0)), sphere(vec3(0, 0, 1)), true},
        {"sphere-rotated box", box(vec3(0), vec3(0, 0, 45)), sphere(vec3(diag + 0.49f, 0, 0)), true},
        {"sphere-rotated box out", box(vec3(0), vec3(0, 0, 45)), sphere(vec3(diag + 0.51f, 0, 0)), false},
        {"sphere-sphere touching", sphere(vec3(0)), sphere(vec3(0, 1, 0)), true},
        {"sphere-sphere apart", sphere(vec3(0)), sphere(vec3(0, 1.001f, 0)), false},
        {"capsule-sphere touching the cap", capsule(vec3(0), 0.5f, 2, 1), sphere(vec3(0, 1.5f, 0)), true},
        {"capsule-sphere beside the cap", capsule(vec3(0), 0.5f, 2, 1), sphere(vec3(0.9f, 1.2f, 0)), false},
        {"capsule-sphere at the side", capsule(vec3(0), 0.5f, 2, 1), sphere(vec3(0.99f, -0.5f, 0)), true},
        {"capsule-capsule crossing", capsule(vec3(0), 0.5f, 2, 1), capsule(vec3(0, 0, 0.99f), 0.5f, 3, 0),
         true},
        {"capsule-capsule apart", capsule(vec3(0), 0.5f, 2, 1), capsule(vec3(0, 0, 1.01f), 0.5f, 3, 0),
         false},
        {"capsule-box over the top", box(vec3(0)), capsule(vec3(0, 0.74f, 0), 0.25f, 4, 0), true},
        {"capsule-box above the top", box(vec3(0)), capsule(vec3(0, 0.76f, 0), 0.25f, 4, 0), false},
        // Across the corner: the capsule's axis is perpendicular to the diagonal at distance d * sqrt(2).
        {"capsule-box across a corner", box(vec3(0)),
         capsule(vec3(0.67f, 0.67f, 0), 0.25f, 4, 0, vec3(0, 0, -45)), true},
        {"capsule-box past a corner", box(vec3(0)),
         capsule(vec3(0.68f, 0.68f, 0), 0.25f, 4, 0, vec3(0, 0, -45)), false},
        {"parent scale grows a box", childBox(vec3(2)), sphere(vec3(1.49f, 0, 0)), true},
        {"parent scale shrinks a box", childBox(vec3(0.5f)), sphere(vec3(0.76f, 0, 0)), false},
        {"parent rotation turns a box", childBox(vec3(1), vec3(0, 0, 45)), sphere(vec3(diag + 0.49f, 0, 0)),
         true},
        {"parent rotation turns a box out", childBox(vec3(1), vec3(0, 0, 45)),
         sphere(vec3(diag + 0.51f, 0, 0)), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        journal.Clear();
        GameObject* a = c.a(*this);
        GameObject* b = c.b(*this);
        // Asks for the geometry alone. The step below sends the same pair through the full pass,
        // which also has to find it as a candidate.
        EXPECT_EQ(Physics::Overlap(*a->GetComponent<Collider>(), *b->GetComponent<Collider>()), c.overlap);
        // And through the pass, both ways round.
        Probe(a);
        Step();
        // Just the first object has a probe, so a contact writes one line and not two.
        EXPECT_EQ(journal.lines.size(), c.overlap ? 1u : 0u);
        ClearAll();
    }
}

// Independent box-box truth: project the eight corners of both boxes on all fifteen axes.
float BoxSeparation(const WorldShape& a, const WorldShape& b) {
    auto corners = [](const WorldShape& s, vec3* out) {
        // The three low bits of i choose the sign along each axis: i = 5 is binary 101, giving
        // plus, minus, plus. Counting to 8 visits each corner once.
        for (int i = 0; i < 8; ++i)
            out[i] = s.center + s.axis[0] * s.halfExtents[0] * ((i & 1) ? 1.0f : -1.0f) +
                     s.axis[1] * s.halfExtents[1] * ((i & 2) ? 1.0f : -1.0f) +
                     s.axis[2] * s.halfExtents[2] * ((i & 4) ? 1.0f : -1.0f);
    };
    vec3 ca[8], cb[8];
    corners(a, ca);
    corners(b, cb);
    std::vector<vec3> axes;
    // Three face normals of each box and nine products of an edge of one with an edge of the other
    // make fifteen axes. Two boxes are apart exactly when their projections are apart on one of
    // these.
    for (int i = 0; i < 3; ++i) {
        axes.push_back(a.axis[i]);
        axes.push_back(b.axis[i]);
        for (int j = 0; j < 3; ++j) {
            vec3 c = glm::cross(a.axis[i], b.axis[j]);
            // Edges that are nearly parallel give a product too short to normalise reliably.
            // Leaving it out costs nothing, because the face normals cover that case.
            if (glm::length(c) > 1e-4f) axes.push_back(glm::normalize(c));
        }
    }
    float best = -1e30f;
    for (vec3 ax : axes) {
        float minA = 1e30f, maxA = -1e30f, minB = 1e30f, maxB = -1e30f;
        for (int i = 0; i < 8; ++i) {
            minA = std::min(minA, glm::dot(ca[i], ax)), maxA = std::max(maxA, glm::dot(ca[i], ax));
            minB = std::min(minB, glm::dot(cb[i], ax)), maxB = std::max(maxB, glm::dot(cb[i], ax));
        }
        // The larger of the two differences is the gap, whichever box comes first. For A on [0, 1]
        // and B on [1.5, 2] they are 0.5 and -2, so the gap is 0.5. Overlapping intervals give a
        // negative number, and the final maximum is negative just when they overlap on every axis.
        best = std::max(best, std::max(minB - maxA, minA - maxB));
    }
    return best;  // > 0: separated by that much along some axis
}

WorldShape RandomBox(std::mt19937& rng) {
    std::uniform_real_distribution<float> u(-1.0f, 1.0f), size(0.1f, 1.5f);
    // The small w term turns an all-zero draw into the identity rotation. Normalising afterwards
    // makes the matrix columns below unit vectors at right angles, which the projections depend
    // on.
    glm::quat q = glm::normalize(glm::quat(u(rng), u(rng), u(rng), u(rng)) + glm::quat(1e-3f, 0, 0, 0));
    glm::mat3 m = glm::mat3_cast(q);
    WorldShape s;
    s.kind = eng::ColliderShape::Box;
    // Centres within 2 units on each axis and half sizes from 0.1 to 1.5 let both answers come up
    // often.
    s.center = vec3(u(rng), u(rng), u(rng)) * 2.0f;
    for (int i = 0; i < 3; ++i) s.axis[i] = m[i];
    s.halfExtents = vec3(size(rng), size(rng), size(rng));
    return s;
}

TEST(PhysicsShapes, BoxBoxAgreesWithCornerProjection) {
    std::mt19937 rng(1234);
    int checked = 0, overlapping = 0;
    for (int i = 0; i < 4000; ++i) {
        WorldShape a = RandomBox(rng), b = RandomBox(rng);
        float sep = BoxSeparation(a, b);
        // So close to touching, rounding alone may decide, and the two methods could differ
        // without either being wrong.
        if (std::abs(sep) < 1e-3f) continue;  // too close to call for either
        ++checked;
        overlapping += sep < 0;
        ASSERT_EQ(Physics::Overlap(a, b), sep < 0) << "case " << i << " separation " << sep;
    }
    // Both answers must be well represented for the comparison to mean anything.
    EXPECT_GT(overlapping, checked / 5);
    EXPECT_LT(overlapping, checked * 4 / 5);
}

TEST(PhysicsShapes, CapsuleBoxAgreesWithDenseSampling) {
    std::mt19937 rng(99);
    std::uniform_real_distribution<float> u(-1.0f, 1.0f), r(0.05f, 0.6f);
    int checked = 0, overlapping = 0;
    for (int i = 0; i < 1500; ++i) {
        WorldShape box = RandomBox(rng);
        WorldShape cap;
        cap.kind = eng::ColliderShape::Capsule;
        cap.p0 = vec3(u(rng), u(rng), u(rng)) * 3.0f;
        cap.p1 = vec3(u(rng), u(rng), u(rng)) * 3.0f;
        cap.radius = r(rng);
        // Distance from the segment to the box by sampling points on the segment.
        float best = 1e30f;
        // The distance of the whole segment is taken as the smallest over 4001 evenly spaced
        // points, both ends included.
        for (int k = 0; k <= 4000; ++k) {
            vec3 p = cap.p0 + (cap.p1 - cap.p0) * (k / 4000.0f);
            vec3 d = p - box.center;
            float s = 0;
            for (int ax = 0; ax < 3; ++ax) {
                // How far the point sticks out of the box along this axis. A negative value means
                // it is within the slab and adds nothing, so a point inside the box has distance
                // 0.
                float e = std::abs(glm::dot(d, box.axis[ax])) - box.halfExtents[ax];
                if (e > 0) s += e * e;
            }
            best = std::min(best, std::sqrt(s));
        }
        float gap = best - cap.radius;
        // The margin covers the sampling error. The longest segment is 6 * sqrt(3), about 10.4, so
        // samples are at most 0.0026 apart and the true nearest point is within 0.0013 of one of
        // them, less than 0.002.
        if (std::abs(gap) < 2e-3f) continue;
        ++checked;
        overlapping += gap < 0;
        ASSERT_EQ(Physics::Overlap(box, cap), gap < 0) << "case " << i << " gap " << gap;
    }
    EXPECT_GT(overlapping, checked / 5);
    EXPECT_LT(overlapping, checked * 4 / 5);
}

// --- raycasts -------------------------------------------------------------------------------------------

TEST_F(PhysicsTest, RaycastPicksTheNearestLiveColliderTriggersIncluded) {
    Sphere("Far", vec3(0, 0, 10), 0.5f, /*trigger=*/false);
    Box("Near", vec3(0, 0, 5), vec3(1), /*trigger=*/true);
    Capsule("Middle", vec3(0, 0, 7), 0.5f, 2, 1);
    // This box and the next two stand nearer than the expected hit but are disabled, inactive or
    // due for destruction. No step runs after the Destroy, so a requested destruction alone must
    // take an object out of raycasts.
    Box("Disabled", vec3(0, 0, 3))->GetComponent<Collider>()->SetEnabled(false);
    Box("Inactive", vec3(0, 0, 2))->SetActive(false);
    Box("Dying", vec3(0, 0, 1));
    engine().Destroy(engine().Find("Dying"));
    Box("Aside", vec3(3, 0, 1));
    Physics& physics = engine().Service<Physics>();

    eng::RaycastHit hit;
    // The direction has length 2, yet the distance comes back as 4.5 world units, to the front
    // face of the box at z = 5. A distance counted in direction lengths would be 2.25.
    ASSERT_TRUE(physics.Raycast({vec3(0), vec3(0, 0, 2)}, hit));
    EXPECT_EQ(hit.collider->gameObject().Name(), "Near");
    EXPECT_NEAR(hit.distance, 4.5f, 1e-5f);
    EXPECT_NEAR(hit.point.z, 4.5f, 1e-5f);
    EXPECT_NEAR(hit.normal.z, -1.0f, 1e-5f);

    EXPECT_FALSE(physics.Raycast({vec3(0), vec3(0, 0, 1)}, hit, 4.0f));
    ASSERT_TRUE(physics.Raycast({vec3(0), vec3(0, 0, 1)}, hit, 4.5f));  // the limit is inclusive
    // A ray starting inside a collider goes on to the next one.
    ASSERT_TRUE(physics.Raycast({vec3(0, 0, 5), vec3(0, 0, 1)}, hit));
    EXPECT_EQ(hit.collider->gameObject().Name(), "Middle");
    // The ray starts at the centre of Near at z = 5. The side of Middle lies at 7 - 0.5 = 6.5.
    EXPECT_NEAR(hit.distance, 1.5f, 1e-5f);
    // Unusable rays hit nothing.
    EXPECT_FALSE(physics.Raycast({vec3(0), vec3(0)}, hit));
    EXPECT_FALSE(physics.Raycast({vec3(0), vec3(0, 0, 1)}, hit, -1.0f));
    EXPECT_FALSE(physics.Raycast({vec3(0), vec3(0, 0, 1)}, hit, std::nanf("")));
    // A usable ray, but all the objects lie on the other side of its origin.
    EXPECT_FALSE(physics.Raycast({vec3(0), vec3(0, 0, -1)}, hit));
}

TEST_F(PhysicsTest, RaycastHitPointAndNormalPerShape) {
    struct Case {
        const char* name;
        std::function<GameObject*(PhysicsTest&)> make;
        eng::Ray ray;
        float distance;
        vec3 normal;
    };
    const float s = std::sqrt(0.5f);
    // For the turned box the edge facing the ray is at z = -0.707. The ray passes 0.1 beside it
    // and meets the slanted face at z = -0.607, so it travels 4.393; the offset also makes the
    // normal unambiguous. The side capsule has straight walls up to y = 1, so a ray at 0.7 meets
    // the wall at x = -0.5 after 3.5. The end cap of the last one lies at 1.5, and 9 - 1.5 = 7.5.
    const std::vector<Case> cases = {
        {"box face",
         [](PhysicsTest& t) { return t.Box("x", vec3(0), vec3(2, 1, 1)); },
         {vec3(-5, 0, 0), vec3(1, 0, 0)},
         4.0f,
         vec3(-1, 0, 0)},
        {"rotated box edge on",
         [](PhysicsTest& t) {
             GameObject* go = t.Box("x", vec3(0));
             go->transform().SetEulerAngles(vec3(0, 45, 0));
             return go;
         },
         {vec3(0.1f, 0, -5), vec3(0, 0, 1)},
         5.0f - (s - 0.1f),
         vec3(s, 0, -s)},
        {"sphere",
         [](PhysicsTest& t) { return t.Sphere("x", vec3(0, 3, 0), 1.0f); },
         {vec3(0), vec3(0, 1, 0)},
         2.0f,
         vec3(0, -1, 0)},
        {"capsule side",
         [](PhysicsTest& t) { return t.Capsule("x", vec3(0), 0.5f, 3, 1); },
         {vec3(-4, 0.7f, 0), vec3(1, 0, 0)},
         3.5f,
         vec3(-1, 0, 0)},
        {"capsule cap",
         [](PhysicsTest& t) { return t.Capsule("x", vec3(0), 0.5f, 3, 2); },
         {vec3(0, 0, 9), vec3(0, 0, -1)},
         7.5f,
         vec3(0, 0, 1)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GameObject* go = c.make(*this);
        eng::RaycastHit hit;
        ASSERT_TRUE(engine().Service<Physics>().Raycast(c.ray, hit));
        EXPECT_EQ(hit.collider, go->GetComponent<Collider>());
        EXPECT_NEAR(hit.distance, c.distance, 1e-4f);
        EXPECT_NEAR(glm::length(hit.point - c.ray.GetPoint(c.distance)), 0.0f, 1e-4f);
        EXPECT_NEAR(glm::length(hit.normal - c.normal), 0.0f, 1e-4f);
        engine().Destroy(go);
        // Lets the destruction finish, so the next ray meets its own shape alone.
        Step();
    }
}

// --- data -----------------------------------------------------------------------------------------------

TEST_F(PhysicsTest, InstantiateCopiesColliderFieldsAndTheCopyTakesPart) {
    GameObject* tmpl = engine().CreateTemplate("Bullet");
    auto* cap = tmpl->AddComponent<CapsuleCollider>();
    cap->center = vec3(0, 0.5f, 0);
    cap->radius = 0.25f;
    cap->height = 3;
    cap->direction = 2;
    cap->isTrigger = true;
    tmpl->AddComponent<eng::Rigidbody>()->isKinematic = true;
    // The block begins at z = 1.4 and y = 0.4. The copied capsule reaches it just because centre,
    // height and direction came along: it ends at z = 1.5 at a height of 0.5. The block is no
    // trigger, so the contact needs the copied trigger flag too.
    Box("Block", vec3(0, 0.5f, 1.5f), vec3(0.2f), /*trigger=*/false);
    Probe(engine().Find("Block"));

    GameObject* copy = engine().Instantiate(*tmpl);
    auto* c = copy->GetComponent<CapsuleCollider>();
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->center, cap->center);
    EXPECT_EQ(c->radius, 0.25f);
    EXPECT_EQ(c->height, 3.0f);
    EXPECT_EQ(c->direction, 2);
    EXPECT_TRUE(c->isTrigger);
    // The copy has joined the physics service by the time Instantiate returns, before a step has
    // run.
    EXPECT_TRUE(c->registered());
    ASSERT_NE(c->attachedRigidbody(), nullptr);
    EXPECT_TRUE(c->attachedRigidbody()->isKinematic);
    Step();
    // One line and no second: the template has the same shape at the same place but takes no part.
    // The copy bears the template's name.
    EXPECT_EQ(journal.lines, (Lines{"Block<-Bullet"}));
}

}  // namespace

// --- pairs without handlers, fast movers ---------------------------------------------------------------

TEST_F(PhysicsTest, PairsWithoutAHandlerOnEitherSideAreNotTested) {
    // Two overlapping blocks of a field, neither with a handler: no pair. A probe on one side makes
    // the pair count (and begin) from the next pass on; a handler added to a tree by Instantiate too.
    GameObject* a = Box("A", vec3(0));
    GameObject* b = Box("B", vec3(0.5f, 0, 0));
    Step();
    EXPECT_EQ(engine().Service<Physics>().overlappingPairCount(), 0u);
    // Nothing moves here, so the new handler alone has to turn the existing overlap into a pair.
    Probe(b);
    Step();
    EXPECT_EQ(engine().Service<Physics>().overlappingPairCount(), 1u);
    EXPECT_EQ(journal.lines, (Lines{"B<-A"}));
    // A copy of B carries the handler (its kind known to the registry); a copy of A does not.
    eng::RegisterKind<TriggerProbe>("TriggerProbe", {});
    journal.Clear();
    GameObject* b2 = engine().Instantiate(*b);
    b2->SetName("B2");
    // The copies are moved before a step runs, so they are first seen at their final places: B2
    // with A2 around x = 20, and two handlerless copies of A around x = 40.
    b2->transform().SetPosition(vec3(20, 0, 0));
    GameObject* a2 = engine().Instantiate(*a);
    a2->transform().SetPosition(vec3(20.5f, 0, 0));
    GameObject* a3 = engine().Instantiate(*a);
    a3->transform().SetPosition(vec3(40, 0, 0));
    GameObject* a4 = engine().Instantiate(*a);
    a4->transform().SetPosition(vec3(40.5f, 0, 0));
    Step();
    EXPECT_TRUE(b2->HasTriggerHandlers());
    // The pairs are A with B and B2 with A2. The two overlapping copies near x = 40 add nothing.
    EXPECT_EQ(engine().Service<Physics>().overlappingPairCount(), 2u);
    // The last handler removed: the pair is no longer tested.
    engine().Destroy(b->GetComponent<TriggerProbe>());
    // The copied pair remains; A and B still overlap but have lost their handler.
    Step(2);
    EXPECT_EQ(engine().Service<Physics>().overlappingPairCount(), 1u);
}

TEST_F(PhysicsTest, HandlerDetectionFollowsTheKind) {
    struct Plain : eng::Component {};
    // Overrides nothing itself; it counts as a handler through what it inherits from TriggerProbe.
    struct Derived : TriggerProbe {};
    EXPECT_FALSE(eng::Component::OverridesTriggerEnter<Plain>());
    EXPECT_FALSE(eng::Component::OverridesTriggerEnter<BoxCollider>());
    EXPECT_TRUE(eng::Component::OverridesTriggerEnter<TriggerProbe>());
    EXPECT_TRUE(eng::Component::OverridesTriggerEnter<Derived>());
    GameObject* go = Make("G", vec3(0));
    EXPECT_FALSE(go->HasTriggerHandlers());
    go->AddComponent<Plain>();
    go->AddComponent<BoxCollider>();
    // Plain components and colliders do not make the object a handler. The answer changes just
    // when the component with the inherited callback is added.
    EXPECT_FALSE(go->HasTriggerHandlers());
    go->AddComponent<Derived>();
    EXPECT_TRUE(go->HasTriggerHandlers());
}

class FastMoverTest : public PhysicsTest {
public:
    // A row of thin trigger blocks along z (the lane), each with a handler, and a bullet that moves
    // `speed` units per second along +z from z = -1.
    struct Mover : eng::Component {
        float speed = 0;
        // The distance per frame is speed times the frame time, so a test sets the length of a
        // jump through either.
        void Update() override { transform().Translate(vec3(0, 0, speed * eng::Time::deltaTime())); }
    };
    Mover* Lane(float speed, bool continuous, vec3 bulletSize = vec3(0.3f), bool sphere = false) {
        // The blocks stand at z = 2, 5, 8, 11 and 14 and are 0.2 thick. They have lower ids than
        // the bullet and are too far apart to touch each other.
        for (int i = 0; i < 5; ++i)
            Probe(Box("Block" + std::to_string(i), vec3(0, 0, 2.0f + 3.0f * i), vec3(1, 1, 0.2f)));
        // The sphere takes half the box's x size as its radius, so both bullets are 0.3 wide.
        GameObject* bullet = sphere ? Sphere("Bullet", vec3(0, 0, -1), bulletSize.x * 0.5f)
                                    : Box("Bullet", vec3(0, 0, -1), bulletSize);
        auto* rb = bullet->AddComponent<eng::Rigidbody>();
        rb->collisionDetectionMode =
            continuous ? eng::CollisionDetectionMode::Continuous : eng::CollisionDetectionMode::Discrete;
        auto* m = bullet->AddComponent<Mover>();
        m->speed = speed;
        return m;
    }
    // The blocks the bullet met, in the order their contacts were delivered to them.
    Lines Hits() const {
        Lines out;
        // Lines such as "Block2<-Bullet" are cut at the arrow. The search at position 0 tests for
        // a prefix, so lines written by the bullet itself are skipped.
        for (const std::string& l : journal.lines)
            if (l.rfind("Block", 0) == 0) out.push_back(l.substr(0, l.find('<')));
        return out;
    }
};

TEST_F(FastMoverTest, AContinuousMoverMeetsEveryBlockOnItsPathInPathOrder) {
    const Lines all{"Block0", "Block1", "Block2", "Block3", "Block4"};
    struct Case {
        float speed;
        double dt;
        bool sphere;
    };
    // From slow (never sweeping) to crossing the whole lane in one frame; boxes and spheres.
    for (const Case& c : {Case{10, 1.0 / 60, false}, Case{60, 1.0 / 60, false}, Case{10, 0.25, false},
                          Case{200, 0.1, false}, Case{10, 0.25, true}, Case{500, 0.1, true}}) {
        SCOPED_TRACE(testing::Message() << "speed " << c.speed << " dt " << c.dt << " sphere " << c.sphere);
        Lane(c.speed, true, vec3(0.3f), c.sphere);
        // Enough frames for about 20 units, and one more. The last block is 15 units from the
        // start, and with 10 units per second at 0.25 s this gives 9 frames.
        const int frames = static_cast<int>(std::ceil(20.0 / (c.speed * c.dt))) + 1;
        Step(frames, c.dt);
        EXPECT_EQ(Hits(), all);
        journal.Clear();
        ClearAll();
    }
}

TEST_F(FastMoverTest, ADiscreteMoverJumpsAndAFirstPlacementIsNoPath) {
    // Discrete: 10 units a frame lands between blocks and meets none of them.
    Mover* m = Lane(400, false);
    // The bullet lands at z = 9, 19 and 29. At 9 it fills 8.85 to 9.15, clear of the block that
    // ends at 8.1 and the one that begins at 10.9.
    Step(3, 0.025);
    EXPECT_TRUE(Hits().empty());
    ClearAll();
    journal.Clear();
    // Continuous, but placed by code while inactive: enabling it is a first placement, not a path.
    m = Lane(0, true);
    m->gameObject().SetActive(false);
    Step();
    // The straight line from z = -1 to here runs through all five blocks, so treating the
    // placement as movement would report every one of them. Speed 0 keeps the mover from adding a
    // path of its own.
    m->transform().SetPosition(vec3(0, 0, 30));
    m->gameObject().SetActive(true);
    Step(2);
    EXPECT_TRUE(Hits().empty());
}

TEST_F(FastMoverTest, ABulletRemovedAtItsFirstBlockMeetsNoFurtherOne) {
    Mover* m = Lane(400, true);
    Probe(&m->gameObject())->action = [m](Collider&) { eng::Engine::Get().Destroy(&m->gameObject()); };
    // One frame covers 40 units, the whole lane, so all five contacts belong to the same dispatch.
    // The bullet removes itself when told of the first block, and the other four must then be
    // dropped.
    Step(2, 0.1);
    EXPECT_EQ(Hits(), (Lines{"Block0"}));
}

TEST(SweepTest, SweptPairsTable) {
    auto box = [](vec3 c, vec3 half) {
        WorldShape s;
        s.kind = eng::ColliderShape::Box;
        s.center = c;
        s.halfExtents = half;
        return s;
    };
    auto sphere = [](vec3 c, float r) {
        WorldShape s;
        s.kind = eng::ColliderShape::Sphere;
        s.center = c;
        s.radius = r;
        return s;
    };
    auto capsule = [](vec3 p0, vec3 p1, float r) {
        WorldShape s;
        s.kind = eng::ColliderShape::Capsule;
        s.p0 = p0;
        s.p1 = p1;
        s.center = 0.5f * (p0 + p1);
        s.radius = r;
        return s;
    };
    // Each shape is given where it ends up, and its motion is the way it came: centre z = 10 with
    // motion 20 started at -10. The time is the fraction of that motion at which the two first
    // touch.
    struct Case {
        const char* name;
        WorldShape a;
        vec3 motionA;
        WorldShape b;
        vec3 motionB;
        bool met;
        float when;  // checked when met
    };
    const vec3 h(0.1f);
    // The box from z = -10 touches when its centre is at -0.6, after 9.4 of 20 units, hence 0.47.
    // Two boxes closing from 10 apart have 9.8 to go at a joint 20 units, hence 0.49. Equal
    // motions cancel out, so the gap of 0.3 stays. The passing diagonal reaches the box's depth at
    // 0.225 of its way, when x is already 0.9 and beyond the 0.6 needed. Without any motion, an
    // overlap is reported at 1, the end of the step.
    const Case cases[] = {
        {"box through box", box({0, 0, 10}, h), {0, 0, 20}, box({0, 0, 0}, vec3(0.5f)), {}, true, 0.47f},
        {"box beside box", box({2, 0, 10}, h), {0, 0, 20}, box({0, 0, 0}, vec3(0.5f)), {}, false, 0},
        {"box stops short", box({0, 0, -1}, h), {0, 0, 5}, box({0, 0, 0}, vec3(0.5f)), {}, false, 0},
        {"both move, same way", box({0, 0, 10}, h), {0, 0, 20}, box({0, 0, 10.5f}, h), {0, 0, 20}, false, 0},
        {"both move, towards", box({0, 0, 5}, h), {0, 0, 10}, box({0, 0, -5}, h), {0, 0, -10}, true, 0.49f},
        {"diagonal through a corner",
         box({3, 0, 3}, h),
         {4, 0, 4},
         box({0, 0, 0}, vec3(0.5f)),
         {},
         true,
         0.1f},
        {"diagonal past a corner", box({4, 0, 2.5f}, h), {4, 0, 4}, box({0, 0, 0}, vec3(0.5f)), {}, false, 0},
        {"sphere through box",
         sphere({0, 0, 10}, 0.1f),
         {0, 0, 20},
         box({0, 0, 0}, vec3(0.5f)),
         {},
         true,
         0.47f},
        {"box through sphere", box({0, 0, 10}, h), {0, 0, 20}, sphere({0, 0, 0}, 0.5f), {}, true, 0.47f},
        {"capsule through box",
         capsule({0, -0.2f, 10}, {0, 0.2f, 10}, 0.1f),
         {0, 0, 20},
         box({0, 0, 0}, vec3(0.5f)),
         {},
         true,
         0.47f},
        {"capsule beside box",
         capsule({2, -0.2f, 10}, {2, 0.2f, 10}, 0.1f),
         {0, 0, 20},
         box({0, 0, 0}, vec3(0.5f)),
         {},
         false,
         0},
        {"resting overlap", box({0, 0, 0}, h), {}, box({0, 0, 0.2f}, h), {}, true, 1.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Starts outside the range of valid fractions, so a met pair that left it unset would fail
        // the check below.
        float when = -1;
        EXPECT_EQ(eng::SweptOverlap(c.a, c.motionA, c.b, c.motionB, &when), c.met);
        if (c.met) {
            EXPECT_NEAR(when, c.when, 0.01f);
        }
    }
}
