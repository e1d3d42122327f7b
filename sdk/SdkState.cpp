#include "sdk/SdkState.h"

#include "sdk/CorvessaSettings.h"
#include "services/StandIns.h"

namespace Vellumark {
namespace {

std::unique_ptr<SdkState>& Slot() {
    static std::unique_ptr<SdkState> state = std::make_unique<SdkState>();
    return state;
}

}  // namespace

SdkState& SdkState::Get() {
    return *Slot();
}

void SdkState::NewProcess() {
    // Workers first: the analytics check's worker writes into the state being replaced.
    svc::StandIns::ResetAll();
    Slot() = std::make_unique<SdkState>();
}

}  // namespace Vellumark
