/*
 * Reads pass a key, a default and a converter for the wanted type to the JSON file object, while
 * the setters all go through Store, so the observer hears only of writes that succeeded.
 */
#include "engine/storage/Prefs.h"

#include <vector>

namespace eng {

int Prefs::GetInt(const std::string& key, int def) const {
    return file_.Read(key, def, JsonAsInt, "an int");
}

float Prefs::GetFloat(const std::string& key, float def) const {
    return file_.Read(key, def, JsonAsFloat, "a float");
}

std::string Prefs::GetString(const std::string& key, std::string def) const {
    return file_.Read(key, std::move(def), JsonAsString, "a string");
}

bool Prefs::Store(const std::string& key, nlohmann::json value) {
    if (!file_.Set(key, std::move(value))) return false;
    // Looked up again because `value` was moved into the file object above.
    if (observer_) observer_(key, *file_.Find(key));
    return true;
}

bool Prefs::SetInt(const std::string& key, int value) {
    return Store(key, value);
}
bool Prefs::SetFloat(const std::string& key, float value) {
    return Store(key, JsonFromFloat(value));
}
bool Prefs::SetString(const std::string& key, const std::string& value) {
    return Store(key, value);
}

bool Prefs::DeleteKey(const std::string& key) {
    // Asked before the erase, since afterwards the key is gone either way.
    const bool present = HasKey(key);
    if (!file_.Erase(key)) return false;
    if (present && observer_) observer_(key, nullptr);
    return true;
}

bool Prefs::DeleteAll() {
    // The keys are copied before Clear drops them, and only when there is an observer to tell.
    std::vector<std::string> keys = observer_ ? file_.Keys() : std::vector<std::string>{};
    if (!file_.Clear()) return false;
    for (const std::string& key : keys) observer_(key, nullptr);
    return true;
}

}  // namespace eng
