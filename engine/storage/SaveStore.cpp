/*
 * Puts typed loads and saves on top of one JSON file object. Scalar loads hand it a converter that
 * decides whether the stored value fits, while lists are checked here, both when loaded and when
 * saved. The save methods end in Store, which writes first and calls the observer only after
 * success.
 */
#include "engine/storage/SaveStore.h"

#include <algorithm>

#include "engine/core/Log.h"

namespace eng {

bool SaveStore::LoadBool(const std::string& key, bool def) const {
    return file_.Read(key, def, JsonAsBool, "a bool");
}

int SaveStore::LoadInt(const std::string& key, int def) const {
    return file_.Read(key, def, JsonAsInt, "a 32-bit integer");
}

float SaveStore::LoadFloat(const std::string& key, float def) const {
    return file_.Read(key, def, JsonAsFloat, "a finite float");
}

std::string SaveStore::LoadString(const std::string& key, std::string def) const {
    return file_.Read(key, std::move(def), JsonAsString, "a string");
}

const nlohmann::json* SaveStore::FindList(const std::string& key) const {
    const nlohmann::json* value = file_.Find(key);
    if (!value) return nullptr;
    // An empty array passes too, because all_of is true for an empty range; it is a valid list
    // with no records.
    if (value->is_array() &&
        std::all_of(value->begin(), value->end(), [](const auto& r) { return r.is_object(); }))
        return value;
    file_.WarnOnce(key, "a list of records");
    return nullptr;
}

nlohmann::json SaveStore::LoadList(const std::string& key) const {
    const nlohmann::json* list = FindList(key);
    // Returns a copy, so the caller can change the result without touching the stored data.
    return list ? *list : nlohmann::json::array();
}

bool SaveStore::Store(const std::string& key, nlohmann::json value) {
    if (!file_.Set(key, std::move(value))) return false;
    // The observer is given the stored value, as `value` itself has been moved from.
    if (observer_) observer_(key, *file_.Find(key));
    return true;
}

bool SaveStore::SaveBool(const std::string& key, bool value) {
    return Store(key, value);
}
bool SaveStore::SaveInt(const std::string& key, int value) {
    return Store(key, value);
}
bool SaveStore::SaveFloat(const std::string& key, float value) {
    return Store(key, JsonFromFloat(value));
}
bool SaveStore::SaveString(const std::string& key, const std::string& value) {
    return Store(key, value);
}

bool SaveStore::SaveList(const std::string& key, const nlohmann::json& arrayOfObjects) {
    // Checked before the copy below, which would recurse through a value nested without bound.
    if (std::string why = JsonObjectFile::Unstorable(arrayOfObjects); !why.empty()) {
        Log::Error(fmt::format("SaveStore: cannot save key '{}': {}", key, why));
        return false;
    }
    // Mirrors the test in FindList, so a list accepted here is also accepted when loaded. For
    // example [{}, 3] is refused because 3 is not an object, and [] is accepted.
    const bool isList = arrayOfObjects.is_array() && std::all_of(arrayOfObjects.begin(), arrayOfObjects.end(),
                                                                 [](const auto& r) { return r.is_object(); });
    if (!isList) {
        Log::Error(fmt::format("SaveStore: cannot save key '{}': not an array of objects", key));
        return false;
    }
    return Store(key, arrayOfObjects);
}

bool SaveStore::DeleteKey(const std::string& key) {
    // Taken before the erase so that deleting an absent key succeeds without a report to the
    // observer.
    const bool present = HasKey(key);
    if (!file_.Erase(key)) return false;
    if (present && observer_) observer_(key, nullptr);
    return true;
}

bool SaveStore::DeleteAll() {
    // Clear leaves nothing to list, so the keys are saved first; without an observer the vector
    // stays empty and the loop below does nothing.
    std::vector<std::string> keys = observer_ ? file_.Keys() : std::vector<std::string>{};
    if (!file_.Clear()) return false;
    for (const std::string& key : keys) observer_(key, nullptr);
    return true;
}

}  // namespace eng
