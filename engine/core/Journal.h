#pragma once
#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

namespace eng {

// One recorded outside-facing call: the channel it belongs to ("audio", "haptics", "review",
// "android", "app", ...) and what was called, as JSON.
struct JournalEntry {
    std::string channel;
    nlohmann::json data;
};

// The process-wide journal of outside-facing calls (sounds played, haptics, store and platform calls).
// Tests read the in-memory list; the headless runner installs a sink and writes every entry out.
// Record is safe from any thread (stand-ins may answer on worker threads); entries keep the order in
// which Record took the lock. Not a per-frame path: each entry allocates.
class Journal {
public:
    using Sink = std::function<void(std::string_view channel, const nlohmann::json& data)>;

    // Appends an entry to the in-memory list (unless turned off) and hands it to the sink, if any.
    // The sink runs outside the journal's lock, on the recording thread; it may itself call Record.
    static void Record(std::string_view channel, nlohmann::json data);

    // Installs the sink that sees every entry from now on; an empty function removes it.
    static void SetSink(Sink sink);

    // Whether entries are kept in memory (default on; a long headless run with a sink may turn it off).
    static void SetKeepEntries(bool keep);
    // Whether a Record now would go anywhere (entries kept, or a sink installed). A busy caller tests it
    // before building an entry.
    static bool Active();

    // A copy of every kept entry, oldest first.
    static std::vector<JournalEntry> Entries();
    // The data of every kept entry on `channel`, oldest first.
    static std::vector<nlohmann::json> Entries(std::string_view channel);
    // Number of kept entries on `channel`.
    static size_t Count(std::string_view channel);
    // Forgets every kept entry (the sink stays).
    static void Clear();
};

}  // namespace eng
