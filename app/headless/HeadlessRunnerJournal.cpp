#include "app/headless/HeadlessRunnerJournal.h"

#include <string>

namespace app {
namespace {

std::string Dump(const nlohmann::json& value) {
    return value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

}  // namespace

void HeadlessRunnerJournal::Add(int64_t frame, const nlohmann::json& entry) {
    // Built by hand so "frame" leads whatever order the entry's members sort in.
    std::string line = "{\"frame\":" + std::to_string(frame);
    if (entry.is_object()) {
        for (const auto& [key, value] : entry.items()) line += "," + Dump(key) + ":" + Dump(value);
    } else {
        line += ",\"value\":" + Dump(entry);
    }
    line += "}\n";
    std::lock_guard lock(mutex_);
    out_ << line;
    ++lines_;
}

size_t HeadlessRunnerJournal::lineCount() const {
    std::lock_guard lock(mutex_);
    return lines_;
}

bool HeadlessRunnerJournal::Flush() {
    std::lock_guard lock(mutex_);
    out_.flush();
    return !out_.fail();
}

bool HeadlessRunnerJournal::ok() const {
    std::lock_guard lock(mutex_);
    return !out_.fail();
}

}  // namespace app
