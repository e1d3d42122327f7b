#pragma once

namespace eng {

// Registers every component kind and asset kind of the engine (templates, sprites, clips, ...). The
// engine's constructor calls it; it runs once per process.
void RegisterEngineKinds();

}  // namespace eng
