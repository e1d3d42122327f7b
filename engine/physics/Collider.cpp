/*
 * Builds the world-space shape and bounds of a collider from its local fields and its transform,
 * and keeps the collider listed with the physics service while it is enabled. UpdateWorldShape
 * compares its inputs with those in the caller's cache: if only the position changed it shifts the
 * stored shape, otherwise it rebuilds the shape through the subclass's Place and refills the
 * cache.
 */
#include "engine/physics/Collider.h"

#include <algorithm>
#include <cmath>

#include <glm/gtc/quaternion.hpp>

#include "engine/physics/Physics.h"
#include "engine/physics/Rigidbody.h"
#include "engine/world/Engine.h"
#include "engine/world/GameObject.h"

namespace eng {

namespace {

// Half the size of a box's world bounds.
glm::vec3 BoxReach(const WorldShape& box) {
    // Each axis adds its absolute components times its half extent. A unit half-extent box turned
    // 45 degrees about z reaches about 1.41 in x and y, and 1 in z.
    glm::vec3 ext(0.0f);
    for (int j = 0; j < 3; ++j) ext += glm::abs(box.axis[j]) * box.halfExtents[j];
    return ext;
}

}  // namespace

Bounds WorldShape::bounds() const {
    switch (kind) {
        case ColliderShape::Box: {
            const glm::vec3 ext = BoxReach(*this);
            return {center - ext, center + ext};
        }
        case ColliderShape::Sphere: return {center - glm::vec3(radius), center + glm::vec3(radius)};
        case ColliderShape::Capsule:
            return {glm::min(p0, p1) - glm::vec3(radius), glm::max(p0, p1) + glm::vec3(radius)};
    }
    return {center, center};
}

Collider::~Collider() {
    // The engine's teardown frees objects without OnDisable; leave the list here so it never dangles.
    if (physics_ && slot_ >= 0) physics_->Unregister(*this);
}

void Collider::OnEnable() {
    if (!physics_) physics_ = &Engine::Get().Service<Physics>();
    // A negative slot_ means not registered. The same test guards every Register and Unregister
    // here, so a collider already disabled is not removed again by its destructor.
    if (slot_ < 0) physics_->Register(*this);
}

void Collider::OnDisable() {
    if (physics_ && slot_ >= 0) physics_->Unregister(*this);
}

WorldShape Collider::worldShape() const {
    WorldShape out;
    ShapeCache cache;
    UpdateWorldShape(out, cache);
    return out;
}

// Packs the fields that define the size into one vector, so that a single comparison in
// UpdateWorldShape detects an edit to any of them. Unused components stay zero.
glm::vec4 Collider::ShapeFields() const {
    switch (kind_) {
        case ColliderShape::Box: return glm::vec4(static_cast<const BoxCollider&>(*this).size, 0.0f);
        case ColliderShape::Sphere: return {static_cast<const SphereCollider&>(*this).radius, 0, 0, 0};
        case ColliderShape::Capsule: {
            const auto& c = static_cast<const CapsuleCollider&>(*this);
            return {c.radius, c.height, static_cast<float>(c.direction), 0.0f};
        }
    }
    return glm::vec4(0.0f);
}

Bounds Collider::UpdateWorldShape(WorldShape& out, ShapeCache& cache) const {
    const Transform& t = transform();
    // What the shape is built from. A root's local placement is its world placement, no matrices needed.
    const bool root = !t.parent();
    // Holds rotation and scale but not translation, so pure movement keeps the cache usable. A
    // root fills seven entries and the rest stay zero; the separate root flag keeps those values
    // from being matched against matrix columns.
    float basis[9] = {};
    glm::mat4 m(1.0f);
    if (root) {
        const glm::quat q = t.localRotation();
        const glm::vec3 s = t.localScale();
        const float values[7] = {q.x, q.y, q.z, q.w, s.x, s.y, s.z};
        std::copy(std::begin(values), std::end(values), basis);
    } else {
        m = t.localToWorldMatrix();
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j) basis[3 * i + j] = m[i][j];
    }
    const glm::vec4 fields = ShapeFields();
    // Exact comparison: a NaN never matches, so such a placement is always rebuilt.
    const bool same = cache.valid && cache.root == root && cache.center == center && cache.fields == fields &&
                      std::equal(std::begin(basis), std::end(basis), std::begin(cache.basis));
    // This path writes only the center and the capsule ends. Radius, axes and half extents keep
    // their earlier values, so `out` must be the shape last built with this same cache.
    if (same) {
        // From locals: reading back what was just stored, in pieces, stalls the load.
        const glm::vec3 c = root ? t.localPosition() + cache.offset : glm::vec3(m * glm::vec4(center, 1.0f));
        out.center = c;
        if (kind_ == ColliderShape::Capsule) {
            const glm::vec3 core = cache.core;
            out.p0 = c - core;
            out.p1 = c + core;
            return out.bounds();
        }
        const glm::vec3 reach = cache.reach;
        return {c - reach, c + reach};
    }
    out = WorldShape{};
    out.kind = kind_;
    glm::vec3 axes[3];
    glm::vec3 scale;
    if (root) {
        const glm::mat3 rot = glm::mat3_cast(t.localRotation());
        const glm::vec3 s = t.localScale();
        for (int i = 0; i < 3; ++i) axes[i] = rot[i];
        scale = glm::abs(s);
        // Uses the signed scale, so a mirrored object moves its center to the other side, while
        // the sizes use the absolute scale. With scale 2, center (1, 0, 0) and a 90 degree turn
        // about z, the offset is (0, 2, 0).
        cache.offset = rot * (s * center);
        out.center = t.localPosition() + cache.offset;
    } else {
        // Axes from the rotation stay orthonormal even at zero scale; the scale along each is what the
        // matrix stretches it by (exact without skew, the lossy scale otherwise).
        const glm::mat3 rot = glm::mat3_cast(t.rotation());
        for (int i = 0; i < 3; ++i) {
            axes[i] = rot[i];
            scale[i] = std::abs(glm::dot(glm::vec3(m[i]), axes[i]));
        }
        out.center = glm::vec3(m * glm::vec4(center, 1.0f));
    }
    Place(out.center, axes, scale, out, cache.core);
    const Bounds b = out.bounds();
    cache.valid = true;
    cache.root = root;
    std::copy(std::begin(basis), std::end(basis), cache.basis);
    cache.center = center;
    cache.fields = fields;
    // Only boxes and spheres read this back; a capsule's bounds come from its moved end points.
    cache.reach = kind_ == ColliderShape::Box ? BoxReach(out) : glm::vec3(out.radius);
    return b;
}

Rigidbody* Collider::attachedRigidbody() const {
    return gameObject().GetComponentInParent<Rigidbody>(true);
}

// Size (2, 4, 6) at scale (1, 0.5, 2) gives half extents (1, 1, 6). A negative size counts as its
// absolute value.
void BoxCollider::Place(glm::vec3, const glm::vec3 axes[3], glm::vec3 scale, WorldShape& out,
                        glm::vec3&) const {
    for (int i = 0; i < 3; ++i) out.axis[i] = axes[i];
    out.halfExtents = glm::abs(size) * scale * 0.5f;
}

// A sphere stays a sphere under uneven scale by taking the largest factor: radius 0.5 at scale (1,
// 3, 2) becomes 1.5.
void SphereCollider::Place(glm::vec3, const glm::vec3*, glm::vec3 scale, WorldShape& out, glm::vec3&) const {
    out.radius = std::abs(radius) * std::max({scale.x, scale.y, scale.z});
}

void CapsuleCollider::Place(glm::vec3 worldCenter, const glm::vec3 axes[3], glm::vec3 scale, WorldShape& out,
                            glm::vec3& core) const {
    // A direction outside 0 to 2 falls back to the y axis, which also keeps the indexing below in
    // range.
    const int d = (direction >= 0 && direction <= 2) ? direction : 1;
    const float radial = std::max(scale[(d + 1) % 3], scale[(d + 2) % 3]);
    out.radius = std::abs(radius) * radial;
    // The height includes both round caps, so the radius is taken off each half. At scale 1,
    // height 2 and radius 0.5 leave a half core of 0.5; height 0.5 would go negative, is clamped
    // to 0, and the capsule becomes a sphere.
    const float halfCore = std::max(0.0f, std::abs(height) * scale[d] * 0.5f - out.radius);
    core = axes[d] * halfCore;
    out.p0 = worldCenter - core;
    out.p1 = worldCenter + core;
}

}  // namespace eng
