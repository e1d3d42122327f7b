#include "engine/physics/Collider.h"

#include <algorithm>
#include <cmath>

#include <glm/gtc/quaternion.hpp>

#include "engine/physics/Physics.h"
#include "engine/physics/Rigidbody.h"
#include "engine/world/Engine.h"
#include "engine/world/GameObject.h"

namespace eng {

Bounds WorldShape::bounds() const {
    switch (kind) {
        case ColliderShape::Box: {
            glm::vec3 ext(0.0f);
            for (int j = 0; j < 3; ++j) ext += glm::abs(axis[j]) * halfExtents[j];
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
    if (slot_ < 0) physics_->Register(*this);
}

void Collider::OnDisable() {
    if (physics_ && slot_ >= 0) physics_->Unregister(*this);
}

WorldShape Collider::worldShape() const {
    const Transform& t = transform();
    WorldShape out;
    out.kind = shape();
    glm::vec3 axes[3];
    glm::vec3 scale;
    if (!t.parent()) {
        // A root: its local placement is its world placement, no matrices needed.
        const glm::mat3 rot = glm::mat3_cast(t.localRotation());
        const glm::vec3 s = t.localScale();
        for (int i = 0; i < 3; ++i) axes[i] = rot[i];
        scale = glm::abs(s);
        out.center = t.localPosition() + rot * (s * center);
    } else {
        const glm::mat4 m = t.localToWorldMatrix();
        // Axes from the rotation stay orthonormal even at zero scale; the scale along each is what the
        // matrix stretches it by (exact without skew, the lossy scale otherwise).
        const glm::mat3 rot = glm::mat3_cast(t.rotation());
        for (int i = 0; i < 3; ++i) {
            axes[i] = rot[i];
            scale[i] = std::abs(glm::dot(glm::vec3(m[i]), axes[i]));
        }
        out.center = glm::vec3(m * glm::vec4(center, 1.0f));
    }
    Place(out.center, axes, scale, out);
    return out;
}

Rigidbody* Collider::attachedRigidbody() const {
    return gameObject().GetComponentInParent<Rigidbody>(true);
}

void BoxCollider::Place(glm::vec3, const glm::vec3 axes[3], glm::vec3 scale, WorldShape& out) const {
    for (int i = 0; i < 3; ++i) out.axis[i] = axes[i];
    out.halfExtents = glm::abs(size) * scale * 0.5f;
}

void SphereCollider::Place(glm::vec3, const glm::vec3*, glm::vec3 scale, WorldShape& out) const {
    out.radius = std::abs(radius) * std::max({scale.x, scale.y, scale.z});
}

void CapsuleCollider::Place(glm::vec3 worldCenter, const glm::vec3 axes[3], glm::vec3 scale,
                            WorldShape& out) const {
    const int d = (direction >= 0 && direction <= 2) ? direction : 1;
    const float radial = std::max(scale[(d + 1) % 3], scale[(d + 2) % 3]);
    out.radius = std::abs(radius) * radial;
    const float halfCore = std::max(0.0f, std::abs(height) * scale[d] * 0.5f - out.radius);
    out.p0 = worldCenter - axes[d] * halfCore;
    out.p1 = worldCenter + axes[d] * halfCore;
}

}  // namespace eng
