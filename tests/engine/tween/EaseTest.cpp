/*
 * Checks the easing curves behind Evaluate from four sides: sampled values, end points and
 * clamping, the symmetry between related curves, and the size of the Back overshoot. The tests
 * share two tables, one listing the eases and one pairing them with expected samples, and have no
 * other state in common, so they can run in any order. A new ease needs an entry in both tables,
 * and its place in the first one matters to the symmetry test.
 */
#include "engine/tween/Ease.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

namespace {

using eng::Ease;
using eng::Evaluate;

// Linear comes first, then triples in the order In, Out, InOut. The symmetry test walks the list
// from index 1 in strides of three, so an entry out of place would compare unrelated curves.
constexpr Ease kAllEases[] = {
    Ease::Linear,      Ease::InSine,    Ease::OutSine,    Ease::InOutSine,    Ease::InQuad,   Ease::OutQuad,
    Ease::InOutQuad,   Ease::InCubic,   Ease::OutCubic,   Ease::InOutCubic,   Ease::InQuart,  Ease::OutQuart,
    Ease::InOutQuart,  Ease::InQuint,   Ease::OutQuint,   Ease::InOutQuint,   Ease::InExpo,   Ease::OutExpo,
    Ease::InOutExpo,   Ease::InCirc,    Ease::OutCirc,    Ease::InOutCirc,    Ease::InBack,   Ease::OutBack,
    Ease::InOutBack,   Ease::InElastic, Ease::OutElastic, Ease::InOutElastic, Ease::InBounce, Ease::OutBounce,
    Ease::InOutBounce,
};

struct Known {
    Ease ease;
    float at25, at50, at75;  // expected values at t = 0.25, 0.5, 0.75
};

// Worked by hand from the closed forms, e.g.
//   OutBack(0.5)  = 1 + 2.70158 * (-0.5)^3 + 1.70158 * (-0.5)^2 = 1 - 0.3376975 + 0.425395 = 1.0876975
//   InBack(0.75)  = 2.70158 * 0.421875 - 1.70158 * 0.5625 = 1.1397291 - 0.9571388 = 0.1825903
//   InOutBack(0.25), c = 1.70158 * 1.525 = 2.5949095: (0.5^2 * (3.5949095 * 0.5 - c)) / 2 = -0.0996818
//   OutBounce(0.5) = 7.5625 * (0.5 - 1.5 / 2.75)^2 + 0.75 = 0.765625
//   OutElastic(0.25) = 2^-2.5 * sin((2.5 - 0.75) * 2pi/3) + 1 = 0.1767767 * -0.5 + 1 = 0.9116117
const Known kKnown[] = {
    {Ease::Linear, 0.25f, 0.5f, 0.75f},
    {Ease::InSine, 0.0761205f, 0.2928932f, 0.6173166f},
    {Ease::OutSine, 0.3826834f, 0.7071068f, 0.9238795f},
    {Ease::InOutSine, 0.1464466f, 0.5f, 0.8535534f},
    {Ease::InQuad, 0.0625f, 0.25f, 0.5625f},
    {Ease::OutQuad, 0.4375f, 0.75f, 0.9375f},
    {Ease::InOutQuad, 0.125f, 0.5f, 0.875f},
    {Ease::InCubic, 0.015625f, 0.125f, 0.421875f},
    {Ease::OutCubic, 0.578125f, 0.875f, 0.984375f},
    {Ease::InOutCubic, 0.0625f, 0.5f, 0.9375f},
    {Ease::InQuart, 0.00390625f, 0.0625f, 0.31640625f},
    {Ease::OutQuart, 0.68359375f, 0.9375f, 0.99609375f},
    {Ease::InOutQuart, 0.03125f, 0.5f, 0.96875f},
    {Ease::InQuint, 0.0009765625f, 0.03125f, 0.2373046875f},
    {Ease::OutQuint, 0.7626953125f, 0.96875f, 0.9990234375f},
    {Ease::InOutQuint, 0.015625f, 0.5f, 0.984375f},
    {Ease::InExpo, 0.0055243f, 0.03125f, 0.1767767f},
    {Ease::OutExpo, 0.8232233f, 0.96875f, 0.9944757f},
    {Ease::InOutExpo, 0.015625f, 0.5f, 0.984375f},
    {Ease::InCirc, 0.0317542f, 0.1339746f, 0.3385622f},
    {Ease::OutCirc, 0.6614378f, 0.8660254f, 0.9682458f},
    {Ease::InOutCirc, 0.0669873f, 0.5f, 0.9330127f},
    {Ease::InBack, -0.0641366f, -0.0876975f, 0.1825903f},
    {Ease::OutBack, 0.8174097f, 1.0876975f, 1.0641366f},
    {Ease::InOutBack, -0.0996818f, 0.5f, 1.0996818f},
    {Ease::InElastic, -0.0055243f, -0.015625f, 0.0883883f},
    {Ease::OutElastic, 0.9116117f, 1.015625f, 1.0055243f},
    {Ease::InOutElastic, 0.0119694f, 0.5f, 0.9880306f},
    {Ease::InBounce, 0.02734375f, 0.234375f, 0.52734375f},
    {Ease::OutBounce, 0.47265625f, 0.765625f, 0.97265625f},
    {Ease::InOutBounce, 0.1171875f, 0.5f, 0.8828125f},
};

TEST(Ease, MatchesTableOfKnownValues) {
    for (const Known& k : kKnown) {
        SCOPED_TRACE(eng::EaseName(k.ease));
        // The table is rounded to seven decimals, an error of at most 5e-8, so 1e-6 leaves the
        // rest for float rounding inside Evaluate.
        EXPECT_NEAR(Evaluate(k.ease, 0.25f), k.at25, 1e-6f);
        EXPECT_NEAR(Evaluate(k.ease, 0.5f), k.at50, 1e-6f);
        EXPECT_NEAR(Evaluate(k.ease, 0.75f), k.at75, 1e-6f);
    }
    // Catches an ease added to one table and forgotten in the other. It compares lengths, not
    // members, so a duplicate row could still hide a missing one.
    EXPECT_EQ(std::size(kKnown), std::size(kAllEases));
}

TEST(Ease, EveryEaseStartsAtZeroAndEndsAtOneExactlyAndClampsOutsideTheRange) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    for (Ease e : kAllEases) {
        SCOPED_TRACE(eng::EaseName(e));
        // Exact equality on purpose: InExpo's plain formula gives 2^-10, about 0.00098, at t = 0,
        // so the ends can't be left to the formula.
        EXPECT_EQ(Evaluate(e, 0.0f), 0.0f);
        EXPECT_EQ(Evaluate(e, 1.0f), 1.0f);
        EXPECT_EQ(Evaluate(e, -0.5f), 0.0f);
        EXPECT_EQ(Evaluate(e, 7.0f), 1.0f);
        // NaN fails every ordered comparison, so a clamp has to be written so that it falls to the
        // start value.
        EXPECT_EQ(Evaluate(e, nan), 0.0f);
        // Close to the ends the curve is close to the ends too (no jump just inside them).
        EXPECT_NEAR(Evaluate(e, 1e-6f), 0.0f, 2e-3f);
        // The margin has to be this wide: OutCirc rises vertically at 0 and is already at
        // sqrt(2e-6), about 0.0014, when t is 1e-6. InCirc does the same at this end.
        EXPECT_NEAR(Evaluate(e, 1 - 1e-6f), 1.0f, 2e-3f);
    }
}

TEST(Ease, OutIsInMirroredAndInOutJoinsThemAtTheMiddle) {
    // Out(t) = 1 - In(1 - t); InOut is In on the first half and Out on the second, each squeezed.
    for (size_t i = 1; i < std::size(kAllEases); i += 3) {
        Ease in = kAllEases[i], out = kAllEases[i + 1], inOut = kAllEases[i + 2];
        SCOPED_TRACE(eng::EaseName(in));
        for (float t = 0.05f; t < 1; t += 0.05f) {
            EXPECT_NEAR(Evaluate(out, t), 1 - Evaluate(in, 1 - t), 1e-5f) << "t=" << t;
            // Skips just the InOut check; the mirror check above has already run for these two.
            if (in == Ease::InBack || in == Ease::InElastic) continue;  // their InOut uses its own constants
            // With InQuad at t = 0.25 this is In(0.5) / 2 = 0.125, and at t = 0.75 it is 0.5 +
            // Out(0.5) / 2 = 0.875, both as in the table.
            float expected = t < 0.5f ? Evaluate(in, 2 * t) / 2 : 0.5f + Evaluate(out, 2 * t - 1) / 2;
            EXPECT_NEAR(Evaluate(inOut, t), expected, 1e-5f) << "t=" << t;
        }
    }
}

TEST(Ease, BackOvershootsByTenPercent) {
    // 1.70158 (and 1.70158 * 1.525 for InOutBack) are the constants that give a 10% overshoot.
    float maxOut = 0, minIn = 0, maxInOut = 0;
    for (int i = 0; i <= 10000; ++i) {
        // Dividing an integer counter keeps the samples free of accumulated rounding. The grid is
        // fine enough to hit the peak, which for OutBack lies near t = 0.58.
        float t = static_cast<float>(i) / 10000.0f;
        maxOut = std::max(maxOut, Evaluate(Ease::OutBack, t));
        minIn = std::min(minIn, Evaluate(Ease::InBack, t));
        // The true peak here is about 1.10015, which is why its check below allows 5e-4 where the
        // other two allow 1e-4.
        maxInOut = std::max(maxInOut, Evaluate(Ease::InOutBack, t));
    }
    EXPECT_NEAR(maxOut, 1.1f, 1e-4f);
    EXPECT_NEAR(minIn, -0.1f, 1e-4f);
    // The 1.525 keeps InOutBack at 10% too, though each half of it is squeezed into half the time.
    EXPECT_NEAR(maxInOut, 1.1f, 5e-4f);
}

}  // namespace
