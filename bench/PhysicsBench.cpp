// Per-frame cost of the trigger pass: moving boxes over a field, some overlapping, every frame.
#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdlib>
#include <new>
#include <random>
#include <vector>

#include <benchmark/benchmark.h>

#include "engine/core/Log.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/world/Engine.h"

#include "bench/AllocationCounter.h"

namespace {

// Moves its object across the field and bounces at the edges; counts its contacts (a handler, so
// its pairs are tested).
class Wanderer : public eng::Component {
public:
    glm::vec3 velocity{0.0f};
    float half = 0;
    int contacts = 0;
    void Update() override { Move(1.0f / 60.0f); }
    void OnTriggerEnter(eng::Collider&) override { ++contacts; }
    void Move(float dt) {
        glm::vec3 p = transform().localPosition() + velocity * dt;
        for (int axis : {0, 2}) {
            if (p[axis] < -half || p[axis] > half) {
                velocity[axis] = -velocity[axis];
                p[axis] = std::clamp(p[axis], -half, half);
            }
        }
        transform().SetLocalPosition(p);
    }
};

// n unit boxes (triggers) on a square field with about one box per 8 square units, so a box overlaps
// a neighbour now and then; every other box is turned about Y, so the box-box test runs in full.
std::vector<Wanderer*> MakeField(eng::Engine& engine, int n) {
    std::mt19937 rng(42);
    const float half = 0.5f * std::sqrt(8.0f * static_cast<float>(n));
    std::uniform_real_distribution<float> pos(-half, half), speed(-3.0f, 3.0f), angle(0.0f, 90.0f);
    std::vector<Wanderer*> movers;
    for (int i = 0; i < n; ++i) {
        eng::GameObject* go = engine.CreateObject("Box");
        go->transform().SetPosition({pos(rng), 0.0f, pos(rng)});
        if (i % 2) go->transform().SetEulerAngles({0.0f, angle(rng), 0.0f});
        go->AddComponent<eng::BoxCollider>()->isTrigger = true;
        auto* w = go->AddComponent<Wanderer>();
        w->velocity = {speed(rng), 0.0f, speed(rng)};
        w->half = half;
        movers.push_back(w);
    }
    return movers;
}

void Report(benchmark::State& state, int n, long long allocations, size_t pairs) {
    state.counters["ns_per_collider"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * n,
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["allocs_per_frame"] =
        benchmark::Counter(static_cast<double>(allocations) / static_cast<double>(state.iterations()));
    state.counters["overlapping_pairs"] = benchmark::Counter(static_cast<double>(pairs));
}

// The pass alone: move every box (a position store), then one Simulate.
void BM_TriggerPass(benchmark::State& state) {
    eng::Log::SetConsoleOutput(false);
    eng::Engine engine;
    const int n = static_cast<int>(state.range(0));
    std::vector<Wanderer*> movers = MakeField(engine, n);
    eng::Physics& physics = engine.Service<eng::Physics>();
    for (int i = 0; i < 30; ++i) {  // settle: first sort, containers at their working size
        for (Wanderer* w : movers) w->Move(1.0f / 60.0f);
        physics.Simulate();
    }
    const long long before = bench::Allocations();
    for (auto _ : state) {
        for (Wanderer* w : movers) w->Move(1.0f / 60.0f);
        physics.Simulate();
    }
    Report(state, n, bench::Allocations() - before, physics.overlappingPairCount());
}
BENCHMARK(BM_TriggerPass)->Arg(500)->Arg(2000)->Arg(10000)->Unit(benchmark::kMicrosecond);

// A whole frame: Engine::Step with every box moved by its own Update, then the pass of the next frame.
void BM_FrameWithMovingBoxes(benchmark::State& state) {
    eng::Log::SetConsoleOutput(false);
    eng::Engine engine;
    const int n = static_cast<int>(state.range(0));
    MakeField(engine, n);
    for (int i = 0; i < 30; ++i) engine.Step(1.0 / 60);
    const long long before = bench::Allocations();
    for (auto _ : state) engine.Step(1.0 / 60);
    Report(state, n, bench::Allocations() - before, engine.Service<eng::Physics>().overlappingPairCount());
}
BENCHMARK(BM_FrameWithMovingBoxes)->Arg(500)->Arg(2000)->Arg(10000)->Unit(benchmark::kMicrosecond);

}  // namespace
