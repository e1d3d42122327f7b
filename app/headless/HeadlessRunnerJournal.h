#pragma once
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <ostream>

#include <nlohmann/json.hpp>

namespace app {

// The headless run's journal: JSON lines, one event each, "frame" first:
//   {"frame":12,"log":"info","text":"..."}     {"frame":10,"input":{...}}
//   {"frame":40,"save":{"key":"Money","value":120}}   {"frame":7,"call":"audio","data":{...}}
//   {"frame":9,"prefs":{"key":"Volume","value":3}}   (a deleted key, saved or prefs: "value":null)
//   {"frame":50,"inspect":{"line":4,"name":"MoneyText","active":true,...}}
// Safe to use from any thread (outside SDK stand-ins may record from their workers).
class HeadlessRunnerJournal {
public:
    explicit HeadlessRunnerJournal(std::ostream& out) : out_(out) {}

    // Writes one line: {"frame":frame, then the members of `entry` in its order}. An entry that is not
    // an object is written under "value". Text that is not valid UTF-8 is written with replacement
    // characters rather than dropped.
    void Add(int64_t frame, const nlohmann::json& entry);

    // Lines written so far.
    size_t lineCount() const;
    // Pushes the lines written so far to the stream's destination. False once any write or flush has
    // failed (a full disk, a closed pipe): the journal is then incomplete.
    bool Flush();
    // False once a write or flush has failed.
    bool ok() const;

private:
    mutable std::mutex mutex_;
    std::ostream& out_;
    size_t lines_ = 0;
};

}  // namespace app
