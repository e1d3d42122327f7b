#pragma once
#include <filesystem>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include "engine/storage/Prefs.h"
#include "engine/storage/SaveStore.h"
#include "engine/world/Engine.h"

namespace eng {

// Where an engine keeps its stored preferences and its save data: one folder, one file each. The
// folder is set once by the executable (or a test) before the first use; a process-wide default
// applies to engines made later.
class Storage final : public EngineService {
public:
    explicit Storage(Engine& engine);

    static void SetDefaultFolder(std::filesystem::path folder);
    // Changes the folder; stores already opened are reopened from the new folder.
    void SetFolder(std::filesystem::path folder);
    const std::filesystem::path& folder() const { return folder_; }

    Prefs& prefs();
    SaveStore& save();
    // Sees every save of the save data (kept when the folder changes).
    void SetSaveObserver(SaveStore::SaveObserver observer);
    // Sees every write and delete of the stored preferences (kept when the folder changes).
    void SetPrefsObserver(Prefs::Observer observer);

private:
    std::filesystem::path folder_;
    std::unique_ptr<Prefs> prefs_;
    std::unique_ptr<SaveStore> save_;
    SaveStore::SaveObserver observer_;
    Prefs::Observer prefsObserver_;
};

// The typed save-data interface the game uses: load with a default, save at once, by string key.
// Supported: bool, int, float, std::string, and std::vector<T> of records with nlohmann to/from_json.
struct SaveData {
    template <class T>
    static T Load(const std::string& key, T def) {
        SaveStore& s = Engine::Get().Service<Storage>().save();
        if constexpr (std::is_same_v<T, bool>)
            return s.LoadBool(key, def);
        else if constexpr (std::is_same_v<T, int>)
            return s.LoadInt(key, def);
        else if constexpr (std::is_same_v<T, float>)
            return s.LoadFloat(key, def);
        else if constexpr (std::is_same_v<T, std::string>)
            return s.LoadString(key, std::move(def));
        else
            return s.HasKey(key) ? LoadList<T>(s, key) : def;
    }
    static std::string Load(const std::string& key, const char* def) { return Load<std::string>(key, def); }

    template <class T>
    static bool Save(const std::string& key, const T& value) {
        SaveStore& s = Engine::Get().Service<Storage>().save();
        if constexpr (std::is_same_v<T, bool>)
            return s.SaveBool(key, value);
        else if constexpr (std::is_same_v<T, int>)
            return s.SaveInt(key, value);
        else if constexpr (std::is_same_v<T, float>)
            return s.SaveFloat(key, value);
        else if constexpr (std::is_same_v<T, std::string>)
            return s.SaveString(key, value);
        else
            return s.SaveRecords(key, value);
    }
    static bool Save(const std::string& key, const char* value) { return Save<std::string>(key, value); }

    static bool KeyExists(const std::string& key) {
        return Engine::Get().Service<Storage>().save().HasKey(key);
    }
    static bool DeleteKey(const std::string& key) {
        return Engine::Get().Service<Storage>().save().DeleteKey(key);
    }

private:
    template <class V>
    static V LoadList(SaveStore& s, const std::string& key) {
        return s.LoadRecords<typename V::value_type>(key);
    }
};

// Stored preferences as the game calls them: int, float and string by key.
struct PlayerPrefs {
    static int GetInt(const std::string& key, int def = 0) { return P().GetInt(key, def); }
    static float GetFloat(const std::string& key, float def = 0) { return P().GetFloat(key, def); }
    static std::string GetString(const std::string& key, std::string def = "") {
        return P().GetString(key, std::move(def));
    }
    static void SetInt(const std::string& key, int v) { P().SetInt(key, v); }
    static void SetFloat(const std::string& key, float v) { P().SetFloat(key, v); }
    static void SetString(const std::string& key, const std::string& v) { P().SetString(key, v); }
    static bool HasKey(const std::string& key) { return P().HasKey(key); }
    static void DeleteKey(const std::string& key) { P().DeleteKey(key); }
    static void Save() { P().Save(); }

private:
    static Prefs& P() { return Engine::Get().Service<Storage>().prefs(); }
};

}  // namespace eng
