/*
 * Stores the component kinds and finds them by authored name or by C++ type. Data looks kinds up
 * by name, while cloning goes by type: CreateLike makes the empty component and CopyFields then
 * fills it from the kind's field table.
 */
#include "engine/world/ComponentRegistry.h"

#include "engine/core/Log.h"

namespace eng {
namespace {

struct Registry {
    // Each kind has its own allocation, so the raw pointers in both maps survive growth of this
    // vector.
    std::vector<std::unique_ptr<ComponentKind>> kinds;
    std::unordered_map<std::string, ComponentKind*> byName;
    std::unordered_map<std::type_index, ComponentKind*> byType;
};

Registry& Reg() {
    static Registry r;
    return r;
}

}  // namespace

const FieldInfo* ComponentKind::FindField(std::string_view field) const {
    for (const auto& f : fields)
        if (f.name == field) return &f;
    return nullptr;
}

void ComponentRegistry::Register(ComponentKind kind) {
    Registry& r = Reg();
    auto it = r.byName.find(kind.name);
    if (it != r.byName.end()) {
        // Registering again replaces the table (idempotent registration functions).
        r.byType.erase(it->second->type);
        *it->second = std::move(kind);
        // The kind object keeps its address, so byName needs no update; pointers to its old fields
        // do not survive.
        r.byType[it->second->type] = it->second;
        return;
    }
    auto owned = std::make_unique<ComponentKind>(std::move(kind));
    ComponentKind* raw = owned.get();
    r.kinds.push_back(std::move(owned));
    r.byName[raw->name] = raw;
    r.byType[raw->type] = raw;
}

const ComponentKind* ComponentRegistry::ByName(std::string_view name) {
    auto& m = Reg().byName;
    auto it = m.find(std::string(name));
    return it == m.end() ? nullptr : it->second;
}

const ComponentKind* ComponentRegistry::ByType(std::type_index type) {
    auto& m = Reg().byType;
    auto it = m.find(type);
    return it == m.end() ? nullptr : it->second;
}

std::unique_ptr<Component> ComponentRegistry::CreateLike(const Component& src) {
    // typeid gives the dynamic type, and the match is exact: a registered base does not stand in
    // for an unregistered subclass.
    const ComponentKind* kind = ByType(typeid(src));
    if (!kind || !kind->create) return nullptr;
    return kind->create();
}

void ComponentRegistry::CopyFields(const Component& src, Component& dst, const CloneMap& map) {
    const ComponentKind* kind = ByType(typeid(src));
    if (!kind) return;
    for (const auto& f : kind->fields)
        if (f.copy) f.copy(src, dst, map);
}

}  // namespace eng
