#pragma once
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace eng {

class Engine;
class GameObject;

// A loaded scene: a name, its build index and its root objects in order.
class Scene {
public:
    const std::string& name() const { return name_; }
    int buildIndex() const { return buildIndex_; }
    bool isLoaded() const { return loaded_; }
    const std::vector<GameObject*>& roots() const { return roots_; }
    // Game time (TimeState::time) at which the scene was loaded.
    double loadTime() const { return loadTime_; }

private:
    friend class Engine;
    friend class SceneLoader;
    friend class GameObject;
    friend class Transform;
    std::string name_;
    int buildIndex_ = -1;
    bool loaded_ = false;
    double loadTime_ = 0;
    std::vector<GameObject*> roots_;
};

// Where a scene's objects come from. `prepare` reads and checks the scene's data without making
// anything (a background load runs it before activation); it returns false with `error` set when the
// scene cannot be made. `build` then makes the root objects; objects made by it are part of a tree being
// built, so their creation callbacks run only after it returns.
struct SceneSource {
    using Build = std::function<void(Engine& engine)>;
    std::function<bool(std::string& error)> prepare;  // optional
    Build build;
};

// A background operation (a scene load). Progress runs from 0 to 1; a scene load whose activation is
// held stops at 0.9 until allowSceneActivation is set, and is done once the swap has happened.
class AsyncOperation {
public:
    float progress() const { return progress_; }
    bool isDone() const { return done_; }
    bool allowSceneActivation() const { return allowActivation_; }
    void SetAllowSceneActivation(bool allow) { allowActivation_ = allow; }
    // Whether the operation failed (then it is done, and nothing was swapped).
    bool failed() const { return failed_; }

private:
    friend class SceneLoader;
    float progress_ = 0;
    bool done_ = false;
    bool failed_ = false;
    bool allowActivation_ = true;
};

}  // namespace eng
