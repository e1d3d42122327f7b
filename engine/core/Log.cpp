/*
 * Sends each log line to the console and then to the registered sinks, with all state in one
 * process-wide object behind one mutex. A writer holds the mutex until the last sink returns, so a
 * slow sink holds up the other threads that log. LogCapture rests on the same public calls: it
 * notes the console flag, turns it off and adds a sink that stores lines, then undoes both when it
 * is destroyed.
 */
#include "engine/core/Log.h"

#include <cstdio>
#include <memory>
#include <mutex>
#include <utility>

namespace eng {
namespace {

struct SinkEntry {
    int id;
    std::shared_ptr<Log::Sink> sink;  // shared: a line keeps its sinks alive while a sink edits the list
};

struct LogState {
    // Recursive: a sink may write a line of its own.
    std::recursive_mutex mutex;
    std::vector<SinkEntry> sinks;
    int nextId = 1;
    bool console = true;
};

// Built on first use, so code that runs during static initialisation can already log.
LogState& State() {
    static LogState state;
    return state;
}

}  // namespace

const char* LogChannelName(LogChannel channel) {
    switch (channel) {
        case LogChannel::Info: return "info";
        case LogChannel::Warning: return "warning";
        case LogChannel::Error: return "error";
        case LogChannel::Exception: return "exception";
    }
    return "info";
}

void Log::Write(LogChannel channel, std::string_view text) {
    LogState& s = State();
    std::lock_guard lock(s.mutex);
    if (s.console) {
        std::FILE* out = channel == LogChannel::Info ? stdout : stderr;
        // A string_view need not end in a null, so its length goes in as the precision.
        std::fprintf(out, "%.*s\n", static_cast<int>(text.size()), text.data());
    }
    // A sink may add or remove sinks: call the ones present when the line came.
    if (s.sinks.empty()) return;
    if (s.sinks.size() == 1) {
        // The copy keeps the callable alive if the sink removes itself while it runs.
        std::shared_ptr<Log::Sink> only = s.sinks[0].sink;
        (*only)(channel, text);
        return;
    }
    std::vector<std::shared_ptr<Log::Sink>> now;
    now.reserve(s.sinks.size());
    for (const auto& e : s.sinks) now.push_back(e.sink);
    for (const auto& sink : now) (*sink)(channel, text);
}

int Log::AddSink(Sink sink) {
    LogState& s = State();
    std::lock_guard lock(s.mutex);
    int id = s.nextId++;
    s.sinks.push_back({id, std::make_shared<Log::Sink>(std::move(sink))});
    return id;
}

void Log::RemoveSink(int id) {
    // An id that matches no entry is ignored. A sink removed while a line is being delivered can
    // still get that line, because Write calls from its own copies.
    std::lock_guard lock(State().mutex);
    auto& sinks = State().sinks;
    std::erase_if(sinks, [id](const SinkEntry& e) { return e.id == id; });
}

void Log::SetConsoleOutput(bool on) {
    std::lock_guard lock(State().mutex);
    State().console = on;
}

bool Log::ConsoleOutput() {
    std::lock_guard lock(State().mutex);
    return State().console;
}

LogCapture::LogCapture() : hadConsole_(Log::ConsoleOutput()) {
    Log::SetConsoleOutput(false);
    // The sink holds `this`, so it has to be removed before `entries_` goes; the destructor body
    // does that.
    sinkId_ = Log::AddSink([this](LogChannel c, std::string_view t) {
        entries_.push_back({c, std::string(t)});
    });
}

LogCapture::~LogCapture() {
    Log::RemoveSink(sinkId_);
    // Restores the flag found at the start, so nested captures that end in reverse order each put
    // back what they met.
    Log::SetConsoleOutput(hadConsole_);
}

int LogCapture::Count(LogChannel channel, std::string_view text) const {
    int n = 0;
    for (const auto& e : entries_)
        if (e.channel == channel && e.text == text) ++n;
    return n;
}

int LogCapture::CountContaining(std::string_view part) const {
    int n = 0;
    for (const auto& e : entries_)
        if (e.text.find(part) != std::string::npos) ++n;
    return n;
}

}  // namespace eng
