// Stored prefs on any file: they load (or the file is kept aside), read, and write back a readable file.
#include <cstdlib>

#include "engine/storage/Prefs.h"
#include "fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const auto& folder = fuzz::FreshScratch();
    fuzz::WriteFile(folder / eng::Prefs::kFileName, data, size);
    eng::Prefs prefs = eng::Prefs::InFolder(folder);
    for (const char* key : {"volume", "skin", "music"}) {
        prefs.GetInt(key);
        prefs.GetFloat(key);
        prefs.GetString(key);
    }
    if (!prefs.SetString("fuzz", "x")) return 0;
    std::string error;
    if (!eng::ReadJsonObjectFile(prefs.File(), error)) std::abort();
    if (eng::Prefs::InFolder(folder).GetString("fuzz") != "x") std::abort();
    return 0;
}
