// Per-frame cost of animators writing keyframed curves: pulsing buttons, fading images, and a press
// going back and forth between two states.
#include <benchmark/benchmark.h>

#include <nlohmann/json.hpp>

#include "bench/AllocationCounter.h"
#include "engine/animation/Animator.h"
#include "engine/core/Log.h"
#include "engine/render/Renderers.h"
#include "engine/world/Engine.h"

namespace {

constexpr const char* kController = R"({
  "states": [
    {"name": "Pulse", "length": 1, "loop": true, "curves": [
      {"property": "localScale", "interpolation": "smooth",
       "keys": [{"time": 0, "value": 1}, {"time": 0.5, "value": 1.12}, {"time": 1, "value": 1}]},
      {"path": "Icon", "property": "alpha", "keys": [{"time": 0, "value": 1}, {"time": 1, "value": 0.5}]}]},
    {"name": "Pressed", "length": 0.08, "curves": [
      {"property": "localScale", "keys": [{"time": 0, "value": 1}, {"time": 0.08, "value": 0.9}]}]}
  ]
})";

void PerItem(benchmark::State& state, double items, long long allocations) {
    // An inverted rate is elapsed time divided by items. 1,000 iterations over 100 animators in
    // 0.01 s give 1e-7 s, printed as 100n. Call this after the timed loop, when the iteration
    // count is final.
    state.counters["ns_per_animator"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * items,
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["allocs_per_frame"] =
        benchmark::Counter(static_cast<double>(allocations) / static_cast<double>(state.iterations()));
}

std::vector<eng::Animator*> MakeAnimators(eng::Engine& engine, int n) {
    std::string error;
    auto controller = eng::AnimatorController::FromJson(nlohmann::json::parse(kController), error);
    std::vector<eng::Animator*> out;
    for (int i = 0; i < n; ++i) {
        eng::GameObject* go = engine.CreateObject("Button");
        engine.CreateObject("Icon", &go->transform())->AddComponent<eng::SpriteRenderer>();
        auto* a = go->AddComponent<eng::Animator>();
        // One controller is shared by all the animators, so the JSON is parsed once however many
        // there are.
        a->runtimeAnimatorController = controller;
        out.push_back(a);
    }
    return out;
}

void BM_PulsingAnimators(benchmark::State& state) {
    eng::Log::SetConsoleOutput(false);
    eng::Engine engine;
    const int n = static_cast<int>(state.range(0));
    MakeAnimators(engine, n);
    // One step before the count is read keeps first-frame setup out of both the timing and the
    // allocations.
    engine.Step(1.0 / 60);
    const long long before = bench::Allocations();
    for (auto _ : state) engine.Step(1.0 / 60);
    PerItem(state, n, bench::Allocations() - before);
}
// Two sizes show whether the cost per animator holds as their number grows.
BENCHMARK(BM_PulsingAnimators)->Arg(100)->Arg(1000)->Unit(benchmark::kMicrosecond);

// Every animator changes state every frame (its objects looked up again each time).
void BM_StateChangesEveryFrame(benchmark::State& state) {
    eng::Log::SetConsoleOutput(false);
    eng::Engine engine;
    std::vector<eng::Animator*> animators = MakeAnimators(engine, 100);
    const int pulse = eng::Animator::StringToHash("Pulse"), pressed = eng::Animator::StringToHash("Pressed");
    // Both states are entered once before counting, so the first use of either is not measured.
    // The order matters: warming ends on Pulse and the timed loop starts with Pressed, so even its
    // first iteration is a real change.
    for (int warm = 0; warm < 2; ++warm) {
        for (auto* a : animators) a->Play(warm ? pulse : pressed);
        engine.Step(1.0 / 60);
    }
    bool flip = false;
    const long long before = bench::Allocations();
    for (auto _ : state) {
        flip = !flip;
        for (auto* a : animators) a->Play(flip ? pressed : pulse);
        // A step of about 0.017 s is well short of Pressed's 0.08 s, so each state is left before
        // its curve ends.
        engine.Step(1.0 / 60);
    }
    PerItem(state, static_cast<double>(animators.size()), bench::Allocations() - before);
}
BENCHMARK(BM_StateChangesEveryFrame)->Unit(benchmark::kMicrosecond);

}  // namespace
