#pragma once
#include <cstddef>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include <nlohmann/json.hpp>

namespace eng {

// The largest save or prefs file read or written.
inline constexpr size_t kStoreFileMaxBytes = size_t{8} << 20;
// How many moved-aside copies of an unreadable store file are kept (the newest).
inline constexpr size_t kBadCopiesKept = 3;

// An advisory lock (flock) on a folder, held while it lives: one writer at a time per data folder,
// across processes. Taking it waits for the holder to let go. Holds nothing when the folder cannot be
// opened. Locks of one process on one folder do not nest: take it once.
class FolderLock {
public:
    explicit FolderLock(const std::filesystem::path& folder);
    ~FolderLock();
    FolderLock(const FolderLock&) = delete;
    FolderLock& operator=(const FolderLock&) = delete;
    bool held() const { return fd_ >= 0; }

private:
    int fd_ = -1;
};

// Writes `content` to `path` so that the file holds either its old or its new content, never a mix:
// under the folder's lock, writes a temp file of this process's own ("<path>.tmp.<pid>.<n>"), flushes
// it to disk, then renames it over `path`; temp files left behind by a killed writer are removed.
// Creates the folder if missing. On failure logs one error line naming the file, removes the temp file
// and returns false; the old file is untouched.
bool WriteFileAtomic(const std::filesystem::path& path, const std::string& content);

// Reads a file whose top-level value must be a JSON object, with ParseJson's bounds (`maxBytes` for its
// size). A missing file gives nullopt and an empty `error`; an unreadable, too large, empty, corrupt,
// too deep or truncated file, or another top-level value, gives nullopt and the reason in `error`
// (with the key path where it failed). Logs nothing: the caller knows what the file is for.
std::optional<nlohmann::json> ReadJsonObjectFile(const std::filesystem::path& path, std::string& error,
                                                 size_t maxBytes = kStoreFileMaxBytes);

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
// The file is read lazily on first use. A missing file starts empty. A file that cannot be read
// (unreadable, too large, corrupt, too deep, not an object) is first moved aside whole to
// "<file>.bad-<stamp>" (the newest kBadCopiesKept such copies are kept), with one error line naming the
// copy, and the values start empty; when it cannot be moved aside nothing is written over it.
// Every change writes the whole file atomically under the folder's lock, merged with what other
// processes wrote since: each change replaces only its own key, so writers sharing the folder lose none
// of each other's keys. The in-memory values stay the truth when a write fails, and go to the file with
// the next write. Not thread-safe.
class JsonObjectFile {
public:
    // Names a moved-aside copy: "20261227T181500" (the caller's clock).
    using Stamp = std::function<std::string()>;

    // `owner` starts every log line ("Prefs", "SaveStore"); `stamp` names moved-aside copies.
    JsonObjectFile(std::filesystem::path file, std::string owner, Stamp stamp);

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

    // Why `value` cannot be stored, or empty: a number that is not finite (JSON text cannot hold it), or
    // nesting deeper than a file may be read with. Walks without recursion: check before copying a value
    // from outside, since a copy of a deep value recurses.
    static std::string Unstorable(const nlohmann::json& value);

    // Stores `value` under `key` and writes the file. A value holding a non-finite number or nested
    // deeper than a file may be is refused with one error line. Returns false when refused or not written.
    bool Set(const std::string& key, nlohmann::json value);

    // Removes `key` and writes the file; true without writing when the key is absent.
    bool Erase(const std::string& key);

    // Removes every key and writes an empty object.
    bool Clear();

    // Writes the current values (merged with the file's keys that this one has not changed).
    // Refuses, with one error line, a file larger than kStoreFileMaxBytes: it could not be read back.
    bool Write() const;

    // Logs "<owner>: key '<key>' in <file> is not <expected>; using the default" as a warning, once per
    // key until the key is set or erased, so a value read every frame does not flood the log.
    void WarnOnce(const std::string& key, std::string_view expected) const;

    // The keys stored, in order.
    std::vector<std::string> Keys() const;

private:
    // Identity of the file as last read or written, to tell whether another process replaced it.
    struct Seen {
        unsigned long long device = 0, inode = 0, size = 0;
        long long mtimeNs = 0;
        bool present = false;
        bool operator==(const Seen&) const = default;
    };

    void EnsureLoaded() const;
    // Reads the file (the folder lock held). Missing: empty. Bad: moved aside, empty. False when a bad
    // file could not be moved aside.
    bool ReadLocked(nlohmann::json& into) const;
    // Renames the bad file aside and logs the one line; false (and blocked) when it cannot.
    bool MoveAside(const std::string& reason) const;
    Seen Look() const;

    std::filesystem::path path_;
    std::string owner_;
    Stamp stamp_;
    mutable nlohmann::json values_ = nlohmann::json::object();
    mutable bool loaded_ = false;
    mutable bool blocked_ = false;  // a bad file could not be moved aside: never written over
    mutable Seen seen_;
    // Changes not in the file yet (a write failed): kept over what other processes write.
    mutable std::unordered_set<std::string> dirty_;
    mutable bool clearPending_ = false;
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
