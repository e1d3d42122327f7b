/*
 * Records the chosen options and keeps the latest list under a mutex, so the setter, getter and
 * reset may run on different threads.
 */
#include "services/DataProcessing.h"

#include <mutex>

#include "services/StandIns.h"

namespace svc {
namespace {

std::mutex g_mutex;
// Without a value means never set; an empty list counts as set.
std::optional<std::vector<std::string>> g_options;

}  // namespace

void DataProcessing::SetDataProcessingOptions(const std::vector<std::string>& options) {
    RecordCall(Sdk::DataProcessing, "SetDataProcessingOptions", {{"options", options}});
    std::lock_guard lock(g_mutex);
    g_options = options;
}

std::optional<std::vector<std::string>> DataProcessing::Options() {
    std::lock_guard lock(g_mutex);
    return g_options;
}

void DataProcessing::Reset() {
    std::lock_guard lock(g_mutex);
    g_options.reset();
}

}  // namespace svc
