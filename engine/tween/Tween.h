#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <type_traits>
#include <vector>

#include <glm/glm.hpp>

#include "engine/core/Color.h"
#include "engine/core/Object.h"
#include "engine/tween/Ease.h"
#include "engine/world/Engine.h"

namespace eng {

class Transform;
class Tweens;
namespace tween {
class Node;
struct HandleOps;
}  // namespace tween

// How a looping tween plays the loops after its first.
enum class LoopType {
    Restart,      // each loop starts again from the start value
    Yoyo,         // loops alternate forwards and backwards, so an even count ends on the start value
    Incremental,  // each loop goes on from where the last ended, by the same change (a sequence restarts)
};

// Names one tween or sequence: a slot of the current engine's Tweens and an id never reused in the process.
struct TweenKey {
    uint32_t slot = 0;
    uint64_t id = 0;  // 0: names nothing
};

// Options shared by tween and sequence handles; each returns the handle for chaining. Every call on a
// handle whose tween has finished or was killed (or whose engine is gone) does nothing.
template <class Self>
class TweenOptions {
public:
    // Shape of the motion. Tweens start with Tweens' default (OutQuad); a sequence starts Linear and
    // then reshapes its whole timeline, its steps keeping their own eases.
    Self SetEase(Ease ease) const;
    // Plays `count` loops of the kind given; -1 loops forever, 0 counts as 1. A step of a sequence
    // cannot loop forever: there it plays once. A zero-length tween always plays once.
    Self SetLoops(int count, LoopType type = LoopType::Restart) const;
    // With unscaled, counts real time and goes on at time scale 0; otherwise game time. A step of a
    // sequence follows its sequence's clock.
    Self SetUpdate(bool unscaled = true) const;
    // Waits `seconds` (once, before the first loop); the start value is read when the wait is over.
    Self SetDelay(float seconds) const;
    // The end value given counts as a change from the start value (a rotation then turns by it in full).
    Self SetRelative(bool relative = true) const;
    // Runs once when the last loop ends, after the final value is written. Never runs when the tween is
    // killed without completing, nor when its target is gone.
    Self OnComplete(std::function<void()> callback) const;
    // Runs each time a loop ends (the last one too, just before OnComplete).
    Self OnStepComplete(std::function<void()> callback) const;
    // Stops the tween. With complete it first plays to its end at once (for endless loops: the end of the
    // current loop), writing the final value and running its callbacks; otherwise the value stays where it
    // is and nothing runs. Safe from inside any tween callback, this tween's own included.
    void Kill(bool complete = false) const;
    // Holds the tween where it is until Play (a step of a sequence follows its sequence instead).
    Self Pause() const;
    Self Play() const;
    // The tween exists and has neither finished nor been killed.
    bool IsActive() const;
    // Active and not paused.
    bool IsPlaying() const;
    // Seconds of its timeline played so far (the delay included); 0 when not active.
    float Elapsed() const;
    // Length of one loop in seconds (for a sequence, of all its steps); 0 when not active.
    float Duration() const;
    // The slot and id this handle names.
    TweenKey key() const { return key_; }

protected:
    TweenOptions() = default;
    explicit TweenOptions(TweenKey key) : key_(key) {}
    TweenKey key_;

private:
    Self self() const { return static_cast<const Self&>(*this); }
};

// A handle to one tween (or to a sequence, seen as a tween). Cheap to copy; harmless once it finished.
class TweenHandle : public TweenOptions<TweenHandle> {
public:
    // Names nothing: every call does nothing.
    TweenHandle() = default;
    // Names the tween with `key` (made by Tweens; a stale key names nothing).
    explicit TweenHandle(TweenKey key) : TweenOptions(key) {}
};

// A handle to a sequence: a timeline of steps (tweens, pauses, callbacks) played as one tween.
// Steps are taken until the sequence starts playing (the next tween phase after it was made); a tween
// made a step stops playing on its own, and reads its start value when its turn comes. Within one frame
// the steps are brought up to date in the order of their start times, and time a step has left over
// goes to the steps after it, so nothing is lost at step boundaries.
class SequenceHandle : public TweenOptions<SequenceHandle> {
public:
    // Names nothing: every call does nothing.
    SequenceHandle() = default;
    // Names the sequence with `key` (made by Tweens::Sequence).
    explicit SequenceHandle(TweenKey key) : TweenOptions(key) {}

    // Adds `step` at the sequence's current end.
    SequenceHandle Append(const TweenHandle& step) const;
    // Adds `step` to start with the step appended last (at 0 when none was).
    SequenceHandle Join(const TweenHandle& step) const;
    // Adds `step` at `atSeconds` from the sequence's start; the sequence grows to hold it.
    SequenceHandle Insert(float atSeconds, const TweenHandle& step) const;
    // Adds a pause of `seconds` at the current end.
    SequenceHandle AppendInterval(float seconds) const;
    // Adds a callback at the current end; it runs when the sequence's time reaches it.
    SequenceHandle AppendCallback(std::function<void()> callback) const;
    // Adds a callback at `atSeconds` from the sequence's start.
    SequenceHandle InsertCallback(float atSeconds, std::function<void()> callback) const;
    // Ties the sequence to `target`: it ends quietly when the target is gone and Tweens::KillTweensOf
    // stops it.
    SequenceHandle SetTarget(const Object& target) const;

    // The same sequence seen as a tween (to keep, to kill, or to nest in another sequence).
    operator TweenHandle() const { return TweenHandle(key_); }
};

// The engine's tween service: plays every tween of one engine at the Tweens phase of the frame, game-time
// tweens by the scaled delta and unscaled ones by the real delta, in the order they were made.
// A tween holds its target by identity: once the target is destroyed the tween ends quietly (no value
// written, no callback); until then it plays whether or not the target is active. A tween reads its start
// value when it starts playing: when it is made, or when its delay is over, or at its turn in a sequence.
// Tweens made or killed by a tween callback never disturb the pass in progress: new ones start playing from
// the next frame's pass. The static members act on the current engine's service.
class Tweens final : public EngineService {
public:
    // Made by Engine::Service; registers the Tweens phase handler with `engine`.
    explicit Tweens(Engine& engine);
    // Frees every tween without running anything (the engine's objects are already gone).
    ~Tweens() override;
    Tweens(const Tweens&) = delete;
    Tweens& operator=(const Tweens&) = delete;

    // The current engine's service (made with its phase handler on first use).
    static Tweens& Get();

    // --- Transform --------------------------------------------------------------------------------------
    // World position to `to`.
    static TweenHandle MoveTo(Transform& transform, glm::vec3 to, float duration);
    // Local position to `to`.
    static TweenHandle LocalMoveTo(Transform& transform, glm::vec3 to, float duration);
    // One axis of the world position; the other axes stay free for other tweens.
    static TweenHandle MoveXTo(Transform& transform, float x, float duration);
    static TweenHandle MoveYTo(Transform& transform, float y, float duration);
    static TweenHandle MoveZTo(Transform& transform, float z, float duration);
    // World Euler angles (degrees) to `eulerDegrees`, each axis the short way from its current angle.
    static TweenHandle RotateTo(Transform& transform, glm::vec3 eulerDegrees, float duration);
    // Local Euler angles (degrees), each axis the short way.
    static TweenHandle LocalRotateTo(Transform& transform, glm::vec3 eulerDegrees, float duration);
    // Local scale to `uniform` on every axis, or to `to`.
    static TweenHandle ScaleTo(Transform& transform, float uniform, float duration);
    static TweenHandle ScaleTo(Transform& transform, glm::vec3 to, float duration);

    // --- any value --------------------------------------------------------------------------------------
    // Animates a float, glm::vec2, glm::vec3 or Color through `getter` and `setter`, which are called only
    // while `target` lives (so they may hold a plain pointer to it). A getter or setter that throws is
    // written to the exception log and ends its tween.
    template <class T>
    static TweenHandle To(Object& target, std::type_identity_t<std::function<T()>> getter,
                          std::type_identity_t<std::function<void(T)>> setter, T to, float duration) {
        static_assert(std::is_same_v<T, float> || std::is_same_v<T, glm::vec2> ||
                          std::is_same_v<T, glm::vec3> || std::is_same_v<T, glm::vec4>,
                      "tweens animate float, glm::vec2, glm::vec3 and Color values");
        return Make<T>(target, std::move(getter), std::move(setter), to, duration, false);
    }
    // The same through a getter and a setter member of the target (e.g. &Image::color, &Image::SetColor).
    template <class Target, class G, class R, class S, class A>
    requires std::is_base_of_v<Object, Target> && std::is_base_of_v<G, Target> && std::is_base_of_v<S, Target>
    static TweenHandle To(Target& target, R (G::*getter)() const, void (S::*setter)(A),
                          std::type_identity_t<std::remove_cvref_t<R>> to, float duration) {
        using T = std::remove_cvref_t<R>;
        static_assert(std::is_same_v<std::remove_cvref_t<A>, T>, "the setter takes the getter's type");
        Target* object = &target;
        return To<T>(
            target, [object, getter] { return T((object->*getter)()); },
            [object, setter](T value) { (object->*setter)(value); }, to, duration);
    }

    // A new, empty sequence; it plays once it has steps (an empty one completes at once).
    static SequenceHandle Sequence();

    // --- by target --------------------------------------------------------------------------------------
    // Stops every tween of `target` (and every sequence tied to it, and every step of a sequence that
    // animates it). Without complete the values stay where they are and no callback runs; with complete
    // each jumps to its end and completes. Returns how many were stopped.
    static int KillTweensOf(const Object& target, bool complete = false);
    // Stops every tween of the current engine, as above.
    static int KillAll(bool complete = false);
    // Whether an active tween (or a step of an active sequence) animates `target`.
    static bool IsTweening(const Object& target);
    // Ease given to tweens made from now on (OutQuad at first). Sequences start Linear regardless.
    static void SetDefaultEase(Ease ease);

    // Tweens and sequences playing on their own (not as steps), not yet finished or killed.
    size_t PlayingCount() const;
    // One pass: advances every playing tween, then drops the finished ones. Called at the Tweens phase.
    void Update(float deltaTime, float unscaledDeltaTime);

private:
    friend struct tween::HandleOps;

    template <class T>
    static TweenHandle Make(Object& target, std::function<T()> getter, std::function<void(T)> setter, T to,
                            float duration, bool angular);
    static TweenHandle MakeRotation(Transform& transform, glm::vec3 eulerDegrees, float duration, bool world);
    // The node a key names in the current engine, or null.
    static tween::Node* Resolve(TweenKey key);
    TweenKey Add(std::unique_ptr<tween::Node> node);
    void Free(tween::Node& node);
    void Compact();
    int KillMatching(tween::Node& node, ObjectId target, bool complete);

    Engine& engine_;
    Ease defaultEase_ = Ease::OutQuad;
    std::vector<std::unique_ptr<tween::Node>> slots_;  // every tween and step, by slot
    std::vector<uint32_t> freeSlots_;
    std::vector<tween::Node*> playing_;  // tweens on their own, in the order made
    std::vector<tween::Node*> added_;    // made during a pass; join playing_ after it
    bool walking_ = false;
};

// --- handle implementation ---------------------------------------------------------------------------------

namespace tween {
// What the handles do, out of line so this header needs no node types. Each member does what the handle
// member of the same name says; AddStep backs every SequenceHandle step, SetTarget its SetTarget.
struct HandleOps {
    static void SetEase(TweenKey key, Ease ease);
    static void SetLoops(TweenKey key, int count, LoopType type);
    static void SetUpdate(TweenKey key, bool unscaled);
    static void SetDelay(TweenKey key, float seconds);
    static void SetRelative(TweenKey key, bool relative);
    static void OnComplete(TweenKey key, std::function<void()> callback);
    static void OnStepComplete(TweenKey key, std::function<void()> callback);
    static void Kill(TweenKey key, bool complete);
    static void SetPaused(TweenKey key, bool paused);
    static bool IsActive(TweenKey key);
    static bool IsPlaying(TweenKey key);
    static float Elapsed(TweenKey key);
    static float Duration(TweenKey key);
    enum class Place { Append, Join, Insert, Interval, Callback, InsertCallback };
    static void AddStep(TweenKey sequence, Place place, double time, TweenKey step,
                        std::function<void()> callback);
    static void SetTarget(TweenKey sequence, const Object& target);
};
}  // namespace tween

template <class Self>
Self TweenOptions<Self>::SetEase(Ease ease) const {
    tween::HandleOps::SetEase(key_, ease);
    return self();
}
template <class Self>
Self TweenOptions<Self>::SetLoops(int count, LoopType type) const {
    tween::HandleOps::SetLoops(key_, count, type);
    return self();
}
template <class Self>
Self TweenOptions<Self>::SetUpdate(bool unscaled) const {
    tween::HandleOps::SetUpdate(key_, unscaled);
    return self();
}
template <class Self>
Self TweenOptions<Self>::SetDelay(float seconds) const {
    tween::HandleOps::SetDelay(key_, seconds);
    return self();
}
template <class Self>
Self TweenOptions<Self>::SetRelative(bool relative) const {
    tween::HandleOps::SetRelative(key_, relative);
    return self();
}
template <class Self>
Self TweenOptions<Self>::OnComplete(std::function<void()> callback) const {
    tween::HandleOps::OnComplete(key_, std::move(callback));
    return self();
}
template <class Self>
Self TweenOptions<Self>::OnStepComplete(std::function<void()> callback) const {
    tween::HandleOps::OnStepComplete(key_, std::move(callback));
    return self();
}
template <class Self>
void TweenOptions<Self>::Kill(bool complete) const {
    tween::HandleOps::Kill(key_, complete);
}
template <class Self>
Self TweenOptions<Self>::Pause() const {
    tween::HandleOps::SetPaused(key_, true);
    return self();
}
template <class Self>
Self TweenOptions<Self>::Play() const {
    tween::HandleOps::SetPaused(key_, false);
    return self();
}
template <class Self>
bool TweenOptions<Self>::IsActive() const {
    return tween::HandleOps::IsActive(key_);
}
template <class Self>
bool TweenOptions<Self>::IsPlaying() const {
    return tween::HandleOps::IsPlaying(key_);
}
template <class Self>
float TweenOptions<Self>::Elapsed() const {
    return tween::HandleOps::Elapsed(key_);
}
template <class Self>
float TweenOptions<Self>::Duration() const {
    return tween::HandleOps::Duration(key_);
}

}  // namespace eng
