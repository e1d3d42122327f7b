/*
 * Pins down how Event treats duplicate handlers, removal, dead targets and changes made during a
 * raise. Free functions write to the list behind g_calls, which SetUp points at the fixture's own
 * vector; Listener components record into themselves.
 */
#include <gtest/gtest.h>

#include "engine/core/Event.h"
#include "tests/support/EngineFixture.h"

namespace {

std::vector<std::string>* g_calls = nullptr;
void FreeA(int v) {
    g_calls->push_back("A" + std::to_string(v));
}
void FreeB(int v) {
    g_calls->push_back("B" + std::to_string(v));
}

class Listener : public eng::Component {
public:
    void OnValue(int v) { calls.push_back(v); }
    // The sign tells the two methods apart: after a raise with 5, -5 can only have come from here.
    void Other(int v) { calls.push_back(-v); }
    std::vector<int> calls;
};

class EventTest : public test::EngineTest {
protected:
    void SetUp() override { g_calls = &calls; }
    std::vector<std::string> calls;
};

TEST_F(EventTest, RemoveThenAddNeverDoublesAHandler) {
    eng::Event<int> e;
    for (int i = 0; i < 3; ++i) {
        // On the first pass nothing is registered yet, so removing an unknown handler must do
        // nothing.
        e.Remove(&FreeA);
        e.Add(&FreeA);
    }
    e.Raise(1);
    EXPECT_EQ(calls, std::vector<std::string>{"A1"});
}

TEST_F(EventTest, AddTwiceCallsTwiceAndRemoveTakesTheLastMatch) {
    eng::Event<int> e;
    e.Add(&FreeA);
    e.Add(&FreeB);
    e.Add(&FreeA);
    // Takes the second A out of A, B, A. Removing the first would leave B before A and give B2,
    // A2.
    e.Remove(&FreeA);
    e.Raise(2);
    EXPECT_EQ(calls, (std::vector<std::string>{"A2", "B2"}));
}

TEST_F(EventTest, MemberHandlersCompareByObjectAndMethod) {
    auto* a = engine().CreateObject("a")->AddComponent<Listener>();
    auto* b = engine().CreateObject("b")->AddComponent<Listener>();
    eng::Event<int> e;
    e.Add(a, &Listener::OnValue);
    e.Add(a, &Listener::Other);
    e.Add(b, &Listener::OnValue);
    e.Remove(a, &Listener::OnValue);
    e.Raise(5);
    EXPECT_EQ(a->calls, std::vector<int>{-5});
    EXPECT_EQ(b->calls, std::vector<int>{5});
}

TEST_F(EventTest, RaiseWalksASnapshotAndSkipsDeadTargets) {
    auto* dead = engine().CreateObject("dead")->AddComponent<Listener>();
    eng::Event<int> e;
    e.Add(dead, &Listener::OnValue);
    engine().Destroy(&dead->gameObject());
    Step();  // freed: a raise must not touch it
    int lateCalls = 0;
    e.Add("adder", [&](int) { e.Add("late", [&](int) { ++lateCalls; }); });
    e.Raise(1);
    EXPECT_EQ(lateCalls, 0);  // added during the raise: not in this one
    // Without the adder, the second raise reaches just the late handler added by the first.
    e.Remove("adder");
    e.Raise(1);
    EXPECT_EQ(lateCalls, 1);
}

}  // namespace
