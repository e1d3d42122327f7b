#include "engine/storage/Prefs.h"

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

bool Prefs::SetInt(const std::string& key, int value) {
    return file_.Set(key, value);
}
bool Prefs::SetFloat(const std::string& key, float value) {
    return file_.Set(key, JsonFromFloat(value));
}
bool Prefs::SetString(const std::string& key, const std::string& value) {
    return file_.Set(key, value);
}

}  // namespace eng
