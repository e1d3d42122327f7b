#pragma once
#include <concepts>
#include <cstddef>
#include <new>
#include <string>

#include "engine/core/BlockCache.h"
#include "engine/core/Object.h"
#include "engine/core/Ref.h"
#include "engine/world/Routine.h"

namespace eng {

class GameObject;
class Transform;
class Collider;

// Base of everything attached to a GameObject. The engine calls the virtual hooks below in this order:
//   Awake       once, when the object is first active in the hierarchy (for a tree being made, only
//               after the whole tree exists);
//   OnEnable    whenever the component becomes enabled on an object active in the hierarchy;
//   Start       once, before the component's first Update;
//   Update / LateUpdate   every frame while enabled and active;
//   OnDisable   whenever it stops being enabled and active, and before destruction;
//   OnDestroy   last, in the end-of-frame flush.
// An exception thrown by a hook is caught at the hook, written to the exception log, and the frame goes on.
class Component : public Object {
public:
    ~Component() override;

    // Components come from the block cache: those made one after another (the transforms of objects made
    // in a row, a pool's instances) lie side by side, so a frame's walk over them touches few cache lines.
    // The virtual destructor hands the real size back. A kind aligned beyond what plain new gives comes from
    // the heap.
    static void* operator new(std::size_t size) { return blocks::Allocate(size); }
    static void operator delete(void* component, std::size_t size) noexcept { blocks::Free(component, size); }
    static void* operator new(std::size_t size, std::align_val_t align) {
        return ::operator new(size, align);
    }
    static void operator delete(void* component, std::size_t size, std::align_val_t align) noexcept {
        ::operator delete(component, align);
    }

    GameObject& gameObject() const { return *gameObject_; }
    // The object's transform: one load, no call.
    Transform& transform() const { return *transform_; }
    const std::string& Name() const override;

    // The enabled flag. Disabling calls OnDisable (when it was live); routines keep running.
    bool enabled() const { return enabled_; }
    void SetEnabled(bool on);
    // Enabled, and its object active in the hierarchy.
    bool isActiveAndEnabled() const;
    // Destroy was requested for this component (or its object) and the flush has not run yet.
    bool IsDestroyRequested() const;
    // Whether the flag means anything for this kind (the transform cannot be disabled).
    virtual bool CanDisable() const { return true; }

    // Component look-ups on this component's object (same as GameObject's).
    template <class T>
    T* GetComponent() const;

    // Starts a routine owned by this component under `name`; its first step runs inside the call.
    // Fails with an error line (and an empty handle) when the object is inactive.
    RoutineHandle StartRoutine(std::string name, Routine routine);
    RoutineHandle StartRoutine(Routine routine) { return StartRoutine(std::string(), std::move(routine)); }
    // Stops every routine this component started under `name`.
    void StopRoutine(const std::string& name);
    void StopRoutine(RoutineHandle handle);
    void StopAllRoutines();
    // Whether a routine this component started under `name` is still running (not finished, not
    // stopped; a routine waiting counts as running).
    bool IsRoutineRunning(const std::string& name) const;

    virtual void Awake() {}
    virtual void OnEnable() {}
    virtual void Start() {}
    virtual void Update() {}
    virtual void LateUpdate() {}
    virtual void OnDisable() {}
    virtual void OnDestroy() {}
    // A trigger contact began with `other` (delivered to both sides of the pair).
    virtual void OnTriggerEnter(Collider& other) {}
    virtual void OnApplicationPause(bool paused) {}
    virtual void OnApplicationFocus(bool focused) {}

    // Which hooks this component's kind overrides. Known from the kind where the component is made
    // through AddComponent<T> or the kind registry; a component made any other way counts as
    // overriding them all. Physics tests no pair of two colliders whose objects have no trigger
    // handler; the engine calls Update and LateUpdate only on components that override them.
    bool handlesTriggers() const { return handlesTriggers_; }
    bool hasUpdate() const { return hasUpdate_; }
    bool hasLateUpdate() const { return hasLateUpdate_; }
    // The flags for kind T: false only when T provably inherits Component's empty hook. A hook not
    // visible from here (a private override) counts as overridden.
    template <class T>
    static constexpr bool OverridesTriggerEnter() {
        return !requires {
            { &T::OnTriggerEnter } -> std::same_as<void (Component::*)(Collider&)>;
        };
    }
    template <class T>
    static constexpr bool OverridesUpdate() {
        return !requires {
            { &T::Update } -> std::same_as<void (Component::*)()>;
        };
    }
    template <class T>
    static constexpr bool OverridesLateUpdate() {
        return !requires {
            { &T::LateUpdate } -> std::same_as<void (Component::*)()>;
        };
    }
    // For factories that know the kind (the registry's, AddComponent<T>), before the component is
    // attached.
    template <class T>
    void SetHooksOfKind() {
        handlesTriggers_ = OverridesTriggerEnter<T>();
        hasUpdate_ = OverridesUpdate<T>();
        hasLateUpdate_ = OverridesLateUpdate<T>();
    }

protected:
    Component() = default;

private:
    friend class GameObject;
    friend class Engine;
    GameObject* gameObject_ = nullptr;
    Transform* transform_ = nullptr;  // the object's, kept here so the hot path skips the object
    bool enabled_ = true;
    bool awoken_ = false;
    bool live_ = false;  // OnEnable delivered, OnDisable not yet
    bool started_ = false;
    bool startQueued_ = false;
    bool destroyRequested_ = false;
    bool handlesTriggers_ = true;
    bool hasUpdate_ = true;
    bool hasLateUpdate_ = true;
    int liveIndex_ = -1;    // slot in the engine's list of live components
    int updateIndex_ = -1;  // slot in its Update list
    int lateIndex_ = -1;    // slot in its LateUpdate list
};

}  // namespace eng
