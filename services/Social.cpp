/*
 * Imitates the social SDK's start using process-wide atomics and the journal. Init takes its
 * answer through StandIns and posts a callback that sets the started flag and then calls the
 * caller back. Reset advances the epoch, which cancels callbacks still on their way.
 */
#include "services/Social.h"

#include <atomic>
#include <stdexcept>

#include "engine/world/Engine.h"
#include "services/StandIns.h"

namespace svc {
namespace {

constexpr const char* kFailure = "The social SDK failed (scripted)";

std::atomic<bool> g_initialized{false};
std::atomic<bool> g_failing{false};
std::atomic<uint64_t> g_epoch{1};

// Journals the call together with its error before throwing, so a failed call leaves one entry.
void Fail(const char* call) {
    RecordCall(Sdk::Social, call, {{"error", kFailure}});
    throw std::runtime_error(kFailure);
}

}  // namespace

bool Social::IsInitialized() {
    RecordCall(Sdk::Social, "IsInitialized", {{"result", g_initialized.load()}});
    return g_initialized;
}

void Social::Init(std::function<void()> onInitComplete) {
    // Tested first, so a failing Init uses up no scripted answer and its callback is never kept.
    if (g_failing) Fail(kInitCall);
    RecordCall(Sdk::Social, kInitCall);
    const uint64_t epoch = g_epoch;
    StandIns::TakeAnswer(Sdk::Social, kInitCall, "Initialized",
                         [epoch, done = std::move(onInitComplete)](const Answer& answer) {
                             const bool started =
                                 answer.is_string() && answer.get_ref<const std::string&>() == "Initialized";
                             eng::Engine* engine = eng::Engine::Current();
                             if (!engine) return;
                             engine->Post([epoch, started, done] {
                                 if (g_epoch != epoch) return;
                                 RecordAnswer(Sdk::Social, kInitCall,
                                              {{"result", started ? "Initialized" : "NotInitialized"}});
                                 // Set before the callback, which can then read the outcome.
                                 // "NotInitialized" leaves the flag as it was and still calls
                                 // back.
                                 if (started) g_initialized = true;
                                 if (done) done();
                             });
                         });
}

void Social::ActivateApp() {
    if (g_failing) Fail("ActivateApp");
    RecordCall(Sdk::Social, "ActivateApp");
}

void Social::SetInitialized(bool initialized) {
    g_initialized = initialized;
}

void Social::SetFailing(bool failing) {
    g_failing = failing;
}

void Social::Reset() {
    g_initialized = false;
    g_failing = false;
    // An Init made in epoch 1 finds 2 here and neither records its answer nor calls back.
    ++g_epoch;
}

}  // namespace svc
