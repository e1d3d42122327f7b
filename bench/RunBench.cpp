// Per-frame cost of a run at its busiest: five gun heads firing five-way volleys every 0.05 s, so
// about 1,000 gun-head bullets are alive at once, flying along the authored track, being made from and
// going back to their pool. Reports ns and heap allocations per frame.
#include <benchmark/benchmark.h>

#include "engine/EngineKinds.h"
#include "engine/assets/Assets.h"
#include "engine/core/Journal.h"
#include "engine/core/Log.h"
#include "engine/input/Input.h"
#include "engine/physics/Physics.h"
#include "engine/world/Engine.h"
#include "framework/BaseScene.h"
#include "framework/GameKinds.h"
#include "framework/Managers.h"
#include "framework/ResourceManager.h"
#include "gameplay/CameraManager.h"
#include "gameplay/GameManager.h"
#include "gameplay/Gun.h"
#include "gameplay/run/EndingBox.h"
#include "gameplay/run/PlayerController.h"
#include "gameplay/run/RBullet.h"

#include "bench/AllocationCounter.h"

namespace {

class BenchScene : public BaseScene {
public:
    void Clear() override {}

protected:
    void Init() override {}
};

constexpr float kRows = 20;
constexpr double kDt = 1.0 / 60.0;

// The track as field generation lays it out for a field of kRows rows, the runner with five gun heads
// at its start, the run's control held down. With `reachTrack` the runner stands where its bullets
// reach the last gates and the end boxes (made too strong to break); otherwise on the open road
// beyond the goal.
struct Run {
    eng::Engine engine;
    eng::GameObject* runner = nullptr;
    glm::vec3 stand{0.0f};

    explicit Run(bool reachTrack) {
        eng::Log::SetConsoleOutput(false);
        // As the runners play a long scene: the journal goes to a sink or nowhere, never into memory.
        eng::Journal::SetKeepEntries(false);
        eng::RegisterEngineKinds();
        RegisterGameKinds();
        engine.Service<eng::Assets>().SetRoot(MS_ASSETS_DIR);
        engine.CreateObject("Main Camera")->AddComponent<CameraManager>();
        engine.CreateObject("@Scene")->AddComponent<BenchScene>();
        GameManager& game = *Managers::Game();
        ResourceManager& res = *Managers::Resource();

        res.Instantiate("Goal1")->transform().SetPosition({0, 0.5f, kRows + 9.7f});
        eng::GameObject* ending = res.Instantiate("Ending");
        ending->transform().SetPosition({0, 0, kRows + 94.7f});
        for (eng::Transform* box : ending->transform().children())
            box->gameObject().GetComponent<EndingBox>()->HP = 1 << 30;
        const char* gates[] = {"FireRate", "Triple", "FireRate", "Size", "FireRate"};
        for (int i = 0; i < 5; ++i)
            res.Instantiate(gates[i])->transform().SetPosition(
                {i % 2 ? -1.5f : 1.5f, 0.5f, kRows + 89.7f - 10.0f * static_cast<float>(i + 1)});

        runner = res.Instantiate("Runner");
        runner->SetName("@Player");
        stand = reachTrack ? glm::vec3(0, 0, kRows + 62) : glm::vec3(0, 0, kRows + 200);
        runner->transform().SetPosition(stand);
        game.Player = runner;
        const glm::vec3 slots[] = {
            {0, 0.5f, 0}, {-0.5f, 0.5f, -0.5f}, {0.5f, 0.5f, -0.5f}, {-1, 0.5f, -1}, {1, 0.5f, -1}};
        for (int i = 0; i < 5; ++i) {
            eng::GameObject* gunObject = engine.CreateObject("Gun0", &runner->transform());
            gunObject->transform().SetLocalPosition(slots[i]);
            eng::GameObject* muzzle = engine.CreateObject("ShotPos", &gunObject->transform());
            muzzle->transform().SetLocalPosition({0, 0.3f, 0.6f});
            auto* gun = gunObject->AddComponent<Gun>();
            gun->ShotPos = &muzzle->transform();
            gun->BulletName = "RBullet" + std::to_string(10 + i);
            game.GunHeadList.emplace_back(gun);
        }
        game.IsPanta = true;
        game.FireRateInterval = 0.05f;
        engine.CreateObject("PlayerController")->AddComponent<PlayerController>();
        eng::Input::InjectPointerDown({270, 480});
    }
    // One frame with the runner kept where it stands (it would run on while the finger is held).
    void Frame() {
        runner->transform().SetPosition(stand);
        engine.Step(kDt);
    }
    int LiveBullets() {
        int n = 0;
        engine.ForEachObject([&](eng::GameObject& go) {
            if (go.activeInHierarchy() && go.GetComponent<RBullet>()) ++n;
        });
        return n;
    }
};

void BM_RunVolleys(benchmark::State& state) {
    Run run(state.range(0) != 0);
    for (int i = 0; i < 300; ++i) run.Frame();  // pools, lists and caches at their working size
    const int live = run.LiveBullets();
    const long long before = bench::Allocations();
    for (auto _ : state) run.Frame();
    const long long allocations = bench::Allocations() - before;
    state.counters["live_bullets"] = live;
    state.counters["ns_per_frame"] = benchmark::Counter(
        static_cast<double>(state.iterations()), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["allocs_per_frame"] =
        static_cast<double>(allocations) / static_cast<double>(state.iterations());
    state.counters["pairs"] = static_cast<double>(run.engine.Service<eng::Physics>().overlappingPairCount());
}
BENCHMARK(BM_RunVolleys)->Arg(0)->ArgName("track")->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RunVolleys)->Arg(1)->ArgName("track")->Unit(benchmark::kMicrosecond);

}  // namespace
