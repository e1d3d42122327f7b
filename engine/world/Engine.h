#pragma once
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "engine/core/Random.h"
#include "engine/core/ScratchBuffers.h"
#include "engine/world/GameObject.h"
#include "engine/world/Routine.h"
#include "engine/world/Scene.h"

namespace eng {

class Engine;
class RoutineScheduler;
class SceneLoader;

// Base of per-engine services (physics, input, tweens, audio, ...): made on first use by
// Engine::Service<S>() with the engine, destroyed with the engine after every object is gone.
class EngineService {
public:
    virtual ~EngineService() = default;
};

// Clocks of the frame. Game time advances by realDt * timeScale, real time by realDt.
struct TimeState {
    double time = 0;              // game time since start
    double unscaledTime = 0;      // real time since start
    float deltaTime = 0;          // game delta of this frame
    float unscaledDeltaTime = 0;  // real delta of this frame
    float timeScale = 1;
    int64_t frameCount = 0;  // frames stepped so far; the first Step is frame 1
};

enum class NetworkReachability { NotReachable, ReachableViaCarrierDataNetwork, ReachableViaLocalAreaNetwork };

// Application state that the game sets or reads. Settings are kept and recorded, nothing more.
struct ApplicationState {
    int targetFrameRate = -1;
    int vSyncCount = 1;
    bool multiTouchEnabled = true;
    NetworkReachability reachability = NetworkReachability::ReachableViaLocalAreaNetwork;
    std::string identifier = "com.vellumark.mergeshot";
    std::vector<std::string> openedUrls;  // OpenURL records here; nothing is executed
    bool paused = false;
    bool focused = true;
};

// When a start hook runs: before the first scene loads, or after its objects exist and before its
// first frame.
enum class StartPoint { BeforeSceneLoad, AfterSceneLoad };

// Registers a start hook for every engine that boots in this process (static registration objects in
// the SDK use this). Hooks run in registration order.
void RegisterStartHook(StartPoint point, std::function<void()> hook);

// The engine: owns every object, the scenes, the clocks, the routines and the main-thread queue.
// One engine is current at a time (the last one made); Ref resolution and the static facades use it.
//
// One Step(realDt) is one frame, in this order:
//   1 clocks; 2 main-thread queue; 3 physics pass and trigger dispatch; 4 input and pointer events;
//   5 Start for components not yet started, then Update; 6 routines: next-frame waits, then due
//   game-time waits, then due real-time waits and tasks; 7 tweens; 8 LateUpdate; 9 end of frame:
//   end-of-frame waits, the destroy flush, a released scene activation; 10 drawing (the desktop player).
//
// What a callback may change, and when it takes effect. Any callback the engine makes (a component's,
// a routine's step, a tween's, an event handler, a phase handler, posted work) may make, destroy,
// enable, disable, activate and reparent objects and components, start and stop routines and tweens,
// add and remove handlers, and load scenes. A change never disturbs the walk in progress: every walk
// runs over a snapshot, or by index over the entries present when it began, and the change joins the
// frame at the next point that handles it:
//   - a component that becomes live gets Awake (the first time) and OnEnable inside the call, Start at
//     the next step 5 that has not begun (a component enabled by Start or Update: the next frame), and
//     Update from the frame of its Start;
//   - a routine runs its first step inside the call that starts it, and its waits count from that frame
//     (a next-frame wait resumes in the next frame); a stopped routine never resumes;
//   - a destroy marks the object, which keeps testing present until this frame's flush (step 9) frees
//     it with its callbacks; one asked for during the flush goes in that same flush;
//   - a scene load asked for inside a frame or a flush swaps at this frame's end, after the flush;
//   - colliders made or moved take part in the next trigger pass (step 3);
//   - tweens made by a tween callback play from the next frame's tween pass;
//   - handlers added to an event while it is raised hear the next raise; posted work runs at the next
//     step 2; a phase handler added while its phase runs is called in that same pass.
class Engine {
public:
    Engine();
    ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    // The current engine; Get throws when there is none.
    static Engine& Get();
    static Engine* Current();

    // --- frame ---------------------------------------------------------------------------------------
    void Step(double realDt);
    // Runs the before-load hooks, loads `firstScene` at once, then the after-load hooks.
    bool Boot(const std::string& firstScene);

    // Subsystems that take part in the frame register here (physics, input, tweens, ...); each is
    // called at its point of the frame.
    enum class Phase { Physics, Input, Tweens, Draw };
    void AddPhaseHandler(Phase phase, std::function<void()> handler);

    // The engine's one service of kind S (derived from EngineService, constructible from Engine&),
    // made on first use. Services outlive every object of the engine.
    template <class S>
    S& Service() {
        auto it = services_.find(typeid(S));
        if (it != services_.end()) return static_cast<S&>(*it->second);
        auto made = std::make_unique<S>(*this);
        S& ref = *made;
        services_.emplace(typeid(S), std::move(made));
        serviceOrder_.push_back(&ref);
        return ref;
    }
    // The service of kind S when it has been made, else null.
    template <class S>
    S* FindService() const {
        auto it = services_.find(typeid(S));
        return it == services_.end() ? nullptr : static_cast<S*>(it->second.get());
    }

    // --- objects -------------------------------------------------------------------------------------
    // A new active object at the top of the active scene, or under `parent`. Callbacks of components
    // added later run as AddComponent says.
    GameObject* CreateObject(std::string name, Transform* parent = nullptr);
    // A template object (held by an asset; never in a scene, never called back).
    GameObject* CreateTemplate(std::string name, Transform* parent = nullptr);
    // For loaders: an object of a tree being built, under `parent` or at the top of the active scene.
    // Its callbacks wait for FinishBuilding on the tree's root.
    GameObject* CreateBuilding(std::string name, Transform* parent = nullptr);
    // Ends the building of the tree under `root`: Awake and OnEnable run over it, depth first.
    void FinishBuilding(GameObject* root);
    // Clones `original` with its whole subtree (templates and live objects alike) under `parent`, or at
    // the top of the active scene. The copy carries exactly the original's name. With
    // worldPositionStays the copy keeps the original's world placement; otherwise the original's
    // local placement becomes the copy's local placement under `parent`. Creation callbacks run once
    // the whole copy exists.
    GameObject* Instantiate(const GameObject& original, Transform* parent = nullptr,
                            bool worldPositionStays = false);
    // How Clone makes a copy: part of a tree still being built (called back once that tree is
    // finished with FinishBuilding), or a template (never called back).
    enum class CloneAs { Building, Template };
    GameObject* Clone(const GameObject& original, Transform* parent, CloneAs as);

    // Requests destruction of an object (with its children) or of one component. Carried out in the
    // end-of-frame flush; asking twice does nothing.
    void Destroy(Object* object);
    // Frees a template tree at once (assets only; live objects use Destroy).
    void DestroyTemplate(GameObject* templateRoot);
    // Moves a root object to the scene kept across scene loads.
    void DontDestroyOnLoad(GameObject* object);
    // Makes an object a root of `scene` (detaching it from its parent, keeping its world placement).
    void MoveToScene(GameObject* object, Scene& scene);

    // The first active object named exactly `name`, or null.
    GameObject* Find(std::string_view name) const;
    // The first enabled component of kind T on an active object (or any, with includeInactive).
    template <class T>
    T* FindObjectOfType(bool includeInactive = false) const {
        T* found = nullptr;
        ForEachObject([&](GameObject& go) {
            if (found) return;
            if (!includeInactive && !go.activeInHierarchy()) return;
            for (const auto& c : go.components()) {
                auto* t = dynamic_cast<T*>(c.get());
                if (t && (includeInactive || !c->CanDisable() || c->enabled())) {
                    found = t;
                    return;
                }
            }
        });
        return found;
    }
    template <class T>
    std::vector<T*> FindObjectsOfType(bool includeInactive = false) const {
        std::vector<T*> out;
        ForEachObject([&](GameObject& go) {
            if (!includeInactive && !go.activeInHierarchy()) return;
            for (const auto& c : go.components())
                if (auto* t = dynamic_cast<T*>(c.get());
                    t && (includeInactive || !c->CanDisable() || c->enabled()))
                    out.push_back(t);
        });
        return out;
    }
    // Visits every object of every loaded scene (templates excluded), depth first in scene order.
    void ForEachObject(const std::function<void(GameObject&)>& visit) const;
    // Number of live objects of all scenes (for tests and statistics).
    size_t ObjectCount() const;

    // --- scenes --------------------------------------------------------------------------------------
    // Registers a scene under a name and a build index.
    void RegisterScene(std::string name, int buildIndex, SceneSource source);
    bool HasScene(std::string_view name) const;
    // The name of the scene at `buildIndex`, or empty.
    std::string SceneNameAt(int buildIndex) const;
    // Number of scenes in the build (registered with a build index).
    int sceneCountInBuildSettings() const;
    Scene& activeScene() { return *active_; }
    Scene& persistentScene() { return *persistent_; }
    // Loads a scene in single mode: every object not kept across loads is destroyed, then the new
    // scene's objects are made and called back. Outside a frame this happens inside the call; asked for
    // inside a frame (from a callback) or a flush, the scene is checked now and swapped at this frame's
    // end, after the flush. An unknown scene, or one whose data is refused, logs an error and returns
    // false.
    bool LoadScene(std::string_view name);
    bool LoadScene(int buildIndex);
    // Loads in the background, single mode. The swap happens at a frame's end once activation is
    // allowed; progress holds at 0.9 before that. An unknown scene logs an error and returns a failed,
    // done operation.
    std::shared_ptr<AsyncOperation> LoadSceneAsync(std::string_view name);
    std::shared_ptr<AsyncOperation> LoadSceneAsync(int buildIndex);

    // --- time, application, random ---------------------------------------------------------------------
    TimeState& time() { return time_; }
    void SetTimeScale(float scale);
    ApplicationState& app() { return app_; }
    // Application settings: kept, and recorded in the journal ("app"); nothing else follows from them.
    void SetTargetFrameRate(int fps);
    void SetVSyncCount(int count);
    void SetMultiTouchEnabled(bool enabled);
    // Records the URL (and journals it); nothing is opened.
    void OpenURL(std::string url);
    // Pause and focus changes are delivered to every live component.
    void SetPaused(bool paused);
    void SetFocus(bool focused);
    Random& random() { return random_; }

    // --- routines and tasks -------------------------------------------------------------------------
    // A routine owned by the engine rather than an object; it resumes on the main thread.
    RoutineHandle StartTask(Routine routine, std::string name = {});
    void StopRoutine(RoutineHandle handle);
    bool IsRoutineRunning(RoutineHandle handle) const;
    size_t RoutineCount() const;
    // Routines that `owner` started under `name` and that have neither finished nor been stopped.
    size_t RoutineCountOf(const Component& owner, std::string_view name) const;
    // Hands work to the main thread: runs at the next frame's step 2. Safe from any thread.
    void Post(std::function<void()> work);

    // Runs `f` at the callback boundary: an exception is written to the exception log and swallowed.
    template <class F>
    void Guard(const char* what, F&& f) noexcept {
        try {
            f();
        } catch (const std::exception& e) {
            LogException(what, e.what());
        } catch (...) {
            LogException(what, "unknown exception");
        }
    }
    static void LogException(std::string_view where, std::string_view what);

private:
    // The object lifecycle's entry points (activation, reparenting, routines) and the scene loader's
    // reach into the scene lists.
    friend class Component;
    friend class GameObject;
    friend class Transform;
    friend class SceneLoader;

    RoutineScheduler& scheduler() { return *routines_; }
    void ComponentActivation(Component& c);  // brings a component's live state in line with its flags
    void SetActiveImpl(GameObject& go, bool active);
    void Reparented(GameObject& go);
    void MarkDestroyRequested(GameObject& go, bool marked);

    GameObject* NewObject(std::string name, Transform* parent, bool isTemplate, bool building);
    void AddRoot(Scene& scene, GameObject* go);
    void RemoveRoot(GameObject* go);
    void RefreshActive(GameObject& go, bool parentActive);
    // A copy of an object's children for a walk that callbacks may change. The copies come from
    // buffers kept per walk depth, so steady activation changes allocate nothing.
    struct ChildWalk {
        ChildWalk(Engine& e, const Transform& t);
        ScratchBuffers<Transform*>::Lease lease;
        std::vector<Transform*>& children;
    };
    void AwakenTree(GameObject& go);
    void Goes(Component& c);    // make live: OnEnable and into the update list
    void Leaves(Component& c);  // stop being live: OnDisable and out of the update lists
    void Unlist(Component& c);  // out of the live and update lists, without callbacks
    void RunStarts();
    void ForgetStart(Component* c);
    void RunUpdates(std::vector<Component*>& list, bool late);
    void Flush();
    void FreeObject(GameObject* go);
    void FreeComponent(Component* c);
    void CollectDestroyTree(GameObject* go, std::vector<GameObject*>& out);
    void CompactLive();
    void RunPhase(Phase phase, const char* what);

    TimeState time_;
    ApplicationState app_;
    Random random_;

    std::vector<std::unique_ptr<GameObject>> objects_;  // every game object, templates included
    std::vector<std::unique_ptr<Scene>> scenes_;        // [0] the kept scene, then loaded ones
    Scene* persistent_ = nullptr;
    Scene* active_ = nullptr;
    std::unique_ptr<SceneLoader> loader_;

    // Enabled components on active objects, in enable order; and of those, the ones whose kind
    // overrides Update, and LateUpdate, in the same order. A component that stops being live leaves a
    // hole (null) in each, compacted at the frame's end.
    std::vector<Component*> live_;
    std::vector<Component*> updates_;
    std::vector<Component*> lateUpdates_;
    bool liveHoles_ = false;
    std::vector<Component*> startQueue_;
    std::vector<ObjectId> destroyQueue_;
    bool flushing_ = false;
    bool stepping_ = false;
    bool tearingDown_ = false;
    std::vector<Component*> startRunning_;
    // Buffers of the walks over objects (children, trees being destroyed, ids of a destroy round), so
    // steady activation changes and destruction allocate nothing.
    ScratchBuffers<Transform*> childScratch_;
    ScratchBuffers<GameObject*> treeScratch_;
    ScratchBuffers<ObjectId> idScratch_;

    std::unique_ptr<RoutineScheduler> routines_;

    std::mutex postMutex_;
    std::vector<std::function<void()>> posted_;
    std::vector<std::function<void()>> postedRunning_;

    // Behind stable pointers: a handler may add handlers (to any phase) while it runs.
    std::vector<std::unique_ptr<std::function<void()>>> phaseHandlers_[4];
    std::unordered_map<std::type_index, std::unique_ptr<EngineService>> services_;
    std::vector<EngineService*> serviceOrder_;
    Engine* previous_ = nullptr;
};

// Static facades over the current engine, for game code.
struct Time {
    static float deltaTime() { return Engine::Get().time().deltaTime; }
    static float unscaledDeltaTime() { return Engine::Get().time().unscaledDeltaTime; }
    static float time() { return static_cast<float>(Engine::Get().time().time); }
    static float unscaledTime() { return static_cast<float>(Engine::Get().time().unscaledTime); }
    static float timeScale() { return Engine::Get().time().timeScale; }
    static void SetTimeScale(float s) { Engine::Get().SetTimeScale(s); }
    static int64_t frameCount() { return Engine::Get().time().frameCount; }
    // Game seconds since the active scene was loaded.
    static float timeSinceLevelLoad() {
        Engine& e = Engine::Get();
        return static_cast<float>(e.time().time - e.activeScene().loadTime());
    }
};

}  // namespace eng
