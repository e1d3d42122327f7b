#include "services/StandIns.h"

#include <array>
#include <deque>
#include <map>
#include <mutex>
#include <utility>
#include <vector>

#include <fmt/format.h>

#include "engine/core/Journal.h"
#include "engine/core/JsonRead.h"
#include "engine/world/Engine.h"
#include "services/Analytics.h"
#include "services/AndroidBridge.h"
#include "services/Attribution.h"
#include "services/AudioAd.h"
#include "services/DataProcessing.h"
#include "services/HeaderBidding.h"
#include "services/InGameAd.h"
#include "services/Mediation.h"
#include "services/MediationSdk.h"
#include "services/Social.h"

namespace svc {
namespace {

// One row per outside SDK: its name and the reset of the stand-in's own state (none when it keeps
// nothing beyond the answers held here).
struct SdkRow {
    Sdk sdk;
    const char* name;
    void (*reset)();
};

// The mediation SDK's ad units and its own start are two stand-ins of one SDK.
void ResetMediation() {
    Mediation::Reset();
    MediationSdk::Reset();
}

// Rows are found by their `sdk` field, so their order only sets the order of resets in ResetAll.
// Rows and kSdkCount must grow together: std::array fills a missing row with zeros, and
// SdkFromName would then compare with a null name.
constexpr std::array<SdkRow, kSdkCount> kSdks{{
    {Sdk::Analytics, "analytics", &Analytics::Reset},
    {Sdk::Attribution, "attribution", &Attribution::Reset},
    {Sdk::Mediation, "mediation", &ResetMediation},
    {Sdk::HeaderBidding, "header-bidding", &HeaderBidding::Reset},
    {Sdk::AudioAd, "audio-ad", &AudioAd::Reset},
    {Sdk::InGameAd, "in-game-ad", &InGameAd::Reset},
    {Sdk::Social, "social", &Social::Reset},
    {Sdk::DataProcessing, "data-processing", &DataProcessing::Reset},
    {Sdk::Review, "review", nullptr},
    {Sdk::Android, "android", &AndroidBridge::ClearClasses},
}};

// One row per answerable operation: the answers it accepts by name. The first row of an SDK is its
// main operation (DefaultCall).
struct AnswerRow {
    Sdk sdk;
    const char* call;
    std::vector<const char*> names;
};

// A mediation load: "Loaded" or the name of the failure's error code.
std::vector<const char*> LoadAnswers() {
    std::vector<const char*> names{"Loaded"};
    for (const char* n : MediationErrorCodeNames()) names.push_back(n);
    return names;
}

const std::vector<AnswerRow>& AnswerRows() {
    // Built on first use, then constant, so FindRow can hand out pointers into it. Row order
    // matters within an SDK: DefaultCall gives "LoadInterstitial" for mediation, and a row placed
    // above that one would change it.
    static const std::vector<AnswerRow> rows{
        {Sdk::Analytics,
         Analytics::kCheckCall,
         {"Available", "UnavailableDisabled", "UnavailableInvalid", "UnavailableMissing",
          "UnavailablePermission", "UnavailableUpdating", "UnavailableUpdateRequired", "UnavailableOther"}},
        {Sdk::Review,
         "RequestReviewFlow",
         {"None", "StoreNotFound", "RequestFailed", "LaunchFailed", "InvalidInfo", "Unknown"}},
        {Sdk::Review,
         "LaunchReviewFlow",
         {"None", "StoreNotFound", "RequestFailed", "LaunchFailed", "InvalidInfo", "Unknown"}},
        {Sdk::Mediation, "LoadInterstitial", LoadAnswers()},
        {Sdk::Mediation, "LoadRewarded", LoadAnswers()},
        {Sdk::Mediation, "CreateBanner", LoadAnswers()},
        {Sdk::Mediation, "ShowInterstitial", {"Closed", "DisplayFailed"}},
        {Sdk::Mediation, "ShowRewarded", {"Rewarded", "Closed", "DisplayFailed"}},
        {Sdk::Mediation, MediationSdk::kInitializeCall, {"Ready", "NeverReady"}},
        {Sdk::AudioAd, AudioAd::kInitializeCall, {"Finished", "Failed"}},
        {Sdk::Social, Social::kInitCall, {"Initialized", "NotInitialized"}},
        {Sdk::HeaderBidding, "RequestVideoBid", {"Success", "Failure"}},
        {Sdk::HeaderBidding, "RequestBannerBid", {"Success", "Failure"}},
    };
    return rows;
}

const AnswerRow* FindRow(Sdk sdk, std::string_view call) {
    for (const auto& row : AnswerRows())
        if (row.sdk == sdk && call == row.call) return &row;
    return nullptr;
}

// At most one of the two queues holds anything: an answer is queued only when no callback waits,
// and a callback waits only when no answer is queued.
struct Operation {
    std::deque<Answer> answers;
    std::deque<StandIns::Deliver> waiting;
    // Once set, it goes away only with the whole entry, through Forget or ResetAll.
    bool held = false;
};

struct Registry {
    std::mutex mutex;
    std::map<std::pair<Sdk, std::string>, Operation, std::less<>> operations;

    // Creates an empty entry on first mention, even for a mere query such as Waiting. Call it with
    // the mutex held.
    Operation& At(Sdk sdk, std::string_view call) { return operations[{sdk, std::string(call)}]; }
};

Registry& Reg() {
    static Registry r;
    return r;
}

void Record(Sdk sdk, const char* what, std::string_view name, nlohmann::json fields) {
    nlohmann::json entry = nlohmann::json::object();
    entry[what] = std::string(name);
    // Anything but an object adds no fields. A field named like `what` would replace the name
    // written above. A "call" named "Init" with an error field becomes {"call": "Init", "error":
    // ...}.
    if (fields.is_object())
        for (auto& [key, value] : fields.items()) entry[key] = std::move(value);
    eng::Journal::Record(SdkName(sdk), std::move(entry));
}

}  // namespace

const char* SdkName(Sdk sdk) {
    for (const auto& row : kSdks)
        if (row.sdk == sdk) return row.name;
    // Unlike SdkFromName, which returns nullopt, an SDK without a row still gets a printable name.
    return "?";
}

std::optional<Sdk> SdkFromName(std::string_view name) {
    for (const auto& row : kSdks)
        if (name == row.name) return row.sdk;
    return std::nullopt;
}

void RecordCall(Sdk sdk, std::string_view call, nlohmann::json fields) {
    Record(sdk, "call", call, std::move(fields));
}

void RecordAnswer(Sdk sdk, std::string_view call, nlohmann::json fields) {
    Record(sdk, "answer", call, std::move(fields));
}

void RecordEvent(Sdk sdk, std::string_view event, nlohmann::json fields) {
    Record(sdk, "event", event, std::move(fields));
}

std::string_view StandIns::DefaultCall(Sdk sdk) {
    for (const auto& row : AnswerRows())
        if (row.sdk == sdk) return row.call;
    // Empty for an SDK with no answerable call, such as attribution.
    return {};
}

// Returns an empty string if the answer is accepted, else a message saying what was expected.
// Script doesn't call this, so a caller who wants names checked must do it beforehand.
std::string StandIns::CheckAnswer(Sdk sdk, std::string_view call, const Answer& answer) {
    const AnswerRow* row = FindRow(sdk, call);
    if (!row) {
        std::string known;
        // The list tells an SDK that takes no answers from a wrong call name: for social and
        // "Start", the message says that it has "Init".
        for (const auto& r : AnswerRows())
            if (r.sdk == sdk) known += fmt::format("{}\"{}\"", known.empty() ? "" : ", ", r.call);
        if (known.empty()) return fmt::format("the {} stand-in takes no scripted answers", SdkName(sdk));
        return fmt::format("the {} stand-in has no answerable call \"{}\" (it has {})", SdkName(sdk), call,
                           known);
    }
    std::string names;
    for (const char* n : row->names) {
        // Only an exact string matches; the names collected so far matter only if none does.
        if (answer.is_string() && answer.get_ref<const std::string&>() == n) return {};
        names += fmt::format("{}\"{}\"", names.empty() ? "" : ", ", n);
    }
    return fmt::format("{} {}: expected one of {}, got {}", SdkName(sdk), row->call, names,
                       eng::JsonPreview(answer));
}

void StandIns::Script(Sdk sdk, std::string_view call, Answer answer) {
    // Moved out under the lock and called after it, because the mutex isn't recursive and a
    // callback that asks for another answer would deadlock.
    Deliver deliver;
    {
        std::lock_guard lock(Reg().mutex);
        Operation& op = Reg().At(sdk, call);
        if (op.waiting.empty()) {
            op.answers.push_back(std::move(answer));
            return;
        }
        // One script releases one callback: with two waiting, the second stays. The hold mark
        // stays as well, so later calls still wait.
        deliver = std::move(op.waiting.front());
        op.waiting.pop_front();
    }
    // Runs on the thread that called Script, before Script returns.
    deliver(answer);
}

// Affects later calls only, and those wait only once the scripted answers are used up.
void StandIns::Hold(Sdk sdk, std::string_view call) {
    std::lock_guard lock(Reg().mutex);
    Reg().At(sdk, call).held = true;
}

bool StandIns::IsHeld(Sdk sdk, std::string_view call) {
    std::lock_guard lock(Reg().mutex);
    return Reg().At(sdk, call).held;
}

// Returns true if the callback has already run by the time this returns, false if it was parked.
// With "Failed" queued on a held call, the first call gets "Failed" and the second waits.
bool StandIns::TakeAnswer(Sdk sdk, std::string_view call, const Answer& defaultAnswer, Deliver deliver) {
    Answer answer;
    {
        std::lock_guard lock(Reg().mutex);
        Operation& op = Reg().At(sdk, call);
        if (!op.answers.empty()) {
            answer = std::move(op.answers.front());
            op.answers.pop_front();
        } else if (op.held) {
            op.waiting.push_back(std::move(deliver));
            return false;
        } else {
            answer = defaultAnswer;
        }
    }
    deliver(answer);
    return true;
}

size_t StandIns::Waiting(Sdk sdk, std::string_view call) {
    std::lock_guard lock(Reg().mutex);
    return Reg().At(sdk, call).waiting.size();
}

// Removes the SDK's scripted answers, hold marks and parked callbacks; those callbacks never run.
void StandIns::Forget(Sdk sdk) {
    // Declared outside the locked block, so the callbacks moved into it are destroyed after the
    // mutex is released.
    std::vector<Operation> dropped;
    {
        std::lock_guard lock(Reg().mutex);
        auto& ops = Reg().operations;
        for (auto it = ops.begin(); it != ops.end();) {
            if (it->first.first == sdk) {
                dropped.push_back(std::move(it->second));
                it = ops.erase(it);
            } else {
                ++it;
            }
        }
    }
}

void StandIns::ResetAll() {
    std::map<std::pair<Sdk, std::string>, Operation, std::less<>> dropped;
    {
        std::lock_guard lock(Reg().mutex);
        dropped.swap(Reg().operations);
    }
    // The waiting callbacks die here, outside the lock (they may hold objects that record on release).
    dropped.clear();
    // Runs without the lock, so a reset may use the functions above. Emptying the queues doesn't
    // stop answers already posted to the engine; the social and mediation start resets cancel
    // theirs by changing their epoch, while review has no reset and its posted answers still
    // complete.
    for (const auto& row : kSdks)
        if (row.reset) row.reset();
}

// Both parameters are taken by value because the coroutine outlives the call; a reference could
// dangle by the time the wait ends.
eng::Routine AfterRealSeconds(double seconds, std::function<void()> work) {
    co_await eng::WaitForSecondsRealtime{static_cast<float>(seconds)};
    work();
}

void PostToMain(std::function<void()> work, double delay) {
    eng::Engine* engine = eng::Engine::Current();
    if (!engine) return;
    // Zero or a negative delay needs no task: the work itself goes into the main-thread queue.
    if (delay <= 0) return engine->Post(std::move(work));
    // The delay starts only when this posted step runs, so the task is started from the
    // main-thread queue and the total wait is slightly longer than `delay`. The engine is looked
    // up again then, and the work is dropped if there is none.
    engine->Post([delay, work = std::move(work)]() mutable {
        if (eng::Engine* e = eng::Engine::Current()) e->StartTask(AfterRealSeconds(delay, std::move(work)));
    });
}

}  // namespace svc
