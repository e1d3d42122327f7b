/*
 * Registers the engine, sample, game and SDK kinds, and carries out parsed script commands.
 * ApplyScriptCommand picks by kind between injected input, engine state, scripted SDK answers and,
 * through ApplyAdsCommand, the ads facade. It acts at once and does not look at the command's
 * frame, so the caller must call it at the right moment and in script order.
 */
#include "app/runner/RunnerSetup.h"

#include "app/runner/Spinner.h"

#include <fmt/format.h>

#include "engine/EngineKinds.h"
#include "engine/core/Log.h"
#include "engine/input/Input.h"
#include "framework/GameKinds.h"
#include "sdk/CorvessaSettings.h"
#include "sdk/Sdk.h"
#include "sdk/ads/AdSettings.h"
#include "sdk/ads/AdsManager.h"
#include "services/StandIns.h"

namespace app {

void RegisterRunnerKinds() {
    eng::RegisterEngineKinds();
    RegisterSampleKinds();
    RegisterGameKinds();
    Vellumark::RegisterSdk();
}

namespace {

// The ads facade from a script: the SDK's start-up's part for ads, or a call as the SDK's test screen
// makes it (the game's own calls come from its code).
void ApplyAdsCommand(const ScriptCommand& cmd) {
    using Vellumark::AdsManager;
    // ParseLine admits only the five names tested here; another string would do nothing.
    if (cmd.ads == "Start") {
        // Ad-unit IDs that are already set are kept. Without current settings only this step is
        // skipped, and the two calls below still run.
        if (Vellumark::AdSettings* ads = Vellumark::CorvessaSettings::CurrentAdSettings())
            if (!ads->interstitialAdUnitIDs) ads->Initialize();
        AdsManager::PrepareManager();
        AdsManager::Initialize(Vellumark::AdType::All);
    } else if (cmd.ads == "ShowInterstitial") {
        AdsManager::ShowInterstitial();
    } else if (cmd.ads == "ShowRewarded") {
        // The callback captures a copy of the number, not `cmd`, so it stays valid if the reward
        // arrives after the command is gone.
        const size_t line = cmd.line;
        AdsManager::ShowRewarded(
            [line] { eng::Log::Info(fmt::format("Script: the reward of line {}", line)); });
    } else if (cmd.ads == "ShowBanner") {
        AdsManager::ShowBanner();
    } else if (cmd.ads == "HideBanner") {
        AdsManager::HideBanner();
    }
}

}  // namespace

void ApplyScriptCommand(eng::Engine& engine, const ScriptCommand& cmd) {
    switch (cmd.kind) {
        case ScriptCommand::Kind::Pointer:
            switch (cmd.pointer) {
                case ScriptCommand::Pointer::Down: eng::Input::InjectPointerDown(cmd.position); break;
                case ScriptCommand::Pointer::Move: eng::Input::InjectPointerMove(cmd.position); break;
                case ScriptCommand::Pointer::Up: eng::Input::InjectPointerUp(cmd.position); break;
            }
            break;
        case ScriptCommand::Kind::Reachability: engine.app().reachability = cmd.reachability; break;
        case ScriptCommand::Kind::Pause: engine.SetPaused(cmd.on); break;
        case ScriptCommand::Kind::Focus: engine.SetFocus(cmd.on); break;
        case ScriptCommand::Kind::Tap:
        case ScriptCommand::Kind::Drag:
        case ScriptCommand::Kind::Inspect: break;  // the ScriptPlayer turns these into the others
        // The operation and answer were already checked by CheckAnswer when the line was parsed.
        case ScriptCommand::Kind::Answer: svc::StandIns::Script(cmd.sdk, cmd.call, cmd.answer); break;
        case ScriptCommand::Kind::Ads: ApplyAdsCommand(cmd); break;
    }
}

}  // namespace app
