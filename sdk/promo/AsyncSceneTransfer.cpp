#include "sdk/promo/AsyncSceneTransfer.h"

#include <fmt/format.h>

#include "engine/core/Log.h"
#include "engine/world/Engine.h"

namespace Vellumark {

void AsyncSceneTransfer::Start() {
    eng::Engine& engine = eng::Engine::Get();
    if (_targetSceneIndex < 0 || _targetSceneIndex >= engine.sceneCountInBuildSettings()) {
        eng::Log::Exception("Invalid scene is selected!");
        return;
    }
    auto op = engine.LoadSceneAsync(_targetSceneIndex);
    // The engine answers a refused load with a failed operation: that is no load at all here.
    if (!op || op->failed()) {
        eng::Log::Warning(fmt::format("Failed to find scene index {0}", _targetSceneIndex));
        return;
    }
    _asyncOp = std::move(op);
    _asyncOp->SetAllowSceneActivation(false);
}

void AsyncSceneTransfer::Transfer() {
    if (_asyncOp) _asyncOp->SetAllowSceneActivation(true);
}

}  // namespace Vellumark
