// Per-frame costs of the engine core: Update dispatch, Ref resolution, routine resumption, and
// activation churn (what a pool does to its instances).
#include <benchmark/benchmark.h>

#include "bench/AllocationCounter.h"
#include "engine/core/Log.h"
#include "engine/world/Engine.h"

namespace {

class Mover : public eng::Component {
public:
    void Update() override {
        transform().SetLocalPosition(transform().localPosition() + glm::vec3(0, 0, 0.01f));
    }
};

void PerItem(benchmark::State& state, const char* name, double items, long long allocations) {
    state.counters[name] = benchmark::Counter(static_cast<double>(state.iterations()) * items,
                                              benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["allocs_per_frame"] =
        benchmark::Counter(static_cast<double>(allocations) / static_cast<double>(state.iterations()));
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

void BM_RefResolve(benchmark::State& state) {
    eng::Log::SetConsoleOutput(false);
    eng::Engine engine;
    std::vector<eng::Ref<eng::Transform>> refs;
    for (int i = 0; i < 1000; ++i) refs.emplace_back(&engine.CreateObject("o")->transform());
    for (auto _ : state) {
        for (auto& r : refs) benchmark::DoNotOptimize(r.Get());
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(refs.size()));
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
