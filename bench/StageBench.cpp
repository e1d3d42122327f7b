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

struct Tally {
    int64_t frames = 0, flightFrames = 0, steadyFrames = 0;
    long long flightAllocations = 0, steadyAllocations = 0;
};

double PerFrame(long long allocations, int64_t frames) {
    return frames ? static_cast<double>(allocations) / static_cast<double>(frames) : 0.0;
}

// One stage: the shot, the flight until the last bullet is gone (counted after its first frames), the
// end and the next stage's readying.
void PlayStage(Stage& stage, Tally& tally) {
    eng::Engine& engine = stage.engine;
    GameManager& game = *stage.game;
    game.Shot();
    // The first frames make the first instances of the effects not yet pooled; the flight's steady
    // frames come after.
    for (int i = 0; i < 10 && !game.BulletList.empty(); ++i, ++tally.frames) engine.Step(kDt);
    int64_t flight = 0;
    while (!game.BulletList.empty() && flight < 60 * 120) {
        const long long before = bench::Allocations();
        engine.Step(kDt);
        ++flight;
        const long long made = bench::Allocations() - before;
        tally.flightAllocations += made;
        // The frame the last bullet goes in ends the shot (the end panel, its events and ads).
        if (!game.BulletList.empty()) {
            tally.steadyAllocations += made;
            ++tally.steadyFrames;
        }
    }
    tally.flightFrames += flight;
    tally.frames += flight;
    game.EndGame();  // a run, when guns were captured, ends at once
    game.ui_GameScene->Ready();
    engine.Step(kDt);
    ++tally.frames;
}

// After five untimed stages have grown the engine's buffers and pools: flight_allocs_per_frame over
// every frame of the flight, steady_allocs_per_frame over those that do not end it (0 but for the
// review prompt's request in the stages that ask for a review, and a stage that sets a new high-water
// mark of routines or contacts at once).
void BM_WholeStage(benchmark::State& state) {
    static Stage* stage = new Stage();
    stage->Board(static_cast<int>(state.range(0)));
    Tally first, tally;
    for (int i = 0; i < 5; ++i) PlayStage(*stage, first);
    for (auto _ : state) PlayStage(*stage, tally);
    state.counters["sim_seconds_per_second"] =
        benchmark::Counter(static_cast<double>(tally.frames) * kDt, benchmark::Counter::kIsRate);
    state.counters["frames_per_stage"] =
        benchmark::Counter(static_cast<double>(tally.frames) / static_cast<double>(state.iterations()));
    state.counters["flight_allocs_per_frame"] = PerFrame(tally.flightAllocations, tally.flightFrames);
    state.counters["steady_allocs_per_frame"] = PerFrame(tally.steadyAllocations, tally.steadyFrames);
}
BENCHMARK(BM_WholeStage)->Arg(3)->Arg(12)->Unit(benchmark::kMillisecond);

}  // namespace
