#pragma once
#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "engine/world/Routine.h"

// The common layer of the outside-SDK stand-ins: their names, one journal format, scripted answers and
// one reset of all their state.
//
// Journal. Every stand-in records on the journal channel of its SDK's name (SdkName) one JSON object
// per happening, with exactly one of the members "call", "answer" or "event" saying what it is (members
// are written in name order):
//   {"call": "<operation>", ...arguments}     the program called the SDK
//   {"answer": "<operation>", ...result}      the SDK answered a call (on whatever thread it answers)
//   {"event": "<event>", ...arguments}        the SDK raised an event of its own
// Arguments are plain JSON values. A secret or key the program passes is never written as text: the
// stand-in records only whether one was given ({"apiKeyGiven": true}).
//
// Answers. An operation whose outcome the SDK decides (a dependency check, an ad load, a start) asks
// TakeAnswer for it. Answers are scripted per (SDK, operation) and used first in, first out:
//   - a scripted answer waiting in the queue is used at once;
//   - otherwise, while the operation is held (Hold), the caller waits until the next Script for it;
//   - otherwise the stand-in's default answer is used at once.
// The headless runner's script drives the same queue:
//   {"time": 1.0, "sdk": "analytics", "answer": "UnavailableMissing"}
//   {"frame": 0, "sdk": "review", "call": "LaunchReviewFlow", "answer": "LaunchFailed"}
// ("call" may be left out for an SDK's main operation, DefaultCall). The runner holds every operation its
// script answers before the first scene loads, so a scripted answer arrives at its line's frame.
//
// Threads. TakeAnswer's callback runs on the thread that gives the answer: the caller's, or the one
// calling Script for a held operation (the runner's main thread). The stand-in then answers the way its
// SDK does: one that answers on the main thread posts to the engine's queue (ReviewFlow), one that
// answers on a worker starts the worker there (Analytics).
//
// Adding a stand-in: every SDK of the program already has its member in Sdk and its row (name, reset
// function) in the table in StandIns.cpp; give the row the stand-in's reset and add a row per answerable
// operation with the answers it accepts (the first row of an SDK is its main operation). Scripts, the
// runner and the reset then know it; nothing else changes. A new SDK also adds its member here and bumps
// kSdkCount.
namespace svc {

// The outside SDKs that stand-ins replace.
enum class Sdk {
    Analytics,       // events and the dependency check
    Attribution,     // attribution: start, named events, ad revenue
    Mediation,       // ad mediation: interstitial, rewarded and banner ad units
    HeaderBidding,   // pre-bid requests for the mediation's ad units
    AudioAd,         // the audio logo ad
    InGameAd,        // ads placed in the 3D scene
    Social,          // the social SDK's start and app activation
    DataProcessing,  // an ad network's data-processing options
    Review,          // the store's in-app review flow
    Android,         // the bridge to the platform's Java classes
};
inline constexpr size_t kSdkCount = 10;

// The SDK's name: its journal channel and its name in runner scripts ("analytics", "attribution",
// "mediation", "header-bidding", "audio-ad", "in-game-ad", "social", "data-processing", "review",
// "android").
const char* SdkName(Sdk sdk);
// The SDK of a name, or nullopt.
std::optional<Sdk> SdkFromName(std::string_view name);

// Records one journal entry on the SDK's channel: {"call": call, ...fields} (fields: an object, or null).
void RecordCall(Sdk sdk, std::string_view call, nlohmann::json fields = nullptr);
// {"answer": call, ...fields}
void RecordAnswer(Sdk sdk, std::string_view call, nlohmann::json fields = nullptr);
// {"event": event, ...fields}
void RecordEvent(Sdk sdk, std::string_view event, nlohmann::json fields = nullptr);

// A routine that runs `work` after `seconds` of real time (it goes on at time scale 0).
eng::Routine AfterRealSeconds(double seconds, std::function<void()> work);
// Hands `work` to the main thread: the engine's queue runs it next frame, after `delay` real seconds
// more when delay > 0. Dropped when no engine exists.
void PostToMain(std::function<void()> work, double delay);

// An answer as scripted: usually a name ("Available", "LaunchFailed"); an operation may accept objects.
using Answer = nlohmann::json;

// The process-wide registry of scripted answers. Thread-safe; callbacks run outside its lock.
class StandIns {
public:
    using Deliver = std::function<void(const Answer& answer)>;

    // The SDK's main answerable operation, used when a script line names no "call" (empty when the SDK
    // has none).
    static std::string_view DefaultCall(Sdk sdk);
    // Checks a scripted answer against what the operation accepts: "" when accepted, else the reason
    // (an unknown operation, or an answer not among the operation's names).
    static std::string CheckAnswer(Sdk sdk, std::string_view call, const Answer& answer);

    // The answer to the next call of the operation (or, while one waits, to the oldest waiting caller,
    // which is delivered at once on this thread). Not checked: tests may pass anything the stand-in
    // understands.
    static void Script(Sdk sdk, std::string_view call, Answer answer);
    // From now on a call with no scripted answer waits for the next Script instead of taking its default.
    static void Hold(Sdk sdk, std::string_view call);
    // Whether the operation is held.
    static bool IsHeld(Sdk sdk, std::string_view call);

    // For stand-ins: the answer to one call. Calls `deliver` at once (on this thread) with the first
    // scripted answer or, when none is queued and the operation is not held, with `defaultAnswer`;
    // while held and unanswered, keeps `deliver` until the next Script. Returns true when delivered now.
    static bool TakeAnswer(Sdk sdk, std::string_view call, const Answer& defaultAnswer, Deliver deliver);
    // Number of callers waiting for an answer of the operation.
    static size_t Waiting(Sdk sdk, std::string_view call);

    // Forgets the scripted answers, holds and waiting callers of one SDK's operations (never calling them).
    static void Forget(Sdk sdk);

    // A new process for every stand-in: forgets every scripted answer, hold and waiting caller (never
    // calling them), then runs each stand-in's own reset (finishing its worker threads, dropping its
    // scripts). For tests; call it on the main thread with no call in flight elsewhere.
    static void ResetAll();
};

}  // namespace svc
