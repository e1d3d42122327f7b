// The fire-rate gate: its panel, its number, and the interval it gives when the runner passes.
#include <string>

#include <gtest/gtest.h>

#include "engine/render/Text3D.h"
#include "engine/tween/Tween.h"
#include "gameplay/run/FireRate.h"
#include "tests/gameplay/run/RunFixture.h"

namespace {

using glm::vec3;

// Tests here set Rate and _dmg only after MakeGate returns, because enabling a gate draws both at
// random and would overwrite earlier values.
class GateTest : public runtest::RunTest {
protected:
    GateTest() {
        // A material of its own, distinct from green and red, lets a test tell by pointer that
        // slot 0 is left alone while slot 1 changes with the sign.
        frame = std::make_shared<eng::Material>(eng::Color(1, 1, 1, 1), "Standard");
        assets().Add(typeid(eng::Material), "GateFrame", frame);
    }

    // A gate as the template holds it: the renderer with the frame and the green sign, the background
    // sprite and the number.
    FireRate* MakeGate(vec3 position = vec3(1.5f, 0.5f, 40)) {
        eng::GameObject* go = MakeTagged("FireRate", "Untagged", position);
        // Kept inactive during assembly: enabling draws a rate and writes it to rateText, so both
        // panel references must be set before SetActive(true).
        go->SetActive(false);
        go->AddComponent<eng::MeshRenderer>()->sharedMaterials = {frame, green};
        eng::GameObject* back = engine().CreateObject("BackGround", &go->transform());
        eng::GameObject* number = engine().CreateObject("RateText", &go->transform());
        auto* gate = go->AddComponent<FireRate>();
        gate->backGround = back->AddComponent<eng::SpriteRenderer>();
        gate->rateText = number->AddComponent<eng::Text3D>();
        go->SetActive(true);
        return gate;
    }
    static std::string Text(const FireRate& gate) { return gate.rateText->text; }
    static const eng::MeshRenderer& Renderer(const FireRate& gate) {
        return *gate.GetComponent<eng::MeshRenderer>();
    }

    std::shared_ptr<eng::Material> frame;
};

TEST_F(GateTest, ThePanelShowsTheSignOfTheRate) {
    FireRate* gate = MakeGate();
    struct Case {
        int rate;
        const char* text;
        bool green;
    };
    // Zero counts as positive, giving +0 on green. -100 and 149 are the ends of the random draw;
    // 250 lies beyond it and is still shown as is, so the panel does not clamp.
    const Case cases[] = {{0, "+0", true},   {1, "+1", true},       {149, "+149", true},
                          {-1, "-1", false}, {-100, "-100", false}, {250, "+250", true}};
    for (const Case& c : cases) {
        gate->Rate = c.rate;
        // Rate is a plain field, so the panel follows an assignment only after this call.
        gate->SetPanel();
        EXPECT_EQ(Text(*gate), c.text);
        EXPECT_EQ(gate->backGround->color, c.green ? eng::Color(0, 1, 0, 1) : eng::Color(1, 0, 0, 1));
        ASSERT_EQ(Renderer(*gate).sharedMaterials.size(), 2u);
        EXPECT_EQ(Renderer(*gate).sharedMaterials[0], frame);
        EXPECT_EQ(Renderer(*gate).sharedMaterials[1], c.green ? green : red) << c.rate;
    }
    // The shared assets themselves are never changed.
    EXPECT_EQ(green->color, eng::Color(0, 1, 0, 0.8f));
    EXPECT_EQ(red->color, eng::Color(1, 0, 0, 0.8f));
}

TEST_F(GateTest, EachEnablingDrawsTheRateAndTheHitValueWithinTheirRanges) {
    // The fixed seed makes the run repeatable. The checks below need both ends of a 250-value
    // range to turn up; with even draws, 2000 tries miss a given value about once in 3000 runs.
    engine().random().Seed(7);
    FireRate* gate = MakeGate();
    // The starting values lie outside the expected ranges, so the first draw replaces them.
    int lowest = 1000, highest = -1000, lowDmg = 10, highDmg = 0;
    for (int i = 0; i < 2000; ++i) {
        gate->gameObject().SetActive(false);
        gate->gameObject().SetActive(true);
        lowest = std::min(lowest, gate->Rate);
        highest = std::max(highest, gate->Rate);
        lowDmg = std::min(lowDmg, gate->_dmg);
        highDmg = std::max(highDmg, gate->_dmg);
        // to_string already writes the minus sign, so only the plus has to be added, for zero too.
        ASSERT_EQ(Text(*gate), (gate->Rate >= 0 ? "+" : "") + std::to_string(gate->Rate));
    }
    EXPECT_EQ(lowest, -100);
    EXPECT_EQ(highest, 149);
    EXPECT_EQ(lowDmg, 1);
    EXPECT_EQ(highDmg, 3);
}

TEST_F(GateTest, ABulletRaisesTheNumberAndIsReleasedAndTheNumberPulses) {
    FireRate* gate = MakeGate();
    // -1 plus a hit value of 2 gives 1, so a single hit crosses zero and must change the text and
    // the sign material together.
    gate->Rate = -1;
    gate->_dmg = 2;
    gate->SetPanel();
    EXPECT_EQ(Text(*gate), "-1");
    eng::GameObject* bullet = TakeBullet();
    gate->OnTriggerEnter(*bullet->GetComponent<eng::Collider>());
    EXPECT_EQ(gate->Rate, 1);
    EXPECT_EQ(Text(*gate), "+1");
    EXPECT_EQ(Renderer(*gate).sharedMaterials[1], green);
    EXPECT_FALSE(bullet->activeSelf());  // back in its pool at once
    // A hit changes only the gate's number; the firing interval waits for the runner.
    EXPECT_EQ(game().FireRateInterval, 0.5f);
    // The pulse: from 0.1 out to 0.12 and back in 0.2 s.
    eng::Transform& text = gate->rateText->transform();
    EXPECT_FLOAT_EQ(text.localScale().x, 0.1f);
    StepSeconds(0.1);
    EXPECT_NEAR(text.localScale().x, 0.12f, 1e-3f);
    // 0.1 s and 0.15 s make 0.25 s, past the pulse's 0.2 s, so the scale is back and no tween is
    // left.
    StepSeconds(0.15);
    EXPECT_FLOAT_EQ(text.localScale().x, 0.1f);
    EXPECT_FALSE(eng::Tweens::IsTweening(text));
}

TEST_F(GateTest, TheRunnerPassingChangesTheIntervalWithinItsBoundsAndTheGateGoes) {
    struct Case {
        float before;
        int rate;
        float after;
    };
    // The result is before - rate * 0.002, held between 0.05 and 0.5: 0.5 with 149 gives 0.202,
    // 0.5 with -40 would give 0.58 and stays at 0.5, and 0.1 with 149 would fall below zero and
    // stops at 0.05.
    const Case cases[] = {{0.5f, 100, 0.3f},  {0.5f, 149, 0.202f}, {0.3f, -100, 0.5f},  {0.5f, -40, 0.5f},
                          {0.1f, 149, 0.05f}, {0.05f, 0, 0.05f},   {0.202f, 149, 0.05f}};
    for (const Case& c : cases) {
        game().FireRateInterval = c.before;
        // Each case needs a new gate, since the runner's pass requests its destruction.
        FireRate* gate = MakeGate();
        gate->Rate = c.rate;
        eng::GameObject* runner = MakeRunner();
        gate->OnTriggerEnter(*runner->GetComponent<eng::Collider>());
        EXPECT_NEAR(game().FireRateInterval, c.after, 1e-6f) << c.before << " " << c.rate;
        EXPECT_TRUE(gate->gameObject().IsDestroyRequested());
        Step();
        engine().Destroy(runner);
    }
    // Several good gates bring it down to 0.05 and no further.
    game().FireRateInterval = 0.5f;
    // The interval goes 0.5, 0.202, 0.05, then stays there for the last two calls.
    for (int i = 0; i < 4; ++i) game().SetFireRateInaterval(149);
    EXPECT_FLOAT_EQ(game().FireRateInterval, 0.05f);
}

TEST_F(GateTest, ThroughPhysicsABulletThenTheRunnerMeetTheGate) {
    FireRate* gate = MakeGate({0, 0.5f, 5});
    // The raw gate pointer must not be used once the object is destroyed; the Ref can still be
    // tested then.
    const eng::Ref<eng::GameObject> gateObject(&gate->gameObject());
    gate->Rate = 10;
    gate->_dmg = 3;
    eng::GameObject* bullet = TakeBullet();
    bullet->transform().SetPosition({0, 0.5f, 3});  // 20 units a second towards the gate
    // Eight steps of 1/60 s carry the bullet about 2.7 units, from z 3 past the gate at z 5. The
    // rate of 13 is 10 plus one hit of 3, so the crossing counts once.
    Step(8);
    EXPECT_EQ(gate->Rate, 13);
    EXPECT_FALSE(bullet->activeSelf());
    MakeRunner({0, 0.5f, 5});
    Step();
    EXPECT_NEAR(game().FireRateInterval, 0.5f - 13 * 0.002f, 1e-6f);
    // Destruction is only requested on contact, so another step runs before the Ref is expected to
    // be empty.
    Step();
    EXPECT_FALSE(static_cast<bool>(gateObject));
}

}  // namespace
