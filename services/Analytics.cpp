/*
 * Records analytics calls in the journal and runs dependency checks on worker threads. A check
 * hands its continuation to StandIns::TakeAnswer, whose callback turns the answer into a status
 * and starts a thread. That thread journals the status, runs the continuation and raises a
 * counter. The threads, the counter and the wait switch are shared through one process-wide
 * Workers object.
 */
#include "services/Analytics.h"

#include <atomic>
#include <exception>
#include <mutex>
#include <thread>
#include <vector>

#include "engine/core/Log.h"
#include "services/StandIns.h"

namespace svc {
namespace {

// The values DependencyStatusFromName searches. A status left out here would still have a name but
// could not be found by it.
constexpr DependencyStatus kStatuses[] = {
    DependencyStatus::Available,
    DependencyStatus::UnavailableDisabled,
    DependencyStatus::UnavailableInvalid,
    DependencyStatus::UnavailableMissing,
    DependencyStatus::UnavailablePermission,
    DependencyStatus::UnavailableUpdating,
    DependencyStatus::UnavailableUpdateRequired,
    DependencyStatus::UnavailableOther,
};

// The worker threads of the checks. Joined by WaitForWorkers and, at the latest, at process exit.
struct Workers {
    std::mutex mutex;
    std::vector<std::thread> threads;
    std::atomic<int> finished{0};
    std::atomic<bool> waitForAnswers{false};

    // Destroying a std::thread that is still joinable calls std::terminate, so the threads are
    // joined first.
    ~Workers() { JoinAll(); }

    void Start(std::function<void()> work) {
        std::lock_guard lock(mutex);
        threads.emplace_back(std::move(work));
    }
    void JoinAll() {
        // Joined outside the lock: a worker never starts another, but the main thread may start one while
        // earlier ones finish.
        for (;;) {
            // Each pass takes the whole batch under the lock and joins it unlocked. The loop ends
            // only when a pass finds nothing, so threads started during the previous pass are
            // joined too.
            std::vector<std::thread> taken;
            {
                std::lock_guard lock(mutex);
                taken.swap(threads);
            }
            if (taken.empty()) return;
            for (auto& t : taken)
                if (t.joinable()) t.join();
        }
    }
};

Workers& TheWorkers() {
    static Workers w;
    return w;
}

nlohmann::json ParametersJson(const std::vector<AnalyticsParameter>& parameters) {
    nlohmann::json list = nlohmann::json::array();
    // Each pair becomes a two-element array, not an object key, which keeps the order and allows a
    // repeated name.
    for (const auto& [name, value] : parameters) list.push_back({name, value});
    return list;
}

}  // namespace

const char* DependencyStatusName(DependencyStatus status) {
    switch (status) {
        case DependencyStatus::Available: return "Available";
        case DependencyStatus::UnavailableDisabled: return "UnavailableDisabled";
        case DependencyStatus::UnavailableInvalid: return "UnavailableInvalid";
        case DependencyStatus::UnavailableMissing: return "UnavailableMissing";
        case DependencyStatus::UnavailablePermission: return "UnavailablePermission";
        case DependencyStatus::UnavailableUpdating: return "UnavailableUpdating";
        case DependencyStatus::UnavailableUpdateRequired: return "UnavailableUpdateRequired";
        case DependencyStatus::UnavailableOther: return "UnavailableOther";
    }
    // Reached only by a value outside the enumerators, such as one made by a cast.
    return "UnavailableOther";
}

std::optional<DependencyStatus> DependencyStatusFromName(std::string_view name) {
    for (DependencyStatus s : kStatuses)
        if (name == DependencyStatusName(s)) return s;
    return std::nullopt;
}

void Analytics::CheckAndFixDependenciesAsync(std::function<void(DependencyStatus status)> continuation) {
    RecordCall(Sdk::Analytics, kCheckCall);
    // The callbacks below are copyable, so they share one continuation by pointer instead of each
    // copying it and its state.
    auto shared = std::make_shared<std::function<void(DependencyStatus)>>(std::move(continuation));
    StandIns::TakeAnswer(
        Sdk::Analytics, kCheckCall, DependencyStatusName(DependencyStatus::Available),
        [shared](const Answer& answer) {
            // A non-string answer or an unknown name ends up as UnavailableOther, so the
            // continuation still gets a status.
            DependencyStatus status = DependencyStatus::UnavailableOther;
            if (answer.is_string())
                status = DependencyStatusFromName(answer.get_ref<const std::string&>())
                             .value_or(DependencyStatus::UnavailableOther);
            TheWorkers().Start([shared, status] {
                // Recorded first, so the answer stands in the journal before anything the
                // continuation records.
                RecordAnswer(Sdk::Analytics, kCheckCall, {{"status", DependencyStatusName(status)}});
                // An exception leaving a thread's function would call std::terminate. Both
                // handlers stop it here, and the count below rises even after a throw.
                try {
                    if (*shared) (*shared)(status);
                } catch (const std::exception& e) {
                    eng::Log::Exception(e.what());
                } catch (...) {
                    eng::Log::Exception("unknown exception in the dependency check's continuation");
                }
                // The release here pairs with the acquire in finishedChecks: a poller that sees
                // the new count also sees what the continuation wrote.
                TheWorkers().finished.fetch_add(1, std::memory_order_release);
            });
            // Runs on the thread that delivers the answer, which is therefore held until the
            // worker just started, and any other still unjoined, has finished.
            if (TheWorkers().waitForAnswers.load()) TheWorkers().JoinAll();
        });
}

AnalyticsApp Analytics::DefaultInstance() {
    RecordCall(Sdk::Analytics, "DefaultInstance");
    return AnalyticsApp{1, "[DEFAULT]"};
}

void Analytics::LogEvent(std::string_view name) {
    RecordCall(Sdk::Analytics, "LogEvent", {{"name", std::string(name)}});
}

void Analytics::LogEvent(std::string_view name, const std::vector<AnalyticsParameter>& parameters) {
    RecordCall(Sdk::Analytics, "LogEvent",
               {{"name", std::string(name)}, {"parameters", ParametersJson(parameters)}});
}

void Analytics::WaitForWorkers() {
    TheWorkers().JoinAll();
}

int Analytics::finishedChecks() {
    return TheWorkers().finished.load(std::memory_order_acquire);
}

void Analytics::SetWaitForAnswers(bool on) {
    TheWorkers().waitForAnswers.store(on);
}

void Analytics::Reset() {
    // Joined before the count is cleared, because a worker still running would raise it again
    // afterwards.
    TheWorkers().JoinAll();
    TheWorkers().finished.store(0);
    TheWorkers().waitForAnswers.store(false);
}

}  // namespace svc
