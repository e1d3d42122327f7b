/*
 * Stores position, rotation and scale relative to the parent and derives the world matrix and
 * rotation from them when needed. MarkStale flags a transform and those below it, and Refresh
 * later recomputes from the parent's world values, so several changes between reads cost one
 * computation. The world setters convert into the parent's space and store local values. SetParent
 * relinks the child or root lists and, if asked, works out new local values that keep the world
 * pose.
 */
#include "engine/world/Transform.h"

#include <algorithm>

#include <fmt/format.h>
#include <glm/gtc/matrix_transform.hpp>

#include "engine/core/Log.h"
#include "engine/world/Engine.h"

namespace eng {

// Takes degrees. The rightmost factor acts first, so a vector turns about z, then x, then y;
// ToEuler relies on this order. (0, 90, 0) turns +z to +x.
glm::quat Transform::FromEuler(glm::vec3 d) {
    glm::vec3 r = glm::radians(d);
    glm::quat qx = glm::angleAxis(r.x, glm::vec3(1, 0, 0));
    glm::quat qy = glm::angleAxis(r.y, glm::vec3(0, 1, 0));
    glm::quat qz = glm::angleAxis(r.z, glm::vec3(0, 0, 1));
    return glm::normalize(qy * qx * qz);
}

glm::vec3 Transform::ToEuler(glm::quat q) {
    // Inverse of Y * X * Z: read the matrix elements.
    glm::mat3 m = glm::mat3_cast(glm::normalize(q));
    // m[col][row]
    float sx = -m[2][1];
    // Rounding can push the element slightly past 1, where asin gives NaN.
    sx = std::clamp(sx, -1.0f, 1.0f);
    float x = std::asin(sx);
    float y, z;
    // The limit lies at about 89.2 degrees of x. Closer to 90, both arguments of each atan2 below
    // shrink towards zero and y and z can no longer be told apart.
    if (std::abs(sx) < 0.9999f) {
        y = std::atan2(m[2][0], m[2][2]);
        z = std::atan2(m[0][1], m[1][1]);
    } else {
        // Gimbal lock: put everything into y.
        y = std::atan2(-m[0][2], m[0][0]);
        z = 0;
    }
    glm::vec3 deg = glm::degrees(glm::vec3(x, y, z));
    for (int i = 0; i < 3; ++i) {
        // Brings each angle into 0 up to but not including 360: -90 becomes 270. A tiny negative
        // such as -1e-6 rounds to 360 when added, which the next test turns into 0.
        if (deg[i] < 0) deg[i] += 360.0f;
        if (deg[i] >= 360.0f) deg[i] -= 360.0f;
    }
    return deg;
}

glm::mat4 Transform::Local(const Transform& t) {
    return glm::translate(glm::mat4(1.0f), t.localPosition_) * glm::mat4_cast(t.localRotation_) *
           glm::scale(glm::mat4(1.0f), t.localScale_);
}

// A stale child is skipped with its whole subtree, which relies on the rule that nothing below a
// stale transform is fresh.
void Transform::MarkStale() {
    stale_ = true;
    for (Transform* c : children_)
        if (!c->stale_) c->MarkStale();
}

void Transform::Refresh() const {
    // A fresh transform's ancestors are all fresh, so this climbs only as far as the chain is stale.
    if (parent_) {
        // Asked for first: this brings the parent up to date, so its worldRotation_ can be read
        // directly below.
        const glm::mat4& parentWorld = parent_->World();
        world_ = parentWorld * Local(*this);
        worldRotation_ = parent_->worldRotation_ * localRotation_;
    } else {
        world_ = Local(*this);
        worldRotation_ = localRotation_;
    }
    stale_ = false;
}

void Transform::SetPosition(glm::vec3 world) {
    localPosition_ = parent_ ? parent_->InverseTransformPoint(world) : world;
    Moved();
}

void Transform::SetRotation(glm::quat world) {
    // World rotation is parent times local, so the parent's inverse on the left gives the local
    // one.
    localRotation_ = glm::normalize(parent_ ? glm::inverse(parent_->rotation()) * world : world);
    Moved();
}

// Takes the rotation out of the world matrix and reads the diagonal. Rotation under an unevenly
// scaled parent leaves shear off the diagonal, which is ignored, so the result is then
// approximate.
glm::vec3 Transform::lossyScale() const {
    const glm::mat4& m = World();
    glm::mat3 rs(m);
    glm::mat3 unrot = glm::mat3_cast(glm::inverse(rotation())) * rs;
    return {unrot[0][0], unrot[1][1], unrot[2][2]};
}

glm::vec3 Transform::TransformPoint(glm::vec3 local) const {
    return glm::vec3(World() * glm::vec4(local, 1.0f));
}

glm::vec3 Transform::InverseTransformPoint(glm::vec3 world) const {
    return glm::vec3(glm::inverse(World()) * glm::vec4(world, 1.0f));
}

Transform* Transform::GetChild(int index) const {
    if (index < 0 || index >= static_cast<int>(children_.size())) return nullptr;
    return children_[index];
}

int Transform::GetSiblingIndex() const {
    if (!parent_) {
        if (Scene* s = gameObject().scene()) {
            auto& roots = s->roots();
            auto it = std::find(roots.begin(), roots.end(), &gameObject());
            return it == roots.end() ? 0 : static_cast<int>(it - roots.begin());
        }
        return 0;
    }
    auto it = std::find(parent_->children_.begin(), parent_->children_.end(), this);
    return static_cast<int>(it - parent_->children_.begin());
}

void Transform::SetAsLastSibling() {
    if (!parent_) return;
    auto& c = parent_->children_;
    auto it = std::find(c.begin(), c.end(), this);
    // Moves this one to the end and keeps the others' order: a, this, b, c becomes a, b, c, this.
    if (it != c.end()) std::rotate(it, it + 1, c.end());
}

Transform* Transform::root() {
    Transform* t = this;
    while (t->parent_) t = t->parent_;
    return t;
}

// The walk starts at this transform, so it counts as its own child; SetParent thereby also refuses
// to parent a transform to itself.
bool Transform::IsChildOf(const Transform* ancestor) const {
    for (const Transform* t = this; t; t = t->parent_)
        if (t == ancestor) return true;
    return false;
}

// Follows names down one level per part: "arm/hand" takes the first child named arm, then its
// child hand. There is no going back to a second arm if the first has no hand. An empty path gives
// this transform.
Transform* Transform::Find(std::string_view path) const {
    const Transform* at = this;
    while (!path.empty()) {
        size_t slash = path.find('/');
        std::string_view part = path.substr(0, slash);
        const Transform* next = nullptr;
        for (Transform* c : at->children_)
            if (c->gameObject().Name() == part) {
                next = c;
                break;
            }
        if (!next) return nullptr;
        at = next;
        if (slash == std::string_view::npos) break;
        path.remove_prefix(slash + 1);
    }
    return const_cast<Transform*>(at);
}

void Transform::SetParent(Transform* parent, bool worldPositionStays) {
    if (parent == parent_) return;
    if (parent && parent->IsChildOf(this)) {
        Log::Error(fmt::format("SetParent: '{}' cannot become a child of its own descendant '{}'",
                               gameObject().Name(), parent->gameObject().Name()));
        return;
    }
    GameObject& go = gameObject();
    if (parent && parent->gameObject().IsTemplate() != go.IsTemplate()) {
        Log::Error(fmt::format("SetParent: '{}' and '{}' are not both templates or both scene objects",
                               go.Name(), parent->gameObject().Name()));
        return;
    }
    // Read before any link changes; later they would follow from the new parent.
    glm::vec3 worldPos = position();
    glm::quat worldRot = rotation();
    glm::vec3 worldScale = lossyScale();

    Engine& engine = Engine::Get();
    Scene* oldScene = go.scene();
    if (parent_) {
        auto& c = parent_->children_;
        c.erase(std::find(c.begin(), c.end(), this));
    } else if (oldScene) {
        auto& roots = oldScene->roots_;
        roots.erase(std::find(roots.begin(), roots.end(), &go));
        go.scene_ = nullptr;
    }
    parent_ = parent;
    // The local values are unchanged but now apply under another parent, so the cached world
    // values of the whole subtree are out of date.
    MarkStale();
    if (parent_) {
        parent_->children_.push_back(this);
    } else if (!go.IsTemplate()) {
        // A root stays in the scene it was in.
        Scene* s = oldScene ? oldScene : &engine.activeScene();
        s->roots_.push_back(&go);
        go.scene_ = s;
    }
    if (worldPositionStays) {
        SetPosition(worldPos);
        SetRotation(worldRot);
        glm::vec3 parentScale = parent_ ? parent_->lossyScale() : glm::vec3(1.0f);
        // World scale 6 under parent scale 3 gives local 2. A parent axis of zero gives 0 instead
        // of a division by zero.
        for (int i = 0; i < 3; ++i) localScale_[i] = parentScale[i] != 0 ? worldScale[i] / parentScale[i] : 0;
        Moved();
    }
    engine.Reparented(go);
}

}  // namespace eng
