#pragma once
#include <type_traits>

#include <typeinfo>

#include "engine/core/Object.h"

namespace eng {

// A reference to an engine object that survives its target: it tests false once the target is
// destroyed (or when never set), and using a dead one throws MissingReferenceError.
// Keep a Ref for anything held across calls; raw pointers are for the span of one call.
template <class T>
class Ref {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(const T* object) : id_(object ? object->Id() : ObjectId{}) {}
    template <class U, class = std::enable_if_t<std::is_base_of_v<T, U>>>
    Ref(const Ref<U>& other) : id_(other.Id()) {}

    // The live target, or null.
    T* Get() const { return static_cast<T*>(Object::Resolve(id_)); }
    explicit operator bool() const { return Object::Resolve(id_) != nullptr; }

    // The live target; throws MissingReferenceError when it is gone.
    T* operator->() const { return Checked(); }
    T& operator*() const { return *Checked(); }

    ObjectId Id() const { return id_; }
    void Reset() { id_ = {}; }

    // Two refs are equal when they name the same object (two dead refs to different objects differ).
    bool operator==(const Ref& other) const { return id_ == other.id_; }
    bool operator==(const T* other) const { return Get() == other; }

private:
    T* Checked() const {
        T* p = Get();
        if (!p) ThrowMissingReference(typeid(T));
        return p;
    }
    ObjectId id_;
};

// Ref from a pointer, with the type deduced.
template <class T>
Ref<T> MakeRef(T* object) {
    return Ref<T>(object);
}

}  // namespace eng
