#pragma once
#include <cstdint>

#include <glm/glm.hpp>

#include "engine/world/Component.h"

namespace eng {

class Physics;
class Rigidbody;

// World-space axis-aligned bounds.
struct Bounds {
    glm::vec3 min{0.0f};
    glm::vec3 max{0.0f};

    glm::vec3 center() const { return (min + max) * 0.5f; }
    glm::vec3 size() const { return max - min; }
    // Whether the two boxes overlap or touch.
    bool Intersects(const Bounds& o) const {
        return min.x <= o.max.x && o.min.x <= max.x && min.y <= o.max.y && o.min.y <= max.y &&
               min.z <= o.max.z && o.min.z <= max.z;
    }
    // Whether `p` lies inside or on the box.
    bool Contains(glm::vec3 p) const {
        return p.x >= min.x && p.x <= max.x && p.y >= min.y && p.y <= max.y && p.z >= min.z && p.z <= max.z;
    }
};

// The three collider shapes.
enum class ColliderShape : uint8_t { Box, Sphere, Capsule };

// A collider's shape placed in the world (what the physics service tests). Only the members of its
// kind mean anything.
struct WorldShape {
    ColliderShape kind = ColliderShape::Box;
    glm::vec3 center{0.0f};  // box and sphere: the centre; capsule: the middle of its core segment
    glm::vec3 axis[3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};  // box: its orthonormal axes
    glm::vec3 halfExtents{0.0f};                            // box: half its size along each axis
    glm::vec3 p0{0.0f}, p1{0.0f};                           // capsule: the ends of its core segment
    float radius = 0.0f;                                    // sphere and capsule

    // The smallest world axis-aligned box around the shape.
    Bounds bounds() const;
};

// What a collider's world shape was last built from, and the parts of the shape that only those
// decide. While the collider's rotation, scale and shape fields stay the same, a new placement only
// moves the shape: its axes, extents and reach are kept (Physics keeps one per registered collider).
struct ShapeCache {
    bool valid = false;      // false: the next update rebuilds everything
    bool root = false;       // built for a transform without a parent
    float basis[9] = {};     // a root: its local rotation (x, y, z, w) and scale; else its world 3x3 matrix
    glm::vec3 center{0.0f};  // the collider's `center`
    glm::vec4 fields{0.0f};  // the kind's own fields (size; radius; radius, height, direction)
    glm::vec3 offset{0.0f};  // a root: from its position to the shape's centre
    glm::vec3 core{0.0f};    // a capsule: from the shape's centre to p1
    glm::vec3 reach{0.0f};   // a box or sphere: half the size of its world bounds
};

// Base of the collider components. A collider takes part in physics (trigger contacts, raycasts)
// while it is enabled on an object active in the hierarchy: it joins the engine's Physics service in
// OnEnable and leaves it in OnDisable. Its world placement comes from its transform: position,
// rotation and lossy scale, with `center` an offset in the object's local space.
class Collider : public Component {
public:
    ~Collider() override;

    glm::vec3 center{0.0f};  // centre of the shape in the object's local space
    bool isTrigger = false;  // a pair with at least one trigger produces trigger contacts

    // The kind of shape.
    ColliderShape shape() const { return kind_; }
    // The shape in the world now, from the fields and the current transform.
    WorldShape worldShape() const;
    // Brings `out` (the shape `cache` was filled with) up to date for the current transform and
    // fields, rebuilding the axes and extents only when the rotation, scale or a shape field changed;
    // returns its world bounds. The result is exactly worldShape() and its bounds().
    Bounds UpdateWorldShape(WorldShape& out, ShapeCache& cache) const;
    // The world bounds now.
    Bounds bounds() const { return worldShape().bounds(); }
    // The rigidbody on this object or its nearest ancestor that has one, or null.
    Rigidbody* attachedRigidbody() const;

    // The collider's place in physics' deterministic order: a sequence number given at its first
    // registration and kept for its life (0 before it ever registered).
    uint64_t physicsId() const { return physicsId_; }
    // Whether it is in the physics service's list right now (enabled on an active object).
    bool registered() const { return slot_ >= 0; }

    // Registration with physics; final so a derived kind cannot forget it.
    void OnEnable() final;
    void OnDisable() final;

protected:
    explicit Collider(ColliderShape kind) : kind_(kind) {}
    // Fills the kind-specific part of `out` from the world centre, the world axes (orthonormal) and the
    // world scale along each of them; a capsule also sets `core` (from its centre to p1).
    virtual void Place(glm::vec3 worldCenter, const glm::vec3 axes[3], glm::vec3 scale, WorldShape& out,
                       glm::vec3& core) const = 0;

private:
    friend class Physics;
    // The kind's own fields, as the cache compares them.
    glm::vec4 ShapeFields() const;

    Physics* physics_ = nullptr;  // the service it registered with; services outlive every object
    uint64_t physicsId_ = 0;
    int32_t slot_ = -1;  // entry in the service's table while registered
    ColliderShape kind_;
};

// An oriented box: `size` is its full size along the object's local axes, before scale.
class BoxCollider final : public Collider {
public:
    glm::vec3 size{1.0f};

    BoxCollider() : Collider(ColliderShape::Box) {}

protected:
    void Place(glm::vec3 worldCenter, const glm::vec3 axes[3], glm::vec3 scale, WorldShape& out,
               glm::vec3& core) const override;
};

// A sphere: its world radius is `radius` times the largest of the three world scales.
class SphereCollider final : public Collider {
public:
    float radius = 0.5f;

    SphereCollider() : Collider(ColliderShape::Sphere) {}

protected:
    void Place(glm::vec3 worldCenter, const glm::vec3 axes[3], glm::vec3 scale, WorldShape& out,
               glm::vec3& core) const override;
};

// A capsule along one local axis (`direction` 0, 1, 2 = X, Y, Z; anything else counts as Y). `height`
// is its full length including both caps, scaled by the scale along that axis; `radius` is scaled by
// the larger of the other two. A height below twice the radius makes a sphere.
class CapsuleCollider final : public Collider {
public:
    float radius = 0.5f;
    float height = 2.0f;
    int direction = 1;

    CapsuleCollider() : Collider(ColliderShape::Capsule) {}

protected:
    void Place(glm::vec3 worldCenter, const glm::vec3 axes[3], glm::vec3 scale, WorldShape& out,
               glm::vec3& core) const override;
};

}  // namespace eng
