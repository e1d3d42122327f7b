#include "sdk/SingularAdDataSender.h"

#include <limits>

#include <fmt/format.h>

#include "sdk/SdkState.h"
#include "services/Attribution.h"

namespace Vellumark {
namespace {

// Counts one event and sends the milestone when the new count is 5 or 10. The count stops at the
// largest int rather than overflowing.
void CountMilestone(int32_t& count, const char* prefix) {
    if (count == std::numeric_limits<int32_t>::max()) return;
    ++count;
    if (count == 5 || count == 10) svc::Attribution::Event(fmt::format("{}_{}", prefix, count));
}

}  // namespace

void SingularAdDataSender::SendAdData(const std::string& /*adUnitID*/, const svc::MediationAdInfo& adInfo) {
    svc::AdRevenueRecord record;
    record.adPlatform = "AppLovin";
    record.currency = "USD";
    record.revenue = adInfo.revenue;
    record.adUnitId = adInfo.adUnitIdentifier;
    record.networkName = adInfo.networkName;
    record.placementName = adInfo.placement;
    svc::Attribution::AdRevenue(record);

    SdkState& state = SdkState::Get();
    if (adInfo.adFormat == "REWARDED")
        CountMilestone(state.rvCount, "RV");
    else if (adInfo.adFormat == "INTER")
        CountMilestone(state.isCount, "IS");
}

int32_t SingularAdDataSender::IS_COUNT() {
    return SdkState::Get().isCount;
}

int32_t SingularAdDataSender::RV_COUNT() {
    return SdkState::Get().rvCount;
}

}  // namespace Vellumark
