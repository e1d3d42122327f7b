#pragma once
// Internal to the tween service: the timeline every tween and sequence shares, and the value tween.
#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <utility>

#include <glm/glm.hpp>

#include "engine/core/BlockCache.h"
#include "engine/core/Object.h"
#include "engine/tween/Ease.h"
#include "engine/tween/Tween.h"
#include "engine/world/Engine.h"

namespace eng::tween {

class Sequence;

// A step within this many seconds of its end has reached it: float frame times summed in double drift by
// far less, and a tween due "now" must not slip a frame.
inline constexpr double kTimeEpsilon = 1e-6;

// Runs user code at the callback boundary. False when it threw (then written to the exception log).
template <class F>
bool Invoke(const char* what, F&& f) noexcept {
    try {
        f();
        return true;
    } catch (const std::exception& e) {
        Engine::LogException(what, e.what());
    } catch (...) {
        Engine::LogException(what, "unknown exception");
    }
    return false;
}

// One tween or sequence: its options and its place on its own timeline, which is the delay followed by
// PlayedLoops() loops of Duration() seconds each. Moving forward writes values and runs callbacks on the
// way (each after the value it follows is written); moving backward (a step of a sequence that rewinds or
// plays backward) only writes values.
class Node {
public:
    explicit Node(ObjectId targetId) : target(targetId) {}
    virtual ~Node() = default;
    // Nodes come from the block cache: short tweens made in a steady stream (hit pulses) allocate
    // nothing once it is warm. The virtual destructor hands the real size back.
    static void* operator new(std::size_t size) { return blocks::Allocate(size); }
    static void operator delete(void* node, std::size_t size) noexcept { blocks::Free(node, size); }
    Node(const Node&) = delete;
    Node& operator=(const Node&) = delete;

    TweenKey key;  // slot and id in the manager

    // Options, as the handles set them.
    Ease ease = Ease::Linear;
    int loops = 1;  // -1: forever
    LoopType loopType = LoopType::Restart;
    bool unscaled = false;
    bool relative = false;
    bool paused = false;
    double delay = 0;
    std::function<void()> onComplete;
    std::function<void()> onStepComplete;
    ObjectId target;             // {} when the node has none
    Sequence* parent = nullptr;  // the sequence this node is a step of

    // Length of one loop.
    virtual double Duration() = 0;
    // Loops that will play: -1 forever; a zero-length node and a step of a sequence never loop forever.
    int64_t PlayedLoops();
    // The whole timeline; infinite for endless loops.
    double Total();

    double position() const { return pos_; }
    bool started() const { return started_; }
    bool complete() const { return complete_; }
    bool killed() const { return killed_; }
    bool done() const { return killed_ || complete_; }
    // Has a target and it is gone.
    bool TargetLost() const { return target.generation != 0 && !Object::Resolve(target); }

    // Reads start values now (a tween made to play at once).
    void BeginNow();
    // Forgets the start values and rewinds to 0, so they are read again when playing starts.
    void ForgetStart();
    // Moves forward by dt seconds; returns what is left of dt once the node completed, else 0.
    double Advance(double dt);
    // Moves to position p of the timeline (clamped to it); see the class comment.
    void Goto(double p);
    // Shows position p without running anything (a step set back by its sequence).
    void Seek(double p);
    // Stops; with complete it first plays to its end (endless loops: the end of the current loop). A step
    // of a sequence stays at that end while its sequence goes on.
    void Kill(bool complete);
    // A step's length changed: its sequences lay out their steps again.
    void TimingChanged();

protected:
    // The value where a new loop begins when it is entered afresh.
    static constexpr double kFresh = -1;
    // Reads the start values (tweens) or lays out the steps (sequences); may end the node.
    virtual void Begin() = 0;
    // Plays loop `loop` from fraction `from` (kFresh: entering the loop) to fraction `to`.
    virtual void Play(int64_t loop, double from, double to) = 0;
    // Shows fraction f of loop `loop` without running anything.
    virtual void Show(int64_t loop, double f) = 0;
    // Runs a callback held by this node; the callback may replace or clear itself meanwhile.
    void Fire(std::function<void()>& callback);
    // Whether loop `loop` plays backward.
    bool Backward(int64_t loop) const { return loopType == LoopType::Yoyo && loop % 2 != 0; }

private:
    // Loop and fraction of the loop at position p.
    std::pair<int64_t, double> Locate(double p, bool loopEnd = false);
    void MoveTo(double p, bool loopEnd);
    void Forward(double p, double total, bool loopEnd);
    void AfterMove();

    double pos_ = 0;
    bool started_ = false;  // start values read
    bool entered_ = false;  // played from its start at least once (callbacks at 0 ran)
    bool complete_ = false;
    bool killed_ = false;
    bool busy_ = false;               // inside Goto or Seek
    bool completeRequested_ = false;  // Kill(true) arrived while busy
};

// A tween of one value of type T (float, vec2, vec3, Color) through a getter and a setter.
template <class T>
class ValueNode final : public Node {
public:
    // `angular`: the end is reached the short way on each component, in degrees (Euler rotations).
    ValueNode(ObjectId targetId, std::function<T()> getter, std::function<void(T)> setter, T to,
              double duration, bool angular)
        : Node(targetId),
          getter_(std::move(getter)),
          setter_(std::move(setter)),
          to_(to),
          duration_(duration),
          angular_(angular) {}

    double Duration() override { return duration_; }

protected:
    void Begin() override;
    void Play(int64_t loop, double, double to) override { Show(loop, to); }
    void Show(int64_t loop, double f) override;

private:
    T End() const;
    T ValueAt(int64_t loop, double f) const;

    std::function<T()> getter_;
    std::function<void(T)> setter_;
    T from_{};
    T to_;
    double duration_;
    bool angular_;
};

}  // namespace eng::tween
