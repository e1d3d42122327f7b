// Per-frame costs of the engine core: Update dispatch (against two plain loops of virtual calls doing
// the same work), Ref resolution, routine resumption, nested routines, and activation churn (what a
// pool does to its instances).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>
#include <random>
#include <vector>

#include "bench/AllocationCounter.h"
#include "engine/core/Log.h"
#include "engine/world/Engine.h"

namespace {

const glm::vec3 kStep(0, 0, 0.01f);

class Mover : public eng::Component {
public:
    void Update() override { transform().SetLocalPosition(transform().localPosition() + kStep); }
};

void Allocs(benchmark::State& state, long long allocations) {
    state.counters["allocs_per_frame"] =
        benchmark::Counter(static_cast<double>(allocations) / static_cast<double>(state.iterations()));
}

void PerItem(benchmark::State& state, const char* name, double items, long long allocations) {
    state.counters[name] = benchmark::Counter(static_cast<double>(state.iterations()) * items,
                                              benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    Allocs(state, allocations);
}

void BM_FrameWithUpdatingObjects(benchmark::State& state) {
    eng::Log::SetConsoleOutput(false);
    eng::Engine engine;
    const int n = static_cast<int>(state.range(0));
    for (int i = 0; i < n; ++i) engine.CreateObject("o")->AddComponent<Mover>();
    engine.Step(1.0 / 60);  // Start runs once
    const long long before = bench::Allocations();
    for (auto _ : state) engine.Step(1.0 / 60);
    PerItem(state, "ns_per_object", n, bench::Allocations() - before);
}
BENCHMARK(BM_FrameWithUpdatingObjects)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);

// The baselines: the same work through a plain virtual call, with no engine around it.
struct Body {
    virtual ~Body() = default;
    virtual void Update() = 0;
    glm::vec3 position{0.0f};
};
struct MovingBody final : Body {
    void Update() override { position += kStep; }
};
// Never made in a run, but made possible: with two kinds the compiler keeps the call virtual.
struct DriftingBody final : Body {
    void Update() override { position -= kStep; }
};

std::vector<std::unique_ptr<Body>> MakeBodies(int n, int drifting) {
    std::vector<std::unique_ptr<Body>> bodies;
    bodies.reserve(n);
    for (int i = 0; i < n; ++i) {
        if (i < drifting)
            bodies.push_back(std::make_unique<DriftingBody>());
        else
            bodies.push_back(std::make_unique<MovingBody>());
    }
    return bodies;
}

// A dense vector of pointers to objects made one after another; with `shuffled`, visited in an order
// shuffled against their places in memory.
void RunBodies(benchmark::State& state, bool shuffled) {
    const int n = static_cast<int>(state.range(0));
    std::vector<std::unique_ptr<Body>> bodies = MakeBodies(n, static_cast<int>(state.range(1)));
    std::vector<Body*> list;
    for (auto& b : bodies) list.push_back(b.get());
    if (shuffled) std::shuffle(list.begin(), list.end(), std::mt19937(12345));
    const long long before = bench::Allocations();
    for (auto _ : state) {
        for (Body* b : list) b->Update();
        benchmark::ClobberMemory();
    }
    PerItem(state, "ns_per_object", n, bench::Allocations() - before);
}

void BM_DenseVirtualLoop(benchmark::State& state) {
    RunBodies(state, false);
}
BENCHMARK(BM_DenseVirtualLoop)->Args({1000, 0})->Args({10000, 0})->Unit(benchmark::kMicrosecond);

void BM_ShuffledVirtualLoop(benchmark::State& state) {
    RunBodies(state, true);
}
BENCHMARK(BM_ShuffledVirtualLoop)->Args({1000, 0})->Args({10000, 0})->Unit(benchmark::kMicrosecond);

void BM_RefResolve(benchmark::State& state) {
    eng::Log::SetConsoleOutput(false);
    eng::Engine engine;
    std::vector<eng::Ref<eng::Transform>> refs;
    for (int i = 0; i < 1000; ++i) refs.emplace_back(&engine.CreateObject("o")->transform());
    const long long before = bench::Allocations();
    for (auto _ : state) {
        for (auto& r : refs) benchmark::DoNotOptimize(r.Get());
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(refs.size()));
    Allocs(state, bench::Allocations() - before);
}
BENCHMARK(BM_RefResolve);

eng::Routine Waiter() {
    for (;;) co_await eng::NextFrame{};
}

void BM_ResumeWaitingRoutines(benchmark::State& state) {
    eng::Log::SetConsoleOutput(false);
    eng::Engine engine;
    const int n = static_cast<int>(state.range(0));
    auto* owner = engine.CreateObject("owner")->AddComponent<Mover>();
    for (int i = 0; i < n; ++i) owner->StartRoutine("wait", Waiter());
    engine.Step(1.0 / 60);
    const long long before = bench::Allocations();
    for (auto _ : state) engine.Step(1.0 / 60);
    PerItem(state, "ns_per_routine", n, bench::Allocations() - before);
}
BENCHMARK(BM_ResumeWaitingRoutines)->Arg(1000)->Unit(benchmark::kMicrosecond);

eng::Routine OneFrame(int* frames) {
    co_await eng::NextFrame{};
    ++*frames;
}

// Each routine awaits a fresh nested routine every frame: one frame made and freed per routine.
eng::Routine Nesting(int* frames) {
    for (;;) co_await OneFrame(frames);
}

void BM_NestedRoutines(benchmark::State& state) {
    eng::Log::SetConsoleOutput(false);
    eng::Engine engine;
    const int n = static_cast<int>(state.range(0));
    auto* owner = engine.CreateObject("owner")->AddComponent<Mover>();
    int frames = 0;
    for (int i = 0; i < n; ++i) owner->StartRoutine("nest", Nesting(&frames));
    engine.Step(1.0 / 60);
    const long long before = bench::Allocations();
    for (auto _ : state) engine.Step(1.0 / 60);
    PerItem(state, "ns_per_routine", n, bench::Allocations() - before);
    benchmark::DoNotOptimize(frames);
}
BENCHMARK(BM_NestedRoutines)->Arg(1000)->Unit(benchmark::kMicrosecond);

// 100 objects with two children each, deactivated and activated again every frame.
void BM_ActivationChurn(benchmark::State& state) {
    eng::Log::SetConsoleOutput(false);
    eng::Engine engine;
    std::vector<eng::GameObject*> objects;
    for (int i = 0; i < 100; ++i) {
        eng::GameObject* go = engine.CreateObject("pooled");
        go->AddComponent<Mover>();
        for (int c = 0; c < 2; ++c) engine.CreateObject("part", &go->transform())->AddComponent<Mover>();
        objects.push_back(go);
    }
    engine.Step(1.0 / 60);
    const long long before = bench::Allocations();
    for (auto _ : state) {
        for (auto* go : objects) go->SetActive(false);
        for (auto* go : objects) go->SetActive(true);
        engine.Step(1.0 / 60);
    }
    PerItem(state, "ns_per_object", static_cast<double>(objects.size()), bench::Allocations() - before);
}
BENCHMARK(BM_ActivationChurn)->Unit(benchmark::kMicrosecond);

}  // namespace
