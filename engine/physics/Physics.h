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
//   - candidate pairs come from a sweep-and-prune along one axis over bounds kept sorted between
//     frames; the axis is the one along which the colliders are spread most (it changes only when
//     another axis is clearly wider, since a change costs one full sort);
//   - a candidate is a contact when at least one of the two is a trigger (no rigidbody rule), the two
//     belong to different objects, at least one of the two objects has a component that handles
//     trigger contacts (Component::handlesTriggers: a field of blocks is never tested against itself),
//     and the shapes overlap or touch (within 0.0001 units). Box-box is
//     an exact separating-axis test, sphere and capsule tests are exact closest-point tests, and
//     capsule-box minimises the (convex) distance along the capsule's segment numerically;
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
        Collider* collider = nullptr;  // null once unregistered; the slot is reused after the next pass
        GameObject* object = nullptr;
        ObjectId colliderId;
        uint64_t id = 0;             // the collider's physicsId
        WorldShape shape;            // this pass
        glm::vec3 lastCenter{0.0f};  // the shape's centre at the last pass that placed it
        glm::vec3 motion{0.0f};      // the path tested this pass (zero: tested where it stands)
        bool placed = false;         // lastCenter holds a placement
        bool sweeping = false;       // this pass tests along `motion`
    };
    // What the sweep reads of a slot, kept apart from the entries so refreshing the sweep stays in cache.
    struct SlotBounds {
        float bounds[6];  // this pass: world min x, y, z then max x, y, z (with the slop)
        uint8_t flags;    // this pass: skipped, trigger
    };
    // One collider in the sweep, kept sorted by its minimum along the sweep axis between frames.
    struct Proxy {
        float min0, max0, min1, max1, min2, max2;  // sweep axis first, then the other two
        uint32_t slot;
        uint8_t flags;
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
    void RefreshProxies();
    void SortProxies(bool full);
    void FindPairs();
    void Dispatch();
    // Delivers one side of a pair; false when the pair is no longer deliverable.
    bool Deliver(ObjectId self, ObjectId other);

    Engine& engine_;
    std::vector<Entry> entries_;
    std::vector<SlotBounds> slotBounds_;  // by slot, like entries_
    std::vector<uint32_t> freeSlots_;
    std::vector<Proxy> sap_;
    std::vector<Pair> previous_;  // pairs overlapping as of the last pass, sorted
    std::vector<Pair> current_;
    std::vector<Pair> fresh_;  // pairs that began in this pass, sorted
    std::vector<ObjectId> deliverTo_;
    int axis_ = 0;  // the sweep axis: 0, 1, 2 = X, Y, Z
    bool axisChanged_ = false;
    bool swept_ = false;  // a pair of this pass was met on a swept path
    uint64_t nextId_ = 1;
    size_t registeredCount_ = 0;
    bool dispatching_ = false;
};

// Registers the collider and rigidbody kinds with the component registry (for data and for
// Instantiate); run by RegisterEngineKinds. Safe to call more than once.
void RegisterPhysicsKinds();

}  // namespace eng
