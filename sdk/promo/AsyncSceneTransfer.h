#pragma once
#include <cstdint>
#include <memory>

#include "engine/world/Component.h"
#include "engine/world/Scene.h"

namespace Vellumark {

// Loads the scene at build index _targetSceneIndex in the background, before its first frame, with
// the activation held until Transfer (or a CorvessaSplash's OnFadeComplete) releases it. An index out
// of the build logs "Invalid scene is selected!" on the exception log; a load the engine refuses logs
// "Failed to find scene index {0}" as a warning. Either way nothing loads.
class AsyncSceneTransfer final : public eng::Component {
public:
    int32_t _targetSceneIndex = 0;
    std::shared_ptr<eng::AsyncOperation> _asyncOp;

    // Releases the held load, when one is in progress.
    void Transfer();
    bool HasLoad() const { return _asyncOp != nullptr; }

    void Start() override;
};

}  // namespace Vellumark
