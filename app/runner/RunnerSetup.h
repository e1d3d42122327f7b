#pragma once
#include "app/runner/HeadlessRunnerScript.h"
#include "engine/world/Engine.h"

// What the headless runner and the desktop player do the same way.
namespace app {

// Registers every kind a run can meet: the engine's, the sample kinds and the game's, and installs the
// SDK (its settings kind and start hooks). Safe to call again.
void RegisterRunnerKinds();

// Applies one script command to `engine`: a pointer command is injected into the input for the next
// step, reachability, pause and focus are set at once, an sdk answer is given to the stand-ins, an ads
// command calls the SDK's ads facade.
void ApplyScriptCommand(eng::Engine& engine, const ScriptCommand& command);

}  // namespace app
