#include "engine/core/Object.h"

#include <cxxabi.h>

#include <cstdlib>
#include <memory>

namespace eng {
namespace {

struct Slot {
    Object* object = nullptr;
    uint32_t generation = 1;
};

// Slots are never given back to the allocator, so Resolve is an index and a compare.
struct SlotTable {
    std::vector<Slot> slots{Slot{}};  // slot 0 is reserved: a default id resolves to nothing
    std::vector<uint32_t> freeList;
};

// Never destroyed: objects held by other statics (a cached settings asset) may die during static
// destruction, after a table destroyed in its turn would be gone.
SlotTable& Table() {
    static SlotTable* table = new SlotTable;
    return *table;
}

const std::string kNoName;

}  // namespace

Object::Object() {
    SlotTable& t = Table();
    uint32_t index;
    if (!t.freeList.empty()) {
        index = t.freeList.back();
        t.freeList.pop_back();
    } else {
        index = static_cast<uint32_t>(t.slots.size());
        t.slots.push_back(Slot{});
    }
    Slot& slot = t.slots[index];
    slot.object = this;
    id_ = {index, slot.generation};
}

Object::~Object() {
    SlotTable& t = Table();
    Slot& slot = t.slots[id_.index];
    slot.object = nullptr;
    // Skip 0 on wrap-around: it is the "never set" generation.
    if (++slot.generation == 0) slot.generation = 1;
    t.freeList.push_back(id_.index);
}

const std::string& Object::Name() const {
    return kNoName;
}

std::string TypeName(const std::type_info& type) {
    int status = 0;
    std::unique_ptr<char, void (*)(void*)> name(abi::__cxa_demangle(type.name(), nullptr, nullptr, &status),
                                                std::free);
    return status == 0 && name ? std::string(name.get()) : std::string(type.name());
}

void ThrowMissingReference(const std::type_info& type) {
    throw MissingReferenceError("missing reference: the " + TypeName(type) +
                                " this refers to has been destroyed or was never set");
}

Object* Object::Resolve(ObjectId id) {
    const SlotTable& t = Table();
    if (id.generation == 0 || id.index >= t.slots.size()) return nullptr;
    const Slot& slot = t.slots[id.index];
    return slot.generation == id.generation ? slot.object : nullptr;
}

}  // namespace eng
