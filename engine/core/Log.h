#pragma once
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace eng {

// The four log channels of the engine.
enum class LogChannel { Info, Warning, Error, Exception };

// Name of a channel as written in journals: "info", "warning", "error", "exception".
const char* LogChannelName(LogChannel channel);

struct LogEntry {
    LogChannel channel;
    std::string text;
};

// The engine log. By default info goes to stdout and the other channels to stderr.
// Sinks added with AddSink see every line; a capture (below) replaces the default output while it lives.
// Safe to write from any thread; lines reach the sinks one at a time.
class Log {
public:
    using Sink = std::function<void(LogChannel, std::string_view)>;

    static void Info(std::string_view text) { Write(LogChannel::Info, text); }
    static void Warning(std::string_view text) { Write(LogChannel::Warning, text); }
    static void Error(std::string_view text) { Write(LogChannel::Error, text); }
    static void Exception(std::string_view text) { Write(LogChannel::Exception, text); }
    static void Write(LogChannel channel, std::string_view text);

    // Adds a sink that sees every line; returns its id for RemoveSink.
    static int AddSink(Sink sink);
    static void RemoveSink(int id);

    // Turns the default stdout/stderr output on or off (the headless runner writes its own journal).
    static void SetConsoleOutput(bool on);
    static bool ConsoleOutput();
};

// Records every log line while it lives and silences the console meanwhile. For tests.
class LogCapture {
public:
    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    const std::vector<LogEntry>& Entries() const { return entries_; }
    // Number of lines on the channel whose text equals `text` exactly.
    int Count(LogChannel channel, std::string_view text) const;
    // Number of lines on any channel whose text contains `part`.
    int CountContaining(std::string_view part) const;
    bool Contains(std::string_view part) const { return CountContaining(part) > 0; }
    void Clear() { entries_.clear(); }

private:
    std::vector<LogEntry> entries_;
    int sinkId_;
    bool hadConsole_;
};

}  // namespace eng
