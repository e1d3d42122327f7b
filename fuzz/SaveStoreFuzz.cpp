// The save store on any file: it loads (or keeps the file aside), every key reads without a crash,
// and the file the next save writes always reads back.
#include <cstdlib>

#include "engine/storage/SaveStore.h"
#include "fuzz/FuzzSupport.h"

namespace {

struct Record {
    std::string id;
    int count = 0;
};
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE(Record, id, count)

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const auto& folder = fuzz::FreshScratch();
    fuzz::WriteFile(folder / eng::SaveStore::kFileName, data, size);
    eng::SaveStore store = eng::SaveStore::InFolder(folder);
    for (const std::string& key : {std::string("coins"), std::string("name"), std::string("items")}) {
        store.LoadBool(key);
        store.LoadInt(key);
        store.LoadFloat(key);
        store.LoadString(key);
        store.LoadList(key);
        store.LoadRecords<Record>(key);
    }
    if (!store.SaveInt("fuzz", 1)) return 0;  // a file too large to write back is refused, not written
    std::string error;
    if (!eng::ReadJsonObjectFile(store.File(), error)) std::abort();  // a written save always reads back
    if (eng::SaveStore::InFolder(folder).LoadInt("fuzz") != 1) std::abort();
    return 0;
}
