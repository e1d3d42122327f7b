// Loading data files: one object with 100,000 children, read and checked, and made as a scene. Both
// must stay linear in the length of an array (a quadratic step shows as seconds here). A load is no
// steady frame: its allocations are reported per load, to show that they stay linear too.
#include <unistd.h>

#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include <fmt/format.h>

#include "bench/AllocationCounter.h"
#include "engine/core/Log.h"
#include "engine/data/Data.h"
#include "engine/world/Engine.h"

namespace {

namespace fs = std::filesystem;

void AllocsPerLoad(benchmark::State& state, long long allocations) {
    state.counters["allocs_per_load"] =
        benchmark::Counter(static_cast<double>(allocations) / static_cast<double>(state.iterations()));
}

// A scene file of one root with `children` children, written once per size.
fs::path SceneFile(int children) {
    const fs::path file =
        fs::temp_directory_path() / fmt::format("ms-bench-{}-Wide{}.json", ::getpid(), children);
    if (fs::exists(file)) return file;
    std::string text = "{\"objects\": [{\"name\": \"Root\", \"children\": [\n";
    for (int i = 0; i < children; ++i)
        text +=
            fmt::format("{}{{\"name\": \"Child{}\", \"position\": [{}, 0, 1]}}", i ? ",\n" : "", i, i % 100);
    text += "]}]}\n";
    std::ofstream(file, std::ios::binary) << text;
    return file;
}

void BM_ReadAndCheckScene(benchmark::State& state) {
    eng::Log::SetConsoleOutput(false);
    const int children = static_cast<int>(state.range(0));
    const fs::path file = SceneFile(children);
    const long long before = bench::Allocations();
    for (auto _ : state) {
        eng::SceneDef def = eng::ReadSceneFile(file);
        benchmark::DoNotOptimize(def.objects.front().children.size());
    }
    state.SetItemsProcessed(state.iterations() * children);
    AllocsPerLoad(state, bench::Allocations() - before);
    fs::remove(file);
}
BENCHMARK(BM_ReadAndCheckScene)->Arg(10'000)->Arg(100'000)->Unit(benchmark::kMillisecond);

// The whole load a scene change does: read, check, make the objects, call them back; and the previous
// scene's objects destroyed.
void BM_LoadScene(benchmark::State& state) {
    eng::Log::SetConsoleOutput(false);
    const int children = static_cast<int>(state.range(0));
    const fs::path file = SceneFile(children);
    eng::Engine engine;
    eng::SceneSource source;
    source.build = [&file](eng::Engine& eng) {
        eng::SceneDef def = eng::ReadSceneFile(file);
        eng::LoadContext ctx(def.file);
        eng::BuildScene(eng, def, ctx);
    };
    engine.RegisterScene("Wide", 0, source);
    engine.RegisterScene("Empty", 1, {{}, [](eng::Engine&) {}});
    long long allocations = 0;  // those of the timed load only
    for (auto _ : state) {
        const long long before = bench::Allocations();
        if (!engine.LoadScene("Wide")) state.SkipWithError("the scene did not load");
        allocations += bench::Allocations() - before;
        state.PauseTiming();
        engine.LoadScene("Empty");
        engine.Step(1.0 / 60);
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * children);
    AllocsPerLoad(state, allocations);
    fs::remove(file);
}
BENCHMARK(BM_LoadScene)->Arg(10'000)->Arg(100'000)->Unit(benchmark::kMillisecond);

}  // namespace
