/*
 * Connects component and asset kinds to the engine's registries: object templates get their loader
 * here, and the other kinds come from their modules' own registration functions.
 */
#include "engine/EngineKinds.h"

#include "engine/animation/Animator.h"
#include "engine/assets/Assets.h"
#include "engine/audio/Audio.h"
#include "engine/data/Data.h"
#include "engine/physics/Physics.h"
#include "engine/render/Camera.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/Renderers.h"
#include "engine/render/VideoPlayer.h"
#include "engine/ui/UIKinds.h"

namespace eng {
namespace {

// Templates: "<Name>.template.json" files, made into template trees held by the asset store.
std::shared_ptr<Object> LoadTemplate(const AssetFile& file, std::string& error) {
    std::optional<TemplateDef> def = LoadTemplateFile(file.path, &error);
    if (!def) return nullptr;
    Engine& engine = Engine::Get();
    // References inside the template are resolved through the current engine's data service, so
    // the template is tied to the engine that is current when the load runs.
    LoadContext ctx(def->file, engine.Service<DataService>().assetResolver());
    GameObject* root = BuildTemplate(engine, *def, ctx);
    if (!root) {
        error = "the template could not be made";
        return nullptr;
    }
    return Assets::HoldTemplate(root);
}

}  // namespace

void RegisterEngineKinds() {
    // The static's initializer runs on the first call and is skipped afterwards, so repeated calls
    // register nothing twice; the language makes concurrent first calls wait for it.
    static const bool once = [] {
        Assets::RegisterKind<GameObject>(".template.json", &LoadTemplate);
        RegisterPhysicsKinds();
        RegisterCameraKind();
        RegisterUIKinds();
        RegisterAudioKinds();
        RegisterAnimatorKinds();
        RegisterRendererKinds();
        RegisterParticleKinds();
        RegisterVideoKinds();
        return true;
    }();
    (void)once;
}

}  // namespace eng
