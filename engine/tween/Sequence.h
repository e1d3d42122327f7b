#pragma once
// Internal to the tween service: a timeline of steps played as one tween.
#include <cstdint>
#include <functional>
#include <vector>

#include "engine/tween/TweenNode.h"

namespace eng::tween {

// A sequence: steps (tweens, nested sequences, pauses and callbacks) placed on one timeline, laid out
// when it starts playing. Its own ease, loops and delay act on that whole timeline; its position decides
// each step's position, so time a step has left over at its end goes to the steps after it.
class Sequence final : public Node {
public:
    using Place = HandleOps::Place;

    Sequence() : Node(ObjectId{}) {}

    // Adds a step (a node, or a callback, or a pause of `time` seconds). The node must already be marked
    // as this sequence's step. False once the sequence has started playing.
    bool Add(Place place, double time, Node* node, std::function<void()> callback);
    double Duration() override;
    // The steps' layout is out of date.
    void MarkDirty() { dirty_ = true; }
    // Visits every node step, in the order added.
    template <class F>
    void ForEachStep(F&& visit) {
        for (Step& s : steps_)
            if (s.node) visit(*s.node);
    }

protected:
    void Begin() override { Layout(); }
    void Play(int64_t loop, double from, double to) override;
    void Show(int64_t loop, double f) override;

private:
    struct Step {
        Place place;
        double time = 0;  // seconds of a pause, or the time given to Insert
        Node* node = nullptr;
        std::function<void()> callback;
        double at = 0;  // laid out start on the timeline
    };

    void Layout();
    // Time on the steps' timeline at fraction f of loop `loop`, after the sequence's ease.
    double LocalAt(int64_t loop, double f);
    // Brings the steps from local time `from` to `to`: forward with callbacks, backward silently.
    void Move(double from, double to);
    // Sets every started step back to its start, latest first, so the earliest start values win.
    void Rewind();

    std::vector<Step> steps_;
    std::vector<uint32_t> order_;  // steps_ by start time (ties: order added)
    double duration_ = 0;
    bool dirty_ = true;
};

}  // namespace eng::tween
