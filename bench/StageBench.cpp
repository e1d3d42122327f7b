// A whole stage simulated headless on the authored Game scene: the board built, the shot, the hits,
// the end (or the start of the run, ended at once), the reset. Reported in simulated seconds per real
// second, with the frames and allocations of the flight.
#include <benchmark/benchmark.h>

#include "bench/AllocationCounter.h"
#include "engine/EngineKinds.h"
#include "engine/assets/Assets.h"
#include "engine/core/Journal.h"
#include "engine/core/Log.h"
#include "engine/data/Data.h"
#include "engine/storage/Storage.h"
#include "engine/world/Engine.h"
#include "framework/GameKinds.h"
#include "framework/Managers.h"
#include "gameplay/Bullet.h"
#include "gameplay/GameManager.h"
#include "gameplay/Tile.h"
#include "gameplay/UI_GameScene.h"
#include "sdk/Sdk.h"

namespace {

constexpr double kDt = 1.0 / 60;

// One engine with the Game scene for every run of the benchmark (the hub's statics belong to the engine
// they were made in), kept to the end of the process.
struct Stage {
    Stage() {
        eng::Log::SetConsoleOutput(false);
        eng::Journal::SetKeepEntries(false);
        eng::RegisterEngineKinds();
        RegisterGameKinds();
        const std::filesystem::path data = std::filesystem::temp_directory_path() / "mergeshot_stage_bench";
        std::filesystem::remove_all(data);
        engine.Service<eng::Storage>().SetFolder(data);
        engine.Service<eng::Assets>().SetRoot(MS_ASSETS_DIR);
        eng::RegisterSceneFiles(engine, MS_ASSETS_DIR);
        engine.random().Seed(11);
        engine.Boot("Game");
        engine.Step(kDt);
        game = Managers::Game();
    }
    // A board of ten bullets in two rows, of levels lv .. lv + 4.
    void Board(int lv) {
        if (lv == boardLv) return;
        for (size_t i = 0; i < 10; ++i) {
            Tile* tile = game->TileList[i].Get();
            if (tile->isBullet) game->TileInit(tile);
            game->AddBullet(tile, lv + static_cast<int>(i % 5));
        }
        boardLv = lv;
    }
    eng::Engine engine;
    GameManager* game = nullptr;
    int boardLv = 0;
};

void BM_WholeStage(benchmark::State& state) {
    static Stage* stage = new Stage();
    eng::Engine& engine = stage->engine;
    GameManager& game = *stage->game;
    stage->Board(static_cast<int>(state.range(0)));
    int64_t frames = 0, flightFrames = 0;
    long long flightAllocations = 0;
    for (auto _ : state) {
        game.Shot();
        // The first frames make the pools' first instances; the flight's steady frames come after.
        for (int i = 0; i < 10 && !game.BulletList.empty(); ++i, ++frames) engine.Step(kDt);
        const long long before = bench::Allocations();
        int64_t flight = 0;
        while (!game.BulletList.empty() && flight < 60 * 120) {
            engine.Step(kDt);
            ++flight;
        }
        flightAllocations += bench::Allocations() - before;
        flightFrames += flight;
        frames += flight;
        game.EndGame();  // a run, when guns were captured, ends at once
        game.ui_GameScene->Ready();
        engine.Step(kDt);
        ++frames;
    }
    state.counters["sim_seconds_per_second"] =
        benchmark::Counter(static_cast<double>(frames) * kDt, benchmark::Counter::kIsRate);
    state.counters["frames_per_stage"] =
        benchmark::Counter(static_cast<double>(frames) / static_cast<double>(state.iterations()));
    state.counters["flight_allocs_per_frame"] = benchmark::Counter(
        flightFrames ? static_cast<double>(flightAllocations) / static_cast<double>(flightFrames) : 0.0);
}
BENCHMARK(BM_WholeStage)->Arg(3)->Arg(12)->Unit(benchmark::kMillisecond);

}  // namespace
