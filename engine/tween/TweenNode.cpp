#include "engine/tween/TweenNode.h"

#include <algorithm>

#include "engine/tween/Sequence.h"

namespace eng::tween {
namespace {

// A frame that crosses more loops than this (a tiny loop length against a long frame) skips the surplus
// whole loops rather than replaying each one.
constexpr int64_t kMaxLoopsPerMove = 1000;

float ShortestTurn(float degrees) {
    return std::remainder(degrees, 360.0f);
}
template <int N>
glm::vec<N, float> ShortestTurn(glm::vec<N, float> degrees) {
    for (int i = 0; i < N; ++i) degrees[i] = ShortestTurn(degrees[i]);
    return degrees;
}

}  // namespace

// --- Node
// ----------------------------------------------------------------------------------------------------

int64_t Node::PlayedLoops() {
    if (!(Duration() > 0)) return 1;
    if (loops < 0) return parent ? 1 : -1;
    return std::max(loops, 1);
}

double Node::Total() {
    int64_t n = PlayedLoops();
    if (n < 0) return std::numeric_limits<double>::infinity();
    return delay + Duration() * static_cast<double>(n);
}

void Node::BeginNow() {
    started_ = true;
    Begin();
}

void Node::ForgetStart() {
    started_ = false;
    entered_ = false;
    complete_ = false;
    pos_ = 0;
}

std::pair<int64_t, double> Node::Locate(double p, bool loopEnd) {
    double inner = p - delay;
    double d = Duration();
    if (!(d > 0)) return {0, inner >= 0 ? 1.0 : 0.0};
    if (inner <= 0) return {0, 0.0};
    int64_t n = PlayedLoops();
    if (n >= 0 && inner >= d * static_cast<double>(n)) return {n - 1, 1.0};
    // Clamped before the conversion: an endless tween with a tiny duration must not overflow it.
    double whole = std::min(std::floor(inner / d), 4.0e18);
    auto loop = static_cast<int64_t>(whole);
    if (n >= 0 && loop >= n) return {n - 1, 1.0};
    double f = std::clamp((inner - whole * d) / d, 0.0, 1.0);
    // On a loop boundary the next loop has begun, unless asked for the end of the one before.
    if (loopEnd && f == 0 && loop > 0) return {loop - 1, 1.0};
    return {loop, f};
}

double Node::Advance(double dt) {
    if (done()) return 0;
    if (!(dt > 0)) dt = 0;
    double total = Total();
    double next = pos_ + dt;
    double leftover = next > total ? next - total : 0;
    Goto(next);
    return complete_ ? leftover : 0;
}

void Node::Goto(double p) {
    MoveTo(p, false);
}

void Node::MoveTo(double p, bool loopEnd) {
    if (killed_ || busy_) return;  // a node already moving is not moved again from inside its own callbacks
    if (TargetLost()) {
        killed_ = true;  // quietly: no value, no callback
        return;
    }
    double total = Total();
    if (!(p > 0)) p = 0;
    if (p > total - kTimeEpsilon) p = total;
    if (p < pos_) {
        Seek(p);
        return;
    }
    busy_ = true;
    Forward(p, total, loopEnd);
    busy_ = false;
    AfterMove();
}

void Node::Forward(double p, double total, bool loopEnd) {
    const double prev = pos_;
    const bool fresh = !entered_;
    pos_ = p;
    if (p < delay) return;
    if (!started_) {
        started_ = true;
        Begin();
        if (killed_) return;
    }
    if (!fresh && p == prev) return;
    entered_ = true;

    auto [firstLoop, firstFrac] = fresh ? std::pair<int64_t, double>{0, kFresh} : Locate(prev);
    auto [lastLoop, lastFrac] = Locate(p, loopEnd);
    if (lastLoop - firstLoop > kMaxLoopsPerMove) {
        firstLoop = lastLoop - kMaxLoopsPerMove;
        firstFrac = kFresh;
    }
    for (int64_t loop = firstLoop;; ++loop) {
        Play(loop, loop == firstLoop ? firstFrac : kFresh, loop == lastLoop ? lastFrac : 1.0);
        if (killed_) return;
        if (loop >= lastLoop) break;
        Fire(onStepComplete);
        if (killed_) return;
    }
    if (p >= total && !complete_) {
        complete_ = true;
        Fire(onStepComplete);
        if (killed_) return;
        Fire(onComplete);
    }
}

void Node::Seek(double p) {
    if (killed_ || busy_) return;
    if (TargetLost()) {
        killed_ = true;
        return;
    }
    double total = Total();
    p = std::clamp(p, 0.0, total);
    if (p == pos_) return;  // unchanged: writing again would undo a later step's value
    pos_ = p;
    complete_ = p >= total;
    if (!started_) return;
    auto [loop, f] = Locate(p);
    busy_ = true;
    Show(loop, f);
    busy_ = false;
    AfterMove();
}

void Node::AfterMove() {
    if (completeRequested_ && !killed_) {
        completeRequested_ = false;
        Kill(true);
    }
}

void Node::Kill(bool complete) {
    if (killed_) return;
    if (!complete) {
        killed_ = true;
        return;
    }
    if (busy_) {
        completeRequested_ = true;  // finished once the move in progress returns
        return;
    }
    if (!complete_) {
        double end = Total();
        if (!std::isinf(end)) {
            Goto(end);
        } else {
            // Endless: stop at the end of the loop under way, then complete as a last loop would.
            double d = Duration();
            double loop = pos_ > delay ? std::floor((pos_ - delay) / d) : 0;
            MoveTo(delay + d * (loop + 1), true);
            if (!killed_) {
                complete_ = true;
                Fire(onStepComplete);
                if (!killed_) Fire(onComplete);
            }
        }
    }
    if (parent) killed_ = true;
}

void Node::TimingChanged() {
    for (Sequence* s = parent; s; s = s->parent) s->MarkDirty();
}

void Node::Fire(std::function<void()>& callback) {
    if (!callback) return;
    // Run a moved-out copy: the callback may assign this very slot (OnComplete inside OnComplete).
    std::function<void()> run = std::move(callback);
    Invoke("tween callback", run);
    if (!callback) callback = std::move(run);
}

// --- ValueNode
// -----------------------------------------------------------------------------------------------

template <class T>
void ValueNode<T>::Begin() {
    if (!Invoke("tween getter", [&] { from_ = getter_(); })) Kill(false);
}

template <class T>
void ValueNode<T>::Show(int64_t loop, double f) {
    T value = ValueAt(loop, f);
    if (!Invoke("tween setter", [&] { setter_(value); })) Kill(false);
}

template <class T>
T ValueNode<T>::End() const {
    if (relative) return from_ + to_;
    if (angular_) return from_ + ShortestTurn(to_ - from_);
    return to_;
}

template <class T>
T ValueNode<T>::ValueAt(int64_t loop, double f) const {
    T a = from_;
    T b = End();
    if (loopType == LoopType::Incremental && loop > 0) {
        T change = b - a;
        a += change * static_cast<float>(loop);
        b += change * static_cast<float>(loop);
    }
    float e = Evaluate(ease, static_cast<float>(Backward(loop) ? 1 - f : f));
    // The ends are written exactly, not as a rounding of a + (b - a).
    if (e == 0) return a;
    if (e == 1) return b;
    return a + (b - a) * e;
}

template class ValueNode<float>;
template class ValueNode<glm::vec2>;
template class ValueNode<glm::vec3>;
template class ValueNode<glm::vec4>;

}  // namespace eng::tween
