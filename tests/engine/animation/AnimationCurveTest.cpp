// Keyframed curves of animator states, watched by a probe that records what the objects show after
// each frame's animator pass.
#include <cmath>
#include <string>
#include <vector>

#include <fmt/format.h>
#include <gtest/gtest.h>

#include "engine/animation/Animator.h"
#include "engine/render/Renderers.h"
#include "engine/render/Text3D.h"
#include "tests/support/EngineFixture.h"

using eng::Animator;
using eng::AnimatorController;
using nlohmann::json;

namespace {

// Records, in LateUpdate (after the animator pass), the root's scale, the child's x, the leaf's alpha
// and whether the flag object is active: "<frame> s=<scale> x=<x> a=<alpha> f=<0|1>".
class PoseProbe : public eng::Component {
public:
    // Borrowed pointers that the fixture fills in before it finishes building the root. LateUpdate
    // dereferences them without a check, so a test that destroys the child must first switch the
    // probe off.
    std::vector<std::string>* lines = nullptr;
    eng::Transform* child = nullptr;
    eng::SpriteRenderer* leaf = nullptr;
    eng::GameObject* flag = nullptr;
    void LateUpdate() override {
        // The frame number comes first so that At can look a line up by its start. Three
        // significant digits hide float noise: frame 1 has the scale 1 + 1/60 = 1.01667, recorded
        // as 1.02.
        lines->push_back(fmt::format("{} s={:.3g} x={:.3g} a={:.3g} f={}", eng::Time::frameCount(),
                                     transform().localScale().x, child->localPosition().x, leaf->color.a,
                                     flag->activeSelf() ? 1 : 0));
    }
};

// A document that fails to load is reported with the loader's message, but EXPECT does not stop
// the test, so the caller then gets null.
std::shared_ptr<AnimatorController> Controller(const char* doc) {
    std::string error;
    auto c = AnimatorController::FromJson(json::parse(doc), error);
    EXPECT_NE(c, nullptr) << error;
    return c;
}

// At 1/60 s a frame: "Grow" (1 s, not looping) scales the root 1 -> 2, moves the child 0 -> 6 by
// half a second and stays, fades the leaf out and shows the flag from 0.5 s; "Pulse" (0.5 s, looping,
// speed 2) scales 1 -> 1.5 -> 1.
constexpr const char* kDoc = R"({
  "states": [
    {"name": "Grow", "length": 1, "curves": [
      {"property": "localScale", "keys": [{"time": 0, "value": 1}, {"time": 1, "value": 2}]},
      {"path": "Child", "property": "localPosition",
       "keys": [{"time": 0, "value": [0, 0, 0]}, {"time": 0.5, "value": [6, 0, 0]}]},
      {"path": "Child/Leaf", "property": "alpha", "interpolation": "smooth",
       "keys": [{"time": 0, "value": 1}, {"time": 1, "value": 0}]},
      {"path": "Flag", "property": "active", "keys": [{"time": 0, "value": false}, {"time": 0.5, "value": true}]}
    ]},
    {"name": "Pulse", "length": 0.5, "loop": true, "speed": 2, "curves": [
      {"property": "localScale", "keys": [{"time": 0, "value": 1}, {"time": 0.25, "value": 1.5},
                                           {"time": 0.5, "value": 1}]}
    ]},
    {"name": "Missing", "length": 0.5, "curves": [
      {"path": "Nobody/Here", "property": "localScale", "keys": [{"time": 0, "value": 3}]},
      {"path": "Child", "property": "color", "keys": [{"time": 0, "value": "#FF0000"}]}
    ]}
  ]
})";

// Builds Root with the children Child/Leaf and Flag, matching the paths in kDoc. The document
// names no default state and its first one, Grow, plays unless a test calls Play before the first
// Step. Root carries both the animator and the probe, so each stepped frame adds one line.
class AnimationCurveTest : public test::EngineTest {
protected:
    AnimationCurveTest() {
        root = engine().CreateBuilding("Root");
        eng::GameObject* child = engine().CreateBuilding("Child", &root->transform());
        eng::GameObject* leaf = engine().CreateBuilding("Leaf", &child->transform());
        leafRenderer = leaf->AddComponent<eng::SpriteRenderer>();
        flag = engine().CreateBuilding("Flag", &root->transform());
        animator = root->AddComponent<Animator>();
        animator->runtimeAnimatorController = Controller(kDoc);
        probe = root->AddComponent<PoseProbe>();
        probe->lines = &lines;
        probe->child = &child->transform();
        probe->leaf = leafRenderer;
        probe->flag = flag;
        // Comes last because finishing the build enables the components, and by then the
        // controller and the probe's pointers have to be in place.
        engine().FinishBuilding(root);
    }
    // The probe's line of `frame`.
    std::string At(int64_t frame) const {
        // The space after the number is part of the prefix, so asking for frame 7 does not find
        // "75 ..." or "77 ...". rfind with position 0 tests the start of the line only.
        for (const std::string& l : lines)
            if (l.rfind(std::to_string(frame) + " ", 0) == 0) return l;
        // A frame that was not recorded gives a word no pose line equals, so a comparison fails
        // with a readable message.
        return "none";
    }

    eng::GameObject* root = nullptr;
    eng::GameObject* flag = nullptr;
    eng::SpriteRenderer* leafRenderer = nullptr;
    Animator* animator = nullptr;
    PoseProbe* probe = nullptr;
    std::vector<std::string> lines;
};

TEST_F(AnimationCurveTest, AStateWritesItsCurvesOverTheObjectAndItsChildrenAtItsTime) {
    // Each frame moves the state on by 1/60 s, so frame n shows the pose at n/60 s, the first
    // frame included: x is 6 * (1/60) / 0.5 = 0.2 there.
    Step(75);
    EXPECT_EQ(At(1), "1 s=1.02 x=0.2 a=0.999 f=0");
    // Smooth eases by 3u² - 2u³. At u = 0.25 that is 0.1875 - 0.03125 = 0.15625, which leaves an
    // alpha of 0.844 where a linear fade would show 0.75.
    EXPECT_EQ(At(15), "15 s=1.25 x=3 a=0.844 f=0") << "a smooth fade is slow at first";
    EXPECT_EQ(At(29), "29 s=1.48 x=5.8 a=0.525 f=0");
    EXPECT_EQ(At(30), "30 s=1.5 x=6 a=0.5 f=1") << "the active key holds until its time";
    // The child's last key lies at 0.5 s, half-way through the state, so x stays at 6 while the
    // root goes on growing. The fade mirrors frame 15: 1 - 0.84375 = 0.156.
    EXPECT_EQ(At(45), "45 s=1.75 x=6 a=0.156 f=1") << "the child holds its last key";
    EXPECT_EQ(At(60), "60 s=2 x=6 a=0 f=1");
    EXPECT_EQ(At(75), "75 s=2 x=6 a=0 f=1") << "held at the end";

    // After its end a state that does not loop leaves the properties to others.
    root->transform().SetLocalScale(glm::vec3(5.0f));
    // Grow ended at frame 60. If it still wrote its last keys, the next frame would put the scale
    // back to 2 and show the flag again.
    flag->SetActive(false);
    Step();
    EXPECT_EQ(At(76), "76 s=5 x=6 a=0 f=0");

    // Playing it again starts from its first keys.
    animator->Play("Grow");
    Step();
    // The same pose as frame 1. The scale of 5 set by hand is overwritten, and the flag is hidden
    // by its key at time 0.
    EXPECT_EQ(At(77), "77 s=1.02 x=0.2 a=0.999 f=0");
}

TEST_F(AnimationCurveTest, ALoopingStateWrapsItsTimeAndRunsAtItsSpeed) {
    // Replaces the default Grow before any frame has run, so Grow leaves no trace in the recorded
    // poses.
    animator->Play("Pulse");
    Step(31);
    // Speed 2: a 0.5 s loop takes 15 frames; its peak (0.25 s) comes every 15 frames from frame 7.5.
    EXPECT_EQ(At(3).substr(0, 8), "3 s=1.2 ");
    // Frame 15 lands on the seam of the loop, where the summed time may fall just before or just
    // after 0.5 s. Both sides are close to 1, hence the tolerance. substr(5) skips "15 s=", and
    // stof stops at the next space.
    EXPECT_NEAR(std::stof(At(15).substr(5)), 1.0f, 1e-3) << "back at the start";
    // 18/60 * 2 = 0.6 s wraps to 0.1 s, the same place in the loop as frame 3.
    EXPECT_EQ(At(18).substr(0, 9), "18 s=1.2 ");
    EXPECT_EQ(At(30).substr(0, 6), "30 s=1") << "still going after several loops";

    animator->speed = 0;
    // Cuts off the frame number, which differs from line to line, and keeps the pose from the
    // first space on.
    const std::string still = At(31).substr(At(31).find(' '));
    Step(5);
    EXPECT_EQ(At(36).substr(At(36).find(' ')), still) << "a stopped animator writes the same pose";
}

TEST_F(AnimationCurveTest, CurvesWithoutTheirObjectOrColourTargetWriteNothing) {
    animator->Play("Missing");
    Step(3);
    // The flag is shown because objects start active and Missing has no curve for it. Grow, which
    // would have hidden it on its first frame, was replaced before it ran.
    EXPECT_EQ(At(3), "3 s=1 x=0 a=1 f=1") << "no object at the path, and the child has no colour";

    // A destroyed child: the curves that drove it skip it.
    animator->Play("Grow");
    Step();
    // Leaf goes together with Child, so two of Grow's four curves lose their object in the middle
    // of the state.
    engine().Destroy(&root->transform().Find("Child")->gameObject());
    probe->SetEnabled(false);  // it reads the child
    Step(5);
    // One frame before the child was destroyed and five after it make six, so the root's own curve
    // went on without a gap: 1 + 6/60 = 1.1.
    EXPECT_FLOAT_EQ(root->transform().localScale().x, 1.0f + 6.0f / 60.0f);
}

TEST_F(AnimationCurveTest, ColoursAndTextsAreColourTargetsToo) {
    auto doc = R"({"states": [{"name": "Tint", "length": 1, "curves": [
        {"property": "color", "keys": [{"time": 0, "value": [1, 0, 0]}, {"time": 1, "value": [0, 0, 1]}]},
        {"path": "Label", "property": "color", "keys": [{"time": 0, "value": [0, 1, 0, 0.5]}]}]}]})";
    eng::GameObject* go = engine().CreateBuilding("Tinted");
    auto* sprite = go->AddComponent<eng::SpriteRenderer>();
    // An alpha that none of the curve's keys contains, so the check below can tell a kept value
    // from a written one.
    sprite->color = {1, 1, 1, 0.25f};
    auto* label = engine().CreateBuilding("Label", &go->transform())->AddComponent<eng::Text3D>();
    go->AddComponent<Animator>()->runtimeAnimatorController = Controller(doc);
    engine().FinishBuilding(go);
    // 30 frames are 0.5 s, half-way from red to blue, so both channels stand at 0.5.
    Step(30);
    EXPECT_NEAR(sprite->color.r, 0.5f, 1e-3f);
    EXPECT_NEAR(sprite->color.b, 0.5f, 1e-3f);
    EXPECT_FLOAT_EQ(sprite->color.a, 0.25f) << "three values keep the alpha";
    // A single key counts for the whole state, and a fourth value in the key sets the alpha as
    // well.
    EXPECT_EQ(label->color, eng::Color(0, 1, 0, 0.5f));
}

// The order of the curves matters here: the active curve stands before the scale curve, so hiding
// the object keeps the scale of that same frame from being written.
TEST_F(AnimationCurveTest, AnActiveCurveThatHidesTheAnimatorsOwnObjectEndsThePass) {
    auto doc = R"({"states": [{"name": "Hide", "length": 0.5, "curves": [
        {"property": "active", "keys": [{"time": 0, "value": true}, {"time": 0.25, "value": false}]},
        {"property": "localScale", "keys": [{"time": 0, "value": 1}, {"time": 0.5, "value": 3}]}]}]})";
    eng::GameObject* go = engine().CreateBuilding("Self");
    auto* a = go->AddComponent<Animator>();
    a->runtimeAnimatorController = Controller(doc);
    engine().FinishBuilding(go);
    Step(20);
    EXPECT_FALSE(go->activeSelf());
    const float scale = go->transform().localScale().x;
    // The hiding key is reached on frame 15 (0.25 s), where the scale would be exactly 2. The last
    // one written is frame 14's, 1 + 4 * 14/60 = 1.93.
    EXPECT_LT(scale, 2.0f) << "the pass ended when the object went inactive";
    Step(10);
    EXPECT_EQ(go->transform().localScale().x, scale) << "an inactive animator writes nothing";
    go->SetActive(true);  // starts over from the first keys
    Step();
    EXPECT_TRUE(go->activeSelf());
    // The scale grows by 2 in 0.5 s, or 4 a second, so one frame after the restart it is 1 + 4/60.
    // Had the state gone on from where it stopped, it would be near 2.
    EXPECT_NEAR(go->transform().localScale().x, 1.0f + 4.0f / 60.0f, 1e-4f);
}

TEST(AnimationCurve, SamplesClampAtTheEndsAndHoldConstantKeys) {
    eng::AnimationCurveDef c;
    // Keys stand in time order, and two may share a time: up to 1.0 the curve runs from 2 to 4,
    // from 1.0 on it runs from 10 to 0.
    c.keys = {
        {0.5f, glm::vec4(2), 1}, {1.0f, glm::vec4(4), 1}, {1.0f, glm::vec4(10), 1}, {2.0f, glm::vec4(0), 1}};
    // Before the first key the curve gives that key's value; at 9.0, past the last key, it gives
    // the last one's. Nothing is extrapolated.
    EXPECT_EQ(c.Sample(0.0f).x, 2.0f);
    EXPECT_EQ(c.Sample(0.75f).x, 3.0f);
    EXPECT_EQ(c.Sample(1.0f).x, 10.0f) << "two keys at one time: a jump, the later one from then on";
    EXPECT_EQ(c.Sample(1.5f).x, 5.0f);
    EXPECT_EQ(c.Sample(9.0f).x, 0.0f);
    // NaN compares false with every key time, so it needs a defined answer: the first key's value.
    EXPECT_EQ(c.Sample(std::nanf("")).x, 2.0f);
    c.interpolation = eng::CurveInterpolation::Constant;
    // A constant curve keeps the earlier key until the next one's time, so 0.99 still gives 2
    // although the next key is only 0.01 s away.
    EXPECT_EQ(c.Sample(0.99f).x, 2.0f);
    c.interpolation = eng::CurveInterpolation::Smooth;
    EXPECT_EQ(c.Sample(0.75f).x, 3.0f) << "smooth meets linear half-way";
    // u = (0.6 - 0.5) / 0.5 = 0.2 eases to 0.12 - 0.016 = 0.104, giving 2.208, while linear would
    // give 2.4.
    EXPECT_LT(c.Sample(0.6f).x, 2.4f);
}

TEST(AnimationCurve, MalformedCurvesNameTheKey) {
    // The error is a part of the expected message, so a case may give only the piece that matters
    // to it.
    struct Case {
        const char* curve;
        const char* error;
    };
    const Case cases[] = {
        {R"({"property": "size", "keys": [{"time": 0, "value": 1}]})",
         "curves[0].property: unknown value 'size'"},
        {R"({"property": "alpha"})", "curves[0].keys: a curve needs at least one key"},
        {R"({"property": "alpha", "keys": []})", "a curve needs at least one key"},
        {R"({"property": "alpha", "keys": [{"time": 2, "value": 1}]})",
         "curves[0].keys[0].time: time 2 lies outside the state's length 1"},
        {R"({"property": "alpha", "keys": [{"time": 0.5, "value": 1}, {"time": 0.2, "value": 0}]})",
         "curves[0].keys[1].time: time 0.2 comes before the previous key's 0.5"},
        {R"({"property": "alpha", "keys": [{"time": 0}]})", "curves[0].keys[0].value: missing"},
        {R"({"property": "alpha", "keys": [{"time": 0, "value": [1, 2, 3]}]})", "expected one value"},
        {R"({"property": "localPosition", "keys": [{"time": 0, "value": 1}]})", "expected [x, y, z]"},
        {R"({"property": "localScale", "keys": [{"time": 0, "value": [1, 2]}]})",
         "keys[0].value: expected a number, true or false, an array of 3 or 4 numbers or a colour"},
        {R"({"property": "color", "keys": [{"time": 0, "value": 1}]})", "expected a colour"},
        {R"({"property": "color", "keys": [{"time": 0, "value": [1, 0, 0]}, {"time": 1, "value": "#00FF00"}]})",
         "curves[0].keys[1].value: every key of a colour curve gives alpha, or none does"},
        {R"({"property": "color", "keys": [{"time": 0, "value": "#GG0000"}]})", "bad colour '#GG0000'"},
        {R"({"property": "alpha", "interpolation": "cubic", "keys": [{"time": 0, "value": 1}]})",
         "curves[0].interpolation: unknown value 'cubic'"},
        {R"({"property": "alpha", "path": "A//B", "keys": [{"time": 0, "value": 1}]})",
         "curves[0].path: bad object path 'A//B'"},
        {R"({"property": "alpha", "value": 1})", "curves[0].value: unknown key"},
        {R"({"property": "alpha", "keys": [{"time": 0, "value": 1, "ease": 2}]})",
         "keys[0].ease: unknown key"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.curve);
        // Each curve is wrapped into a state of length 1, which is why a key at time 2 is out of
        // range and why the messages speak of curves[0].
        const std::string doc =
            std::string(R"({"states": [{"name": "A", "length": 1, "curves": [)") + c.curve + "]}]}";
        std::string error;
        // A single bad curve rejects the whole controller: the loader returns null and puts the
        // reason into error.
        EXPECT_EQ(AnimatorController::FromJson(json::parse(doc), error), nullptr);
        EXPECT_NE(error.find(c.error), std::string::npos) << error;
    }
}

}  // namespace
