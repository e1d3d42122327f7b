#pragma once
#include <cstdint>
#include <stdexcept>
#include <string>
#include <typeinfo>
#include <vector>

namespace eng {

// Identity of an engine object: a slot index and the slot's generation when the object took it.
// A freed slot's generation is raised, so an old id never matches the slot's next tenant.
struct ObjectId {
    uint32_t index = 0;
    uint32_t generation = 0;  // 0 is never a live generation: a default id names nothing
    bool operator==(const ObjectId&) const = default;
};

// Thrown when a dead or never-set reference is used.
class MissingReferenceError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Base of every engine object (game objects, components, assets). Registers itself in the slot table
// on construction and leaves it on destruction; Ref<T> resolves through that table.
class Object {
public:
    Object();
    virtual ~Object();
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;

    ObjectId Id() const { return id_; }

    // Name of the object (for a component: its game object's name).
    virtual const std::string& Name() const;

    // Resolves an id to its live object, or null when the object is gone (or the id was never set).
    static Object* Resolve(ObjectId id);

private:
    ObjectId id_;
};

// Readable name of a C++ type (demangled).
std::string TypeName(const std::type_info& type);
// Throws MissingReferenceError naming the type.
[[noreturn]] void ThrowMissingReference(const std::type_info& type);

// True for a non-null pointer. A raw pointer cannot tell that its object was destroyed (the object's
// memory is gone by then): keep a Ref<T> across calls and test that instead.
inline bool IsAlive(const Object* o) {
    return o != nullptr;
}

}  // namespace eng
