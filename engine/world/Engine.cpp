/*
 * Drives the frame and the life of objects, components and scenes. Step runs queued work, phase
 * handlers, Start, updates and routines in a fixed order, then frees what was marked for
 * destruction. Changes to active or enabled flags lead through RefreshActive and
 * ComponentActivation to Goes or Leaves, which keep the lists that Step walks. Destroy marks an
 * object and queues its id; Flush later runs the callbacks and releases the memory. Trees made by
 * Clone as Building or by CreateBuilding stay silent until FinishBuilding is called on their root.
 */
#include "engine/world/Engine.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include <fmt/format.h>

#include "engine/core/Journal.h"
#include "engine/core/Log.h"
#include "engine/world/ComponentRegistry.h"
#include "engine/world/RoutineScheduler.h"
#include "engine/world/SceneLoader.h"

namespace eng {
namespace {

// Engines can nest: the constructor saves this pointer in previous_ and replaces it, and the
// destructor puts it back. With A made and then B, destroying B makes A current again.
Engine* g_current = nullptr;

struct StartHooks {
    std::vector<std::function<void()>> before;
    std::vector<std::function<void()>> after;
};

// The static lives inside the function so that it is built on first use. Hooks registered by
// static objects in other source files therefore find it ready, whatever order those files
// initialise in.
StartHooks& Hooks() {
    static StartHooks hooks;
    return hooks;
}

}  // namespace

void RegisterStartHook(StartPoint point, std::function<void()> hook) {
    (point == StartPoint::BeforeSceneLoad ? Hooks().before : Hooks().after).push_back(std::move(hook));
}

Engine::Engine()
    : loader_(std::make_unique<SceneLoader>(*this)),
      routines_(std::make_unique<RoutineScheduler>(*this)),
      previous_(g_current) {
    g_current = this;
    // The kept scene has to be pushed first: ForEachObject counts on it standing at index 0. The
    // raw pointers persistent_ and active_ stay valid when scenes_ grows, because the vector holds
    // the scenes through unique_ptr.
    auto kept = std::make_unique<Scene>();
    kept->name_ = "DontDestroyOnLoad";
    kept->loaded_ = true;
    persistent_ = kept.get();
    scenes_.push_back(std::move(kept));
    auto first = std::make_unique<Scene>();
    first->name_ = "Untitled";
    first->loaded_ = true;
    active_ = first.get();
    scenes_.push_back(std::move(first));
}

Engine::~Engine() {
    // Tear down without callbacks: routines first (their frames may hold refs), then objects.
    tearingDown_ = true;
    routines_->Clear();
    // These lists hold raw pointers into objects_, so they are emptied before the components they
    // point to are destroyed.
    live_.clear();
    updates_.clear();
    lateUpdates_.clear();
    startQueue_.clear();
    while (!objects_.empty()) {
        // The entry leaves the list before the object dies, so a destructor that reaches back into
        // the engine finds no half-destroyed object in objects_.
        std::unique_ptr<GameObject> last = std::move(objects_.back());
        objects_.pop_back();
        last.reset();
    }
    // Services last, newest first: objects may have called into them while going.
    for (auto it = serviceOrder_.rbegin(); it != serviceOrder_.rend(); ++it) {
        // typeid on the dereferenced service gives its dynamic type, which is the key that
        // Service<S>() stored it under.
        const EngineService& service = **it;
        services_.erase(typeid(service));
    }
    services_.clear();
    // Engines normally go in the reverse order of their making; unlink this one wherever it stands.
    if (g_current == this) g_current = previous_;
}

Engine& Engine::Get() {
    if (!g_current) throw std::logic_error("no engine exists");
    return *g_current;
}

Engine* Engine::Current() {
    return g_current;
}

void Engine::LogException(std::string_view where, std::string_view what) {
    Log::Exception(fmt::format("{}: {}", where, what));
}

void Engine::AddPhaseHandler(Phase phase, std::function<void()> handler) {
    phaseHandlers_[static_cast<int>(phase)].push_back(
        std::make_unique<std::function<void()>>(std::move(handler)));
}

// ---------------------------------------------------------------------------------------------------
// Frame

void Engine::Step(double realDt) {
    // The test is written as a negation because each comparison with NaN is false: NaN fails
    // realDt >= 0 and becomes 0, as a negative delta does.
    if (!(realDt >= 0) || !std::isfinite(realDt)) realDt = 0;  // a bad delta never poisons the clocks
    stepping_ = true;
    // 1. clocks
    ++time_.frameCount;
    // Only the per-frame deltas are narrowed to float; the running totals add up in double, so
    // they keep their precision over a long session. With realDt 0.02 and timeScale 0.5,
    // unscaledTime grows by 0.02 and time by 0.01.
    time_.unscaledDeltaTime = static_cast<float>(realDt);
    time_.deltaTime = static_cast<float>(realDt * time_.timeScale);
    time_.unscaledTime += realDt;
    time_.time += realDt * time_.timeScale;

    // 2. main-thread queue
    {
        // The lock covers just the swap. The work runs after it is released, so an item may call
        // Post itself without deadlocking on the non-recursive mutex; what it posts lands in
        // posted_ and waits for the next frame.
        std::lock_guard lock(postMutex_);
        postedRunning_.swap(posted_);
    }
    for (auto& work : postedRunning_) Guard("main-thread work", work);
    postedRunning_.clear();

    // 3. physics, 4. input
    RunPhase(Phase::Physics, "physics");
    RunPhase(Phase::Input, "input");

    // 5. Start, then Update
    RunStarts();
    RunUpdates(updates_, false);

    // 6. routines
    routines_->Resume(WaitKind::NextFrame);
    routines_->Resume(WaitKind::GameTime);
    routines_->Resume(WaitKind::RealTime);

    // 7. tweens
    RunPhase(Phase::Tweens, "tweens");

    // 8. LateUpdate
    RunUpdates(lateUpdates_, true);

    // 9. end of frame
    routines_->Resume(WaitKind::EndOfFrame);
    // Destroyed objects go before a pending scene swap, and compaction comes last because both of
    // those steps can take components out of the lists and leave holes.
    Flush();
    loader_->RunPending();
    CompactLive();
    routines_->Compact();

    // 10. drawing
    stepping_ = false;
    // Draw handlers run with stepping_ already false, so what they ask for counts as asked outside
    // a frame.
    RunPhase(Phase::Draw, "draw");
}

void Engine::RunPhase(Phase phase, const char* what) {
    // By index: a handler may make a service that adds a handler to this very phase.
    auto& handlers = phaseHandlers_[static_cast<int>(phase)];
    for (size_t i = 0; i < handlers.size(); ++i) {
        // This points at the heap-held function, not at the vector slot, so it stays valid when
        // the handler appends to the vector and the storage moves. The loop reads size() again on
        // each turn, which is how a handler added now still runs in this pass.
        std::function<void()>* handler = handlers[i].get();
        Guard(what, [handler] { (*handler)(); });
    }
}

// The after-load hooks run even when the scene fails to load; the result of the load is what the
// caller gets back. A hook that throws is logged and the next one still runs.
bool Engine::Boot(const std::string& firstScene) {
    for (auto& hook : Hooks().before) Guard("start hook", hook);
    bool ok = LoadScene(firstScene);
    for (auto& hook : Hooks().after) Guard("start hook", hook);
    return ok;
}

void Engine::SetTimeScale(float scale) {
    if (!(scale >= 0) || !std::isfinite(scale)) scale = 0;  // negative, NaN or infinite: stop
    time_.timeScale = scale;
}

void Engine::SetTargetFrameRate(int fps) {
    app_.targetFrameRate = fps;
    Journal::Record("app", {{"targetFrameRate", fps}});
}

void Engine::SetVSyncCount(int count) {
    app_.vSyncCount = count;
    Journal::Record("app", {{"vSyncCount", count}});
}

void Engine::SetMultiTouchEnabled(bool enabled) {
    app_.multiTouchEnabled = enabled;
    Journal::Record("app", {{"multiTouchEnabled", enabled}});
}

void Engine::OpenURL(std::string url) {
    // The journal entry reads url, so it has to come before the string is moved into openedUrls.
    Journal::Record("app", {{"openURL", url}});
    app_.openedUrls.push_back(std::move(url));
}

void Engine::SetPaused(bool paused) {
    app_.paused = paused;
    // Callbacks may enable components, which appends to live_ and can move its storage, so the
    // loop runs over a copy. Components that become live during the loop do not hear this change.
    // Null entries are holes left by Unlist.
    std::vector<Component*> snapshot(live_.begin(), live_.end());
    for (Component* c : snapshot) {
        Ref<Component> ref(c);
        if (c && ref) Guard("OnApplicationPause", [&] { c->OnApplicationPause(paused); });
    }
}

void Engine::SetFocus(bool focused) {
    app_.focused = focused;
    std::vector<Component*> snapshot(live_.begin(), live_.end());
    for (Component* c : snapshot) {
        Ref<Component> ref(c);
        if (c && ref) Guard("OnApplicationFocus", [&] { c->OnApplicationFocus(focused); });
    }
}

void Engine::Post(std::function<void()> work) {
    std::lock_guard lock(postMutex_);
    posted_.push_back(std::move(work));
}

// ---------------------------------------------------------------------------------------------------
// Objects

GameObject* Engine::NewObject(std::string name, Transform* parent, bool isTemplate, bool building) {
    // Template state spreads downwards: whatever is made under a template is a template too, even
    // if the caller asked for a live object.
    if (parent && parent->gameObject().IsTemplate()) isTemplate = true;
    std::unique_ptr<GameObject> owned(new GameObject(std::move(name), isTemplate));
    GameObject* go = owned.get();
    // Each object knows its own slot in objects_, so FreeObject can remove it without a search.
    // Code that moves entries in that vector must update this index.
    go->engineIndex_ = objects_.size();
    objects_.push_back(std::move(owned));

    // The transform is wired up by hand as the object's first component. It gets no callbacks, so
    // it is marked awake from the start, and it is kept out of the trigger handler count.
    auto transform = std::make_unique<Transform>();
    transform->gameObject_ = go;
    transform->transform_ = transform.get();
    transform->awoken_ = true;
    transform->handlesTriggers_ = false;
    go->transform_ = transform.get();
    go->components_.push_back(std::move(transform));
    // A child joins the state of its parent. Under a tree still being built it waits for that
    // tree's FinishBuilding, and under a tree marked for destruction it is marked as well, though
    // without destroyRoot_, so moving it out can clear the mark.
    go->building_ = building || (parent && parent->gameObject().building_);
    go->destroyRequested_ = parent && parent->gameObject().destroyRequested_;

    if (parent) {
        go->transform_->parent_ = parent;
        parent->children_.push_back(go->transform_);
        go->activeInHierarchy_ = !isTemplate && parent->gameObject().activeInHierarchy_;
    } else {
        if (!isTemplate) AddRoot(*active_, go);
        go->activeInHierarchy_ = !isTemplate;
    }
    return go;
}

GameObject* Engine::CreateObject(std::string name, Transform* parent) {
    return NewObject(std::move(name), parent, false, false);
}

GameObject* Engine::CreateTemplate(std::string name, Transform* parent) {
    return NewObject(std::move(name), parent, true, false);
}

GameObject* Engine::CreateBuilding(std::string name, Transform* parent) {
    return NewObject(std::move(name), parent, false, true);
}

void Engine::FinishBuilding(GameObject* root) {
    if (!root || root->IsTemplate()) return;
    // A subtree of a tree still being built waits for its outer tree.
    if (Transform* p = root->transform().parent(); p && p->gameObject().building_) return;
    // The flag is cleared over the whole tree before the first callback runs. Otherwise an Awake
    // that instantiates something under a later object of the tree would find that parent still
    // building, and the new copy would never get its own callbacks.
    std::vector<GameObject*> stack{root};
    while (!stack.empty()) {
        GameObject* go = stack.back();
        stack.pop_back();
        go->building_ = false;
        for (Transform* c : go->transform_->children_) stack.push_back(&c->gameObject());
    }
    AwakenTree(*root);
}

// Goes depth first, an object's components before its children. Components are walked by index
// because an Awake may add more to the same object, and self is tested after callbacks in case one
// of them freed the object.
void Engine::AwakenTree(GameObject& go) {
    Ref<GameObject> self(&go);
    for (size_t i = 0; i < go.components_.size(); ++i) {
        if (!self) return;
        ComponentActivation(*go.components_[i]);
    }
    if (!self) return;
    ChildWalk walk(*this, *go.transform_);
    for (Transform* child : walk.children) {
        // The children were copied before the walk, so one that an earlier callback moved to
        // another parent is skipped here.
        if (!self || child->parent_ != go.transform_) continue;
        AwakenTree(child->gameObject());
    }
}

// children refers to lease.items, so lease must stay declared before children in the struct;
// members are initialised in declaration order.
Engine::ChildWalk::ChildWalk(Engine& e, const Transform& t) : lease(e.childScratch_), children(lease.items) {
    children.assign(t.children_.begin(), t.children_.end());
}

// The roots_ entry and scene_ change together here and in RemoveRoot. A null scene_ means that no
// scene lists the object as a root, and RemoveRoot then does nothing.
void Engine::AddRoot(Scene& scene, GameObject* go) {
    scene.roots_.push_back(go);
    go->scene_ = &scene;
}

void Engine::RemoveRoot(GameObject* go) {
    if (!go->scene_) return;
    auto& roots = go->scene_->roots_;
    auto it = std::find(roots.begin(), roots.end(), go);
    if (it != roots.end()) roots.erase(it);
    go->scene_ = nullptr;
}

GameObject* Engine::Instantiate(const GameObject& original, Transform* parent, bool worldPositionStays) {
    // A parent inside the original's own tree would grow the tree while it is copied: copy first.
    const bool insideOriginal = parent && parent->IsChildOf(original.transform_);
    // The copy is made in the building state, so no Awake or OnEnable runs until its parent and
    // placement are final.
    GameObject* root = Clone(original, insideOriginal ? nullptr : parent, CloneAs::Building);
    if (insideOriginal) root->transform_->SetParent(parent, false);
    // A template is in no scene, so worldPositionStays is ignored for it and the copy keeps the
    // local placement.
    if (worldPositionStays && !original.IsTemplate()) {
        root->transform_->SetPosition(original.transform_->position());
        root->transform_->SetRotation(original.transform_->rotation());
    }
    // If parent belongs to a tree that is itself still being built, this returns without callbacks
    // and the copy wakes with that outer tree.
    FinishBuilding(root);
    return root;
}

// Works in two passes. The first makes the objects and blank components and records old id to new
// pointer in map; the second copies fields, so a reference to an object later in the tree already
// has its counterpart. Clone never ends the building state: for a Building copy the caller must
// see that FinishBuilding runs.
GameObject* Engine::Clone(const GameObject& original, Transform* parent, CloneAs as) {
    CloneMap map;
    std::vector<std::pair<const Component*, Component*>> pairs;
    const bool asTemplate = as == CloneAs::Template;

    // Objects first, so references anywhere in the tree can be remapped.
    auto cloneTree = [&](auto& self, const GameObject& src, Transform* under) -> GameObject* {
        GameObject* go = NewObject(src.name_, under, asTemplate, !asTemplate);
        go->tag_ = src.tag_;
        go->layer_ = src.layer_;
        go->activeSelf_ = src.activeSelf_;
        // Replaces the value NewObject set, which assumed activeSelf_ was true. An original with
        // activeSelf_ false gives an inactive copy even under an active parent. The flag is
        // written directly because callbacks wait for FinishBuilding.
        go->activeInHierarchy_ =
            !go->isTemplate_ && src.activeSelf_ && (under ? under->gameObject().activeInHierarchy_ : true);
        Transform& t = *go->transform_;
        t.localPosition_ = src.transform_->localPosition_;
        t.localRotation_ = src.transform_->localRotation_;
        t.localScale_ = src.transform_->localScale_;
        t.Moved();
        map.Add(src.Id(), go);
        map.Add(src.transform_->Id(), go->transform_);
        for (const auto& c : src.components_) {
            // NewObject has already given the copy its transform, and its local values were copied
            // above.
            if (c.get() == src.transform_) continue;
            const Component& source = *c;
            std::unique_ptr<Component> copy = ComponentRegistry::CreateLike(source);
            if (!copy) {
                Log::Warning(
                    fmt::format("Instantiate '{}': component kind {} is not registered and was left out",
                                src.name_, TypeName(typeid(source))));
                continue;
            }
            copy->enabled_ = c->enabled_;
            copy->gameObject_ = go;
            copy->transform_ = go->transform_;
            // Components are pushed directly here, so the object's count must be raised by hand;
            // FreeComponent lowers it again.
            if (copy->handlesTriggers_) ++go->triggerHandlers_;
            map.Add(c->Id(), copy.get());
            pairs.emplace_back(c.get(), copy.get());
            go->components_.push_back(std::move(copy));
        }
        for (const Transform* child : src.transform_->children_)
            self(self, child->gameObject(), go->transform_);
        return go;
    };
    GameObject* root = cloneTree(cloneTree, original, parent);
    // Each pair has its own Guard: if copying one component throws, the failure is logged and the
    // others are still filled in.
    for (auto& pair : pairs)  // not a structured binding: clang 14 cannot capture one
        Guard("Instantiate", [&] { ComponentRegistry::CopyFields(*pair.first, *pair.second, map); });
    return root;
}

void Engine::SetActiveImpl(GameObject& go, bool active) {
    if (go.activeSelf_ == active) return;
    go.activeSelf_ = active;
    // A template just stores the flag. Its activeInHierarchy_ stays false, and copies made from it
    // take over activeSelf_.
    if (go.isTemplate_) return;
    Transform* p = go.transform_->parent_;
    RefreshActive(go, p ? p->gameObject().activeInHierarchy_ : true);
}

// Stops where the mark already matches, taking the subtree below to be consistent. If a marked
// parent loses a child that was not itself passed to Destroy, the child's subtree is unmarked; a
// child with its own destroyRoot_ stays marked wherever it moves.
void Engine::MarkDestroyRequested(GameObject& go, bool marked) {
    // Pending destruction follows the tree: an object goes when it or an ancestor was asked to.
    marked = marked || go.destroyRoot_;
    if (go.destroyRequested_ == marked) return;
    go.destroyRequested_ = marked;
    for (Transform* c : go.transform_->children_) MarkDestroyRequested(c->gameObject(), marked);
}

void Engine::Reparented(GameObject& go) {
    if (go.isTemplate_) return;
    Transform* p = go.transform_->parent_;
    // During a flush the marks are left as they are, since Flush walks the dying tree again in
    // each round and marks what it finds.
    if (!flushing_) MarkDestroyRequested(go, p && p->gameObject().destroyRequested_);
    RefreshActive(go, p ? p->gameObject().activeInHierarchy_ : true);
}

void Engine::RefreshActive(GameObject& go, bool parentActive) {
    bool now = go.activeSelf_ && parentActive;
    // Ends the walk where nothing changes. When a parent becomes active, a child with activeSelf_
    // false computes false again, and its whole subtree is left alone.
    if (now == go.activeInHierarchy_) return;
    go.activeInHierarchy_ = now;
    Ref<GameObject> self(&go);
    // While building, only the flags follow; AwakenTree later brings the components in line with
    // them.
    if (!go.building_) {
        if (!now && go.routineCount_ > 0) {
            routines_->StopOnObject(go.Id());
        }
        for (size_t i = 0; i < go.components_.size(); ++i) {
            if (!self) return;
            ComponentActivation(*go.components_[i]);
        }
    }
    ChildWalk walk(*this, *go.transform_);
    for (Transform* child : walk.children) {
        if (!self || child->parent_ != go.transform_) continue;
        // Passes the object's present state, not now, because a callback above may have switched
        // the object again.
        RefreshActive(child->gameObject(), go.activeInHierarchy_);
    }
}

// Can be called after any flag change: it compares the flags with live_ and does nothing when they
// agree. Awake needs just an active object, so a disabled component gets Awake but no OnEnable
// until it is enabled.
void Engine::ComponentActivation(Component& c) {
    GameObject& go = *c.gameObject_;
    if (go.isTemplate_ || go.building_) return;
    if (!c.CanDisable()) return;  // the transform: no callbacks
    // A component on its way out still stops being live when its object goes inactive, and never
    // starts being live again.
    if (c.destroyRequested_) {
        if (c.live_ && !(go.activeInHierarchy_ && c.enabled_)) Leaves(c);
        return;
    }
    Ref<Component> self(&c);
    if (go.activeInHierarchy_ && !c.awoken_) {
        // Set before the call, so that if Awake changes flags and re-enters this method, Awake
        // does not run a second time.
        c.awoken_ = true;
        Guard("Awake", [&] { c.Awake(); });
        if (!self) return;
    }
    // Computed after Awake, which may have disabled the component, deactivated its object or asked
    // for its destruction.
    bool shouldLive = go.activeInHierarchy_ && c.enabled_ && !c.destroyRequested_;
    if (shouldLive && !c.live_)
        Goes(c);
    else if (!shouldLive && c.live_)
        Leaves(c);
}

// The component enters the lists before OnEnable runs, so an OnEnable that disables it again finds
// valid indices to unlist. It is queued for Start at most once, and not again after it has
// started.
void Engine::Goes(Component& c) {
    c.live_ = true;
    c.liveIndex_ = static_cast<int>(live_.size());
    live_.push_back(&c);
    if (c.hasUpdate_) {
        c.updateIndex_ = static_cast<int>(updates_.size());
        updates_.push_back(&c);
    }
    if (c.hasLateUpdate_) {
        c.lateIndex_ = static_cast<int>(lateUpdates_.size());
        lateUpdates_.push_back(&c);
    }
    if (!c.started_ && !c.startQueued_) {
        c.startQueued_ = true;
        startQueue_.push_back(&c);
    }
    Guard("OnEnable", [&] { c.OnEnable(); });
}

void Engine::Leaves(Component& c) {
    Unlist(c);
    Guard("OnDisable", [&] { c.OnDisable(); });
}

// Entries are set to null, not erased, because RunUpdates may be walking the same list by index.
// Taking B out of [A, B, C] leaves [A, null, C], and C keeps index 2. An index of -1 means the
// component is not in that list.
void Engine::Unlist(Component& c) {
    c.live_ = false;
    for (auto [list, index] : {std::pair{&live_, &c.liveIndex_}, std::pair{&updates_, &c.updateIndex_},
                               std::pair{&lateUpdates_, &c.lateIndex_}}) {
        if (*index >= 0) (*list)[*index] = nullptr;
        *index = -1;
    }
    liveHoles_ = true;
}

void Engine::RunStarts() {
    if (startQueue_.empty()) return;
    // Two member lists swapped, so steady frames allocate nothing; components enabled by a Start
    // queue for the next frame.
    startRunning_.swap(startQueue_);
    for (size_t i = 0; i < startRunning_.size(); ++i) {
        Component* c = startRunning_[i];
        if (!c) continue;
        // Cleared before the live test, so that Goes can queue a component that was disabled
        // before its Start.
        c->startQueued_ = false;
        // Disabled before its first frame: it queues again when it is next enabled.
        if (!c->live_) continue;
        // Set before the call: a Start that throws is logged once, and the component still gets
        // its updates.
        c->started_ = true;
        Guard("Start", [&] { c->Start(); });
    }
    startRunning_.clear();
}

// Must run before a queued component is freed, since both lists hold raw pointers. Nulling the
// entry keeps the positions of a RunStarts pass that is under way.
void Engine::ForgetStart(Component* c) {
    std::replace(startQueue_.begin(), startQueue_.end(), c, static_cast<Component*>(nullptr));
    std::replace(startRunning_.begin(), startRunning_.end(), c, static_cast<Component*>(nullptr));
}

void Engine::RunUpdates(std::vector<Component*>& list, bool late) {
    // By index over the entries present now: a callback may append (the list may move) or punch holes.
    const size_t n = list.size();
    for (size_t i = 0; i < n; ++i) {
        Component* c = list[i];
        // A component enabled by a Start is already in the list but has not started, so it is
        // passed over until the next frame. The same test keeps one enabled during Update out of
        // this frame's LateUpdate.
        if (!c || !c->started_) continue;
        if (late)
            Guard("LateUpdate", [&] { c->LateUpdate(); });
        else
            Guard("Update", [&] { c->Update(); });
    }
}

// Must not run during an update pass, as it shifts entries. Order is kept: [A, null, C] becomes
// [A, C], and C's stored index goes from 2 to 1, which Unlist relies on.
void Engine::CompactLive() {
    if (!liveHoles_) return;
    for (auto [list, index] :
         {std::pair{&live_, &Component::liveIndex_}, std::pair{&updates_, &Component::updateIndex_},
          std::pair{&lateUpdates_, &Component::lateIndex_}}) {
        size_t w = 0;
        for (size_t r = 0; r < list->size(); ++r) {
            if (Component* c = (*list)[r]) {
                c->*index = static_cast<int>(w);
                (*list)[w++] = c;
            }
        }
        list->resize(w);
    }
    liveHoles_ = false;
}

void Engine::Destroy(Object* object) {
    if (!object) return;
    if (auto* go = dynamic_cast<GameObject*>(object)) {
        // Tests destroyRoot_, not the inherited mark, so a child of a dying parent can still be
        // asked for itself and then goes even if it is moved out.
        if (go->destroyRoot_) return;
        if (go->isTemplate_) {
            Log::Error(
                fmt::format("Destroy: '{}' is a template; templates are freed with their asset", go->name_));
            return;
        }
        go->destroyRoot_ = true;
        MarkDestroyRequested(*go, true);
        // The queue holds ids, not pointers: an object freed earlier in the flush, for example
        // with its parent, resolves to null and is skipped.
        destroyQueue_.push_back(go->Id());
        return;
    }
    if (auto* c = dynamic_cast<Component*>(object)) {
        if (!c->CanDisable()) {
            Log::Error(fmt::format("Destroy: the transform of '{}' cannot be destroyed alone", c->Name()));
            return;
        }
        if (c->IsDestroyRequested()) return;
        c->destroyRequested_ = true;
        destroyQueue_.push_back(c->Id());
        return;
    }
}

// Lists parents before their children. For R with children A and B, and A1 under A, the result is
// R, A, A1, B; FreeObject reads it backwards.
void Engine::CollectDestroyTree(GameObject* go, std::vector<GameObject*>& out) {
    out.push_back(go);
    for (Transform* c : go->transform_->children_) CollectDestroyTree(&c->gameObject(), out);
}

void Engine::Flush() {
    // A nested call leaves the work to the outer one, whose loop runs until requests made by
    // callbacks are used up too.
    if (flushing_) return;
    flushing_ = true;
    while (!destroyQueue_.empty()) {
        // Swapped with a kept buffer, so the queue keeps a capacity too.
        ScratchBuffers<ObjectId>::Lease batch(idScratch_);
        batch.items.swap(destroyQueue_);
        for (ObjectId id : batch.items) {
            Object* o = Object::Resolve(id);
            if (!o) continue;  // went with its parent earlier in this flush
            if (dynamic_cast<GameObject*>(o)) {
                // OnDisable for everything live, then OnDestroy for everything awake; again for
                // objects that those callbacks added to the dying tree (a few rounds at most).
                for (int round = 0; round < 8; ++round) {
                    auto* root = static_cast<GameObject*>(Object::Resolve(id));
                    if (!root) break;
                    ScratchBuffers<GameObject*>::Lease tree(treeScratch_);
                    CollectDestroyTree(root, tree.items);
                    ScratchBuffers<ObjectId>::Lease fresh(idScratch_);
                    for (GameObject* g : tree.items) {
                        g->destroyRequested_ = true;
                        // Gives each object its destroy callbacks once. If an OnDestroy in round 0
                        // adds B under the root, round 1 finds just B as fresh, and round 2 finds
                        // nothing and ends the loop.
                        if (!g->destroyCallbacksRun_) {
                            g->destroyCallbacksRun_ = true;
                            fresh.items.push_back(g->Id());
                        }
                    }
                    if (fresh.items.empty()) break;
                    // Ids are resolved again in both passes because a callback may free objects.
                    // OnDisable finishes over all fresh objects before the first OnDestroy, so an
                    // OnDestroy does not meet a neighbour from this round that is still waiting
                    // for its OnDisable.
                    for (ObjectId gid : fresh.items) {
                        auto* g = static_cast<GameObject*>(Object::Resolve(gid));
                        if (!g) continue;
                        if (g->routineCount_ > 0) routines_->StopOnObject(gid);
                        for (size_t i = 0; i < g->components_.size(); ++i) {
                            Component* c = g->components_[i].get();
                            if (c->live_) Leaves(*c);
                        }
                    }
                    for (ObjectId gid : fresh.items) {
                        auto* g = static_cast<GameObject*>(Object::Resolve(gid));
                        if (!g) continue;
                        for (size_t i = 0; i < g->components_.size(); ++i) {
                            Component* c = g->components_[i].get();
                            if (c->awoken_ && c->CanDisable()) Guard("OnDestroy", [&] { c->OnDestroy(); });
                        }
                    }
                }
                // Anything that joined the tree too late for the eighth round is freed here
                // without destroy callbacks.
                if (auto* root = static_cast<GameObject*>(Object::Resolve(id))) FreeObject(root);
            } else if (auto* c = dynamic_cast<Component*>(o)) {
                routines_->StopOf(*c, nullptr);
                if (c->live_) Leaves(*c);
                if (c->awoken_) Guard("OnDestroy", [&] { c->OnDestroy(); });
                // OnDestroy may already have freed the component, so its id is checked before c is
                // used again.
                if (Object::Resolve(id)) FreeComponent(c);
            }
        }
    }
    flushing_ = false;
}

void Engine::FreeComponent(Component* c) {
    if (c->live_) Leaves(*c);
    // The start queues must drop the pointer first, because the erase below destroys the
    // component.
    if (c->startQueued_) ForgetStart(c);
    auto& comps = c->gameObject_->components_;
    auto it = std::find_if(comps.begin(), comps.end(), [c](const auto& p) { return p.get() == c; });
    if (it != comps.end()) {
        if (c->handlesTriggers_) --c->gameObject_->triggerHandlers_;
        comps.erase(it);
    }
}

void Engine::FreeObject(GameObject* go) {
    // Detach the root of the freed tree from its parent or scene.
    if (Transform* p = go->transform_->parent_) {
        auto& c = p->children_;
        c.erase(std::find(c.begin(), c.end(), go->transform_));
        go->transform_->parent_ = nullptr;
    } else {
        RemoveRoot(go);
    }
    ScratchBuffers<GameObject*>::Lease tree(treeScratch_);
    CollectDestroyTree(go, tree.items);
    // Children before parents.
    for (auto it = tree.items.rbegin(); it != tree.items.rend(); ++it) {
        GameObject* g = *it;
        // Nothing that runs on a freed object may resume later.
        if (g->routineCount_ > 0) routines_->StopOnObject(g->Id());
        for (auto& c : g->components_) {
            Component* comp = c.get();
            // Uses Unlist, not Leaves: no user callback runs while the tree is being taken apart.
            if (comp->live_) Unlist(*comp);
            if (comp->startQueued_) ForgetStart(comp);
        }
        g->transform_->children_.clear();
        size_t idx = g->engineIndex_;
        // Ownership moves out first, then the last object fills the gap, so the list is whole
        // again before the destructor runs. Freeing slot 1 of 5 moves the object from slot 4 to
        // slot 1 and sets its engineIndex_ to 1.
        std::unique_ptr<GameObject> owned = std::move(objects_[idx]);
        if (idx != objects_.size() - 1) {
            objects_[idx] = std::move(objects_.back());
            objects_[idx]->engineIndex_ = idx;
        }
        objects_.pop_back();
        owned.reset();
    }
}

void Engine::DestroyTemplate(GameObject* templateRoot) {
    // At teardown every object goes anyway (a component may drop the last hold of a template then).
    if (tearingDown_ || !templateRoot || !templateRoot->isTemplate_) return;
    FreeObject(templateRoot);
}

void Engine::DontDestroyOnLoad(GameObject* object) {
    if (!object || object->isTemplate_) return;
    if (object->transform_->parent_) {
        Log::Warning(
            fmt::format("DontDestroyOnLoad only applies to root objects; '{}' has a parent", object->name_));
        return;
    }
    // Scene membership is held by roots alone, so the descendants come along without being
    // touched.
    RemoveRoot(object);
    AddRoot(*persistent_, object);
}

void Engine::MoveToScene(GameObject* object, Scene& scene) {
    if (!object || object->isTemplate_) return;
    // Only a root can be listed in a scene, so the object is detached first. RemoveRoot copes with
    // either outcome, whether or not it has a scene by then.
    if (object->transform_->parent_) object->transform_->SetParent(nullptr, true);
    if (object->scene_ == &scene) return;
    RemoveRoot(object);
    AddRoot(scene, object);
}

// Walks roots_ and children_ directly, without a copy, so visit must not create, free or reparent
// objects.
void Engine::ForEachObject(const std::function<void(GameObject&)>& visit) const {
    auto walk = [&](auto& self, GameObject& go) -> void {
        visit(go);
        for (Transform* c : go.transform_->children_) self(self, c->gameObject());
    };
    // Loaded scenes first, then the objects kept across loads.
    for (size_t s = 1; s <= scenes_.size(); ++s) {
        // The modulo puts index 0 last: with three scenes the order is 1, 2, 0.
        const Scene& scene = *scenes_[s % scenes_.size()];
        for (GameObject* root : scene.roots_) walk(walk, *root);
    }
}

// Objects waiting for the flush still count, as they stay in objects_ until FreeObject removes
// them.
size_t Engine::ObjectCount() const {
    size_t n = 0;
    for (const auto& o : objects_)
        if (!o->isTemplate_) ++n;
    return n;
}

GameObject* Engine::Find(std::string_view name) const {
    GameObject* found = nullptr;
    ForEachObject([&](GameObject& go) {
        // The walk cannot stop early, so the found test keeps the first match in scene order and
        // lets the remaining visits pass.
        if (!found && go.activeInHierarchy_ && go.name_ == name) found = &go;
    });
    return found;
}

// ---------------------------------------------------------------------------------------------------
// Scenes and routines (see SceneLoader and RoutineScheduler)

void Engine::RegisterScene(std::string name, int buildIndex, SceneSource source) {
    loader_->Register(std::move(name), buildIndex, std::move(source));
}

bool Engine::HasScene(std::string_view name) const {
    return loader_->Has(name);
}

std::string Engine::SceneNameAt(int buildIndex) const {
    return loader_->NameAt(buildIndex);
}

int Engine::sceneCountInBuildSettings() const {
    return loader_->BuildCount();
}

bool Engine::LoadScene(std::string_view name) {
    return loader_->Load(name);
}

bool Engine::LoadScene(int buildIndex) {
    return loader_->Load(buildIndex);
}

std::shared_ptr<AsyncOperation> Engine::LoadSceneAsync(std::string_view name) {
    return loader_->LoadAsync(name);
}

std::shared_ptr<AsyncOperation> Engine::LoadSceneAsync(int buildIndex) {
    return loader_->LoadAsync(buildIndex);
}

// The scheduler takes over the routine; the Resume calls in Step are what carry it on from frame
// to frame.
RoutineHandle Engine::StartTask(Routine routine, std::string name) {
    return routines_->StartTask(std::move(routine), std::move(name));
}

void Engine::StopRoutine(RoutineHandle handle) {
    routines_->Stop(handle);
}

bool Engine::IsRoutineRunning(RoutineHandle handle) const {
    return routines_->IsRunning(handle);
}

size_t Engine::RoutineCountOf(const Component& owner, std::string_view name) const {
    return routines_->CountOf(owner, name);
}

size_t Engine::RoutineCount() const {
    return routines_->Count();
}

}  // namespace eng
