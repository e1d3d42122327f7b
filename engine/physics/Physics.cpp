#include "engine/physics/Physics.h"

#include <algorithm>
#include <cmath>

#include "engine/data/Fields.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/Sweep.h"
#include "engine/world/GameObject.h"

namespace eng {
namespace {

// Shapes closer than this count as touching, which counts as overlapping: placements authored to
// touch exactly must not flicker with rounding.
constexpr float kSlop = 1e-4f;
constexpr float kTiny = 1e-12f;

constexpr uint8_t kSkip = 1;     // not taking part in this pass
constexpr uint8_t kTrigger = 2;  // the collider is a trigger
constexpr uint8_t kHandler = 4;  // its object has a component that handles trigger contacts

bool Finite(glm::vec3 v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

// --- closest points ------------------------------------------------------------------------------------

// Squared distance from `p` to a box (0 inside).
float PointBoxDist2(glm::vec3 p, const WorldShape& box) {
    const glm::vec3 d = p - box.center;
    float sum = 0.0f;
    for (int i = 0; i < 3; ++i) {
        const float excess = std::abs(glm::dot(d, box.axis[i])) - box.halfExtents[i];
        if (excess > 0.0f) sum += excess * excess;
    }
    return sum;
}

glm::vec3 ClosestOnSegment(glm::vec3 p, glm::vec3 a, glm::vec3 b) {
    const glm::vec3 ab = b - a;
    const float len2 = glm::dot(ab, ab);
    if (len2 <= kTiny) return a;
    const float t = std::clamp(glm::dot(p - a, ab) / len2, 0.0f, 1.0f);
    return a + ab * t;
}

// Squared distance between segments p1-q1 and p2-q2.
float SegmentSegmentDist2(glm::vec3 p1, glm::vec3 q1, glm::vec3 p2, glm::vec3 q2) {
    const glm::vec3 d1 = q1 - p1, d2 = q2 - p2, r = p1 - p2;
    const float a = glm::dot(d1, d1), e = glm::dot(d2, d2), f = glm::dot(d2, r);
    float s = 0.0f, t = 0.0f;
    if (a <= kTiny && e <= kTiny) {
        // both points
    } else if (a <= kTiny) {
        t = std::clamp(f / e, 0.0f, 1.0f);
    } else {
        const float c = glm::dot(d1, r);
        if (e <= kTiny) {
            s = std::clamp(-c / a, 0.0f, 1.0f);
        } else {
            const float b = glm::dot(d1, d2);
            const float denom = a * e - b * b;
            s = denom > kTiny ? std::clamp((b * f - c * e) / denom, 0.0f, 1.0f) : 0.0f;
            t = (b * s + f) / e;
            if (t < 0.0f) {
                t = 0.0f;
                s = std::clamp(-c / a, 0.0f, 1.0f);
            } else if (t > 1.0f) {
                t = 1.0f;
                s = std::clamp((b - c) / a, 0.0f, 1.0f);
            }
        }
    }
    const glm::vec3 diff = (p1 + d1 * s) - (p2 + d2 * t);
    return glm::dot(diff, diff);
}

// Squared distance from segment a-b to a box. The squared distance to a convex set is convex along
// the segment, so a golden-section search finds its minimum; 40 steps narrow the parameter below
// float resolution.
float SegmentBoxDist2(glm::vec3 a, glm::vec3 b, const WorldShape& box) {
    const glm::vec3 ab = b - a;
    auto at = [&](float t) { return PointBoxDist2(a + ab * t, box); };
    float best = std::min(at(0.0f), at(1.0f));
    if (best == 0.0f || glm::dot(ab, ab) <= kTiny) return best;
    constexpr float kInvPhi = 0.6180339887f;
    float lo = 0.0f, hi = 1.0f;
    float x1 = hi - kInvPhi * (hi - lo), x2 = lo + kInvPhi * (hi - lo);
    float f1 = at(x1), f2 = at(x2);
    for (int i = 0; i < 40 && f1 > 0.0f && f2 > 0.0f; ++i) {
        if (f1 < f2) {
            hi = x2;
            x2 = x1;
            f2 = f1;
            x1 = hi - kInvPhi * (hi - lo);
            f1 = at(x1);
        } else {
            lo = x1;
            x1 = x2;
            f1 = f2;
            x2 = lo + kInvPhi * (hi - lo);
            f2 = at(x2);
        }
    }
    return std::min({best, f1, f2});
}

// --- pair tests ------------------------------------------------------------------------------------------

bool Within(float dist2, float reach) {
    const float r = reach + kSlop;
    return dist2 <= r * r;
}

// Separating-axis test of two oriented boxes: the 3 + 3 face axes and the 9 edge cross products.
bool BoxBox(const WorldShape& A, const WorldShape& B) {
    float R[3][3], AR[3][3];
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) {
            R[i][j] = glm::dot(A.axis[i], B.axis[j]);
            // The epsilon keeps near-parallel edges, whose cross product is almost zero, from
            // producing a false separating axis.
            AR[i][j] = std::abs(R[i][j]) + 1e-6f;
        }
    const glm::vec3 d = B.center - A.center;
    const float t[3] = {glm::dot(d, A.axis[0]), glm::dot(d, A.axis[1]), glm::dot(d, A.axis[2])};
    const glm::vec3& a = A.halfExtents;
    const glm::vec3& b = B.halfExtents;
    float ra, rb;
    for (int i = 0; i < 3; ++i) {
        ra = a[i];
        rb = b[0] * AR[i][0] + b[1] * AR[i][1] + b[2] * AR[i][2];
        if (std::abs(t[i]) > ra + rb + kSlop) return false;
    }
    for (int j = 0; j < 3; ++j) {
        ra = a[0] * AR[0][j] + a[1] * AR[1][j] + a[2] * AR[2][j];
        rb = b[j];
        if (std::abs(t[0] * R[0][j] + t[1] * R[1][j] + t[2] * R[2][j]) > ra + rb + kSlop) return false;
    }
    // A.axis[i] x B.axis[j]
    for (int i = 0; i < 3; ++i) {
        const int i1 = (i + 1) % 3, i2 = (i + 2) % 3;
        for (int j = 0; j < 3; ++j) {
            const int j1 = (j + 1) % 3, j2 = (j + 2) % 3;
            ra = a[i1] * AR[i2][j] + a[i2] * AR[i1][j];
            rb = b[j1] * AR[i][j2] + b[j2] * AR[i][j1];
            if (std::abs(t[i2] * R[i1][j] - t[i1] * R[i2][j]) > ra + rb + kSlop) return false;
        }
    }
    return true;
}

// --- ray tests -------------------------------------------------------------------------------------------
// Each returns the entry distance `t` along the unit direction `d` and the normal there; a ray that
// starts inside the shape (or misses it) returns false.

bool RaySphere(glm::vec3 o, glm::vec3 d, glm::vec3 c, float r, float& t, glm::vec3& n) {
    const glm::vec3 m = o - c;
    const float cc = glm::dot(m, m) - r * r;
    if (cc < 0.0f) return false;  // inside
    const float b = glm::dot(m, d);
    if (b > 0.0f) return false;  // outside and pointing away
    const float disc = b * b - cc;
    if (disc < 0.0f) return false;
    t = std::max(0.0f, -b - std::sqrt(disc));
    const glm::vec3 p = o + d * t;
    n = r > 0.0f ? (p - c) / r : -d;
    return true;
}

bool RayBox(glm::vec3 o, glm::vec3 d, const WorldShape& box, float& t, glm::vec3& n) {
    const glm::vec3 m = o - box.center;
    float tmin = -std::numeric_limits<float>::infinity();
    float tmax = std::numeric_limits<float>::infinity();
    int enterAxis = -1;
    float enterSign = 1.0f;
    for (int i = 0; i < 3; ++i) {
        const float oi = glm::dot(m, box.axis[i]);
        const float di = glm::dot(d, box.axis[i]);
        const float e = box.halfExtents[i];
        if (std::abs(di) < 1e-9f) {
            if (oi < -e || oi > e) return false;
            continue;
        }
        float t1 = (-e - oi) / di, t2 = (e - oi) / di;
        float sign = -1.0f;  // entering through the -e face
        if (t1 > t2) {
            std::swap(t1, t2);
            sign = 1.0f;
        }
        if (t1 > tmin) {
            tmin = t1;
            enterAxis = i;
            enterSign = sign;
        }
        tmax = std::min(tmax, t2);
        if (tmin > tmax) return false;
    }
    if (enterAxis < 0 || tmin < 0.0f) return false;  // inside (or entirely behind)
    t = tmin;
    n = box.axis[enterAxis] * enterSign;
    return true;
}

bool RayCapsule(glm::vec3 o, glm::vec3 d, const WorldShape& cap, float& t, glm::vec3& n) {
    const float r = cap.radius;
    const glm::vec3 axisVec = cap.p1 - cap.p0;
    const float len = glm::length(axisVec);
    {
        const glm::vec3 q = o - ClosestOnSegment(o, cap.p0, cap.p1);
        if (glm::dot(q, q) < r * r) return false;  // inside
    }
    bool found = false;
    float best = std::numeric_limits<float>::infinity();
    glm::vec3 bestN(0.0f);
    float ts;
    glm::vec3 ns;
    // The capsule is the union of two end spheres and a cylinder; the ray starts outside all three, so
    // its first entry is the nearest of their entries.
    if (RaySphere(o, d, cap.p0, r, ts, ns) && ts < best) {
        best = ts, bestN = ns, found = true;
    }
    if (RaySphere(o, d, cap.p1, r, ts, ns) && ts < best) {
        best = ts, bestN = ns, found = true;
    }
    if (len > 1e-6f) {
        const glm::vec3 a = axisVec / len;
        const glm::vec3 m = o - cap.p0;
        const float md = glm::dot(m, a), nd = glm::dot(d, a);
        const glm::vec3 dp = d - a * nd, mp = m - a * md;
        const float A = glm::dot(dp, dp), B = glm::dot(mp, dp), C = glm::dot(mp, mp) - r * r;
        if (A > kTiny) {
            const float disc = B * B - A * C;
            if (disc >= 0.0f) {
                const float tc = (-B - std::sqrt(disc)) / A;
                const float s = md + tc * nd;
                if (tc >= 0.0f && s >= 0.0f && s <= len && tc < best) {
                    const glm::vec3 radial = mp + dp * tc;
                    const float rl = glm::length(radial);
                    best = tc, bestN = rl > 0.0f ? radial / rl : -d, found = true;
                }
            }
        }
    }
    if (!found) return false;
    t = best;
    n = bestN;
    return true;
}

bool RayShape(glm::vec3 o, glm::vec3 d, const WorldShape& s, float& t, glm::vec3& n) {
    switch (s.kind) {
        case ColliderShape::Box: return RayBox(o, d, s, t, n);
        case ColliderShape::Sphere: return RaySphere(o, d, s.center, s.radius, t, n);
        case ColliderShape::Capsule: return RayCapsule(o, d, s, t, n);
    }
    return false;
}

// Whether the collider follows a Continuous rigidbody (asked only of colliders that moved far).
bool Continuous(const Collider& c) {
    const Rigidbody* rb = c.attachedRigidbody();
    return rb && rb->collisionDetectionMode == CollisionDetectionMode::Continuous;
}

bool PairLess(uint64_t a1, uint64_t b1, uint64_t a2, uint64_t b2) {
    return a1 < a2 || (a1 == a2 && b1 < b2);
}

// Capsule direction in data: 0, 1 or 2 (X, Y, Z).
struct DirectionCodec {
    void Read(const nlohmann::json& j, int& out, LoadContext& ctx) const {
        out = static_cast<int>(detail::ReadInteger(j, ctx, 0, 2));
    }
    void Copy(const int& src, int& dst, const CloneMap&) const { dst = src; }
};

}  // namespace

// --- the service -----------------------------------------------------------------------------------------

Physics::Physics(Engine& engine) : engine_(engine) {
    engine.AddPhaseHandler(Engine::Phase::Physics, [this] { Simulate(); });
}

Physics::~Physics() = default;

void Physics::Register(Collider& c) {
    uint32_t slot;
    if (!freeSlots_.empty()) {
        slot = freeSlots_.back();
        freeSlots_.pop_back();
    } else {
        slot = static_cast<uint32_t>(entries_.size());
        entries_.emplace_back();
        slotBounds_.emplace_back();
    }
    if (c.physicsId_ == 0) c.physicsId_ = nextId_++;
    Entry& e = entries_[slot];
    e.collider = &c;
    e.object = &c.gameObject();
    e.colliderId = c.Id();
    e.id = c.physicsId_;
    e.placed = false;
    e.sweeping = false;
    e.motion = glm::vec3(0.0f);
    // Bounds come with the next pass; until then it sorts last and takes no part.
    SlotBounds& sb = slotBounds_[slot];
    sb.flags = kSkip;
    std::fill(std::begin(sb.bounds), std::end(sb.bounds), std::numeric_limits<float>::infinity());
    c.slot_ = static_cast<int32_t>(slot);
    sap_.push_back(Proxy{0, 0, 0, 0, 0, 0, slot, kSkip});
    ++registeredCount_;
}

void Physics::Unregister(Collider& c) {
    if (c.slot_ < 0) return;
    Entry& e = entries_[static_cast<size_t>(c.slot_)];
    // The slot's proxy still sits in the sweep; the next pass drops it and frees the slot.
    e.collider = nullptr;
    e.object = nullptr;
    c.slot_ = -1;
    --registeredCount_;
}

void Physics::Simulate() {
    if (dispatching_) return;
    UpdateShapes();
    RefreshProxies();
    SortProxies(axisChanged_);
    axisChanged_ = false;
    FindPairs();
    // Pairs that overlap now and did not in the last pass begin a contact.
    fresh_.clear();
    size_t j = 0;
    for (const Pair& p : current_) {
        while (j < previous_.size() && PairLess(previous_[j].a, previous_[j].b, p.a, p.b)) ++j;
        if (j < previous_.size() && previous_[j].a == p.a && previous_[j].b == p.b) continue;
        fresh_.push_back(p);
    }
    previous_.swap(current_);
    current_.clear();
    if (swept_) {
        // By the moment met, ties kept in id order: an insertion sort, stable and without a buffer.
        for (size_t i = 1; i < fresh_.size(); ++i) {
            const Pair x = fresh_[i];
            size_t k = i;
            for (; k > 0 && fresh_[k - 1].when > x.when; --k) fresh_[k] = fresh_[k - 1];
            fresh_[k] = x;
        }
    }
    Dispatch();
}

void Physics::UpdateShapes() {
    // In slot order, which follows registration and so roughly the objects' memory order.
    constexpr float inf = std::numeric_limits<float>::infinity();
    double sum[3] = {0, 0, 0}, sumSq[3] = {0, 0, 0};
    size_t placed = 0;
    for (size_t slot = 0; slot < entries_.size(); ++slot) {
        Entry& e = entries_[slot];
        if (!e.collider) continue;
        SlotBounds& sb = slotBounds_[slot];
        const GameObject& go = *e.object;
        e.sweeping = false;
        if (e.collider->IsDestroyRequested() || !go.activeInHierarchy()) {
            sb.flags = kSkip;  // keeps its old bounds, so the order stays nearly sorted
            e.placed = false;
            continue;
        }
        e.shape = e.collider->worldShape();
        Bounds b = e.shape.bounds();
        if (!Finite(b.min) || !Finite(b.max)) {
            // A placement with NaN or infinity takes no part (and must not break the sort).
            sb.flags = kSkip;
            std::fill(std::begin(sb.bounds), std::end(sb.bounds), inf);
            e.placed = false;
            continue;
        }
        if (e.placed) {
            const glm::vec3 moved = e.shape.center - e.lastCenter;
            const float half = 0.5f * Thickness(e.shape);
            if (glm::dot(moved, moved) > half * half && Continuous(*e.collider)) {
                e.motion = moved;
                e.sweeping = true;
                b.min = glm::min(b.min, b.min - moved);
                b.max = glm::max(b.max, b.max - moved);
            }
        }
        e.lastCenter = e.shape.center;
        e.placed = true;
        sb.flags = static_cast<uint8_t>((e.collider->isTrigger ? kTrigger : 0) |
                                        (go.HasTriggerHandlers() ? kHandler : 0));
        for (int i = 0; i < 3; ++i) {
            sb.bounds[i] = b.min[i] - kSlop;
            sb.bounds[3 + i] = b.max[i] + kSlop;
            const double c = 0.5 * (static_cast<double>(b.min[i]) + b.max[i]);
            sum[i] += c;
            sumSq[i] += c * c;
        }
        ++placed;
    }
    if (placed < 2) return;
    // Sweep along the axis of widest spread: along a narrow one every collider overlaps every other.
    double var[3];
    for (int i = 0; i < 3; ++i) {
        const double mean = sum[i] / static_cast<double>(placed);
        var[i] = sumSq[i] / static_cast<double>(placed) - mean * mean;
    }
    int widest = axis_;
    for (int i = 0; i < 3; ++i)
        if (var[i] > var[widest]) widest = i;
    if (widest != axis_ && var[widest] > 1.5 * var[axis_]) {
        axis_ = widest;
        axisChanged_ = true;
    }
}

void Physics::RefreshProxies() {
    const int a0 = axis_, a1 = (axis_ + 1) % 3, a2 = (axis_ + 2) % 3;
    size_t w = 0;
    for (size_t r = 0; r < sap_.size(); ++r) {
        Proxy p = sap_[r];
        if (!entries_[p.slot].collider) {
            freeSlots_.push_back(p.slot);
            continue;
        }
        const SlotBounds& e = slotBounds_[p.slot];
        p.min0 = e.bounds[a0], p.max0 = e.bounds[3 + a0];
        p.min1 = e.bounds[a1], p.max1 = e.bounds[3 + a1];
        p.min2 = e.bounds[a2], p.max2 = e.bounds[3 + a2];
        p.flags = e.flags;
        sap_[w++] = p;
    }
    sap_.resize(w);
}

void Physics::SortProxies(bool full) {
    auto byMin = [](const Proxy& a, const Proxy& b) { return a.min0 < b.min0; };
    if (full) {
        std::sort(sap_.begin(), sap_.end(), byMin);
        return;
    }
    // Insertion sort: the order of the last frame is nearly right, so this is close to linear. When
    // things moved so much that it is not (a first frame, a teleport of many), fall back to a full sort.
    const size_t n = sap_.size();
    const size_t budget = 8 * n + 256;
    size_t moves = 0;
    for (size_t i = 1; i < n; ++i) {
        const Proxy x = sap_[i];
        size_t j = i;
        while (j > 0 && sap_[j - 1].min0 > x.min0 && moves < budget) {
            sap_[j] = sap_[j - 1];
            --j;
            ++moves;
        }
        sap_[j] = x;
        if (moves >= budget) {
            std::sort(sap_.begin(), sap_.end(), byMin);
            return;
        }
    }
}

void Physics::FindPairs() {
    current_.clear();
    swept_ = false;
    const size_t n = sap_.size();
    const Proxy* sap = sap_.data();
    for (size_t i = 0; i < n; ++i) {
        const Proxy& a = sap[i];
        if (a.flags & kSkip) continue;
        for (size_t k = i + 1; k < n; ++k) {
            const Proxy& b = sap[k];
            if (b.min0 > a.max0) break;
            // The other two axes as one largest gap and one branch: which side a candidate lies on is a
            // coin toss, so separate branches per side would mispredict half the time.
            const float gap = std::max(std::max(b.min1 - a.max1, a.min1 - b.max1),
                                       std::max(b.min2 - a.max2, a.min2 - b.max2));
            if (gap > 0.0f) continue;
            if ((b.flags & kSkip) || !((a.flags | b.flags) & kTrigger) || !((a.flags | b.flags) & kHandler))
                continue;
            const Entry& ea = entries_[a.slot];
            const Entry& eb = entries_[b.slot];
            if (ea.object == eb.object) continue;
            float when = 1.0f;
            if (ea.sweeping || eb.sweeping) {
                if (!SweptOverlap(ea.shape, ea.sweeping ? ea.motion : glm::vec3(0.0f), eb.shape,
                                  eb.sweeping ? eb.motion : glm::vec3(0.0f), &when))
                    continue;
                swept_ = true;
            } else if (!Overlap(ea.shape, eb.shape)) {
                continue;
            }
            if (ea.id < eb.id)
                current_.push_back({ea.id, eb.id, ea.colliderId, eb.colliderId, when});
            else
                current_.push_back({eb.id, ea.id, eb.colliderId, ea.colliderId, when});
        }
    }
    std::sort(current_.begin(), current_.end(),
              [](const Pair& x, const Pair& y) { return PairLess(x.a, x.b, y.a, y.b); });
}

void Physics::Dispatch() {
    if (fresh_.empty()) return;
    dispatching_ = true;
    for (const Pair& p : fresh_) {
        if (Deliver(p.colliderA, p.colliderB)) Deliver(p.colliderB, p.colliderA);
    }
    dispatching_ = false;
}

namespace {

// The collider behind `id` when it can still take part in a contact, else null.
Collider* Deliverable(ObjectId id) {
    auto* c = static_cast<Collider*>(Object::Resolve(id));
    if (!c || !c->registered()) return nullptr;
    if (c->IsDestroyRequested() || !c->gameObject().activeInHierarchy()) return nullptr;
    return c;
}

}  // namespace

bool Physics::Deliver(ObjectId self, ObjectId other) {
    Collider* me = Deliverable(self);
    Collider* them = Deliverable(other);
    if (!me || !them) return false;
    // Ids, not pointers: a handler may add or remove components while the walk goes on.
    deliverTo_.clear();
    for (const auto& comp : me->gameObject().components()) deliverTo_.push_back(comp->Id());
    for (size_t k = 0; k < deliverTo_.size(); ++k) {
        if (k > 0) {
            me = Deliverable(self);
            them = Deliverable(other);
            if (!me || !them) return false;
        }
        auto* comp = static_cast<Component*>(Object::Resolve(deliverTo_[k]));
        if (!comp) continue;
        Collider& with = *them;
        engine_.Guard("OnTriggerEnter", [&] { comp->OnTriggerEnter(with); });
    }
    return Deliverable(self) && Deliverable(other);
}

bool Physics::Overlap(const Collider& a, const Collider& b) {
    return Overlap(a.worldShape(), b.worldShape());
}

bool Physics::Overlap(const WorldShape& a, const WorldShape& b) {
    if (static_cast<int>(a.kind) > static_cast<int>(b.kind)) return Overlap(b, a);
    switch (a.kind) {
        case ColliderShape::Box:
            switch (b.kind) {
                case ColliderShape::Box: return BoxBox(a, b);
                case ColliderShape::Sphere: return Within(PointBoxDist2(b.center, a), b.radius);
                case ColliderShape::Capsule: return Within(SegmentBoxDist2(b.p0, b.p1, a), b.radius);
            }
            break;
        case ColliderShape::Sphere:
            switch (b.kind) {
                case ColliderShape::Sphere: {
                    const glm::vec3 d = a.center - b.center;
                    return Within(glm::dot(d, d), a.radius + b.radius);
                }
                case ColliderShape::Capsule: {
                    const glm::vec3 d = a.center - ClosestOnSegment(a.center, b.p0, b.p1);
                    return Within(glm::dot(d, d), a.radius + b.radius);
                }
                default: break;
            }
            break;
        case ColliderShape::Capsule:
            return Within(SegmentSegmentDist2(a.p0, a.p1, b.p0, b.p1), a.radius + b.radius);
    }
    return false;
}

bool Physics::Raycast(const Ray& ray, RaycastHit& hit, float maxDistance) const {
    const float len = glm::length(ray.direction);
    if (!(len > 0.0f) || !std::isfinite(len) || !Finite(ray.origin) || !(maxDistance >= 0.0f)) return false;
    const glm::vec3 d = ray.direction / len;
    bool found = false;
    float best = maxDistance;
    uint64_t bestId = 0;
    RaycastHit out;
    for (const Entry& e : entries_) {
        if (!e.collider) continue;
        if (e.collider->IsDestroyRequested() || !e.object->activeInHierarchy()) continue;
        // Fresh placement: a query made after moving things in Update sees them where they are now.
        const WorldShape s = e.collider->worldShape();
        float t;
        glm::vec3 n;
        if (!RayShape(ray.origin, d, s, t, n)) continue;
        const bool better = found ? (t < best || (t == best && e.id < bestId)) : t <= best;
        if (!better) continue;
        found = true;
        best = t;
        bestId = e.id;
        out.collider = e.collider;
        out.point = ray.origin + d * t;
        out.normal = n;
        out.distance = t;
    }
    if (found) hit = out;
    return found;
}

void RegisterPhysicsKinds() {
    RegisterKind<BoxCollider>("BoxCollider", {
                                                 Field("center", &Collider::center),
                                                 Field("isTrigger", &Collider::isTrigger),
                                                 Field("size", &BoxCollider::size),
                                             });
    RegisterKind<SphereCollider>("SphereCollider", {
                                                       Field("center", &Collider::center),
                                                       Field("isTrigger", &Collider::isTrigger),
                                                       Field("radius", &SphereCollider::radius),
                                                   });
    RegisterKind<CapsuleCollider>("CapsuleCollider",
                                  {
                                      Field("center", &Collider::center),
                                      Field("isTrigger", &Collider::isTrigger),
                                      Field("radius", &CapsuleCollider::radius),
                                      Field("height", &CapsuleCollider::height),
                                      Field("direction", &CapsuleCollider::direction, DirectionCodec{}),
                                  });
    RegisterKind<Rigidbody>("Rigidbody",
                            {
                                Field("isKinematic", &Rigidbody::isKinematic),
                                Field("useGravity", &Rigidbody::useGravity),
                                EnumField("collisionDetectionMode", &Rigidbody::collisionDetectionMode,
                                          {{"Discrete", CollisionDetectionMode::Discrete},
                                           {"Continuous", CollisionDetectionMode::Continuous}}),
                            });
}

}  // namespace eng
