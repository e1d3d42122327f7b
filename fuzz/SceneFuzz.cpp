// Scene files: any file is read, checked and, when good, made and played for a frame in an engine
// with every kind a run can meet; template instances resolve against the game's assets.
#include <optional>

#include "app/runner/RunnerSetup.h"
#include "engine/assets/Assets.h"
#include "engine/data/Data.h"
#include "fuzz/FuzzSupport.h"

namespace {

struct World {
    eng::Engine engine;
    std::optional<eng::SceneDef> scene;

    World() {
        app::RegisterRunnerKinds();
        engine.Service<eng::Assets>().SetRoot(MS_ASSETS_DIR);
        eng::SceneSource source;
        source.prepare = [this](std::string& error) {
            try {
                scene = eng::ReadSceneFile(fuzz::Scratch() / "Fuzz.json", "Fuzz.json");
                return true;
            } catch (const std::exception& e) {
                error = e.what();
                return false;
            }
        };
        source.build = [this](eng::Engine& eng) {
            if (!scene) return;
            eng::LoadContext ctx(scene->file, eng.Service<eng::DataService>().assetResolver());
            try {
                eng::BuildScene(eng, *scene, ctx);
            } catch (const std::exception&) {
            }
            scene.reset();
        };
        engine.RegisterScene("Fuzz", 0, std::move(source));
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static World* world = new World();  // kept to the end: the engine's teardown is not under test
    fuzz::FreshScratch();
    fuzz::WriteFile(fuzz::Scratch() / "Fuzz.json", data, size);
    if (world->engine.LoadScene("Fuzz")) world->engine.Step(1.0 / 60.0);
    return 0;
}
