// Template files: any file is read and checked and, when good, made as a template (with the game's
// templates it instances) and instanced once; nothing it asks for may crash or grow without bound.
#include "app/runner/RunnerSetup.h"
#include "engine/assets/Assets.h"
#include "engine/data/Data.h"
#include "fuzz/FuzzSupport.h"

namespace {

struct World {
    eng::Engine engine;
    World() {
        app::RegisterRunnerKinds();
        engine.Service<eng::Assets>().SetRoot(MS_ASSETS_DIR);
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static World* world = new World();  // kept to the end: the engine's teardown is not under test
    eng::Engine& engine = world->engine;
    fuzz::FreshScratch();
    const auto file = fuzz::Scratch() / "Fuzz.template.json";
    fuzz::WriteFile(file, data, size);
    std::string error;
    std::optional<eng::TemplateDef> def = eng::LoadTemplateFile(file, &error);
    if (!def) return 0;
    eng::LoadContext ctx(def->file, engine.Service<eng::DataService>().assetResolver());
    eng::GameObject* root = eng::BuildTemplate(engine, *def, ctx);
    if (!root) return 0;
    if (eng::GameObject* copy = engine.Instantiate(*root)) engine.Destroy(copy);
    engine.Step(1.0 / 60.0);
    engine.DestroyTemplate(root);
    return 0;
}
