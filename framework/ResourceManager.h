#pragma once
#include <memory>
#include <string>
#include <typeindex>
#include <unordered_map>

#include <glm/glm.hpp>

#include "engine/assets/Assets.h"
#include "engine/world/Engine.h"

// Loads assets by flat name and kind (cached by name, misses included), instances templates (pooled
// ones through the pool) and releases instances, at once or after a real-time delay.
class ResourceManager {
public:
    // The asset of kind T named `name`, or none. The first load of a name fixes its cache entry until
    // Clear: a miss stays a miss, and the name loaded as another kind answers none.
    template <class T>
    std::shared_ptr<T> Load(const std::string& name) {
        return std::dynamic_pointer_cast<T>(LoadAny(typeid(T), name));
    }

    // A new or recycled instance of the template `name` under `parent`, or none (logged).
    eng::GameObject* Instantiate(const std::string& name, eng::Transform* parent = nullptr);
    // The same, released after `timer` seconds (game time when pooled, real time otherwise).
    eng::GameObject* Instantiate(const std::string& name, float timer, eng::Transform* parent = nullptr);
    // The same at the world position `position`, released after `timer` seconds when it is not 0.
    eng::GameObject* Instantiate(const std::string& name, glm::vec3 position, float timer = 0);

    // Makes sure the pool of the pooled template `name` holds at least `count` idle instances, made
    // now, so that hand-outs to come make none. A missing or unpooled template is left alone.
    void Prewarm(const std::string& name, int count);

    // Releases `go` after `timer` seconds of real time (at once when 0): back to its pool when it is
    // pooled, otherwise destroyed at the end of the frame. A negative timer counts as 0.
    void Destroy(eng::GameObject* go, float timer = 0);

    // Empties the asset cache.
    void Clear();

    // For tests: how many names the cache holds.
    size_t CachedCount() const { return loadedAsset.size(); }

private:
    std::shared_ptr<eng::Object> LoadAny(std::type_index kind, const std::string& name);
    eng::GameObject* Spawn(const std::string& name, eng::Transform* parent, bool& pooled);
    // Release works on whichever hub is current, so a delayed one never touches a gone manager.
    static void Release(eng::GameObject* go);
    static eng::Routine DelayedRelease(eng::Ref<eng::GameObject> go, int milliseconds);

    std::unordered_map<std::string, std::shared_ptr<eng::Object>> loadedAsset;
};
