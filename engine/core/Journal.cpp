/*
 * Keeps one process-wide list of entries and an optional sink, both guarded by a single mutex that
 * each public call takes. Record stores under the lock but calls the sink after releasing it, so
 * threads recording at once may reach the sink in a different order than the list shows.
 */
#include "engine/core/Journal.h"

#include <memory>
#include <mutex>

namespace eng {
namespace {

struct JournalState {
    std::mutex mutex;
    std::vector<JournalEntry> entries;
    // Shared so Record can call it outside the lock while SetSink replaces it.
    std::shared_ptr<const Journal::Sink> sink;
    bool keep = true;
};

JournalState& State() {
    // Built on first use, so a Record made during another file's static initialisation still finds
    // a constructed mutex and list.
    static JournalState state;
    return state;
}

}  // namespace

void Journal::Record(std::string_view channel, nlohmann::json data) {
    JournalState& s = State();
    std::shared_ptr<const Sink> sink;
    {
        std::lock_guard lock(s.mutex);
        sink = s.sink;
        if (s.keep) {
            if (sink) {
                // Copied, not moved, because the sink below still needs `data` once the lock is
                // gone.
                s.entries.push_back({std::string(channel), data});
            } else {
                s.entries.push_back({std::string(channel), std::move(data)});
                return;
            }
        }
    }
    // The local pointer keeps this sink alive, so a call may still be running after SetSink has
    // replaced or removed it.
    if (sink && *sink) (*sink)(channel, data);
}

void Journal::SetSink(Sink sink) {
    JournalState& s = State();
    std::lock_guard lock(s.mutex);
    if (sink)
        s.sink = std::make_shared<const Sink>(std::move(sink));
    else
        s.sink.reset();
}

bool Journal::Active() {
    JournalState& s = State();
    std::lock_guard lock(s.mutex);
    // Only a hint: another thread may change either setting once the lock is released.
    return s.keep || s.sink;
}

void Journal::SetKeepEntries(bool keep) {
    JournalState& s = State();
    std::lock_guard lock(s.mutex);
    s.keep = keep;
}

std::vector<JournalEntry> Journal::Entries() {
    JournalState& s = State();
    std::lock_guard lock(s.mutex);
    return s.entries;
}

std::vector<nlohmann::json> Journal::Entries(std::string_view channel) {
    JournalState& s = State();
    std::lock_guard lock(s.mutex);
    std::vector<nlohmann::json> out;
    for (const auto& e : s.entries)
        if (e.channel == channel) out.push_back(e.data);
    return out;
}

size_t Journal::Count(std::string_view channel) {
    JournalState& s = State();
    std::lock_guard lock(s.mutex);
    size_t n = 0;
    for (const auto& e : s.entries)
        if (e.channel == channel) ++n;
    return n;
}

void Journal::Clear() {
    JournalState& s = State();
    std::lock_guard lock(s.mutex);
    s.entries.clear();
}

}  // namespace eng
