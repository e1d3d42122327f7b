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

constexpr uint8_t kTrigger = 1;  // the collider is a trigger
constexpr uint8_t kHandler = 2;  // its object has a component that handles trigger contacts
constexpr uint8_t kLarge = 4;    // it is too large to enter the grid

// A contact needs a trigger and a handler between the two sides (the same side or one each): a pair
// that can never be one is never looked at.
bool CanPair(uint8_t a, uint8_t b) {
    return ((a | b) & (kTrigger | kHandler)) == (kTrigger | kHandler);
}

// A collider larger than this many times the median size along the grid's axes is tested against
// every other instead of entering the grid.
constexpr float kLargeRatio = 3.0f;
// The grid has at most this many cells per collider in it (plus a few): a wider spread makes the
// cells larger.
constexpr double kCellsPerCollider = 4.0;

bool BoundsOverlap(const float* amin, const float* amax, const float* bmin, const float* bmax) {
    // The three axes as one largest gap and one branch: which side a candidate lies on is a coin toss,
    // so separate branches per side would mispredict half the time.
    const float gap = std::max({bmin[0] - amax[0], amin[0] - bmax[0], bmin[1] - amax[1], amin[1] - bmax[1],
                                bmin[2] - amax[2], amin[2] - bmax[2]});
    return gap <= 0.0f;
}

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
    }
    if (c.physicsId_ == 0) c.physicsId_ = nextId_++;
    Entry& e = entries_[slot];
    e.collider = &c;
    e.object = &c.gameObject();
    e.colliderId = c.Id();
    e.id = c.physicsId_;
    e.cache.valid = false;
    e.placed = false;
    e.sweeping = false;
    e.motion = glm::vec3(0.0f);
    c.slot_ = static_cast<int32_t>(slot);
    ++registeredCount_;
}

void Physics::Unregister(Collider& c) {
    if (c.slot_ < 0) return;
    // Nothing of a pass refers to the slot between passes: it is free at once.
    Entry& e = entries_[static_cast<size_t>(c.slot_)];
    e.collider = nullptr;
    e.object = nullptr;
    freeSlots_.push_back(static_cast<uint32_t>(c.slot_));
    c.slot_ = -1;
    --registeredCount_;
}

void Physics::Simulate() {
    if (dispatching_) return;
    // Room for this pass's pairs, grown with plenty to spare, so that a steady scene allocates nothing.
    const size_t room = previous_.size() + previous_.size() / 4 + 16;
    if (current_.capacity() < room) current_.reserve(2 * room);
    if (fresh_.capacity() < room) fresh_.reserve(2 * room);
    UpdateShapes();
    BuildGrid();
    FindPairs();
    // Pairs that overlap now and did not in the last pass begin a contact, in id order.
    fresh_.clear();
    for (const Pair& p : current_)
        if (!WasOverlapping(p)) fresh_.push_back(p);
    std::sort(fresh_.begin(), fresh_.end(),
              [](const Pair& x, const Pair& y) { return PairLess(x.a, x.b, y.a, y.b); });
    previous_.swap(current_);
    current_.clear();
    IndexPrevious();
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
    proxies_.clear();
    double sum[3] = {0, 0, 0}, sumSq[3] = {0, 0, 0};
    for (size_t slot = 0; slot < entries_.size(); ++slot) {
        Entry& e = entries_[slot];
        if (!e.collider) continue;
        const GameObject& go = *e.object;
        e.sweeping = false;
        if (e.collider->IsDestroyRequested() || !go.activeInHierarchy()) {
            e.placed = false;
            continue;
        }
        Bounds b = e.collider->UpdateWorldShape(e.shape, e.cache);
        if (!Finite(b.min) || !Finite(b.max)) {
            // A placement with NaN or infinity takes no part.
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
        Proxy& p = proxies_.emplace_back();
        p.slot = static_cast<uint32_t>(slot);
        p.flags = static_cast<uint8_t>((e.collider->isTrigger ? kTrigger : 0) |
                                       (go.HasTriggerHandlers() ? kHandler : 0));
        for (int i = 0; i < 3; ++i) {
            p.min[i] = b.min[i] - kSlop;
            p.max[i] = b.max[i] + kSlop;
            const double c = 0.5 * (static_cast<double>(b.min[i]) + b.max[i]);
            sum[i] += c;
            sumSq[i] += c * c;
        }
    }
    if (proxies_.size() < 2) return;
    // The grid lies across the two axes of widest spread: along the third, things are mostly level.
    double var[3];
    const double count = static_cast<double>(proxies_.size());
    for (int i = 0; i < 3; ++i) {
        const double mean = sum[i] / count;
        var[i] = sumSq[i] / count - mean * mean;
    }
    int narrow = 0;
    for (int i = 1; i < 3; ++i)
        if (var[i] < var[narrow]) narrow = i;
    gridAxis_[0] = narrow == 0 ? 1 : 0;
    gridAxis_[1] = narrow == 2 ? 1 : 2;
}

void Physics::BuildGrid() {
    large_.clear();
    byCell_.clear();
    byCellCell_.clear();
    cellEnd_.clear();
    gridWidth_ = 0;
    if (proxies_.size() < 2) return;
    const int u = gridAxis_[0], v = gridAxis_[1];
    auto extent = [u, v](const Proxy& p) { return std::max(p.max[u] - p.min[u], p.max[v] - p.min[v]); };
    // Each collider enters the one cell of its lowest corner, and a cell is at least as wide as every
    // collider in the grid, so two that overlap lie in the same or in neighbouring cells. Colliders
    // much larger than a typical one (the median of at most 63 spread over the list, so a floor or a
    // dust of points does not decide) are left out, so that they do not make every cell large.
    sizes_.clear();
    const size_t stride = proxies_.size() / 63 + 1;
    for (size_t i = 0; i < proxies_.size(); i += stride) sizes_.push_back(extent(proxies_[i]));
    auto mid = sizes_.begin() + static_cast<std::ptrdiff_t>(sizes_.size() / 2);
    std::nth_element(sizes_.begin(), mid, sizes_.end());
    const float limit = kLargeRatio * *mid;
    float widest = 0.0f;
    float lo[2] = {std::numeric_limits<float>::max(), std::numeric_limits<float>::max()};
    float hi[2] = {std::numeric_limits<float>::lowest(), std::numeric_limits<float>::lowest()};
    for (uint32_t i = 0; i < proxies_.size(); ++i) {
        Proxy& p = proxies_[i];
        const float e = extent(p);
        if (!(e <= limit)) {  // also a span too wide for a float
            p.flags |= kLarge;
            large_.push_back(i);
            continue;
        }
        widest = std::max(widest, e);
        lo[0] = std::min(lo[0], p.min[u]);
        lo[1] = std::min(lo[1], p.min[v]);
        hi[0] = std::max(hi[0], p.min[u]);
        hi[1] = std::max(hi[1], p.min[v]);
    }
    const size_t inGrid = proxies_.size() - large_.size();
    if (inGrid == 0) return;
    // The grid's window is where most colliders lie: the sample's corners with the outermost
    // sixteenth on each side left out, and room to spare. A few colliders far away then do not make
    // every cell huge: those outside the window join its border cells, which keeps neighbours
    // neighbours. In doubles: the spread of float coordinates always fits.
    double from[2] = {lo[0], lo[1]}, to[2] = {hi[0], hi[1]};
    for (int a = 0; a < 2; ++a) corners_[a].clear();
    for (size_t i = 0; i < proxies_.size(); i += stride) {
        const Proxy& p = proxies_[i];
        if (p.flags & kLarge) continue;
        corners_[0].push_back(p.min[u]);
        corners_[1].push_back(p.min[v]);
    }
    for (int a = 0; a < 2; ++a) {
        std::vector<float>& c = corners_[a];
        if (c.size() < 2) continue;
        const auto trim = static_cast<std::ptrdiff_t>(c.size() / 16);
        std::nth_element(c.begin(), c.begin() + trim, c.end());
        const double first = c[static_cast<size_t>(trim)];
        std::nth_element(c.begin(), c.end() - 1 - trim, c.end());
        const double last = *(c.end() - 1 - trim);
        const double room = 0.25 * (last - first) + 2.0 * widest;
        from[a] = std::max(from[a], first - room);
        to[a] = std::min(to[a], last + room);
    }
    // A hundredth to spare keeps rounding from putting two neighbours two cells apart.
    const double span[2] = {to[0] - from[0], to[1] - from[1]};
    double cell = std::max(1.01 * widest, 1e-3);
    const double most = kCellsPerCollider * static_cast<double>(inGrid) + 64.0;
    auto cells = [&](double c) { return (std::floor(span[0] / c) + 1.0) * (std::floor(span[1] / c) + 1.0); };
    if (cells(cell) > most)
        cell = std::max({cell, std::sqrt(span[0] * span[1] / most), span[0] / most, span[1] / most});
    while (cells(cell) > most) cell *= 1.25;
    const auto columns = static_cast<uint32_t>(std::floor(span[0] / cell)) + 1;
    const auto rows = static_cast<uint32_t>(std::floor(span[1] / cell)) + 1;
    // An empty cell ends every row and an empty row tops the grid, so that the neighbours of an edge
    // cell need no special case.
    gridWidth_ = columns + 1;
    const size_t total = static_cast<size_t>(gridWidth_) * (rows + 1);
    // Grown with plenty to spare, so that a steady scene whose count wavers allocates nothing.
    if (cellEnd_.capacity() < total) cellEnd_.reserve(2 * total);
    cellEnd_.assign(total, 0);
    if (cellOf_.capacity() < proxies_.size()) cellOf_.reserve(2 * proxies_.size());
    cellOf_.resize(proxies_.size());
    const double scale = 1.0 / cell;
    for (uint32_t i = 0; i < proxies_.size(); ++i) {
        const Proxy& p = proxies_[i];
        if (p.flags & kLarge) continue;
        const auto x = static_cast<uint32_t>(
            std::clamp((p.min[u] - from[0]) * scale, 0.0, static_cast<double>(columns - 1)));
        const auto y = static_cast<uint32_t>(
            std::clamp((p.min[v] - from[1]) * scale, 0.0, static_cast<double>(rows - 1)));
        cellOf_[i] = y * gridWidth_ + x;
        ++cellEnd_[cellOf_[i]];
    }
    // A counting sort by cell: each cell keeps the proxies in slot order.
    uint32_t at = 0;
    for (uint32_t& c : cellEnd_) {
        const uint32_t count = c;
        c = at;  // the cell's start, until the scatter below moves it to its end
        at += count;
    }
    if (byCell_.capacity() < inGrid) byCell_.reserve(2 * inGrid);
    if (byCellCell_.capacity() < inGrid) byCellCell_.reserve(2 * inGrid);
    byCell_.resize(inGrid);
    byCellCell_.resize(inGrid);
    for (uint32_t i = 0; i < proxies_.size(); ++i) {
        const Proxy& p = proxies_[i];
        if (p.flags & kLarge) continue;
        const uint32_t k = cellEnd_[cellOf_[i]]++;
        byCell_[k] = p;
        byCellCell_[k] = cellOf_[i];
    }
}

void Physics::FindPairs() {
    current_.clear();
    swept_ = false;
    const Proxy* proxies = proxies_.data();
    auto meet = [&](const Proxy& a, const Proxy& b) {
        if (CanPair(a.flags, b.flags) && BoundsOverlap(a.min, a.max, b.min, b.max)) TestPair(a, b);
    };
    // Each pair of the grid once: a proxy meets the later ones of its own cell and those of the cell
    // after it, which lie next to each other in byCell_, and those of the three cells above, likewise.
    const Proxy* cells = byCell_.data();
    const uint32_t* end = cellEnd_.data();
    const uint32_t w = gridWidth_;
    for (uint32_t i = 0; i < byCell_.size(); ++i) {
        const Proxy& a = cells[i];
        const uint32_t c = byCellCell_[i];
        for (uint32_t j = i + 1, last = end[c + 1]; j < last; ++j) meet(a, cells[j]);
        for (uint32_t j = end[c + w - 2], last = end[c + w + 1]; j < last; ++j) meet(a, cells[j]);
    }
    // Large colliders against every other (a pair of two large ones once).
    for (uint32_t i : large_) {
        const Proxy& a = proxies[i];
        for (uint32_t j = 0; j < proxies_.size(); ++j) {
            const Proxy& b = proxies[j];
            if (j == i || ((b.flags & kLarge) && j < i)) continue;
            meet(a, b);
        }
    }
}

namespace {

size_t PairSlot(uint64_t a, uint64_t b, size_t mask) {
    uint64_t h = a * 0x9E3779B97F4A7C15ull ^ b * 0xC2B2AE3D27D4EB4Full;
    h ^= h >> 29;
    return static_cast<size_t>(h) & mask;
}

}  // namespace

void Physics::IndexPrevious() {
    size_t size = 16;
    while (size < 2 * previous_.size()) size *= 2;
    if (pairIndex_.capacity() < size) pairIndex_.reserve(2 * size);
    pairIndex_.assign(size, 0);
    const size_t mask = size - 1;
    for (uint32_t i = 0; i < previous_.size(); ++i) {
        size_t k = PairSlot(previous_[i].a, previous_[i].b, mask);
        while (pairIndex_[k] != 0) k = (k + 1) & mask;
        pairIndex_[k] = i + 1;
    }
}

bool Physics::WasOverlapping(const Pair& p) const {
    if (pairIndex_.empty()) return false;
    const size_t mask = pairIndex_.size() - 1;
    for (size_t k = PairSlot(p.a, p.b, mask); pairIndex_[k] != 0; k = (k + 1) & mask) {
        const Pair& q = previous_[pairIndex_[k] - 1];
        if (q.a == p.a && q.b == p.b) return true;
    }
    return false;
}

void Physics::TestPair(const Proxy& pa, const Proxy& pb) {
    const Entry& ea = entries_[pa.slot];
    const Entry& eb = entries_[pb.slot];
    if (ea.object == eb.object) return;
    float when = 1.0f;
    if (ea.sweeping || eb.sweeping) {
        if (!SweptOverlap(ea.shape, ea.sweeping ? ea.motion : glm::vec3(0.0f), eb.shape,
                          eb.sweeping ? eb.motion : glm::vec3(0.0f), &when))
            return;
        swept_ = true;
    } else if (!Overlap(ea.shape, eb.shape)) {
        return;
    }
    if (ea.id < eb.id)
        current_.push_back({ea.id, eb.id, ea.colliderId, eb.colliderId, when});
    else
        current_.push_back({eb.id, ea.id, eb.colliderId, ea.colliderId, when});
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
