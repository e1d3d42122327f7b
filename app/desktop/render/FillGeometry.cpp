#include "app/desktop/render/FillGeometry.h"

#include <algorithm>
#include <array>
#include <cmath>

#include <glm/gtc/constants.hpp>

namespace desktop {
namespace {

void Rect(glm::vec2 lo, glm::vec2 hi, std::vector<glm::vec2>& out) {
    out.insert(out.end(), {lo, {hi.x, lo.y}, hi, lo, hi, {lo.x, hi.y}});
}

// Where the ray from `p` (inside or on the unit square) along `d` leaves the square.
glm::vec2 Exit(glm::vec2 p, glm::vec2 d) {
    float t = 1e9f;
    for (int axis = 0; axis < 2; ++axis) {
        if (std::abs(d[axis]) < 1e-6f) continue;
        const float bound = d[axis] > 0 ? 1.0f : 0.0f;
        const float s = (bound - p[axis]) / d[axis];
        if (s > 1e-6f) t = std::min(t, s);
    }
    if (t > 1e8f) return p;
    return glm::clamp(p + d * t, glm::vec2(0.0f), glm::vec2(1.0f));
}

glm::vec2 Direction(float degrees) {
    const float a = glm::radians(degrees);
    return {std::cos(a), std::sin(a)};
}

// The sector of the square seen from `pivot`, from `start` degrees over `sweep` degrees (negative:
// clockwise), as a triangle fan about the pivot.
void Sector(glm::vec2 pivot, float start, float sweep, std::vector<glm::vec2>& out) {
    if (std::abs(sweep) < 1e-4f) return;
    // The boundary points in sweep order: the start ray's exit, the corners passed, the end ray's exit.
    std::array<std::pair<float, glm::vec2>, 6> points;
    size_t n = 0;
    points[n++] = {0.0f, Exit(pivot, Direction(start))};
    const glm::vec2 corners[4] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    for (const glm::vec2& c : corners) {
        const glm::vec2 to = c - pivot;
        if (glm::length(to) < 1e-6f) continue;
        float angle = glm::degrees(std::atan2(to.y, to.x));
        float along = sweep > 0 ? angle - start : start - angle;
        along = std::fmod(along, 360.0f);
        if (along < 0) along += 360.0f;
        if (along > 1e-3f && along < std::abs(sweep) - 1e-3f) points[n++] = {along, c};
    }
    points[n++] = {std::abs(sweep), Exit(pivot, Direction(start + sweep))};
    // At most four corners between the two rays: a plain insertion sort.
    for (size_t i = 2; i + 1 < n; ++i)
        for (size_t j = i; j > 1 && points[j].first < points[j - 1].first; --j)
            std::swap(points[j], points[j - 1]);
    for (size_t i = 0; i + 1 < n; ++i) out.insert(out.end(), {pivot, points[i].second, points[i + 1].second});
}

}  // namespace

void FillTriangles(eng::FillMethod method, int origin, bool clockwise, float amount,
                   std::vector<glm::vec2>& out) {
    out.clear();
    const float f = std::isnan(amount) ? 0.0f : std::clamp(amount, 0.0f, 1.0f);
    if (f <= 0) return;
    using eng::FillMethod;
    namespace fo = eng::fill_origin;
    switch (method) {
        case FillMethod::Horizontal:
            if (origin == fo::kRight)
                Rect({1 - f, 0}, {1, 1}, out);
            else
                Rect({0, 0}, {f, 1}, out);
            return;
        case FillMethod::Vertical:
            if (origin == fo::kTop)
                Rect({0, 1 - f}, {1, 1}, out);
            else
                Rect({0, 0}, {1, f}, out);
            return;
        case FillMethod::Radial90: {
            // The corner, and the lower end of its 90-degree range (counter-clockwise from there).
            static const glm::vec2 pivots[4] = {{0, 0}, {0, 1}, {1, 1}, {1, 0}};
            static const float lows[4] = {0, -90, 180, 90};
            const int o = origin >= 0 && origin < 4 ? origin : 0;
            const float range = 90 * f;
            Sector(pivots[o], clockwise ? lows[o] + 90 : lows[o], clockwise ? -range : range, out);
            return;
        }
        case FillMethod::Radial180: {
            static const glm::vec2 pivots[4] = {{0.5f, 0}, {0, 0.5f}, {0.5f, 1}, {1, 0.5f}};
            static const float lows[4] = {0, -90, 180, 90};
            const int o = origin >= 0 && origin < 4 ? origin : 0;
            const float range = 180 * f;
            Sector(pivots[o], clockwise ? lows[o] + 180 : lows[o], clockwise ? -range : range, out);
            return;
        }
        case FillMethod::Radial360: {
            // Bottom, right, top, left.
            static const float starts[4] = {-90, 0, 90, 180};
            const int o = origin >= 0 && origin < 4 ? origin : 0;
            const float range = 360 * f;
            Sector({0.5f, 0.5f}, starts[o], clockwise ? -range : range, out);
            return;
        }
    }
}

}  // namespace desktop
