#pragma once

namespace Vellumark {

// Registers the cross-promotion and splash kinds: the settings kind "CPVideoList" and the components
// "CPButton", "AsyncSceneTransfer", "CorvessaSplash" and "Rotate". Idempotent; RegisterSdk runs it.
void RegisterPromoKinds();

}  // namespace Vellumark
