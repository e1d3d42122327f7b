#include "app/runner/RunnerSetup.h"

#include "app/runner/Spinner.h"
#include "engine/EngineKinds.h"
#include "engine/input/Input.h"
#include "framework/GameKinds.h"
#include "sdk/Sdk.h"
#include "services/StandIns.h"

namespace app {

void RegisterRunnerKinds() {
    eng::RegisterEngineKinds();
    RegisterSampleKinds();
    RegisterGameKinds();
    Vellumark::RegisterSdk();
}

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
        case ScriptCommand::Kind::Answer: svc::StandIns::Script(cmd.sdk, cmd.call, cmd.answer); break;
    }
}

}  // namespace app
