/*
 * Plays the Popup controller on an object with two event recorders and checks which state runs,
 * which events arrive and what gets logged. Tests act through Play, SetTrigger or the parameter
 * setters, which take effect at once, while events are delivered only as frames are stepped. The
 * recorded strings then tell which events were passed, and in what order. Further tests cover
 * enabling and disabling, destruction, missing or empty controllers, documents the loader must
 * reject, and an animator set up from data and cloned.
 */
#include <gtest/gtest.h>

#include "engine/EngineKinds.h"
#include "engine/animation/Animator.h"
#include "engine/assets/Assets.h"
#include "engine/data/Fields.h"
#include "engine/render/Renderers.h"
#include "engine/world/ComponentRegistry.h"
#include "tests/support/EngineFixture.h"

using eng::Animator;
using eng::AnimatorController;
using nlohmann::json;

namespace {

// Records every animation event it receives as "<function>:<string or int>".
class Recorder : public eng::Component, public eng::AnimationEventReceiver {
public:
    std::vector<std::string> got;
    // Optional hook, run after the event has been recorded, that lets a test act on the animator
    // from inside the event pass.
    std::function<void(std::string_view, const eng::AnimationEventArgs&)> also;
    void OnAnimationEvent(std::string_view function, const eng::AnimationEventArgs& args) override {
        // The string parameter wins when there is one, and the integer is used only if it is
        // empty. Hence "OnHalf:x" but "OnShown:7".
        got.push_back(std::string(function) + ":" +
                      (args.stringParameter.empty() ? std::to_string(args.intParameter)
                                                    : std::string(args.stringParameter)));
        if (also) also(function, args);
    }
};

// The two recorders stand on either side of the animator on the same object, so a test can see
// that an event reaches receivers both before and after it.
class AnimatorTest : public test::EngineTest {
protected:
    AnimatorTest() {
        eng::RegisterEngineKinds();
        // The root folder has to be set before the load below, which finds the controller by name
        // under it.
        engine().Service<eng::Assets>().SetRoot(std::filesystem::path(MS_TEST_FIXTURES_DIR) / "media");
        controller = engine().Service<eng::Assets>().Load<AnimatorController>("Popup");
        go = engine().CreateBuilding("Popup");
        recorder = go->AddComponent<Recorder>();
        animator = go->AddComponent<Animator>();
        animator->runtimeAnimatorController = controller;
        second = go->AddComponent<Recorder>();
        engine().FinishBuilding(go);
    }
    // Steps whole frames of 1/60 s until `seconds` of game time have passed.
    void Advance(double seconds) { StepSeconds(seconds); }

    std::shared_ptr<AnimatorController> controller;
    eng::GameObject* go = nullptr;
    Recorder* recorder = nullptr;
    Recorder* second = nullptr;
    Animator* animator = nullptr;
};

TEST_F(AnimatorTest, StringToHashIsFnv1aAndStable) {
    // Evaluated while compiling, so StringToHash has to stay constexpr. The 32-bit hashes are kept
    // in a signed int, and the ones here lie above 0x7FFFFFFF, so they turn negative; hence the
    // casts.
    static_assert(Animator::StringToHash("") == static_cast<int>(0x811C9DC5u));
    EXPECT_EQ(Animator::StringToHash("a"), static_cast<int>(0xE40C292Cu));
    EXPECT_EQ(Animator::StringToHash("foobar"), static_cast<int>(0xBF9CF968u));
    // Hashes the characters, not the pointer: a string put together at run time matches the
    // literal. The next check shows that upper and lower case differ.
    EXPECT_EQ(Animator::StringToHash("FadeIn"), Animator::StringToHash(std::string("Fade") + "In"));
    EXPECT_NE(Animator::StringToHash("FadeIn"), Animator::StringToHash("Fadein"));
}

TEST_F(AnimatorTest, ControllerLoadsFromItsFile) {
    ASSERT_NE(controller, nullptr);
    ASSERT_EQ(controller->states().size(), 4u);
    EXPECT_EQ(controller->states()[controller->defaultState()].name, "FadeIn");
    EXPECT_EQ(controller->states()[0].events.size(), 2u);
    EXPECT_TRUE(controller->states()[1].loop);
    // A hash of the name with its layer in front finds the state too. The result is an index into
    // states(), here that of the looping state.
    EXPECT_EQ(controller->FindState(Animator::StringToHash("Base Layer.Idle")), 1);
    EXPECT_EQ(controller->parameters().size(), 5u);
    EXPECT_EQ(controller->transitions().size(), 2u);
}

TEST_F(AnimatorTest, DefaultStatePlaysAndEventsFireAtTheirTimes) {
    EXPECT_TRUE(animator->GetCurrentAnimatorStateInfo(0).IsName("FadeIn"));
    Advance(0.2);
    EXPECT_TRUE(recorder->got.empty());
    Advance(0.05);  // 0.25 s: exactly the event's time
    EXPECT_EQ(recorder->got, (std::vector<std::string>{"OnHalf:x"}));
    EXPECT_EQ(second->got, recorder->got) << "every receiver on the object gets the event";
    // By now 1.25 s have passed in a state of 0.5 s, so the normalized time is about 2.5. It is
    // not clamped at 1, while the event at 0.25 s is not sent again.
    Advance(1.0);
    EXPECT_EQ(recorder->got, (std::vector<std::string>{"OnHalf:x", "OnShown:7"}));
    const auto info = animator->GetCurrentAnimatorStateInfo(0);
    EXPECT_EQ(info.shortNameHash, Animator::StringToHash("FadeIn"));
    EXPECT_GT(info.normalizedTime, 1.0f) << "a finished state holds and counts on";
    EXPECT_FLOAT_EQ(info.length, 0.5f);
}

TEST_F(AnimatorTest, OneLargeStepDeliversEveryEventItPasses) {
    // One frame of 2 s runs over the whole state. Both events have to arrive, in time order,
    // although no frame ended near either of them.
    Step(1, 2.0);
    EXPECT_EQ(recorder->got, (std::vector<std::string>{"OnHalf:x", "OnShown:7"}));
    Step(1, 2.0);
    EXPECT_EQ(recorder->got.size(), 2u) << "a non-looping state fires each event once";
}

TEST_F(AnimatorTest, ALoopingStateFiresItsEventsEveryLoop) {
    animator->Play("Idle");
    // Idle lasts 1 s, with beats at 0 and 0.5 s. The beat at 0 counts because a freshly played
    // state includes its start time.
    Step(1, 3.2);  // loops 0..3: beats at 0, .5, 1, 1.5, 2, 2.5, 3
    EXPECT_EQ(recorder->got, (std::vector<std::string>{"OnBeat:0", "OnBeat:1", "OnBeat:0", "OnBeat:1",
                                                       "OnBeat:0", "OnBeat:1", "OnBeat:0"}));
    recorder->got.clear();
    // The new pass takes up after 3.2 s, so no beat is sent twice.
    Advance(0.9);  // 3.2 -> 4.1: beats at 3.5 and 4.0
    EXPECT_EQ(recorder->got, (std::vector<std::string>{"OnBeat:1", "OnBeat:0"}));
    // The loop count stays in the normalized time: 4.1 means four full loops and a tenth of the
    // fifth. The tolerance is a little more than one frame of 1/60 s.
    EXPECT_NEAR(animator->GetCurrentAnimatorStateInfo(0).normalizedTime, 4.1f, 0.02f);
}

TEST_F(AnimatorTest, AHugeStepOverATinyLoopIsCapped) {
    animator->Play("Idle");
    Step(1, 1e6);
    // Without the cap, a million loops would send about two million events. 2 * kMaxLoopsPerStep -
    // 1 is what one loop fewer than the cap, at two beats each, plus a single beat add up to.
    EXPECT_EQ(recorder->got.size(), static_cast<size_t>(2 * Animator::kMaxLoopsPerStep - 1));
}

TEST_F(AnimatorTest, PlayByHashOrNameAtANormalizedTime) {
    const int idle = Animator::StringToHash("Idle");
    // The arguments are the state's hash, the layer and the normalized start time. The state is
    // current at once, without a Step.
    animator->Play(idle, 0, 0.5f);
    EXPECT_EQ(animator->GetCurrentStateHash(), idle);
    auto info = animator->GetCurrentAnimatorStateInfo(0);
    EXPECT_TRUE(info.IsName("Idle"));
    EXPECT_TRUE(info.IsName("Base Layer.Idle"));
    EXPECT_FALSE(info.IsName("FadeIn"));
    EXPECT_FLOAT_EQ(info.normalizedTime, 0.5f);
    // The pass from 0.5 to 0.51 s includes its lower end because the state was just started there;
    // the beat at 0 was skipped over and is not sent.
    Step(1, 0.01);
    EXPECT_EQ(recorder->got, (std::vector<std::string>{"OnBeat:1"})) << "an event at the start time fires";

    animator->Play(Animator::StringToHash("Base Layer.Pressed"));
    // The state was asked for by its name with the layer, yet the current hash is that of the
    // short name.
    EXPECT_EQ(animator->GetCurrentStateHash(), Animator::StringToHash("Pressed"));

    // Three calls that must fail: an unknown hash, an unknown name and a layer that is not there.
    // Each one logs a warning and leaves Pressed playing.
    animator->Play(Animator::StringToHash("Nowhere"));
    animator->Play("Nowhere");
    animator->Play(idle, 3);
    EXPECT_EQ(animator->GetCurrentStateHash(), Animator::StringToHash("Pressed"));
    EXPECT_EQ(log().CountContaining("no state"), 2);
    EXPECT_TRUE(log().Contains("layer 3 does not exist"));
    // Asking about a layer that does not exist gives an info with hash 0.
    EXPECT_EQ(animator->GetCurrentAnimatorStateInfo(1).shortNameHash, 0);
}

TEST_F(AnimatorTest, TriggersFollowTransitionsOrWait) {
    // "Pressed" leads from any state: it plays at once and is consumed.
    animator->SetTrigger("Pressed");
    // The transition is taken inside SetTrigger, so no frame has to be stepped first.
    EXPECT_TRUE(animator->GetCurrentAnimatorStateInfo(0).IsName("Pressed"));
    EXPECT_FALSE(animator->IsTriggerSet("Pressed"));

    // "Close" leads only from Idle: set elsewhere it waits, and fires once Idle plays.
    animator->SetTrigger("Close");
    EXPECT_TRUE(animator->GetCurrentAnimatorStateInfo(0).IsName("Pressed"));
    EXPECT_TRUE(animator->IsTriggerSet("Close"));
    // Entering Idle looks at the waiting triggers right away, so the state moves on to Closed
    // within this one call and uses up the trigger.
    animator->Play("Idle");
    EXPECT_TRUE(animator->GetCurrentAnimatorStateInfo(0).IsName("Closed"));
    EXPECT_FALSE(animator->IsTriggerSet("Close"));

    animator->SetTrigger("Close");
    // Takes back a trigger that is still waiting, so Idle, entered next, has nothing to follow and
    // stays.
    animator->ResetTrigger("Close");
    animator->Play("Idle");
    EXPECT_TRUE(animator->GetCurrentAnimatorStateInfo(0).IsName("Idle"));
}

TEST_F(AnimatorTest, ParametersKeepTheirTypesAndDefaults) {
    // These values come from the controller's own defaults, as nothing has been set yet.
    EXPECT_TRUE(animator->GetBool("Highlighted"));
    EXPECT_FLOAT_EQ(animator->GetFloat("Speed"), 1.5f);
    EXPECT_EQ(animator->GetInteger("Count"), 0);
    animator->SetBool("Highlighted", false);
    animator->SetFloat("Speed", 3);
    animator->SetInteger("Count", 4);
    EXPECT_FALSE(animator->GetBool("Highlighted"));
    EXPECT_FLOAT_EQ(animator->GetFloat("Speed"), 3.0f);
    EXPECT_EQ(animator->GetInteger("Count"), 4);

    animator->SetTrigger("Missing");
    // Count is an integer. The wrong setter warns and must leave the 4 alone rather than turn it
    // into 1.
    animator->SetBool("Count", true);
    EXPECT_TRUE(log().Contains("parameter 'Missing' does not exist"));
    EXPECT_TRUE(log().Contains("parameter 'Count' is a int, not a bool"));
    EXPECT_EQ(animator->GetInteger("Count"), 4);

    // Becoming enabled again starts over.
    go->SetActive(false);
    go->SetActive(true);
    // Both the parameters and the state fall back to the controller's defaults, so the 4 set
    // before is gone.
    EXPECT_EQ(animator->GetInteger("Count"), 0);
    EXPECT_TRUE(animator->GetCurrentAnimatorStateInfo(0).IsName("FadeIn"));
}

TEST_F(AnimatorTest, SpeedTimeScaleAndUnscaledTime) {
    animator->speed = 2;
    // At speed 2, 0.125 s of game time are 0.25 s of the state, just enough to reach OnHalf.
    Advance(0.125);
    EXPECT_EQ(recorder->got, (std::vector<std::string>{"OnHalf:x"}));

    // Starts between two beats, so anything recorded from here on comes from time that really
    // passed.
    animator->Play("Idle", 0, 0.25f);
    recorder->got.clear();
    engine().SetTimeScale(0);
    Advance(1.0);
    EXPECT_TRUE(recorder->got.empty());
    EXPECT_FLOAT_EQ(animator->GetCurrentAnimatorStateInfo(0).normalizedTime, 0.25f);

    animator->useUnscaledTime = true;
    animator->speed = 1;
    // With unscaled time the animator runs although the time scale is still 0: from 0.25 to 0.55 s
    // it passes only the beat at 0.5.
    Advance(0.3);
    EXPECT_EQ(recorder->got, (std::vector<std::string>{"OnBeat:1"}));

    animator->speed = -1;  // counts as 0
    Advance(1.0);
    // Standing at 0.55 s, a second forwards would pass the beats at 1.0 and 1.5, and a second
    // backwards those at 0.5 and 0. Neither happens.
    EXPECT_EQ(recorder->got.size(), 1u);
}

TEST_F(AnimatorTest, AReceiverThatChangesStateCutsThePassShort) {
    recorder->also = [this](std::string_view function, const eng::AnimationEventArgs& args) {
        if (function == "OnHalf") {
            EXPECT_EQ(args.animator, animator);
            EXPECT_EQ(args.stateName, "FadeIn");
            EXPECT_FLOAT_EQ(args.time, 0.25f);
            // Changes the state in the middle of the pass. The 2 s step would also have reached
            // OnShown, but that event belongs to the state just left.
            animator->Play("Pressed");
        }
    };
    Step(1, 2.0);
    // The event under way still reaches every receiver; the rest of the old state's pass is dropped.
    EXPECT_EQ(recorder->got, (std::vector<std::string>{"OnHalf:x"}));
    EXPECT_EQ(second->got, (std::vector<std::string>{"OnHalf:x"}));
    EXPECT_TRUE(animator->GetCurrentAnimatorStateInfo(0).IsName("Pressed"));
}

// Plays a state from its own OnEnable, before the animator (later on the object) is enabled.
class Shower : public eng::Component {
public:
    Animator* animator = nullptr;
    // Runs when the popup is built and again each time it is activated, so the test can play Idle
    // on both occasions.
    void OnEnable() override {
        if (animator) animator->Play("Idle");
    }
};

TEST_F(AnimatorTest, APlayFromAnEarlierOnEnableSurvivesTheAnimatorStartingOver) {
    go->SetActive(false);
    eng::GameObject* popup = engine().CreateBuilding("Shown");
    auto* shower = popup->AddComponent<Shower>();
    auto* a = popup->AddComponent<Animator>();
    a->runtimeAnimatorController = controller;
    // Has to be set before FinishBuilding, which runs OnEnable; with a null pointer Shower would
    // do nothing.
    shower->animator = a;
    engine().FinishBuilding(popup);
    EXPECT_TRUE(a->GetCurrentAnimatorStateInfo(0).IsName("Idle"));
    popup->SetActive(false);
    // Leaves another state behind while the object is inactive. Idle afterwards can then only come
    // from Shower's OnEnable, not from the old state or the default FadeIn.
    a->Play("Pressed");
    popup->SetActive(true);
    EXPECT_TRUE(a->GetCurrentAnimatorStateInfo(0).IsName("Idle"));
}

TEST_F(AnimatorTest, ADisabledAnimatorStandsStill) {
    animator->SetEnabled(false);
    Advance(1.0);
    EXPECT_TRUE(recorder->got.empty());
    animator->SetEnabled(true);
    // Starting from 0, 0.3 s reach only OnHalf at 0.25 s. Had the disabled second counted, OnShown
    // would have come as well.
    Advance(0.3);
    EXPECT_EQ(recorder->got, (std::vector<std::string>{"OnHalf:x"}));
}

TEST_F(AnimatorTest, AnEventWithoutReceiversWarnsOnce) {
    eng::GameObject* lone = engine().CreateObject("Lone");
    auto* a = lone->AddComponent<Animator>();
    a->runtimeAnimatorController = controller;
    a->Play("Idle");
    // Several beats go by in 2 s, and there is no receiver for any of them, yet the warning must
    // not repeat for each.
    Advance(2.0);
    EXPECT_EQ(log().CountContaining("has no receiver"), 1);
}

TEST_F(AnimatorTest, ADestroyedAnimatorLeavesTheService) {
    EXPECT_EQ(engine().Service<eng::AnimatorSystem>().ActiveCount(), 1u);
    engine().Destroy(go);
    Step();
    // The count is checked after a Step, so the test does not depend on the animator leaving
    // within the Destroy call itself.
    EXPECT_EQ(engine().Service<eng::AnimatorSystem>().ActiveCount(), 0u);
    Step(3);  // nothing dangles
}

TEST_F(AnimatorTest, WithoutAControllerCallsWarnAndDoNothing) {
    animator->runtimeAnimatorController = nullptr;
    animator->SetTrigger("Pressed");
    animator->Play("Idle");
    Step();
    EXPECT_EQ(animator->GetCurrentStateHash(), 0);
    // One warning each for SetTrigger and Play. The stepped frame adds none, so an animator
    // without a controller does not fill the log.
    EXPECT_EQ(log().CountContaining("no controller"), 2);
}

TEST_F(AnimatorTest, AControllerWithoutStatesPlaysNothing) {
    // A controller made directly, not loaded, may have no states; the loader itself turns an empty
    // list down. Code that looks up the default state has to cope with both.
    animator->runtimeAnimatorController = std::make_shared<AnimatorController>();
    animator->SetTrigger("Pressed");
    animator->Play("Idle");
    Step(3);
    EXPECT_EQ(animator->GetCurrentStateHash(), 0);
    EXPECT_TRUE(log().Contains("parameter 'Pressed' does not exist"));
}

TEST_F(AnimatorTest, MalformedControllersNameTheKey) {
    struct Case {
        const char* doc;
        const char* error;
    };
    // The documents are valid JSON with wrong contents, as json::parse would throw on anything
    // else. "lenght" is misspelled on purpose: an unknown key must be reported, not skipped.
    const Case cases[] = {
        {R"({})", "states: missing"},
        {R"({"states": []})", "non-empty array"},
        {R"({"states": [{"name": "A", "lenght": 1}]})", "states[0].lenght: unknown key"},
        {R"({"states": [{"name": "A"}, {"name": "A"}]})", "listed twice"},
        {R"({"states": [{"name": "A", "length": -1}]})", "cannot be negative"},
        {R"({"states": [{"name": "A", "length": 0.5, "events": [{"time": 0.7, "function": "F"}]}]})",
         "states[0].events[0].time: time 0.7 lies outside"},
        {R"({"states": [{"name": "A", "events": [{"time": 0}]}]})", "function: missing"},
        {R"({"states": [{"name": "A"}], "defaultState": "B"})", "no state is named 'B'"},
        {R"({"states": [{"name": "A"}], "parameters": [{"name": "P", "type": "string"}]})",
         "unknown value 'string'"},
        {R"({"states": [{"name": "A"}], "parameters": [{"name": "P", "type": "bool"}],
             "transitions": [{"trigger": "P", "to": "A"}]})",
         "is a bool, not a trigger"},
        {R"({"states": [{"name": "A"}], "parameters": [{"name": "P", "type": "trigger"}],
             "transitions": [{"trigger": "P", "to": "B"}]})",
         "transitions[0].to: no state is named 'B'"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.doc);
        std::string error;
        EXPECT_EQ(AnimatorController::FromJson(json::parse(c.doc), error), nullptr);
        EXPECT_NE(error.find(c.error), std::string::npos) << error;
    }
}

TEST_F(AnimatorTest, DataNamesTheControllerAndAClonePlaysIt) {
    const eng::ComponentKind* kind = eng::ComponentRegistry::ByName("Animator");
    ASSERT_NE(kind, nullptr);
    // Recorder exists only in this test, so it is registered under a name of its own before the
    // object carrying it is cloned.
    eng::RegisterKind<Recorder>("TestRecorder", {});
    // The resolver the fields use to turn a name into an asset: it passes the wanted type and the
    // name on to the Assets service.
    eng::LoadContext ctx("scene.json", [this](std::type_index k, const std::string& n) {
        return engine().Service<eng::Assets>().Load(k, n);
    });
    eng::GameObject* other = engine().CreateBuilding("Other");
    auto* a = other->AddComponent<Animator>();
    other->AddComponent<Recorder>();
    kind->FindField("controller")->read(*a, "Popup", ctx);
    kind->FindField("speed")->read(*a, 2, ctx);
    // The very object the fixture loaded, not a second copy: loading by the same name gives the
    // same controller.
    EXPECT_EQ(a->runtimeAnimatorController, controller);
    engine().FinishBuilding(other);

    eng::GameObject* copy = engine().Instantiate(*other);
    auto* b = copy->GetComponent<Animator>();
    EXPECT_EQ(b->runtimeAnimatorController, controller);
    EXPECT_EQ(b->speed, 2.0f);
    // At the copied speed of 2 this is 0.3 s of FadeIn, past OnHalf at 0.25 s. At speed 1 the
    // event would not have come yet.
    Advance(0.15);
    EXPECT_EQ(copy->GetComponent<Recorder>()->got, (std::vector<std::string>{"OnHalf:x"}));
}

}  // namespace
