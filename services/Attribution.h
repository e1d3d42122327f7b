#pragma once
#include <optional>
#include <string>
#include <string_view>

#include "engine/world/Component.h"

// Stand-in for the attribution SDK: its component (one instance, kept by a static reference), the start
// with an API key and a secret, the registration for the ad networks' attribution, named events and
// ad-revenue records. Nothing is sent anywhere; every call is recorded in the journal (channel
// "attribution", see StandIns.h):
//   {"call": "Init", "apiKeyGiven": true, "secretGiven": true}     (never the key or the secret)
//   {"call": "RegisterForAdNetworkAttribution"}
//   {"call": "Event", "name": "Stage_10", "initialized": true}
//   {"call": "AdRevenue", "adPlatform": "...", "currency": "USD", "revenue": 0.01, "adUnitId": "...",
//    "networkName": "...", "placementName": "...", "placementId": "...", "adType": "..."}
// (placementId and adType only when set). Calls made before Init are recorded too, with "initialized".
namespace svc {

// One ad-revenue record, as the program builds it.
struct AdRevenueRecord {
    std::string adPlatform;
    std::string currency;
    double revenue = 0;
    std::string adUnitId;
    std::string networkName;
    std::string placementName;
    std::optional<std::string> placementId;
    std::optional<std::string> adType;
};

// The SDK's component. Its first Awake makes it the instance; destroying it clears the instance.
class AttributionSdk : public eng::Component {
public:
    // The live instance, or null (none made, or destroyed).
    static AttributionSdk* Instance();
    // Forgets the instance without destroying it (the program destroys it itself).
    static void ClearInstance();

    void Awake() override;
    void OnDestroy() override;
};

class Attribution {
public:
    // Starts the SDK with its API key and secret. Records only whether each was given (not empty).
    static void Init(const std::string& apiKey, const std::string& secret);
    // Whether Init has been called in this process.
    static bool IsInitialized();
    // Registers the app for the ad networks' attribution.
    static void RegisterForAdNetworkAttribution();
    // A named event.
    static void Event(std::string_view name);
    // An ad-revenue record.
    static void AdRevenue(const AdRevenueRecord& record);

    // A new process: no instance, not initialised (StandIns::ResetAll calls it).
    static void Reset();
};

}  // namespace svc
