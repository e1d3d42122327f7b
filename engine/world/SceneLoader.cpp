/*
 * Keeps the list of registered scenes and replaces the loaded ones. Load swaps at once when no
 * step or flush is in progress; otherwise it queues the load in pending_, as LoadAsync does for a
 * scene it finds. RunPending prepares queued loads and swaps each one when its activation is
 * allowed and its start frame has passed. Both routes end in Swap, which destroys the old roots,
 * puts a fresh Scene after the first entry of the engine's list and builds its objects.
 */
#include "engine/world/SceneLoader.h"

#include <fmt/format.h>

#include "engine/core/Log.h"
#include "engine/world/Engine.h"

namespace eng {

SceneLoader::SceneLoader(Engine& engine) : engine_(engine) {}

void SceneLoader::Register(std::string name, int buildIndex, SceneSource source) {
    // Replaced in place, so the entry keeps its position; Find by index returns the first match.
    for (auto& r : registry_)
        if (r.name == name) {
            r.buildIndex = buildIndex;
            r.source = std::move(source);
            return;
        }
    // Growth may move the entries, so a pointer from Find must not be kept across a call that
    // registers scenes.
    registry_.push_back({std::move(name), buildIndex, std::move(source)});
}

bool SceneLoader::Has(std::string_view name) const {
    return Find(name) != nullptr;
}

std::string SceneLoader::NameAt(int buildIndex) const {
    const RegisteredScene* s = Find(buildIndex);
    return s ? s->name : std::string();
}

int SceneLoader::BuildCount() const {
    int count = 0;
    for (auto& r : registry_)
        if (r.buildIndex >= 0) ++count;
    return count;
}

const SceneLoader::RegisteredScene* SceneLoader::Find(std::string_view name) const {
    for (auto& r : registry_)
        if (r.name == name) return &r;
    return nullptr;
}

const SceneLoader::RegisteredScene* SceneLoader::Find(int buildIndex) const {
    for (auto& r : registry_)
        if (r.buildIndex == buildIndex) return &r;
    return nullptr;
}

// The operation is born done, so a routine that awaits it goes on instead of waiting forever.
std::shared_ptr<AsyncOperation> SceneLoader::Failed() {
    auto op = std::make_shared<AsyncOperation>();
    op->failed_ = true;
    op->done_ = true;
    op->progress_ = 1.0f;
    return op;
}

bool SceneLoader::Load(std::string_view name) {
    const RegisteredScene* scene = Find(name);
    if (!scene) {
        Log::Error(fmt::format("Scene '{}' could not be loaded: it is not in the build's scene list", name));
        return false;
    }
    std::string error;
    // Prepared before anything is destroyed: bad data leaves the current scene standing.
    if (scene->source.prepare && !scene->source.prepare(error)) {
        Log::Error(fmt::format("Scene '{}' could not be loaded: {}", scene->name, error));
        return false;
    }
    if (engine_.stepping_ || engine_.flushing_) {
        // Asked for from a callback: the walk in progress must not lose its objects, so the swap
        // happens at this frame's end, like an allowed background load.
        auto op = std::make_shared<AsyncOperation>();
        op->progress_ = 0.9f;
        // Marked prepared and dated one frame back so that RunPending can swap it in this same
        // frame: asked for in frame 40 it stores 39, and 39 < 40 holds. The true returned means
        // queued, not yet loaded.
        pending_.push_back({op, scene->name, engine_.time().frameCount - 1, true});
        return true;
    }
    return Swap(scene->name);
}

bool SceneLoader::Load(int buildIndex) {
    const RegisteredScene* scene = Find(buildIndex);
    if (!scene) {
        Log::Error(
            fmt::format("Scene with build index {} could not be loaded: it is not in the build's scene list",
                        buildIndex));
        return false;
    }
    return Load(scene->name);
}

// Only the name is checked here. The data is prepared in RunPending, so a problem with it shows in
// the operation's failed().
std::shared_ptr<AsyncOperation> SceneLoader::LoadAsync(std::string_view name) {
    const RegisteredScene* scene = Find(name);
    if (!scene) {
        Log::Error(fmt::format("Scene '{}' could not be loaded: it is not in the build's scene list", name));
        return Failed();
    }
    auto op = std::make_shared<AsyncOperation>();
    pending_.push_back({op, scene->name, engine_.time().frameCount});
    return op;
}

std::shared_ptr<AsyncOperation> SceneLoader::LoadAsync(int buildIndex) {
    const RegisteredScene* scene = Find(buildIndex);
    if (!scene) {
        Log::Error(
            fmt::format("Scene with build index {} could not be loaded: it is not in the build's scene list",
                        buildIndex));
        return Failed();
    }
    return LoadAsync(scene->name);
}

void SceneLoader::RunPending() {
    if (pending_.empty()) return;
    // Taken out first: prepare and the swap's callbacks may ask for further loads, which then
    // gather in pending_ for the next run without disturbing this loop.
    auto loads = std::move(pending_);
    pending_.clear();
    for (auto& load : loads) {
        const RegisteredScene* scene = Find(load.scene);
        if (!load.prepared) {
            std::string error;
            if (!scene || (scene->source.prepare && !scene->source.prepare(error))) {
                Log::Error(fmt::format("Scene '{}' could not be loaded: {}", load.scene,
                                       scene ? error : "it is no longer in the build's scene list"));
                load.op->failed_ = true;
                load.op->done_ = true;
                load.op->progress_ = 1.0f;
                continue;
            }
            load.prepared = true;
            load.op->progress_ = 0.9f;
        }
        // A background load asked for in frame 40 can be prepared at that frame's end, but 40 < 40
        // fails, so it swaps in frame 41 at the earliest.
        if (load.op->allowActivation_ && load.startFrame < engine_.time().frameCount) {
            Swap(load.scene);
            // Set after the swap, so whoever polls the operation sees it done only when the new
            // scene is in place.
            load.op->progress_ = 1.0f;
            load.op->done_ = true;
        } else {
            // Held or too early: it waits with prepared set, so its data is not read again.
            pending_.push_back(std::move(load));
        }
    }
}

bool SceneLoader::Swap(const std::string& name) {
    Engine& e = engine_;
    auto& scenes = e.scenes_;
    // Single mode: everything not kept across loads goes, with its callbacks, before the new scene
    // exists. Objects that those callbacks make in the old scenes go too (a few rounds at most).
    for (int round = 0; round < 8; ++round) {
        bool any = false;
        // Entry 0 is left out of every walk here and survives the load. The roots are copied
        // because destroying them may change the list.
        for (size_t s = 1; s < scenes.size(); ++s)
            for (GameObject* root : std::vector<GameObject*>(scenes[s]->roots_)) {
                any = true;
                e.Destroy(root);
            }
        if (!any) break;
        e.Flush();
    }
    // Whatever still stands in the old scenes (made at every round) moves to the new one.
    std::vector<GameObject*> leftovers;
    for (size_t s = 1; s < scenes.size(); ++s)
        leftovers.insert(leftovers.end(), scenes[s]->roots_.begin(), scenes[s]->roots_.end());
    if (!leftovers.empty())
        Log::Warning(
            fmt::format("Scene load: {} object(s) kept being made while the old scene went; they move on",
                        leftovers.size()));
    // Looked up after the flushes, since their callbacks may have registered scenes and moved the
    // entries.
    const RegisteredScene* scene = Find(name);
    auto fresh = std::make_unique<Scene>();
    fresh->name_ = name;
    fresh->buildIndex_ = scene ? scene->buildIndex : -1;
    fresh->loaded_ = true;
    fresh->loadTime_ = e.time().time;
    Scene* made = fresh.get();
    // Drops every scene but the first, along with their root lists, which is why the leftovers
    // were gathered before.
    scenes.resize(1);
    scenes.push_back(std::move(fresh));
    // Active before the build, so code that asks for the active scene meanwhile gets the new one.
    e.active_ = made;
    for (GameObject* go : leftovers) e.AddRoot(*made, go);
    if (scene && scene->source.build) {
        SceneSource::Build build = scene->source.build;  // the build may register scenes
        e.Guard("scene build", [&] { build(e); });
    }
    // Finishes the objects only once the whole build has returned. Their callbacks may add or
    // remove roots, so the walk uses a copy.
    for (GameObject* root : std::vector<GameObject*>(made->roots_)) {
        Ref<GameObject> ref(root);
        if (ref && root->building_) e.FinishBuilding(root);
    }
    return true;
}

}  // namespace eng
