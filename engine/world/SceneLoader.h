#pragma once
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/world/Scene.h"

namespace eng {

class Engine;

// The engine's scene list and its loads, all in single mode: a load destroys every object not kept
// across loads, then makes the new scene's objects. A load asked for inside a frame (or a flush), and
// every background load, swaps at the end of a frame.
class SceneLoader {
public:
    explicit SceneLoader(Engine& engine);

    // Registers a scene under a name and a build index (a name registered again is replaced).
    void Register(std::string name, int buildIndex, SceneSource source);
    bool Has(std::string_view name) const;
    // The name of the scene at `buildIndex`, or empty.
    std::string NameAt(int buildIndex) const;
    // Number of scenes registered with a build index (0 or above).
    int BuildCount() const;
    // See Engine::LoadScene and Engine::LoadSceneAsync.
    bool Load(std::string_view name);
    bool Load(int buildIndex);
    std::shared_ptr<AsyncOperation> LoadAsync(std::string_view name);
    std::shared_ptr<AsyncOperation> LoadAsync(int buildIndex);

    // At a frame's end: prepares the loads waiting, and swaps in those whose activation is allowed
    // (not before the frame after they were asked for).
    void RunPending();
    bool HasPending() const { return !pending_.empty(); }

private:
    struct RegisteredScene {
        std::string name;
        int buildIndex;
        SceneSource source;
    };
    struct PendingLoad {
        std::shared_ptr<AsyncOperation> op;
        std::string scene;  // by name: the registry may grow meanwhile
        int64_t startFrame;
        bool prepared = false;
    };

    const RegisteredScene* Find(std::string_view name) const;
    const RegisteredScene* Find(int buildIndex) const;
    static std::shared_ptr<AsyncOperation> Failed();
    // Swaps the loaded scenes for a fresh `name` and builds its objects.
    bool Swap(const std::string& name);

    Engine& engine_;
    std::vector<RegisteredScene> registry_;
    std::vector<PendingLoad> pending_;
};

}  // namespace eng
