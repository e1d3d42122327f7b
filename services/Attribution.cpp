/*
 * Writes the attribution calls to the journal and keeps two independent pieces of state: the
 * component instance and the started flag. Awake claims the instance without needing Init, and
 * Init sets the flag without needing a component. Reset is the one place that clears both.
 */
#include "services/Attribution.h"

#include <atomic>

#include "engine/core/Ref.h"
#include "services/StandIns.h"

namespace svc {
namespace {

// Main-thread state, like the SDK's own static reference.
eng::Ref<AttributionSdk>& TheInstance() {
    static eng::Ref<AttributionSdk> instance;
    return instance;
}

std::atomic<bool> g_initialized{false};

}  // namespace

AttributionSdk* AttributionSdk::Instance() {
    return TheInstance() ? TheInstance().Get() : nullptr;
}

void AttributionSdk::ClearInstance() {
    TheInstance().Reset();
}

void AttributionSdk::Awake() {
    if (!Instance()) TheInstance() = eng::Ref<AttributionSdk>(this);
}

void AttributionSdk::OnDestroy() {
    // A second component finds the slot taken in Awake, so destroying it must leave the first one
    // registered. Without the comparison it would clear an instance that is not its own.
    if (Instance() == this) TheInstance().Reset();
}

void Attribution::Init(const std::string& apiKey, const std::string& secret) {
    RecordCall(Sdk::Attribution, "Init",
               {{"apiKeyGiven", !apiKey.empty()}, {"secretGiven", !secret.empty()}});
    g_initialized = true;
}

bool Attribution::IsInitialized() {
    return g_initialized;
}

void Attribution::RegisterForAdNetworkAttribution() {
    RecordCall(Sdk::Attribution, "RegisterForAdNetworkAttribution");
}

void Attribution::Event(std::string_view name) {
    RecordCall(Sdk::Attribution, "Event", {{"name", std::string(name)}, {"initialized", IsInitialized()}});
}

void Attribution::AdRevenue(const AdRevenueRecord& r) {
    nlohmann::json fields{{"adPlatform", r.adPlatform},   {"currency", r.currency},
                          {"revenue", r.revenue},         {"adUnitId", r.adUnitId},
                          {"networkName", r.networkName}, {"placementName", r.placementName}};
    // An unset optional adds no key at all, while a set but empty string is still written as "".
    if (r.placementId) fields["placementId"] = *r.placementId;
    if (r.adType) fields["adType"] = *r.adType;
    RecordCall(Sdk::Attribution, "AdRevenue", std::move(fields));
}

void Attribution::Reset() {
    TheInstance().Reset();
    g_initialized = false;
}

}  // namespace svc
