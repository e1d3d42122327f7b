#pragma once
#include <cstdint>
#include <limits>
#include <vector>

#include "engine/core/Ray.h"
#include "engine/physics/Collider.h"
#include "engine/world/Engine.h"

namespace eng {

// The nearest hit of a raycast.
struct RaycastHit {
    Collider* collider = nullptr;  // valid for the span of the call that got it
    glm::vec3 point{0.0f};         // where the ray enters the collider
    glm::vec3 normal{0.0f};        // the surface normal there, unit length
    float distance = 0.0f;         // from the ray's origin to `point`
};

// The engine's physics service: the list of registered colliders, the trigger pass and raycasts.
// There are no dynamics; rigidbodies are markers only.
//
// The trigger pass runs once per frame at the engine's Physics phase:
//   - every registered collider (enabled, on an active object whose destruction is not requested)
//     gets its world shape and bounds;
//   - a collider whose rotation, scale and shape fields did not change since the last pass keeps its
//     axes and extents, and only its centre moves (Collider::UpdateWorldShape);
//   - candidate pairs come from a uniform grid over the two axes along which the colliders are spread
//     most, made anew each pass (a counting sort of cells, so the cost grows with the number of
//     colliders, not with the square of it): each collider enters the one cell of its lowest corner, a
//     cell is as wide as the widest of them, and a collider meets those of its own and the neighbouring
//     cells; a collider much larger than a typical one (a floor, a wall) is instead tested against
//     every other;
//   - a candidate is a contact when at least one of the two is a trigger (no rigidbody rule), the two
//     belong to different objects, at least one of the two objects has a component that handles
//     trigger contacts (Component::handlesTriggers, known from the component's kind when it was added:
//     a field of blocks is never tested against itself, nor a trigger without a handler against
//     another one), and the shapes overlap or touch (within 0.0001 units). A pair that cannot be a
//     contact by these flags never becomes a candidate. Box-box is an exact separating-axis test, sphere and
//     capsule tests are exact closest-point tests, and capsule-box minimises the (convex) distance along the
//     capsule's segment numerically;
//   - a fast mover never passes through: a collider under a Rigidbody whose collisionDetectionMode is
//     Continuous, and that moved further than half its thinnest size since the last pass, is tested
//     along the straight path it took (SweptOverlap, Sweep.h) and its bounds cover that path. Other
//     colliders are tested where they stand, so a placement by code is a jump, never a path;
//   - a pair that overlaps and did not overlap in the previous pass begins a contact; a pair that
//     stops overlapping is forgotten and may begin again later;
//   - new contacts are dispatched in the order of the pair's (lower, higher) physicsId (pairs met on a
//     swept path go first by the moment they met, so a fast mover meets what lies on its path in the
//     order it lies there): every component
//     of the lower collider's object (disabled ones too, in component order) gets
//     OnTriggerEnter(higher collider), then every component of the higher one's object gets
//     OnTriggerEnter(lower collider). Before each call both sides are checked
//     again: a collider disabled or gone, or an object deactivated (a pooled object released) or whose
//     destruction was requested, earlier in the dispatch, ends that pair's delivery. A handler's
//     exception is logged at the handler and the dispatch goes on.
// In steady state the pass allocates nothing.
class Physics final : public EngineService {
public:
    explicit Physics(Engine& engine);
    ~Physics() override;

    // The nearest collider the ray enters within maxDistance: registered colliders on objects whose
    // destruction is not requested, triggers included. A ray starting inside a collider does not hit
    // that collider. Ties go to the lower physicsId. False (and `hit` untouched) when nothing is hit or
    // the ray or maxDistance is not usable (zero direction, negative or NaN distance).
    bool Raycast(const Ray& ray, RaycastHit& hit,
                 float maxDistance = std::numeric_limits<float>::infinity()) const;

    // Whether the two colliders' shapes overlap or touch now (their current placement, flags ignored).
    static bool Overlap(const Collider& a, const Collider& b);
    // Whether two world shapes overlap or touch (within 0.0001 units).
    static bool Overlap(const WorldShape& a, const WorldShape& b);

    // The trigger pass and its dispatch. The engine calls it at its Physics phase; a call from inside a
    // dispatch does nothing.
    void Simulate();

    // Number of registered colliders.
    size_t colliderCount() const { return registeredCount_; }
    // Number of pairs found overlapping by the last pass.
    size_t overlappingPairCount() const { return previous_.size(); }

private:
    friend class Collider;

    struct Entry {
        Collider* collider = nullptr;  // null once unregistered (the slot is free)
        GameObject* object = nullptr;
        ObjectId colliderId;
        uint64_t id = 0;             // the collider's physicsId
        WorldShape shape;            // this pass
        ShapeCache cache;            // what `shape` was built from
        glm::vec3 lastCenter{0.0f};  // the shape's centre at the last pass that placed it
        glm::vec3 motion{0.0f};      // the path tested this pass (zero: tested where it stands)
        bool placed = false;         // lastCenter holds a placement
        bool sweeping = false;       // this pass tests along `motion`
    };
    // A collider taking part in this pass: its bounds with the slop (and its path, when swept), kept
    // apart from the entries so that the pair search stays in cache.
    struct Proxy {
        float min[3], max[3];
        uint32_t slot;
        uint8_t flags;  // trigger, handler, large
    };
    // A contact pair: physicsIds (a < b), the colliders' object ids, and the moment of the frame at
    // which they met (0..1; 1 for pairs tested where they stand).
    struct Pair {
        uint64_t a, b;
        ObjectId colliderA, colliderB;
        float when = 1.0f;
    };

    void Register(Collider& c);
    void Unregister(Collider& c);
    void UpdateShapes();
    void BuildGrid();
    void FindPairs();
    // Tests a candidate pair of proxies (bounds already overlapping) and records it when it is a contact.
    void TestPair(const Proxy& a, const Proxy& b);
    // Indexes previous_ by pair for WasOverlapping.
    void IndexPrevious();
    // Whether the pair was overlapping as of the last pass.
    bool WasOverlapping(const Pair& p) const;
    void Dispatch();
    // Delivers one side of a pair; false when the pair is no longer deliverable.
    bool Deliver(ObjectId self, ObjectId other);

    Engine& engine_;
    std::vector<Entry> entries_;
    std::vector<uint32_t> freeSlots_;
    std::vector<Proxy> proxies_;        // this pass, in slot order
    std::vector<uint32_t> large_;       // proxies too large to enter the grid
    std::vector<uint32_t> cellOf_;      // each proxy's cell (the large ones: none)
    std::vector<uint32_t> cellEnd_;     // where each cell ends in byCell_
    std::vector<Proxy> byCell_;         // the proxies that entered the grid, cell after cell
    std::vector<uint32_t> byCellCell_;  // the cell of each of byCell_
    std::vector<float> sizes_;          // scratch for the cell size
    std::vector<float> corners_[2];     // scratch for the grid window
    std::vector<Pair> previous_;        // pairs overlapping as of the last pass
    std::vector<uint32_t> pairIndex_;   // previous_ by a hash of the pair: index + 1, 0 for none
    std::vector<Pair> current_;
    std::vector<Pair> fresh_;  // pairs that began in this pass, sorted
    std::vector<ObjectId> deliverTo_;
    int gridAxis_[2] = {0, 2};  // the grid's two axes: 0, 1, 2 = X, Y, Z
    uint32_t gridWidth_ = 0;    // cells in a row, with an empty one at its end
    bool swept_ = false;        // a pair of this pass was met on a swept path
    uint64_t nextId_ = 1;
    size_t registeredCount_ = 0;
    bool dispatching_ = false;
};

// Registers the collider and rigidbody kinds with the component registry (for data and for
// Instantiate); run by RegisterEngineKinds. Safe to call more than once.
void RegisterPhysicsKinds();

}  // namespace eng
