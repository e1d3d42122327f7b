/*
 * Plays a list of steps as one timeline. Layout gives each step a start time and sorts the indices
 * in order_ by it; LocalAt turns a loop number and fraction into a time on that timeline; Move
 * then brings the steps there, forward in start order and backward in reverse. Steps can be added
 * only until playing starts, and a change of timing marks the layout dirty so that Duration works
 * it out again.
 */
#include "engine/tween/Sequence.h"

#include <algorithm>

namespace eng::tween {

bool Sequence::Add(Place place, double time, Node* node, std::function<void()> callback) {
    if (started()) return false;
    steps_.push_back(Step{place, time, node, std::move(callback)});
    // The new step's own index, so order_ always holds each index of steps_ once and Layout only
    // has to sort it.
    order_.push_back(static_cast<uint32_t>(order_.size()));
    dirty_ = true;
    return true;
}

double Sequence::Duration() {
    if (dirty_) Layout();
    return duration_;
}

void Sequence::Layout() {
    dirty_ = false;  // first: a step's Total() may ask this sequence's length again
    double end = 0;
    double lastStart = 0;
    // `end` is the length so far and `lastStart` the start of the latest appended step. Append A
    // (2 s), Join B (3 s), Append C (1 s) gives A at 0, B at 0 and C at 3, with a duration of 4.
    // Insert leaves lastStart alone, so a Join after it still lines up with the last Append.
    for (Step& s : steps_) {
        double length = s.node ? s.node->Total() : 0;
        switch (s.place) {
            case Place::Append:
                s.at = end;
                lastStart = end;
                end += length;
                break;
            case Place::Join:
                s.at = lastStart;
                end = std::max(end, s.at + length);
                break;
            case Place::Insert:
                s.at = s.time;
                end = std::max(end, s.at + length);
                break;
            case Place::Interval:
                s.at = end;
                end += s.time;
                break;
            case Place::Callback: s.at = end; break;
            case Place::InsertCallback:
                s.at = s.time;
                end = std::max(end, s.at);
                break;
        }
    }
    duration_ = end;
    // Sorting indices in place: laying out happens on the first frame and must not allocate.
    std::sort(order_.begin(), order_.end(), [this](uint32_t a, uint32_t b) {
        // std::sort is not stable, so equal start times fall back to the index, which is the order
        // added.
        return steps_[a].at != steps_[b].at ? steps_[a].at < steps_[b].at : a < b;
    });
}

double Sequence::LocalAt(int64_t loop, double f) {
    double d = Duration();
    double u = Backward(loop) ? 1 - f : f;
    double e = ease == Ease::Linear ? u : Evaluate(ease, static_cast<float>(u));
    // Returns the length itself, free of rounding, so that steps and callbacks at the very end are
    // reached.
    if (e >= 1) return d;
    // An overshooting ease cannot take the steps outside the timeline.
    return std::clamp(d * e, 0.0, d);
}

void Sequence::Play(int64_t loop, double from, double to) {
    double local;
    if (from == kFresh) {
        if (Backward(loop)) {
            local = Duration();  // a yoyo's backward loop begins where the forward one ended
        } else {
            // Later loops that are not yoyo start over, so the steps must first go back to their
            // start values.
            if (loop > 0 && loopType != LoopType::Yoyo) Rewind();
            local = -1;  // before 0, so callbacks at 0 run
        }
    } else {
        local = LocalAt(loop, from);
    }
    Move(local, LocalAt(loop, to));
}

void Sequence::Show(int64_t loop, double f) {
    double local = LocalAt(loop, f);
    for (auto it = order_.rbegin(); it != order_.rend(); ++it) {
        Step& s = steps_[*it];
        if (s.node && s.node->started() && !s.node->killed()) s.node->Seek(local - s.at);
    }
}

void Sequence::Move(double from, double to) {
    // Going backward, the latest steps are undone first, so where two steps drive the same value
    // the earlier one has the last word.
    if (to < from) {
        for (auto it = order_.rbegin(); it != order_.rend(); ++it) {
            Step& s = steps_[*it];
            if (s.node && s.node->started() && !s.node->killed()) s.node->Seek(to - s.at);
        }
        return;
    }
    for (uint32_t index : order_) {
        Step& s = steps_[index];
        // order_ is sorted by start, so the steps after this one have not been reached either.
        if (s.at > to) break;
        if (s.node) {
            // Capped at the step's own length: a 2 s step at 1, with `to` at 5, goes to 2 and not
            // to 4.
            if (!s.node->killed()) s.node->Goto(std::min(to - s.at, s.node->Total()));
        } else if (s.callback && from < s.at) {
            // Runs when from < at <= to. Moving from 1 to 3 fires a callback at 3 but not one at
            // 1, which an earlier move already fired.
            Fire(s.callback);
        }
        // A step or callback may have killed this sequence, and then the remaining steps must not
        // run.
        if (killed()) return;
    }
}

void Sequence::Rewind() {
    for (auto it = order_.rbegin(); it != order_.rend(); ++it) {
        Step& s = steps_[*it];
        if (s.node && s.node->started() && !s.node->killed()) s.node->Seek(0);
    }
}

}  // namespace eng::tween
