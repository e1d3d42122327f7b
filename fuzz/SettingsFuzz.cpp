// Settings assets: any file read as the SDK's settings and as a record kind with every codec shape
// (numbers, text, lists, colours, enums, nested records); a bad one is a load error, never a crash.
#include <vector>

#include "app/runner/RunnerSetup.h"
#include "engine/assets/Assets.h"
#include "engine/data/SettingsAsset.h"
#include "fuzz/FuzzSupport.h"
#include "sdk/CorvessaSettings.h"

namespace {

enum class Shape { Round, Square };

struct Step {
    std::string label;
    glm::vec2 at{0.0f};
};

struct Mix : eng::Asset {
    float music = 1;
    int level = 0;
    std::string name;
    std::vector<int> weights;
    eng::Color tint;
    Shape shape = Shape::Round;
    std::vector<Step> steps;
};

void RegisterMix() {
    using eng::Member;
    auto step = eng::Record<Step>({Member("label", &Step::label), Member("at", &Step::at)});
    eng::RegisterSettingsKind<Mix>(
        "FuzzMix",
        eng::Record<Mix>({Member("music", &Mix::music), Member("level", &Mix::level),
                          Member("name", &Mix::name), Member("weights", &Mix::weights),
                          Member("tint", &Mix::tint, eng::ColorCodec{}),
                          Member("shape", &Mix::shape,
                                 eng::EnumCodec<Shape>{{{"Round", Shape::Round}, {"Square", Shape::Square}}}),
                          Member("steps", &Mix::steps, eng::ListOf(step))}));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool registered = [] {
        app::RegisterRunnerKinds();
        RegisterMix();
        return true;
    }();
    (void)registered;
    fuzz::FreshScratch();
    fuzz::WriteFile(fuzz::Scratch() / "Fuzz.settings.json", data, size);
    eng::Engine engine;  // a fresh asset cache for every input
    auto& assets = engine.Service<eng::Assets>();
    assets.SetRoot(fuzz::Scratch());
    assets.Load<Vellumark::CorvessaSettings>("Fuzz");
    assets.Load<Mix>("Fuzz");
    return 0;
}
