#pragma once
#include <cstdint>
#include <string>

#include "services/Mediation.h"

namespace Vellumark {

// Forwards the mediation SDK's ad revenue to the attribution SDK, with milestone events after the 5th
// and the 10th rewarded and interstitial revenue events of the process.
class SingularAdDataSender {
public:
    // Handler of the interstitial, rewarded and banner revenue-paid events (main thread): one
    // attribution ad-revenue record (platform "AppLovin", currency "USD", the ad info's revenue, ad unit
    // id, network and placement; `adUnitID` is not used). Format "REWARDED": RV_COUNT grows and its 5th
    // and 10th send the event "RV_5" / "RV_10"; format "INTER": the same with IS_COUNT and "IS_5" /
    // "IS_10"; any other format: the record only.
    static void SendAdData(const std::string& adUnitID, const svc::MediationAdInfo& adInfo);

    // The counts of this process (never stored, never reset).
    static int32_t IS_COUNT();
    static int32_t RV_COUNT();
};

}  // namespace Vellumark
