#include "app/desktop/render/FillGeometry.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

using desktop::FillTriangles;
using eng::FillMethod;
namespace fo = eng::fill_origin;

float Area(const std::vector<glm::vec2>& t) {
    float a = 0;
    for (size_t i = 0; i + 2 < t.size(); i += 3) {
        const glm::vec2 u = t[i + 1] - t[i], v = t[i + 2] - t[i];
        a += std::abs(u.x * v.y - u.y * v.x) * 0.5f;
    }
    return a;
}

bool Covers(const std::vector<glm::vec2>& t, glm::vec2 p) {
    for (size_t i = 0; i + 2 < t.size(); i += 3) {
        auto side = [&](glm::vec2 a, glm::vec2 b) {
            return (b.x - a.x) * (p.y - a.y) - (b.y - a.y) * (p.x - a.x);
        };
        const float d0 = side(t[i], t[i + 1]), d1 = side(t[i + 1], t[i + 2]), d2 = side(t[i + 2], t[i]);
        const bool neg = d0 < 0 || d1 < 0 || d2<0, pos = d0> 0 || d1 > 0 || d2 > 0;
        if (!(neg && pos)) return true;
    }
    return false;
}

TEST(FillGeometry, CoversTheFilledFractionOfTheSquareInsideIt) {
    std::vector<glm::vec2> tris;
    const FillMethod methods[] = {FillMethod::Horizontal, FillMethod::Vertical, FillMethod::Radial90,
                                  FillMethod::Radial180, FillMethod::Radial360};
    for (FillMethod m : methods)
        for (int origin = 0; origin < 4; ++origin)
            for (bool clockwise : {true, false})
                for (float amount : {0.0f, 0.1f, 0.25f, 0.5f, 0.8f, 1.0f}) {
                    FillTriangles(m, origin, clockwise, amount, tris);
                    // A sweep's area equals its fraction where the shape makes it so (cuts always,
                    // radial sweeps at their ends and at symmetric stops); elsewhere it must cover some.
                    for (const glm::vec2& p : tris) {
                        EXPECT_GE(p.x, -1e-5f);
                        EXPECT_LE(p.x, 1 + 1e-5f);
                        EXPECT_GE(p.y, -1e-5f);
                        EXPECT_LE(p.y, 1 + 1e-5f);
                    }
                    const float area = Area(tris);
                    const bool exact = m == FillMethod::Horizontal || m == FillMethod::Vertical ||
                                       amount == 0.0f || amount == 1.0f ||
                                       (m == FillMethod::Radial360 && std::fmod(amount * 4, 1.0f) == 0.0f) ||
                                       (m == FillMethod::Radial180 && amount == 0.5f) ||
                                       (m == FillMethod::Radial90 && amount == 0.5f);
                    if (exact)
                        EXPECT_NEAR(area, amount, 1e-4f)
                            << int(m) << " " << origin << " " << clockwise << " " << amount;
                    else
                        EXPECT_GT(area, 0.0f);
                }
}

TEST(FillGeometry, StartsAtTheOriginAndSweepsTheAskedWay) {
    std::vector<glm::vec2> t;
    // A quarter from the top, clockwise: the upper-right quarter.
    FillTriangles(FillMethod::Radial360, fo::k360Top, true, 0.25f, t);
    EXPECT_TRUE(Covers(t, {0.75f, 0.75f}));
    EXPECT_FALSE(Covers(t, {0.25f, 0.75f}));
    EXPECT_FALSE(Covers(t, {0.75f, 0.25f}));
    // The same counter-clockwise: the upper-left quarter.
    FillTriangles(FillMethod::Radial360, fo::k360Top, false, 0.25f, t);
    EXPECT_TRUE(Covers(t, {0.25f, 0.75f}));
    EXPECT_FALSE(Covers(t, {0.75f, 0.75f}));
    // Three quarters from the bottom, clockwise: all but the lower-right quarter.
    FillTriangles(FillMethod::Radial360, fo::k360Bottom, true, 0.75f, t);
    EXPECT_TRUE(Covers(t, {0.25f, 0.25f}));
    EXPECT_TRUE(Covers(t, {0.75f, 0.75f}));
    EXPECT_FALSE(Covers(t, {0.75f, 0.25f}));
    // Horizontal from the right, vertical from the top.
    FillTriangles(FillMethod::Horizontal, fo::kRight, true, 0.3f, t);
    EXPECT_TRUE(Covers(t, {0.9f, 0.5f}));
    EXPECT_FALSE(Covers(t, {0.5f, 0.5f}));
    FillTriangles(FillMethod::Vertical, fo::kTop, true, 0.3f, t);
    EXPECT_TRUE(Covers(t, {0.5f, 0.9f}));
    EXPECT_FALSE(Covers(t, {0.5f, 0.5f}));
    // Half of Radial90 from the bottom-left corner, clockwise: the half above the diagonal.
    FillTriangles(FillMethod::Radial90, fo::kBottomLeft, true, 0.5f, t);
    EXPECT_TRUE(Covers(t, {0.2f, 0.8f}));
    EXPECT_FALSE(Covers(t, {0.8f, 0.2f}));
    // An origin out of range counts as the first; a fill that is not a number as nothing.
    FillTriangles(FillMethod::Radial180, 7, true, 0.5f, t);
    std::vector<glm::vec2> first;
    FillTriangles(FillMethod::Radial180, 0, true, 0.5f, first);
    EXPECT_EQ(t, first);
    FillTriangles(FillMethod::Radial360, 0, true, std::nanf(""), t);
    EXPECT_TRUE(t.empty());
}

}  // namespace
