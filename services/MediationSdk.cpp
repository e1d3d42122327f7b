/*
 * Imitates the start of the ad mediation SDK on one process-wide state. The setters store a flag
 * and journal the call, while InitializeSdk takes a scripted or default answer and posts it to the
 * main thread. There the answer is recorded and, if it is "Ready", RaiseSdkInitialized runs at
 * once or after the set delay.
 */
#include "services/MediationSdk.h"

#include "engine/world/Engine.h"
#include "services/StandIns.h"

namespace svc {
namespace {

// Main-thread state (the start's answer is handed to the main thread before it changes anything).
struct State {
    uint64_t epoch = 1;  // a reset drops a ready event still on its way
    bool consent = false;
    bool doNotSell = false;
    bool keyGiven = false;
    bool initialized = false;
    double delay = 0;
    eng::Event<const MediationSdkConfiguration&> ready;
};

State& St() {
    static State s;
    return s;
}

}  // namespace

void MediationSdk::SetHasUserConsent(bool consent) {
    RecordCall(Sdk::Mediation, "SetHasUserConsent", {{"consent", consent}});
    St().consent = consent;
}

void MediationSdk::SetDoNotSell(bool doNotSell) {
    RecordCall(Sdk::Mediation, "SetDoNotSell", {{"doNotSell", doNotSell}});
    St().doNotSell = doNotSell;
}

void MediationSdk::SetSdkKey(const std::string& key) {
    RecordCall(Sdk::Mediation, "SetSdkKey", {{"keyGiven", !key.empty()}});
    St().keyGiven = !key.empty();
}

void MediationSdk::InitializeSdk() {
    RecordCall(Sdk::Mediation, kInitializeCall);
    // Taken at the call, because a held answer may arrive long after a Reset.
    const uint64_t epoch = St().epoch;
    StandIns::TakeAnswer(Sdk::Mediation, kInitializeCall, "Ready", [epoch](const Answer& answer) {
        const bool ready = answer.is_string() && answer.get_ref<const std::string&>() == "Ready";
        // This may run on whichever thread supplies the answer, so it only posts and leaves the
        // state alone. Without an engine the answer is dropped.
        eng::Engine* engine = eng::Engine::Current();
        if (!engine) return;
        engine->Post([epoch, ready] {
            if (St().epoch != epoch) return;
            RecordAnswer(Sdk::Mediation, kInitializeCall, {{"result", ready ? "Ready" : "NeverReady"}});
            if (!ready) return;
            // Checked again when it runs, since a Reset can fall within the delay: a start from
            // epoch 1 does nothing once the epoch is 2.
            auto raise = [epoch] {
                if (St().epoch == epoch) RaiseSdkInitialized();
            };
            if (St().delay <= 0) return raise();
            if (eng::Engine* e = eng::Engine::Current()) e->StartTask(AfterRealSeconds(St().delay, raise));
        });
    });
}

bool MediationSdk::IsInitialized() {
    return St().initialized;
}

eng::Event<const MediationSdkConfiguration&>& MediationSdk::SdkInitialized() {
    return St().ready;
}

void MediationSdk::RaiseSdkInitialized() {
    // Set before the event, so handlers already see IsInitialized return true.
    St().initialized = true;
    RecordEvent(Sdk::Mediation, "SdkInitialized");
    St().ready.Raise(MediationSdkConfiguration{});
}

bool MediationSdk::HasUserConsent() {
    return St().consent;
}

bool MediationSdk::DoNotSell() {
    return St().doNotSell;
}

bool MediationSdk::KeyGiven() {
    return St().keyGiven;
}

void MediationSdk::SetReadyDelay(double seconds) {
    St().delay = seconds;
}

void MediationSdk::Reset() {
    // Carried over by hand, because a fresh State would put the epoch back to 1 and callbacks from
    // an earlier start could match it again.
    const uint64_t epoch = St().epoch + 1;
    St() = State{};
    St().epoch = epoch;
}

}  // namespace svc
