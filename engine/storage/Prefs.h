#pragma once
#include <filesystem>
#include <functional>
#include <string>

#include "engine/core/JsonFile.h"
#include "engine/storage/BadCopyStamp.h"

namespace eng {

// Player preferences (settings such as volume or the last chosen skin): ints, floats and strings by key,
// kept in one JSON file. The file is read on first access. Every Set/Delete writes the file at once
// (atomically), so nothing is lost if the game is killed; Save() exists for callers that want to be
// explicit. A key holding another type than the one asked for reads as the default, with one warning
// naming the key. A file that cannot be read is moved aside whole ("prefs.json.bad-<date>T<time>") with one
// error line naming the copy, and the prefs start empty (see JsonObjectFile).
// Not thread-safe.
class Prefs {
public:
    // Told about each successful write: the key and its new value, or null when the key was deleted.
    using Observer = std::function<void(const std::string& key, const nlohmann::json& value)>;

    // Name of the prefs file inside a data folder.
    static constexpr const char* kFileName = "prefs.json";

    // Prefs kept in `file` (a full path).
    explicit Prefs(std::filesystem::path file) : file_(std::move(file), "Prefs", BadCopyStamp) {}
    // Prefs kept in `folder`/prefs.json.
    static Prefs InFolder(const std::filesystem::path& folder) { return Prefs(folder / kFileName); }

    // The file the prefs live in.
    const std::filesystem::path& File() const { return file_.Path(); }

    // The int stored under `key`, else `def`.
    int GetInt(const std::string& key, int def = 0) const;
    // The float stored under `key` (a stored int reads as that float), else `def`.
    float GetFloat(const std::string& key, float def = 0) const;
    // The string stored under `key`, else `def`.
    std::string GetString(const std::string& key, std::string def = "") const;

    // Store `value` under `key` (replacing any type) and write the file. False if not written
    // (the value is still held for this run). SetFloat refuses NaN and infinity.
    bool SetInt(const std::string& key, int value);
    bool SetFloat(const std::string& key, float value);
    bool SetString(const std::string& key, const std::string& value);

    // True when `key` holds a value of any type.
    bool HasKey(const std::string& key) const { return file_.Find(key) != nullptr; }
    // Removes `key` and writes the file (the observer hears of keys that were there).
    bool DeleteKey(const std::string& key);
    // Removes every key and writes the file.
    bool DeleteAll();
    // Writes the file now.
    bool Save() { return file_.Write(); }

    // Sets the observer of writes and deletes (empty function to stop).
    void SetObserver(Observer observer) { observer_ = std::move(observer); }

private:
    bool Store(const std::string& key, nlohmann::json value);

    JsonObjectFile file_;
    Observer observer_;
};

}  // namespace eng
