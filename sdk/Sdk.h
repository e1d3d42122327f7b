#pragma once

namespace Vellumark {

// Installs the SDK in this process: its settings kind with the asset store and its start hooks
// (before the first scene loads: the event tracker's start, then the skip offsets; after it loads: the
// start-up, Corvessa). Call once, on the main thread, before the
// first engine boots; calling again does nothing. The executables call it; tests that want the SDK's
// start call it too.
void RegisterSdk();

}  // namespace Vellumark
