#pragma once

namespace eng {

// Registers every component kind and asset kind of the engine (templates, colliders, the camera,
// renderers, particles, video, audio, animators, the UI kinds, sprites and fonts). The executables
// and the test fixtures call it before they make an engine; it runs once per process.
void RegisterEngineKinds();

}  // namespace eng
