#include "engine/physics/Sweep.h"

#include <algorithm>
#include <cmath>

#include "engine/physics/Physics.h"

namespace eng {
namespace {

constexpr float kSlop = 1e-4f;  // as the resting test: touching counts

WorldShape Shifted(WorldShape s, glm::vec3 by) {
    s.center += by;
    s.p0 += by;
    s.p1 += by;
    return s;
}

// Half the size of a box along `l` (not necessarily unit: the caller compares like with like).
float BoxReach(const WorldShape& box, glm::vec3 l) {
    return box.halfExtents.x * std::abs(glm::dot(box.axis[0], l)) +
           box.halfExtents.y * std::abs(glm::dot(box.axis[1], l)) +
           box.halfExtents.z * std::abs(glm::dot(box.axis[2], l));
}

// Box `a` moves by `v` relative to box `b` (from a - v to a). Both boxes keep their axes, so on each of
// the 15 separating axes the two overlap during one interval of the motion; they met when the 15
// intervals share a moment.
bool SweptBoxBox(const WorldShape& a, glm::vec3 v, const WorldShape& b, float& first) {
    // s in [0, 1]: the part of the motion still ahead; a's centre is then a.center - s * v.
    float lo = 0.0f, hi = 1.0f;
    auto axis = [&](glm::vec3 l) {
        const float len2 = glm::dot(l, l);
        if (len2 < 1e-10f) return true;  // parallel edges: the face axes decide
        const float reach = BoxReach(a, l) + BoxReach(b, l) + kSlop * std::sqrt(len2);
        const float p = glm::dot(b.center - a.center, l);  // gap at s = 0, growing by s * q
        const float q = glm::dot(v, l);
        if (std::abs(q) < 1e-12f) return std::abs(p) <= reach;
        float s0 = (-reach - p) / q, s1 = (reach - p) / q;
        if (s0 > s1) std::swap(s0, s1);
        lo = std::max(lo, s0);
        hi = std::min(hi, s1);
        return lo <= hi;
    };
    for (int i = 0; i < 3; ++i)
        if (!axis(a.axis[i]) || !axis(b.axis[i])) return false;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            if (!axis(glm::cross(a.axis[i], b.axis[j]))) return false;
    first = 1.0f - hi;
    return true;
}

// A sphere that moved by `v` (ending at `sphere`) as the capsule it swept.
WorldShape SweptSphere(const WorldShape& sphere, glm::vec3 v) {
    WorldShape c;
    c.kind = ColliderShape::Capsule;
    c.radius = sphere.radius;
    c.p0 = sphere.center - v;
    c.p1 = sphere.center;
    c.center = sphere.center - 0.5f * v;
    return c;
}

}  // namespace

float Thickness(const WorldShape& s) {
    switch (s.kind) {
        case ColliderShape::Box: return 2.0f * std::min({s.halfExtents.x, s.halfExtents.y, s.halfExtents.z});
        case ColliderShape::Sphere:
        case ColliderShape::Capsule: return 2.0f * s.radius;
    }
    return 0.0f;
}

bool SweptOverlap(const WorldShape& a, glm::vec3 motionA, const WorldShape& b, glm::vec3 motionB,
                  float* when) {
    // Only the motion of one relative to the other matters: hold `b` at its end place and move `a`
    // by the difference.
    const glm::vec3 v = motionA - motionB;
    if (glm::dot(v, v) <= 0.0f) {
        if (when) *when = 1.0f;
        return Physics::Overlap(a, b);
    }
    if (a.kind == ColliderShape::Box && b.kind == ColliderShape::Box) {
        float first = 0.0f;
        if (!SweptBoxBox(a, v, b, first)) return false;
        if (when) *when = std::clamp(first, 0.0f, 1.0f);
        return true;
    }
    // Whether `a` met `b` on the part of its path from its start to `t` (0..1).
    auto metBy = [&](float t) {
        const WorldShape at = Shifted(a, -(1.0f - t) * v);  // a's placement at moment t
        const glm::vec3 path = t * v;
        if (a.kind == ColliderShape::Sphere) return Physics::Overlap(SweptSphere(at, path), b);
        if (b.kind == ColliderShape::Sphere) return Physics::Overlap(at, SweptSphere(b, -path));
        // Capsule with box or capsule: steps along the motion, the end placement included.
        const float step = std::max(0.25f * std::min(Thickness(a), Thickness(b)), 1e-4f);
        const float length = glm::length(path);
        const int steps =
            std::clamp(static_cast<int>(std::ceil(std::min(length / step, 1e6f))), 1, kMaxSweepSteps);
        for (int k = 0; k <= steps; ++k) {
            const float s = static_cast<float>(steps - k) / static_cast<float>(steps);
            if (Physics::Overlap(Shifted(at, -s * path), b)) return true;
        }
        return false;
    };
    if (!metBy(1.0f)) return false;
    if (when) {
        // The first moment: met along a longer start of the path means met earlier or then.
        float lo = 0.0f, hi = 1.0f;
        if (Physics::Overlap(Shifted(a, -v), b)) {
            hi = 0.0f;
        } else {
            for (int i = 0; i < 14; ++i) {
                const float mid = 0.5f * (lo + hi);
                (metBy(mid) ? hi : lo) = mid;
            }
        }
        *when = hi;
    }
    return true;
}

}  // namespace eng
