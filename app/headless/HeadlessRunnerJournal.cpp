/*
 * Turns each event into one line of JSON text and appends it to a borrowed stream, with one mutex
 * guarding both the stream and the line count.
 */
#include "app/headless/HeadlessRunnerJournal.h"

#include <string>

namespace app {

void HeadlessRunnerJournal::Add(int64_t frame, const nlohmann::json& entry) {
    // An insertion-ordered object, so "frame" leads whatever order the entry's members sort in.
    nlohmann::ordered_json line = nlohmann::ordered_json::object();
    line["frame"] = frame;
    if (entry.is_object()) {
        // An entry with its own "frame" member replaces the number set above, though the key keeps
        // its first place.
        for (const auto& [key, value] : entry.items()) line[key] = value;
    } else {
        line["value"] = entry;
    }
    // Formatting happens before the lock, so threads queue only for the write.
    std::string text = line.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
    text += '\n';
    std::lock_guard lock(mutex_);
    out_ << text;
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
