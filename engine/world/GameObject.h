#pragma once
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include "engine/world/Component.h"
#include "engine/world/Transform.h"

namespace eng {

class Scene;
class Engine;

// An object of a scene (or of a template): a name, a tag, a layer, an active flag, a Transform always,
// and an ordered list of components. Made through Engine (CreateObject, Instantiate) and removed with
// Engine::Destroy, which is a request carried out in the end-of-frame flush: until then the object still
// tests present.
class GameObject final : public Object {
public:
    ~GameObject() override;

    const std::string& Name() const override { return name_; }
    void SetName(std::string name) { name_ = std::move(name); }
    const std::string& tag() const { return tag_; }
    void SetTag(std::string tag) { tag_ = std::move(tag); }
    bool CompareTag(std::string_view tag) const { return tag_ == tag; }
    int layer() const { return layer_; }
    void SetLayer(int layer) { layer_ = layer; }

    Transform& transform() const { return *transform_; }

    bool activeSelf() const { return activeSelf_; }
    // Active itself and every ancestor active (a template is never active in a hierarchy).
    bool activeInHierarchy() const { return activeInHierarchy_; }
    // Changes the active flag; OnEnable/OnDisable run synchronously down the tree, and deactivation
    // stops the routines of every object that leaves the hierarchy.
    void SetActive(bool active);

    // The scene the object belongs to (its root's scene); null for a template.
    Scene* scene() const;
    // A template: an object held by an asset, outside every scene, that never gets callbacks.
    bool IsTemplate() const { return isTemplate_; }
    // Destroy was requested and the flush has not run yet.
    bool IsDestroyRequested() const { return destroyRequested_; }

    // Adds a component. On an object active in the hierarchy its Awake and OnEnable run inside the call
    // (unless the object is part of a tree still being made).
    template <class T, class... A>
    T* AddComponent(A&&... args) {
        static_assert(std::is_base_of_v<Component, T>);
        auto owned = std::make_unique<T>(std::forward<A>(args)...);
        T* raw = owned.get();
        raw->template SetHooksOfKind<T>();
        Attach(std::move(owned));
        return raw;
    }
    Component* AddComponent(std::unique_ptr<Component> component) {
        Component* raw = component.get();
        Attach(std::move(component));
        return raw;
    }

    // The first component of kind T (derived kinds match), or null. Components whose destruction is
    // pending still count, as the object test says.
    template <class T>
    T* GetComponent() const {
        for (const auto& c : components_)
            if (auto* t = dynamic_cast<T*>(c.get())) return t;
        return nullptr;
    }
    template <class T>
    std::vector<T*> GetComponents() const {
        std::vector<T*> out;
        for (const auto& c : components_)
            if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
        return out;
    }
    template <class T>
    T* GetOrAddComponent() {
        if (T* t = GetComponent<T>()) return t;
        return AddComponent<T>();
    }
    // First T on this object or a descendant, depth first, this object first, children in order.
    // Inactive objects are skipped unless includeInactive.
    template <class T>
    T* GetComponentInChildren(bool includeInactive = false) const {
        if (!includeInactive && !activeInHierarchy_ && !isTemplate_) return nullptr;
        if (T* t = GetComponent<T>()) return t;
        for (Transform* child : transform_->children_) {
            GameObject& go = child->gameObject();
            if (!includeInactive && !go.activeSelf_) continue;
            if (T* t = go.GetComponentInChildren<T>(includeInactive)) return t;
        }
        return nullptr;
    }
    template <class T>
    void GetComponentsInChildren(std::vector<T*>& out, bool includeInactive = false) const {
        if (!includeInactive && !activeInHierarchy_ && !isTemplate_) return;
        for (const auto& c : components_)
            if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
        for (Transform* child : transform_->children_) {
            GameObject& go = child->gameObject();
            if (!includeInactive && !go.activeSelf_) continue;
            go.GetComponentsInChildren<T>(out, includeInactive);
        }
    }
    // First T on this object or an ancestor, nearest first. Inactive objects are skipped unless
    // includeInactive.
    template <class T>
    T* GetComponentInParent(bool includeInactive = false) const {
        for (const Transform* t = transform_; t; t = t->parent_) {
            const GameObject& go = t->gameObject();
            if (!includeInactive && !go.activeInHierarchy_ && !go.isTemplate_) continue;
            if (T* c = go.GetComponent<T>()) return c;
        }
        return nullptr;
    }

    const std::vector<std::unique_ptr<Component>>& components() const { return components_; }
    // Whether a component of this object (enabled or not) handles trigger contacts.
    bool HasTriggerHandlers() const { return triggerHandlers_ > 0; }

private:
    friend class Engine;
    friend class RoutineScheduler;
    friend class SceneLoader;
    friend class Transform;
    friend class Scene;
    GameObject(std::string name, bool isTemplate);
    void Attach(std::unique_ptr<Component> component);

    std::string name_;
    std::string tag_ = "Untagged";
    int layer_ = 0;
    bool activeSelf_ = true;
    bool activeInHierarchy_ = false;
    bool isTemplate_ = false;
    bool building_ = false;  // part of a tree still being made: callbacks wait
    bool destroyRequested_ = false;
    bool destroyRoot_ = false;          // Destroy was asked for this object itself
    bool destroyCallbacksRun_ = false;  // the flush has called its OnDisable/OnDestroy
    Scene* scene_ = nullptr;            // set on root objects; children ask their root
    int routineCount_ = 0;              // routines owned by components of this object
    int triggerHandlers_ = 0;           // components whose handlesTriggers() is set
    size_t engineIndex_ = 0;            // slot in the engine's object list
    Transform* transform_ = nullptr;
    std::vector<std::unique_ptr<Component>> components_;
};

template <class T>
T* Component::GetComponent() const {
    return gameObject_->GetComponent<T>();
}

}  // namespace eng
