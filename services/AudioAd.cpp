/*
 * Journals the audio-ad calls and plays out the SDK's start, units and impressions from one shared
 * state. Initialize takes a scripted answer and turns it into an outcome; OnMain carries that to
 * the main thread, where the started flag changes and the matching event is raised. Units keep
 * their own showing and disposed flags but read availability from the shared state. A handler must
 * be attached before the outcome is raised to hear it.
 */
#include "services/AudioAd.h"

#include <fmt/format.h>

#include "engine/core/Ref.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "engine/world/Engine.h"
#include "engine/world/GameObject.h"
#include "services/StandIns.h"

namespace svc {
namespace {

// Main-thread state of the SDK (the start's answer may be given on another thread; its outcome is
// handed to the main thread before anything here changes).
struct State {
    uint64_t epoch = 1;  // a reset drops outcomes still on their way
    uint64_t nextUnit = 1;
    bool initialized = false;
    bool adAvailable = true;
    bool gdprConsent = false;
    bool doNotSell = false;
    std::string privacyString;
    double delay = 0;
    eng::Event<> finished;
    eng::Event<int32_t, const std::string&> failed;
    eng::Ref<eng::GameObject> dispatcher;
};

State& St() {
    static State s;
    return s;
}

// Hands `work` to the main thread (next frame, or after the answer delay); dropped after a reset.
void OnMain(std::function<void()> work) {
    // Captured when the work is handed over and compared when it runs. Work posted at epoch 1
    // finds epoch 2 after a reset and does nothing, so it cannot mark the fresh state as started.
    const uint64_t epoch = St().epoch;
    PostToMain(
        [epoch, work = std::move(work)] {
            if (St().epoch == epoch) work();
        },
        St().delay);
}

std::string ObjectName(const eng::Component* c) {
    return c ? c->gameObject().Name() : std::string();
}

}  // namespace

std::string LogoPositionName(LogoPosition position) {
    static constexpr const char* kNames[] = {"TopLeft",    "TopCenter",    "TopRight",
                                             "CenterLeft", "Center",       "CenterRight",
                                             "BottomLeft", "BottomCenter", "BottomRight"};
    const auto i = static_cast<int32_t>(position);
    // The range check keeps the index inside the nine names, since a value read from settings may
    // be any 32-bit number: 4 gives "Center", 9 gives "9" and -1 gives "-1".
    return i >= 0 && i < 9 ? kNames[i] : std::to_string(i);
}

const char* AudioAdUnitTypeName(AudioAdUnitType type) {
    return type == AudioAdUnitType::AudioLogoAd ? "AudioLogoAd" : "AudioBannerAd";
}

AudioAdUnit::AudioAdUnit(AudioAdUnitType type, uint64_t number) : type_(type), number_(number) {}

void AudioAdUnit::SetLogo(LogoPosition position, int32_t offsetX, int32_t offsetY, int32_t size) {
    if (disposed_) return;
    RecordCall(Sdk::AudioAd, "SetLogo",
               {{"unit", number_},
                {"position", LogoPositionName(position)},
                {"offsetX", offsetX},
                {"offsetY", offsetY},
                {"size", size}});
}

void AudioAdUnit::LinkLogoToRectTransform(LogoPosition position, const eng::RectTransform* rect,
                                          const eng::Canvas* canvas, LogoSizing sizing) {
    if (disposed_) return;
    // A missing canvas is journalled as null, whereas a missing rect becomes an empty name through
    // ObjectName. Both branches are made json so that the conditional has a single type.
    nlohmann::json canvasName = canvas ? nlohmann::json(ObjectName(canvas)) : nlohmann::json(nullptr);
    RecordCall(Sdk::AudioAd, "LinkLogoToRectTransform",
               {{"unit", number_},
                {"position", LogoPositionName(position)},
                {"rect", ObjectName(rect)},
                {"canvas", canvasName},
                {"sizing", sizing == LogoSizing::Flexible ? "Flexible" : "Fixed"}});
}

bool AudioAdUnit::IsAdAvailable() const {
    // Availability is shared by all units, so one SetAdAvailable(false) turns every unit off; only
    // disposal is the unit's own.
    return !disposed_ && St().initialized && St().adAvailable;
}

// Does not consult IsAdAvailable: the call is recorded and the unit counts as showing even before
// the SDK has started, so that check belongs to the caller.
void AudioAdUnit::ShowAd() {
    if (disposed_) return;
    RecordCall(Sdk::AudioAd, "ShowAd", {{"unit", number_}});
    showing_ = true;
}

void AudioAdUnit::CloseAd() {
    if (disposed_) return;
    RecordCall(Sdk::AudioAd, "CloseAd", {{"unit", number_}});
    showing_ = false;
}

void AudioAdUnit::DisposeAd() {
    if (disposed_) return;
    RecordCall(Sdk::AudioAd, "DisposeAd", {{"unit", number_}});
    disposed_ = true;
    showing_ = false;
    // Drops the handlers, and whatever they captured, even if someone still holds the unit.
    OnImpression.Clear();
}

std::shared_ptr<AudioAdUnit> AudioAd::CreateAdUnit(AudioAdUnitType type) {
    // Numbers start at 1 and are not reused after DisposeAd; a Reset starts them at 1 again.
    const uint64_t number = St().nextUnit++;
    RecordCall(Sdk::AudioAd, "CreateAdUnit", {{"unit", number}, {"type", AudioAdUnitTypeName(type)}});
    // The caller owns the unit. The shared state keeps no pointer to it, so it goes away with the
    // last shared_ptr.
    return std::make_shared<AudioAdUnit>(type, number);
}

void AudioAd::Initialize(const std::string& apiKey, const std::string& storeId) {
    RecordCall(Sdk::AudioAd, kInitializeCall,
               {{"apiKeyGiven", !apiKey.empty()}, {"storeIdGiven", !storeId.empty()}});
    StandIns::TakeAnswer(Sdk::AudioAd, kInitializeCall, "Finished", [](const Answer& answer) {
        // Only the exact string "Finished" succeeds. Any other string fails with code 1 and the
        // default message; an object also fails, and each field it lacks keeps its default, so
        // {"errorCode": 7} gives code 7 with "Initialization failed".
        bool ok = answer.is_string() && answer.get_ref<const std::string&>() == "Finished";
        int32_t code = 1;
        std::string message = "Initialization failed";
        if (answer.is_object()) {
            code = answer.value("errorCode", code);
            message = answer.value("message", message);
        }
        OnMain([ok, code, message] {
            RecordAnswer(Sdk::AudioAd, kInitializeCall, {{"result", ok ? "Finished" : "Failed"}});
            if (ok) {
                // Set before the event is raised, so a handler that asks IsInitialized or
                // IsAdAvailable already sees the started SDK.
                St().initialized = true;
                RecordEvent(Sdk::AudioAd, "InitializationFinished");
                St().finished.Raise();
            } else {
                RecordEvent(Sdk::AudioAd, "InitializationFailed",
                            {{"errorCode", code}, {"message", message}});
                St().failed.Raise(code, message);
            }
        });
    });
}

bool AudioAd::IsInitialized() {
    return St().initialized;
}

eng::Event<>& AudioAd::InitializationFinished() {
    return St().finished;
}

eng::Event<int32_t, const std::string&>& AudioAd::InitializationFailed() {
    return St().failed;
}

void AudioAd::SetGdprConsent(bool consent) {
    RecordCall(Sdk::AudioAd, "SetGdprConsent", {{"consent", consent}});
    St().gdprConsent = consent;
}

void AudioAd::SetDoNotSell(bool doNotSell, const std::string& privacyString) {
    RecordCall(Sdk::AudioAd, "SetDoNotSell", {{"doNotSell", doNotSell}, {"privacyString", privacyString}});
    St().doNotSell = doNotSell;
    St().privacyString = privacyString;
}

void AudioAd::SetIsChildDirected(bool childDirected) {
    RecordCall(Sdk::AudioAd, "SetIsChildDirected", {{"childDirected", childDirected}});
}

void AudioAd::OnApplicationPause(bool paused) {
    RecordCall(Sdk::AudioAd, "OnApplicationPause", {{"paused", paused}});
}

eng::GameObject* AudioAd::DispatcherObject() {
    // The reference is tested on each ask instead of a made-once flag, so an emptied reference
    // leads to a new object.
    if (St().dispatcher) return St().dispatcher.Get();
    eng::Engine& engine = eng::Engine::Get();
    eng::GameObject* go = engine.CreateObject("AudioAdDispatcher");
    engine.DontDestroyOnLoad(go);
    St().dispatcher = eng::Ref<eng::GameObject>(go);
    return go;
}

void AudioAd::SetAdAvailable(bool available) {
    St().adAvailable = available;
}

void AudioAd::RaiseImpression(AudioAdUnit& unit, const std::string& placementId, double revenue) {
    // A disposed unit gets neither a journal entry nor an event. A unit that is not showing is
    // accepted.
    if (unit.isDisposed()) return;
    AudioAdImpression impression{placementId, unit.type(), revenue};
    RecordEvent(Sdk::AudioAd, "Impression",
                {{"unit", unit.number()},
                 {"placementId", placementId},
                 {"adUnitType", AudioAdUnitTypeName(unit.type())},
                 {"revenue", revenue}});
    // Raised after the journal entry, so whatever the handlers record follows the impression that
    // caused it.
    unit.OnImpression.Raise(impression);
}

bool AudioAd::GdprConsent() {
    return St().gdprConsent;
}

bool AudioAd::DoNotSell() {
    return St().doNotSell;
}

std::string AudioAd::PrivacyString() {
    return St().privacyString;
}

void AudioAd::SetAnswerDelay(double seconds) {
    // Read when an answer arrives, not when Initialize is called, so a change made in between
    // still applies.
    St().delay = seconds;
}

void AudioAd::Reset() {
    // Saved first because State{} puts the epoch back to 1, which could match work still waiting
    // from the first epoch. From epoch 3, the reset state ends up at 4.
    const uint64_t epoch = St().epoch + 1;
    St() = State{};
    St().epoch = epoch;
}

}  // namespace svc
