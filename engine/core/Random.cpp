#include "engine/core/Random.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace eng {
namespace {

constexpr uint64_t kMultiplier = 6364136223846793005ull;
constexpr uint64_t kIncrement = 1442695040888963407ull;  // any odd constant: picks the stream
constexpr uint32_t kUnitSteps = 1u << 24;                // float has 24 significant bits

// Spreads nearby seeds (0, 1, 2...) over unrelated starting states.
uint64_t SplitMix64(uint64_t x) {
    x += 0x9E3779B97F4A7C15ull;
    x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ull;
    x = (x ^ (x >> 27)) * 0x94D049BB133111EBull;
    return x ^ (x >> 31);
}

}  // namespace

void Random::Seed(uint64_t seed) {
    state_ = SplitMix64(seed);
}

uint32_t Random::Next() {
    uint64_t old = state_;
    state_ = old * kMultiplier + kIncrement;
    auto xorshifted = static_cast<uint32_t>(((old >> 18) ^ old) >> 27);
    auto rot = static_cast<uint32_t>(old >> 59);
    return (xorshifted >> rot) | (xorshifted << ((32 - rot) & 31));
}

// Multiply-and-shift with rejection of the few low products that would make some results more likely
// than others (no modulo bias, and a division only in the rare rejection case).
uint32_t Random::Below(uint32_t span) {
    uint64_t m = uint64_t{Next()} * span;
    auto low = static_cast<uint32_t>(m);
    if (low < span) {
        uint32_t threshold = (0u - span) % span;
        while (low < threshold) {
            m = uint64_t{Next()} * span;
            low = static_cast<uint32_t>(m);
        }
    }
    return static_cast<uint32_t>(m >> 32);
}

bool Random::TakeScripted(double& v) {
    if (scriptPos_ == script_.size()) return false;
    v = script_[scriptPos_++];
    if (scriptPos_ == script_.size()) {  // keep the capacity: scripting never allocates per draw
        script_.clear();
        scriptPos_ = 0;
    }
    return true;
}

void Random::ScriptNext(std::vector<double> values) {
    if (ScriptedLeft() == 0) {
        script_ = std::move(values);
    } else {
        script_.erase(script_.begin(), script_.begin() + static_cast<std::ptrdiff_t>(scriptPos_));
        script_.insert(script_.end(), values.begin(), values.end());
    }
    scriptPos_ = 0;
}

int Random::Range(int low, int high) {
    // Valid results are [first, last]; 64-bit so INT_MIN..INT_MAX never overflows.
    int64_t first = low < high ? int64_t{low} : low > high ? int64_t{high} + 1 : int64_t{low};
    int64_t last = low < high ? int64_t{high} - 1 : int64_t{low};
    double v;
    if (TakeScripted(v)) {
        if (std::isnan(v)) return static_cast<int>(first);
        double r = std::clamp(std::round(v), static_cast<double>(first), static_cast<double>(last));
        return static_cast<int>(r);
    }
    auto span = static_cast<uint32_t>(last - first + 1);  // at most 2^32 - 1
    return static_cast<int>(first + Below(span));
}

float Random::Value() {
    double v;
    if (TakeScripted(v)) return static_cast<float>(std::isnan(v) ? 0.0 : std::clamp(v, 0.0, 1.0));
    return static_cast<float>(Below(kUnitSteps + 1)) / static_cast<float>(kUnitSteps);
}

float Random::Range(float low, float high) {
    double v = Value();
    // In double so that extreme ranges (-FLT_MAX..FLT_MAX) cannot overflow; exact at v = 0 and v = 1.
    auto r = static_cast<float>((1.0 - v) * low + v * high);
    return std::clamp(r, std::min(low, high), std::max(low, high));
}

glm::vec2 Random::InsideUnitCircle() {
    for (;;) {
        // Two statements: argument evaluation order is unspecified, and x must be drawn first everywhere.
        const float x = Range(-1.0f, 1.0f);
        const float y = Range(-1.0f, 1.0f);
        const glm::vec2 p(x, y);
        // Tested in double on the returned floats: exact for generated points, so the promise holds.
        if (double{p.x} * p.x + double{p.y} * p.y <= 1.0) return p;
    }
}

}  // namespace eng
