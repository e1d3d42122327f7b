#pragma once
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include <nlohmann/json.hpp>

namespace eng {

// Writes `content` to `path` so that the file holds either its old or its new content, never a mix:
// writes `path` + ".tmp", flushes it to disk, then renames it over `path`. Creates the folder if missing.
// On failure logs one error line naming the file, removes the temp file and returns false; the old file
// is untouched.
bool WriteFileAtomic(const std::filesystem::path& path, const std::string& content);

// Reads a file whose top-level value must be a JSON object. A missing file gives nullopt and an empty
// `error`; an unreadable, empty, corrupt or truncated file, or another top-level value, gives nullopt and
// the reason in `error`. Logs nothing: the caller knows what the file is for.
std::optional<nlohmann::json> ReadJsonObjectFile(const std::filesystem::path& path, std::string& error);

// Per-user folder for the app's data: $XDG_DATA_HOME/appName, else $HOME/.local/share/appName,
// else appName relative to the working folder.
std::filesystem::path DefaultDataFolder(const std::string& appName);

// `value` as an exact 32-bit int; nullopt for floats (even 2.0), other types and out-of-range numbers.
std::optional<int> JsonAsInt(const nlohmann::json& value);
// `value` as a finite float; integers are accepted, anything else or beyond the float range is nullopt.
std::optional<float> JsonAsFloat(const nlohmann::json& value);
// `value` as a bool; only JSON true and false.
std::optional<bool> JsonAsBool(const nlohmann::json& value);
// `value` as a string; only JSON strings.
std::optional<std::string> JsonAsString(const nlohmann::json& value);

// `value` as a JSON number that prints as the float's shortest decimal (0.1f is written 0.1, not
// 0.100000001490116) and reads back as the same float. NaN and infinity stay non-finite.
nlohmann::json JsonFromFloat(float value);

// A JSON object kept in memory and mirrored to one file: the common core of Prefs and SaveStore.
// The file is read lazily on first use. A missing file starts empty; a bad one starts empty with one
// error line naming the file, and the next write replaces it with a valid file.
// Every change writes the whole file atomically. The in-memory values stay the truth when a write fails.
// Not thread-safe.
class JsonObjectFile {
public:
    // `owner` starts every log line ("Prefs", "SaveStore").
    JsonObjectFile(std::filesystem::path file, std::string owner);

    // The file this mirrors.
    const std::filesystem::path& Path() const { return path_; }

    // The stored value for `key`, or null when absent.
    const nlohmann::json* Find(const std::string& key) const;

    // The value for `key` converted by `convert` (one of the JsonAs* functions). Absent gives `def`;
    // a value `convert` rejects gives `def` and one warning naming the key and `expected`.
    template <class T, class Convert>
    T Read(const std::string& key, T def, Convert convert, std::string_view expected) const {
        const nlohmann::json* value = Find(key);
        if (!value) return def;
        if (std::optional<T> converted = convert(*value)) return std::move(*converted);
        WarnOnce(key, expected);
        return def;
    }

    // Stores `value` under `key` and writes the file. A value holding a non-finite number is refused
    // with one error line (JSON cannot hold it). Returns false when refused or not written.
    bool Set(const std::string& key, nlohmann::json value);

    // Removes `key` and writes the file; true without writing when the key is absent.
    bool Erase(const std::string& key);

    // Removes every key and writes an empty object.
    bool Clear();

    // Writes the current values.
    bool Write() const;

    // Logs "<owner>: key '<key>' in <file> is not <expected>; using the default" as a warning, once per
    // key until the key is set or erased, so a value read every frame does not flood the log.
    void WarnOnce(const std::string& key, std::string_view expected) const;

    // The keys stored, in order.
    std::vector<std::string> Keys() const;

private:
    void EnsureLoaded() const;

    std::filesystem::path path_;
    std::string owner_;
    mutable nlohmann::json values_ = nlohmann::json::object();
    mutable bool loaded_ = false;
    mutable std::unordered_set<std::string> warned_;
};

namespace detail {

// Where a test makes the next WriteFileAtomic stop, as if the process were killed there.
enum class FaultPoint {
    None,
    MidTempWrite,  // half of the content written to the temp file
    BeforeRename,  // temp file complete and synced, not yet renamed
};

// For tests: the next WriteFileAtomic stops at `point`, leaves the temp file behind, logs nothing and
// returns false. Fires once, then resets to None.
void SetAtomicWriteFaultForTests(FaultPoint point);

}  // namespace detail

}  // namespace eng
