/*
 * Brings up the attribution, Facebook and ad SDKs as a chain of callbacks. AfterSceneLoad asks for
 * tracking permission, and the answer enters Initialize, which passes consent on and ends by
 * starting mediation. OnMaxSdkInitialized then wires the revenue events, prepares the ads and
 * marks the whole as ready. The ready flag and the hook live in SdkState.
 */
#include "sdk/Corvessa.h"

#include <fmt/format.h>

#include "engine/core/Log.h"
#include "engine/world/Engine.h"
#include "engine/world/GameObject.h"
#include "sdk/CorvessaAppTracking.h"
#include "sdk/CorvessaLogger.h"
#include "sdk/CorvessaSettings.h"
#include "sdk/FacebookInitializer.h"
#include "sdk/Keys.h"
#include "sdk/Retention.h"
#include "sdk/SdkState.h"
#include "sdk/SingularAdDataSender.h"
#include "sdk/ads/AdsManager.h"
#include "services/Attribution.h"
#include "services/DataProcessing.h"
#include "services/Mediation.h"

namespace Vellumark {
namespace {

const char* TrueFalse(bool value) {
    return value ? "True" : "False";
}

}  // namespace

bool Corvessa::isInitialized() {
    return SdkState::Get().corvessaInitialized;
}

// Hands out the stored hook itself, so callers assign into it. It has to be set before mediation
// reports ready, because that is when it is called.
std::function<void()>& Corvessa::onCorvessaInitialized() {
    return SdkState::Get().onCorvessaInitialized;
}

std::string Corvessa::Banner(const std::string& logLevel, bool testMode, int retentionDays) {
    return fmt::format(
        "\n================== Corvessa {} ==================\n    Log Level: {}\n    Test Mode: {}\n"
        "    Retention: {}\n{}",
        Version, logLevel, TrueFalse(testMode), retentionDays, std::string(56, '='));
}

void Corvessa::AfterSceneLoad() {
    // Cleared first, because Initialize returns at once while the flag is set.
    SdkState::Get().corvessaInitialized = false;
    // Without a settings asset the banner shows the defaults of a new one.
    std::shared_ptr<CorvessaSettings> settings = CorvessaSettings::Instance();
    const LogLevel level = settings ? settings->logLevel : LogLevel::Warning;
    const bool testMode = settings ? settings->isTestMode : false;
    eng::Log::Info(Banner(LogLevelName(level), testMode, Retention::Days()));
    CorvessaAppTracking::RequestTrackingAuthorization(&Corvessa::Initialize);
}

void Corvessa::Initialize(bool consentStatus) {
    // The flag goes up only when mediation is ready, so a second call before then runs the whole
    // body again. The replaced attribution object and the Remove before Add below allow for that.
    if (SdkState::Get().corvessaInitialized) return;
    if (std::shared_ptr<CorvessaSettings> settings = CorvessaSettings::Instance())
        settings->adSettings.Initialize();
    CorvessaLogger::Info(fmt::format("Consent status: {}", TrueFalse(consentStatus)));
    // Consent is handed over before the SDKs below are started, so it is already in place when
    // they come up.
    PrepareSettings(consentStatus);

    CorvessaLogger::Info("Initializing Facebook SDK");
    FacebookInitializer::Initialize();

    CorvessaLogger::Info("Initializing Singular SDK");
    // The instance is cleared along with its object, so nothing finds the old one through
    // Instance() while the new host is set up.
    if (svc::AttributionSdk* old = svc::AttributionSdk::Instance()) {
        eng::Engine::Get().Destroy(&old->gameObject());
        svc::AttributionSdk::ClearInstance();
    }
    eng::GameObject* host = eng::Engine::Get().CreateObject("SingularSDKObject");
    host->AddComponent<svc::AttributionSdk>();
    svc::Attribution::Init(Keys::CORVESSA_SINGULAR_API_KEY(), Keys::CORVESSA_SINGULAR_SECRET_KEY());
    svc::Attribution::RegisterForAdNetworkAttribution();

    CorvessaLogger::Info("Initializing MaxSDK");
    auto& ready = svc::MediationSdk::SdkInitialized();
    // Removing first keeps one registration however often this runs. The handler is added before
    // InitializeSdk so that the ready event cannot come too early for it.
    ready.Remove(&Corvessa::OnMaxSdkInitialized);
    ready.Add(&Corvessa::OnMaxSdkInitialized);
    svc::MediationSdk::SetSdkKey(Keys::CORVESSA_MAX_KEY());
    svc::MediationSdk::InitializeSdk();
}

void Corvessa::PrepareSettings(bool& consentStatus) {
    svc::MediationSdk::SetHasUserConsent(consentStatus);
    // The inverse of consent: a refusal sets do-not-sell to true.
    svc::MediationSdk::SetDoNotSell(!consentStatus);
    svc::DataProcessing::SetDataProcessingOptions({});
    AdsManager::US_PRIVACY_STRING() = "1---";
    AdsManager::HAS_USER_CONSENT() = consentStatus;
}

void Corvessa::OnMaxSdkInitialized(const svc::MediationSdkConfiguration& /*configuration*/) {
    svc::MediationEvents& events = svc::Mediation::Events();
    // Taken off before being added, so a repeated ready event does not report the same revenue
    // twice.
    events.InterstitialRevenuePaid.Remove(&SingularAdDataSender::SendAdData);
    events.RewardedRevenuePaid.Remove(&SingularAdDataSender::SendAdData);
    events.BannerRevenuePaid.Remove(&SingularAdDataSender::SendAdData);
    events.InterstitialRevenuePaid.Add(&SingularAdDataSender::SendAdData);
    events.RewardedRevenuePaid.Add(&SingularAdDataSender::SendAdData);
    events.BannerRevenuePaid.Add(&SingularAdDataSender::SendAdData);

    AdsManager::PrepareManager();
    // Without settings the facade logs its own "not prepared" line; the formats count as wanted.
    std::shared_ptr<CorvessaSettings> settings = CorvessaSettings::Instance();
    if (!settings || settings->adSettings.initializeOnLoad) AdsManager::Initialize(AdType::All);

    SdkState& state = SdkState::Get();
    // Set before the hook runs, so code in the hook already sees isInitialized() as true.
    state.corvessaInitialized = true;
    if (state.onCorvessaInitialized) {
        // Moved out and cleared before the call, so the hook runs once and a new hook assigned
        // from inside it is kept.
        std::function<void()> hook = std::move(state.onCorvessaInitialized);
        state.onCorvessaInitialized = nullptr;
        hook();
    }
}

}  // namespace Vellumark
