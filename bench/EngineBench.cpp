// Per-frame costs of the engine core: Update dispatch, Ref resolution, routine resumption.
#include <benchmark/benchmark.h>

#include "engine/Engine.h"
#include "engine/Log.h"

namespace {

class Mover : public eng::Component {
public:
    void Update() override { transform().SetLocalPosition(transform().localPosition() + glm::vec3(0, 0, 0.01f)); }
};

void BM_FrameWithUpdatingObjects(benchmark::State& state) {
    eng::Log::SetConsoleOutput(false);
    eng::Engine engine;
    const int n = static_cast<int>(state.range(0));
    for (int i = 0; i < n; ++i) engine.CreateObject("o")->AddComponent<Mover>();
    engine.Step(1.0 / 60);  // Start runs once
    for (auto _ : state) engine.Step(1.0 / 60);
    state.counters["ns_per_object"] = benchmark::Counter(
        static_cast<double>(state.iterations()) * n, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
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
    for (auto _ : state) engine.Step(1.0 / 60);
    state.counters["ns_per_routine"] = benchmark::Counter(
        static_cast<double>(state.iterations()) * n, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_ResumeWaitingRoutines)->Arg(1000)->Unit(benchmark::kMicrosecond);

}  // namespace
