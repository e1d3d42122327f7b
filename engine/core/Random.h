#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

#include <glm/vec2.hpp>

namespace eng {

// The engine's seedable random generator (PCG32). Same seed, same sequence, on every platform.
// Not thread-safe: give each system that needs its own stream its own Random.
class Random {
public:
    // Starts the sequence for `seed`.
    explicit Random(uint64_t seed = 0) { Seed(seed); }

    // Restarts the sequence for `seed`. Scripted values (see ScriptNext) are kept.
    void Seed(uint64_t seed);

    // Integer in [low, high): low inclusive, high exclusive, every value equally likely.
    // low == high returns low. low > high returns a value in [high + 1, low] (the range mirrored).
    // Safe for any ints, INT_MIN and INT_MAX included.
    int Range(int low, int high);

    // Float in [low, high], both ends inclusive. When low > high the result still lies between them.
    float Range(float low, float high);

    // Float uniform in [0, 1], both ends included (a multiple of 2^-24).
    float Value();

    // Point uniform in the closed unit disc (x*x + y*y <= 1).
    glm::vec2 InsideUnitCircle();

    // For tests: queues values (after any still queued) that the next draws consume, in order, before the
    // generator is used. Scripted draws do not advance the generator.
    // Every draw takes one value. Float draws (Value, float Range) clamp v into [0, 1] and map it to
    // low + v * (high - low). Int draws take v as the result itself, rounded to the nearest integer and
    // clamped into the draw's valid range. NaN counts as 0 for a float draw, the smallest result for an int.
    // InsideUnitCircle takes two values per try (x then y, each mapped to [-1, 1]) and retries outside the
    // disc.
    void ScriptNext(std::vector<double> values);

    // Number of queued scripted values not yet consumed.
    size_t ScriptedLeft() const { return script_.size() - scriptPos_; }

private:
    uint32_t Next();                // raw 32-bit output
    uint32_t Below(uint32_t span);  // unbiased integer in [0, span), span >= 1
    bool TakeScripted(double& v);

    uint64_t state_ = 0;
    std::vector<double> script_;
    size_t scriptPos_ = 0;
};

}  // namespace eng
