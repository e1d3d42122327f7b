#pragma once
#include <functional>
#include <memory>
#include <string>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "engine/world/Component.h"

namespace eng {

class LoadContext;

// Maps the objects of a source tree to their copies while a tree is cloned, so references that point
// inside the tree point inside the copy. References that point outside the tree stay as they are.
class CloneMap {
public:
    void Add(ObjectId source, Object* copy) { map_[Key(source)] = copy; }
    // The copy of `source`, or null when `source` lies outside the cloned tree.
    Object* Find(ObjectId source) const {
        auto it = map_.find(Key(source));
        return it == map_.end() ? nullptr : it->second;
    }

private:
    static uint64_t Key(ObjectId id) { return (uint64_t(id.index) << 32) | id.generation; }
    std::unordered_map<uint64_t, Object*> map_;
};

// One authored field of a component kind: how data sets it and how a clone copies it.
struct FieldInfo {
    std::string name;
    // Sets the field from an authored JSON value; throws DataError (Data.h) on a value of the wrong shape.
    std::function<void(Component&, const nlohmann::json&, LoadContext&)> read;
    // Copies the field from `src` to `dst` (same kind), remapping references through the map.
    std::function<void(const Component& src, Component& dst, const CloneMap&)> copy;
};

// A component kind known to data: its authored name, a factory and its field table.
struct ComponentKind {
    std::string name;
    std::type_index type = typeid(void);
    std::function<std::unique_ptr<Component>()> create;
    std::vector<FieldInfo> fields;

    const FieldInfo* FindField(std::string_view field) const;
};

// The registry of component kinds. A kind registers once, from a registration function (the engine's
// run from RegisterEngineKinds, the game's from RegisterGameKinds); data names kinds by that name.
class ComponentRegistry {
public:
    static void Register(ComponentKind kind);
    static const ComponentKind* ByName(std::string_view name);
    static const ComponentKind* ByType(std::type_index type);

    // A new, unattached component of the same kind as `src`, or null when its kind is unregistered.
    static std::unique_ptr<Component> CreateLike(const Component& src);
    // Copies every registered field of `src` into `dst` (same kind).
    static void CopyFields(const Component& src, Component& dst, const CloneMap& map);
};

}  // namespace eng
