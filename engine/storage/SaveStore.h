#pragma once
#include <exception>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "engine/core/JsonFile.h"
#include "engine/storage/BadCopyStamp.h"

namespace eng {

// The game's save data: bools, ints, floats, strings and lists of small records (JSON objects) by key,
// kept in one JSON file. The file is read on first access; every Save*/Delete* writes it at once,
// atomically. Loads are strict: an int must be an exact 32-bit integer, a float finite, a list an array of
// objects. A key holding something else loads as the default with one warning naming the key, the
// other keys as stored; a file that cannot be read is moved aside whole ("save.json.bad-<date>T<time>")
// with one error line naming the copy, and the data starts on defaults (see JsonObjectFile).
// Not thread-safe.
class SaveStore {
public:
    // Called after each successful write with the key and its new value; a deleted key reports null.
    using SaveObserver = std::function<void(const std::string& key, const nlohmann::json& value)>;

    // Name of the save file inside a data folder.
    static constexpr const char* kFileName = "save.json";

    // Save data kept in `file` (a full path).
    explicit SaveStore(std::filesystem::path file) : file_(std::move(file), "SaveStore", BadCopyStamp) {}
    // Save data kept in `folder`/save.json.
    static SaveStore InFolder(const std::filesystem::path& folder) { return SaveStore(folder / kFileName); }

    // The file the data lives in.
    const std::filesystem::path& File() const { return file_.Path(); }

    // The value stored under `key`, else `def`.
    bool LoadBool(const std::string& key, bool def = false) const;
    int LoadInt(const std::string& key, int def = 0) const;
    float LoadFloat(const std::string& key, float def = 0) const;
    std::string LoadString(const std::string& key, std::string def = "") const;
    // The array of objects stored under `key`, else an empty array.
    nlohmann::json LoadList(const std::string& key) const;
    // The records under `key` decoded with from_json for T. If any record fails to decode, the whole key
    // loads as empty, with one warning.
    template <class T>
    std::vector<T> LoadRecords(const std::string& key) const;

    // Store `value` under `key` (replacing any type) and write the file. False if refused or not written
    // (a value that was accepted is still held for this run). SaveFloat refuses NaN and infinity.
    bool SaveBool(const std::string& key, bool value);
    bool SaveInt(const std::string& key, int value);
    bool SaveFloat(const std::string& key, float value);
    bool SaveString(const std::string& key, const std::string& value);
    // Stores an array of objects; anything else, or a non-finite number inside, is refused with one error.
    bool SaveList(const std::string& key, const nlohmann::json& arrayOfObjects);
    // Stores the records encoded with to_json for T (each must encode as an object).
    template <class T>
    bool SaveRecords(const std::string& key, const std::vector<T>& records);

    // True when `key` holds a value of any type.
    bool HasKey(const std::string& key) const { return file_.Find(key) != nullptr; }
    // Removes `key` and writes the file.
    bool DeleteKey(const std::string& key);
    // Removes every key and writes the file.
    bool DeleteAll();

    // Sets the observer told about each successful write (empty function to stop).
    void SetSaveObserver(SaveObserver observer) { observer_ = std::move(observer); }

private:
    // The stored list, or null when absent or not an array of objects (then warns once).
    const nlohmann::json* FindList(const std::string& key) const;
    bool Store(const std::string& key, nlohmann::json value);

    JsonObjectFile file_;
    SaveObserver observer_;
};

template <class T>
std::vector<T> SaveStore::LoadRecords(const std::string& key) const {
    std::vector<T> records;
    const nlohmann::json* list = FindList(key);
    if (!list) return records;
    records.reserve(list->size());
    size_t index = 0;
    try {
        for (; index < list->size(); ++index) records.push_back((*list)[index].template get<T>());
    } catch (const std::exception& e) {  // from_json may be the game's own code: catch what it throws
        file_.WarnOnce(key, fmt::format("a list of valid records (record {}: {})", index, e.what()));
        records.clear();
    }
    return records;
}

template <class T>
bool SaveStore::SaveRecords(const std::string& key, const std::vector<T>& records) {
    nlohmann::json list = nlohmann::json::array();
    for (const T& record : records) list.push_back(record);
    return SaveList(key, list);
}

}  // namespace eng
