#pragma once
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "engine/world/Component.h"

namespace eng {

// Placement of an object: local position, rotation and scale relative to its parent, and the ordered
// list of children. The world matrix and rotation are cached: a change of a local value, a world value
// or the parent marks the subtree stale, and the next read of a world value brings the chain up to date.
// Euler angles are in degrees, applied in the order Z, then X, then Y (roll, pitch, yaw), as a
// left-handed Y-up engine does; +Z is forward, +X right, +Y up.
class Transform final : public Component {
public:
    bool CanDisable() const override { return false; }

    glm::vec3 localPosition() const { return localPosition_; }
    void SetLocalPosition(glm::vec3 p) {
        localPosition_ = p;
        Moved();
    }
    glm::quat localRotation() const { return localRotation_; }
    void SetLocalRotation(glm::quat q) {
        localRotation_ = glm::normalize(q);
        Moved();
    }
    glm::vec3 localEulerAngles() const { return ToEuler(localRotation_); }
    void SetLocalEulerAngles(glm::vec3 degrees) {
        localRotation_ = FromEuler(degrees);
        Moved();
    }
    glm::vec3 localScale() const { return localScale_; }
    void SetLocalScale(glm::vec3 s) {
        localScale_ = s;
        Moved();
    }

    glm::vec3 position() const {
        return parent_ ? glm::vec3(parent_->World() * glm::vec4(localPosition_, 1.0f)) : localPosition_;
    }
    void SetPosition(glm::vec3 world);
    glm::quat rotation() const {
        if (!parent_) return localRotation_;
        if (stale_) Refresh();
        return worldRotation_;
    }
    void SetRotation(glm::quat world);
    glm::vec3 eulerAngles() const { return ToEuler(rotation()); }
    void SetEulerAngles(glm::vec3 degrees) { SetRotation(FromEuler(degrees)); }
    // World scale as far as a scale can be told apart from rotation (exact without skew).
    glm::vec3 lossyScale() const;

    glm::vec3 forward() const { return rotation() * glm::vec3(0, 0, 1); }
    glm::vec3 right() const { return rotation() * glm::vec3(1, 0, 0); }
    glm::vec3 up() const { return rotation() * glm::vec3(0, 1, 0); }

    glm::mat4 localToWorldMatrix() const { return World(); }
    glm::mat4 worldToLocalMatrix() const { return glm::inverse(World()); }
    glm::vec3 TransformPoint(glm::vec3 local) const;
    glm::vec3 InverseTransformPoint(glm::vec3 world) const;
    void Translate(glm::vec3 worldDelta) { SetPosition(position() + worldDelta); }

    Transform* parent() const { return parent_; }
    // Reparents; with worldPositionStays the world placement is kept, otherwise the local one.
    // A parent inside this object's own subtree is refused with an error line.
    void SetParent(Transform* parent, bool worldPositionStays = true);
    int childCount() const { return static_cast<int>(children_.size()); }
    // The child at `index`, or null when out of range.
    Transform* GetChild(int index) const;
    const std::vector<Transform*>& children() const { return children_; }
    int GetSiblingIndex() const;
    void SetAsLastSibling();
    Transform* root();
    bool IsChildOf(const Transform* ancestor) const;
    // The first direct child named `name`, or by a '/' separated path of names.
    Transform* Find(std::string_view path) const;

    static glm::quat FromEuler(glm::vec3 degrees);
    static glm::vec3 ToEuler(glm::quat q);

private:
    friend class GameObject;
    friend class Engine;
    const glm::mat4& World() const {
        if (stale_) Refresh();
        return world_;
    }
    // After a local value changed. A stale transform's whole subtree is stale already, so the walk
    // down stops there: moving an object every frame costs one test until its world is read.
    void Moved() {
        if (!stale_) MarkStale();
    }
    void MarkStale();      // this transform and every fresh one below it
    void Refresh() const;  // the world values from the parent's (brought up to date first)
    static glm::mat4 Local(const Transform& t);

    // The values a frame touches first, in one 16-byte slot: never split across two cache lines.
    alignas(16) glm::vec3 localPosition_{0.0f};
    mutable bool stale_ = true;  // world_ and worldRotation_ out of date; when set, set below too
    glm::quat localRotation_{1.0f, 0.0f, 0.0f, 0.0f};
    glm::vec3 localScale_{1.0f};
    Transform* parent_ = nullptr;
    mutable glm::mat4 world_{1.0f};
    mutable glm::quat worldRotation_{1.0f, 0.0f, 0.0f, 0.0f};
    std::vector<Transform*> children_;
};

}  // namespace eng
