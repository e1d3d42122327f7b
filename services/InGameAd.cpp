/*
 * Records calls to the in-game ad service in the journal and keeps a small process-wide state
 * beside them: whether the service is running and how often it was started. Init turns its
 * arguments into one record before it touches the state. Terminate clears the running flag but
 * keeps the count, while Reset puts both back to their defaults. No order of calls is enforced
 * here.
 */
#include "services/InGameAd.h"

#include "engine/render/Camera.h"
#include "engine/world/GameObject.h"
#include "services/StandIns.h"

namespace svc {
namespace {

constexpr Sdk kSdk = Sdk::InGameAd;

struct State {
    bool initialized = false;
    int inits = 0;
};

// A function-local static is built on first use, so it does not depend on the initialization order
// of other globals.
State& St() {
    static State s;
    return s;
}

const char* AgeName(InGameAgeSegment a) {
    switch (a) {
        case InGameAgeSegment::Unknown: return "Unknown";
        case InGameAgeSegment::Under18: return "Under18";
        case InGameAgeSegment::From18To24: return "From18To24";
        case InGameAgeSegment::From25To34: return "From25To34";
        case InGameAgeSegment::From35To44: return "From35To44";
        case InGameAgeSegment::From45To54: return "From45To54";
        case InGameAgeSegment::Over55: return "Over55";
    }
    // Reached only by a value outside the enumerators. With no default label, the compiler can
    // warn when a new enumerator lacks a case.
    return "?";
}

const char* GenderName(InGameGender g) {
    switch (g) {
        case InGameGender::Unknown: return "Unknown";
        case InGameGender::Male: return "Male";
        case InGameGender::Female: return "Female";
        case InGameGender::Other: return "Other";
    }
    return "?";
}

}  // namespace

void InGameAd::Init(std::string_view apiKey, InGamePlatform platform, bool restrictUserData,
                    const InGameUserData& userData, const std::vector<std::string>& features) {
    RecordCall(kSdk, "Init",
               {{"apiKeyGiven", !apiKey.empty()},
                {"platform", platform == InGamePlatform::Mobile ? "Mobile" : "Standalone"},
                {"restrictUserData", restrictUserData},
                {"userData",
                 {{"ageSegment", AgeName(userData.ageSegment)}, {"gender", GenderName(userData.gender)}}},
                {"features", features}});
    St().initialized = true;
    // Counts repeated starts too: Init, Init, Terminate leaves IsInitialized false and InitCount
    // 2.
    ++St().inits;
}

void InGameAd::SetMainCamera(const eng::Camera* camera) {
    // Starts as JSON null, so a missing camera stays distinct from one with an empty name.
    nlohmann::json name = nullptr;
    if (camera) name = camera->gameObject().Name();
    RecordCall(kSdk, "SetMainCamera", {{"camera", name}});
}

void InGameAd::Terminate() {
    RecordCall(kSdk, "Terminate");
    St().initialized = false;
}

bool InGameAd::IsInitialized() {
    return St().initialized;
}

int InGameAd::InitCount() {
    return St().inits;
}

void InGameAd::Reset() {
    St() = State{};
}

}  // namespace svc
