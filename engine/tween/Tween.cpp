/*
 * Keeps tween nodes in a slot table and drives the top-level ones from the engine's Tweens phase.
 * Factory calls build a node, Add stores it and returns a key of slot and id, and handles later go
 * through Resolve, which gives null for a stale key so that the operation does nothing. Update
 * advances nodes by scaled or unscaled time, skipping those with a parent because their sequence
 * moves them. Callbacks may make or kill tweens in mid-pass, so new nodes wait in added_ and nodes
 * are freed only in Compact, after the walk.
 */
#include "engine/tween/Tween.h"

#include <cmath>

#include <fmt/format.h>

#include "engine/core/Log.h"
#include "engine/tween/Sequence.h"
#include "engine/tween/TweenNode.h"
#include "engine/world/Transform.h"

namespace eng {
namespace {

// Ids are unique across every engine of the process, so a handle kept past its engine names nothing in the
// next one, even in the same slot.
uint64_t g_nextTweenId = 0;

// Room reserved up front in the lists, which can still grow past it.
constexpr size_t kInitialCapacity = 64;

double Seconds(float seconds) {
    return seconds > 0 ? static_cast<double>(seconds) : 0.0;
}  // NaN too

}  // namespace

// --- Tweens
// --------------------------------------------------------------------------------------------------

Tweens::Tweens(Engine& engine) : engine_(engine) {
    slots_.reserve(kInitialCapacity);
    freeSlots_.reserve(kInitialCapacity);
    playing_.reserve(kInitialCapacity);
    added_.reserve(kInitialCapacity);
    engine.AddPhaseHandler(Engine::Phase::Tweens, [this] {
        const TimeState& time = engine_.time();
        Update(time.deltaTime, time.unscaledDeltaTime);
    });
}

// Defined here because destroying the unique_ptr slots needs tween::Node to be a complete type.
Tweens::~Tweens() = default;

Tweens& Tweens::Get() {
    return Engine::Get().Service<Tweens>();
}

tween::Node* Tweens::Resolve(TweenKey key) {
    // Ids are counted from 1, so 0 marks a key that names no tween.
    if (key.id == 0) return nullptr;
    Engine* engine = Engine::Current();
    Tweens* self = engine ? engine->FindService<Tweens>() : nullptr;
    if (!self || key.slot >= self->slots_.size()) return nullptr;
    tween::Node* node = self->slots_[key.slot].get();
    // The id check catches a reused slot: if slot 3 held id 7 and now holds id 12, the key {3, 7}
    // gives null instead of the newer tween.
    return node && node->key.id == key.id ? node : nullptr;
}

// The slot owns the node, while playing_ and added_ hold raw pointers. These stay valid when
// slots_ grows, because the nodes live on the heap and only the unique_ptrs move.
TweenKey Tweens::Add(std::unique_ptr<tween::Node> node) {
    uint32_t slot;
    if (!freeSlots_.empty()) {
        slot = freeSlots_.back();
        freeSlots_.pop_back();
    } else {
        slot = static_cast<uint32_t>(slots_.size());
        slots_.emplace_back();
        // Freeing a slot in a pass must not allocate.
        freeSlots_.reserve(slots_.capacity());
    }
    node->key = TweenKey{slot, ++g_nextTweenId};
    tween::Node* raw = node.get();
    slots_[slot] = std::move(node);
    // During a pass playing_ is being walked and must not grow under the loop, so the node waits
    // in added_.
    if (walking_) {
        added_.push_back(raw);
    } else {
        playing_.push_back(raw);
    }
    return raw->key;
}

template <class T>
TweenHandle Tweens::Make(Object& target, std::function<T()> getter, std::function<void(T)> setter, T to,
                         float duration, bool angular) {
    Tweens& self = Get();
    auto node = std::make_unique<tween::ValueNode<T>>(target.Id(), std::move(getter), std::move(setter), to,
                                                      Seconds(duration), angular);
    // The default is copied at creation, so a later SetDefaultEase leaves this tween as it is.
    node->ease = self.defaultEase_;
    // Taken before the move below empties `node`.
    tween::Node* raw = node.get();
    TweenKey key = self.Add(std::move(node));
    // Begun at once; SetDelay and AddStep call ForgetStart on nodes whose start value has to be
    // read later.
    raw->BeginNow();
    return TweenHandle(key);
}

// The template's body is in this source file, so each value type used elsewhere needs an explicit
// instantiation here.
template TweenHandle Tweens::Make<float>(Object&, std::function<float()>, std::function<void(float)>, float,
                                         float, bool);
template TweenHandle Tweens::Make<glm::vec2>(Object&, std::function<glm::vec2()>,
                                             std::function<void(glm::vec2)>, glm::vec2, float, bool);
template TweenHandle Tweens::Make<glm::vec3>(Object&, std::function<glm::vec3()>,
                                             std::function<void(glm::vec3)>, glm::vec3, float, bool);
template TweenHandle Tweens::Make<glm::vec4>(Object&, std::function<glm::vec4()>,
                                             std::function<void(glm::vec4)>, glm::vec4, float, bool);

TweenHandle Tweens::MoveTo(Transform& transform, glm::vec3 to, float duration) {
    // The getter and setter hold this raw pointer, so the transform must be alive whenever they
    // are called.
    Transform* t = &transform;
    return To<glm::vec3>(
        transform, [t] { return t->position(); }, [t](glm::vec3 v) { t->SetPosition(v); }, to, duration);
}

TweenHandle Tweens::LocalMoveTo(Transform& transform, glm::vec3 to, float duration) {
    Transform* t = &transform;
    return To<glm::vec3>(
        transform, [t] { return t->localPosition(); }, [t](glm::vec3 v) { t->SetLocalPosition(v); }, to,
        duration);
}

namespace {

// One world axis of a transform's position (0 x, 1 y, 2 z).
TweenHandle MoveAxisTo(Transform& transform, int axis, float to, float duration) {
    Transform* t = &transform;
    return Tweens::To<float>(
        transform, [t, axis] { return t->position()[axis]; },
        [t, axis](float v) {
            // The position is read again on each call, so only one axis is replaced and tweens of
            // different axes can run together: after an x tween writes (3, 0, 0), a y tween reads
            // that and writes (3, 5, 0).
            glm::vec3 p = t->position();
            p[axis] = v;
            t->SetPosition(p);
        },
        to, duration);
}

}  // namespace

TweenHandle Tweens::MoveXTo(Transform& transform, float x, float duration) {
    return MoveAxisTo(transform, 0, x, duration);
}
TweenHandle Tweens::MoveYTo(Transform& transform, float y, float duration) {
    return MoveAxisTo(transform, 1, y, duration);
}
TweenHandle Tweens::MoveZTo(Transform& transform, float z, float duration) {
    return MoveAxisTo(transform, 2, z, duration);
}

TweenHandle Tweens::MakeRotation(Transform& transform, glm::vec3 eulerDegrees, float duration, bool world) {
    Transform* t = &transform;
    // std::function is needed here because the lambdas of the two branches have different types.
    std::function<glm::vec3()> getter;
    std::function<void(glm::vec3)> setter;
    if (world) {
        getter = [t] { return t->eulerAngles(); };
        setter = [t](glm::vec3 v) { t->SetEulerAngles(v); };
    } else {
        getter = [t] { return t->localEulerAngles(); };
        setter = [t](glm::vec3 v) { t->SetLocalEulerAngles(v); };
    }
    // The final `true` is the node's angular flag, which marks the vector as angles in degrees and
    // not as plain numbers.
    return Make<glm::vec3>(transform, std::move(getter), std::move(setter), eulerDegrees, duration, true);
}

TweenHandle Tweens::RotateTo(Transform& transform, glm::vec3 eulerDegrees, float duration) {
    return MakeRotation(transform, eulerDegrees, duration, true);
}

TweenHandle Tweens::LocalRotateTo(Transform& transform, glm::vec3 eulerDegrees, float duration) {
    return MakeRotation(transform, eulerDegrees, duration, false);
}

TweenHandle Tweens::ScaleTo(Transform& transform, float uniform, float duration) {
    // A uniform 2 becomes (2, 2, 2).
    return ScaleTo(transform, glm::vec3(uniform), duration);
}

TweenHandle Tweens::ScaleTo(Transform& transform, glm::vec3 to, float duration) {
    Transform* t = &transform;
    return To<glm::vec3>(
        transform, [t] { return t->localScale(); }, [t](glm::vec3 v) { t->SetLocalScale(v); }, to, duration);
}

SequenceHandle Tweens::Sequence() {
    Tweens& self = Get();
    auto node = std::make_unique<tween::Sequence>();
    // Set explicitly so that the default ease is not applied to the whole timeline on top of the
    // steps' own eases. BeginNow is not called either, since a started sequence takes no more
    // steps.
    node->ease = Ease::Linear;
    return SequenceHandle(self.Add(std::move(node)));
}

// Counts a matching node as one and does not look inside it, since a sequence is stopped as a
// whole. A sequence that does not match is searched step by step, so one step can be killed while
// the rest play on.
int Tweens::KillMatching(tween::Node& node, ObjectId target, bool complete) {
    // A step at its end is not done: its sequence may loop and play it again.
    if (node.killed() || (!node.parent && node.complete())) return 0;
    if (node.target == target) {
        node.Kill(complete);
        return 1;
    }
    int stopped = 0;
    if (auto* sequence = dynamic_cast<tween::Sequence*>(&node))
        sequence->ForEachStep([&](tween::Node& step) { stopped += KillMatching(step, target, complete); });
    return stopped;
}

int Tweens::KillTweensOf(const Object& target, bool complete) {
    Engine* engine = Engine::Current();
    Tweens* self = engine ? engine->FindService<Tweens>() : nullptr;
    if (!self) return 0;
    const ObjectId id = target.Id();
    // An id of generation 0 is taken to name no object, so nothing can match it.
    if (id.generation == 0) return 0;
    // Only the tweens that exist now: completing ones may make new tweens of the same target, which live.
    // Indices, since a completion callback may add to the lists.
    const size_t playing = self->playing_.size();
    const size_t added = self->added_.size();
    int stopped = 0;
    // Steps are left out here because KillMatching reaches them through their sequence; visiting
    // them in both ways would repeat the work.
    for (size_t i = 0; i < playing; ++i)
        if (!self->playing_[i]->parent) stopped += self->KillMatching(*self->playing_[i], id, complete);
    for (size_t i = 0; i < added; ++i)
        if (!self->added_[i]->parent) stopped += self->KillMatching(*self->added_[i], id, complete);
    return stopped;
}

int Tweens::KillAll(bool complete) {
    Engine* engine = Engine::Current();
    Tweens* self = engine ? engine->FindService<Tweens>() : nullptr;
    if (!self) return 0;
    const size_t playing = self->playing_.size();
    const size_t added = self->added_.size();
    int stopped = 0;
    auto stop = [&](tween::Node* node) {
        // A step is stopped along with its sequence and is not counted. The done() test also
        // passes over nodes that an earlier completion callback in this loop has killed.
        if (node->parent || node->done()) return;
        node->Kill(complete);
        ++stopped;
    };
    for (size_t i = 0; i < playing; ++i) stop(self->playing_[i]);
    for (size_t i = 0; i < added; ++i) stop(self->added_[i]);
    return stopped;
}

bool Tweens::IsTweening(const Object& target) {
    Engine* engine = Engine::Current();
    Tweens* self = engine ? engine->FindService<Tweens>() : nullptr;
    if (!self) return false;
    const ObjectId id = target.Id();
    // A lambda cannot name itself, so it receives itself as `recurse` to go down into nested
    // sequences.
    auto animates = [&](auto& recurse, tween::Node& node) -> bool {
        if (node.killed() || (!node.parent && node.complete())) return false;
        if (node.target == id) return true;
        // ForEachStep cannot be stopped early, so once `found` is true the remaining visits do no
        // more than keep it.
        bool found = false;
        if (auto* sequence = dynamic_cast<tween::Sequence*>(&node))
            sequence->ForEachStep([&](tween::Node& step) { found = found || recurse(recurse, step); });
        return found;
    };
    for (tween::Node* node : self->playing_)
        if (!node->parent && animates(animates, *node)) return true;
    for (tween::Node* node : self->added_)
        if (!node->parent && animates(animates, *node)) return true;
    return false;
}

void Tweens::SetDefaultEase(Ease ease) {
    Get().defaultEase_ = ease;
}

// A sequence counts as one however many steps it has, and paused tweens are included.
size_t Tweens::PlayingCount() const {
    size_t n = 0;
    for (const tween::Node* node : playing_) n += !node->parent && !node->done();
    for (const tween::Node* node : added_) n += !node->parent && !node->done();
    return n;
}

void Tweens::Update(float deltaTime, float unscaledDeltaTime) {
    if (walking_) return;  // not from inside a tween callback
    // These were made while the last Compact was freeing nodes, after it had already merged
    // added_.
    if (!added_.empty()) {
        playing_.insert(playing_.end(), added_.begin(), added_.end());
        added_.clear();
    }
    walking_ = true;
    // Nodes are never freed during the pass, and new ones wait in added_, so the walk stays valid.
    const size_t n = playing_.size();
    // playing_ keeps its size during the walk, so a tween made by a callback in this pass first
    // advances in the next Update.
    for (size_t i = 0; i < n; ++i) {
        tween::Node* node = playing_[i];
        // Tested at each node's turn, since a callback earlier in the pass may have killed it,
        // paused it or made it a step.
        if (node->parent || node->done() || node->paused) continue;
        // Each node picks its clock, so an unscaled tween keeps moving when scaled time stands
        // still.
        node->Advance(node->unscaled ? unscaledDeltaTime : deltaTime);
    }
    Compact();
    walking_ = false;
}

void Tweens::Compact() {
    // Still flagged as walking: a callback's captures destroyed here may make tweens; they wait in added_.
    playing_.insert(playing_.end(), added_.begin(), added_.end());
    // Emptied before anything is freed, so tweens made during the freeing below are the only ones
    // left in it for the next Update.
    added_.clear();
    // Steps first, while every node still exists: their sequences may be freed below.
    for (tween::Node*& node : playing_)
        if (node->parent) node = nullptr;
    // Survivors are moved down in place and keep their order. `kept` never passes `i`, so only
    // entries already read are overwritten: with B done, [A, B, C] becomes [A, C] and the list is
    // cut to 2.
    size_t kept = 0;
    for (size_t i = 0; i < playing_.size(); ++i) {
        tween::Node* node = playing_[i];
        if (!node) continue;
        if (node->done()) {
            // Steps are no longer in the list by now, so a sequence's steps are freed once,
            // through the sequence.
            Free(*node);
        } else {
            playing_[kept++] = node;
        }
    }
    playing_.resize(kept);
}

void Tweens::Free(tween::Node& node) {
    // The steps go first because the list of them lives inside the sequence, which is destroyed
    // below.
    if (auto* sequence = dynamic_cast<tween::Sequence*>(&node))
        sequence->ForEachStep([&](tween::Node& step) { Free(step); });
    // Copied out before the reset, which destroys `node` and its key.
    uint32_t slot = node.key.slot;
    slots_[slot].reset();
    freeSlots_.push_back(slot);
}

// --- handles
// -------------------------------------------------------------------------------------------------

namespace tween {

void HandleOps::SetEase(TweenKey key, Ease ease) {
    if (Node* node = Tweens::Resolve(key)) node->ease = ease;
}

void HandleOps::SetLoops(TweenKey key, int count, LoopType type) {
    Node* node = Tweens::Resolve(key);
    if (!node) return;
    // Any negative count means endless and is stored as -1, and 0 is raised to one play: -5 gives
    // -1, 0 gives 1 and 3 stays 3.
    node->loops = count < 0 ? -1 : std::max(count, 1);
    node->loopType = type;
    if (node->parent && count < 0)
        Log::Warning("Tween.SetLoops: a step of a sequence cannot loop forever; it plays once");
    node->TimingChanged();
}

void HandleOps::SetUpdate(TweenKey key, bool unscaled) {
    if (Node* node = Tweens::Resolve(key)) node->unscaled = unscaled;
}

void HandleOps::SetDelay(TweenKey key, float seconds) {
    Node* node = Tweens::Resolve(key);
    if (!node) return;
    // A negative or NaN delay becomes 0, and then the start value already read is kept.
    node->delay = Seconds(seconds);
    // Not yet played: the start value is read when the delay is over, not now.
    if (node->delay > 0 && node->position() == 0 && !node->done()) node->ForgetStart();
    node->TimingChanged();
}

void HandleOps::SetRelative(TweenKey key, bool relative) {
    if (Node* node = Tweens::Resolve(key)) node->relative = relative;
}

void HandleOps::OnComplete(TweenKey key, std::function<void()> callback) {
    // Assigned, not added: a second call replaces the earlier callback.
    if (Node* node = Tweens::Resolve(key)) node->onComplete = std::move(callback);
}

void HandleOps::OnStepComplete(TweenKey key, std::function<void()> callback) {
    if (Node* node = Tweens::Resolve(key)) node->onStepComplete = std::move(callback);
}

void HandleOps::Kill(TweenKey key, bool complete) {
    if (Node* node = Tweens::Resolve(key)) node->Kill(complete);
}

void HandleOps::SetPaused(TweenKey key, bool paused) {
    if (Node* node = Tweens::Resolve(key)) node->paused = paused;
}

bool HandleOps::IsActive(TweenKey key) {
    Node* node = Tweens::Resolve(key);
    // Walks from the node up to its outermost sequence. A killed ancestor makes the step inactive,
    // but completion counts only at the top, so a finished step of a running sequence is still
    // active.
    for (Node* n = node; n; n = n->parent)
        if (n->killed() || (!n->parent && n->complete())) return false;
    // For a stale key the loop above does not run, and the answer is false.
    return node != nullptr;
}

bool HandleOps::IsPlaying(TweenKey key) {
    if (!IsActive(key)) return false;
    Node* node = Tweens::Resolve(key);
    while (node->parent) node = node->parent;
    // Only the outermost node's flag counts here, as that is the node Update advances or skips.
    return !node->paused;
}

float HandleOps::Elapsed(TweenKey key) {
    // IsActive is true only for a key that resolves, so the pointer can be used without another
    // test.
    return IsActive(key) ? static_cast<float>(Tweens::Resolve(key)->position()) : 0.0f;
}

float HandleOps::Duration(TweenKey key) {
    return IsActive(key) ? static_cast<float>(Tweens::Resolve(key)->Duration()) : 0.0f;
}

void HandleOps::AddStep(TweenKey sequenceKey, Place place, double time, TweenKey stepKey,
                        std::function<void()> callback) {
    // dynamic_cast passes null through, so a stale key and a key of a plain tween both end at the
    // next test without a message.
    auto* sequence = dynamic_cast<Sequence*>(Tweens::Resolve(sequenceKey));
    if (!sequence || sequence->done()) return;
    if (sequence->started()) {
        Log::Warning("Sequence: steps are added before the sequence starts playing; this one was left out");
        return;
    }
    // These kinds have no node, so the step key is not looked at.
    if (place == Place::Interval || place == Place::Callback || place == Place::InsertCallback) {
        sequence->Add(place, time, nullptr, std::move(callback));
        return;
    }
    Node* step = Tweens::Resolve(stepKey);
    if (!step || step->done()) {
        Log::Warning("Sequence: the tween to add has finished or was killed; it was left out");
        return;
    }
    if (step->parent) {
        Log::Warning("Sequence: the tween to add is already a step of a sequence; it was left out");
        return;
    }
    // Looks for the step among the sequence and its ancestors. If B is a step of A, adding A to B
    // finds A one level up and is refused; such a ring would make the walks over steps and parents
    // endless.
    for (Node* n = sequence; n; n = n->parent) {
        if (n == step) {
            Log::Error("Sequence: a sequence cannot be a step of itself; the step was left out");
            return;
        }
    }
    if (step->position() > 0) {
        Log::Warning("Sequence: the tween to add has already played; it was left out");
        return;
    }
    // Only a warning: the step is still added below.
    if (step->loops < 0) Log::Warning("Sequence: a step cannot loop forever; it plays once");
    // Leaves the playing list at the end of the pass; meanwhile the pass skips it.
    step->parent = sequence;
    // The start value read at creation is dropped, because by the time the step begins, earlier
    // steps may have moved the target.
    step->ForgetStart();
    // Comes after the parent is set, as Add expects a node already marked as this sequence's step.
    sequence->Add(place, time, step, {});
}

void HandleOps::SetTarget(TweenKey sequenceKey, const Object& target) {
    // With a target, KillTweensOf and IsTweening match the sequence itself, so it is stopped whole
    // and not step by step. A key of a plain tween is ignored.
    if (auto* sequence = dynamic_cast<Sequence*>(Tweens::Resolve(sequenceKey)))
        sequence->target = target.Id();
}

}  // namespace tween

// --- SequenceHandle
// ------------------------------------------------------------------------------------------

using Place = tween::HandleOps::Place;

// Returns the same handle even when the step was left out, so a chain of calls carries on with the
// next step.
SequenceHandle SequenceHandle::Append(const TweenHandle& step) const {
    tween::HandleOps::AddStep(key_, Place::Append, 0, step.key(), {});
    return *this;
}

SequenceHandle SequenceHandle::Join(const TweenHandle& step) const {
    tween::HandleOps::AddStep(key_, Place::Join, 0, step.key(), {});
    return *this;
}

SequenceHandle SequenceHandle::Insert(float atSeconds, const TweenHandle& step) const {
    // A negative or NaN time becomes 0, which places the step at the start of the timeline.
    tween::HandleOps::AddStep(key_, Place::Insert, Seconds(atSeconds), step.key(), {});
    return *this;
}

SequenceHandle SequenceHandle::AppendInterval(float seconds) const {
    tween::HandleOps::AddStep(key_, Place::Interval, Seconds(seconds), {}, {});
    return *this;
}

SequenceHandle SequenceHandle::AppendCallback(std::function<void()> callback) const {
    tween::HandleOps::AddStep(key_, Place::Callback, 0, {}, std::move(callback));
    return *this;
}

SequenceHandle SequenceHandle::InsertCallback(float atSeconds, std::function<void()> callback) const {
    // A time past the end makes the timeline longer: a callback at 5 in a sequence of 2 s makes it
    // last 5 s.
    tween::HandleOps::AddStep(key_, Place::InsertCallback, Seconds(atSeconds), {}, std::move(callback));
    return *this;
}

SequenceHandle SequenceHandle::SetTarget(const Object& target) const {
    tween::HandleOps::SetTarget(key_, target);
    return *this;
}

}  // namespace eng
