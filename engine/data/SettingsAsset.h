#pragma once
#include <memory>
#include <string>
#include <utility>

#include "engine/assets/Assets.h"
#include "engine/data/Data.h"
#include "engine/data/Fields.h"

namespace eng {

// Settings assets: records of a registered kind authored as "<Name>.settings.json", e.g.
//   {"kind": "AudioMix", "music": 0.5, "effects": 1.0}
// Every settings kind shares the ending; the "kind" key tells them apart, so a file of another kind
// counts as none for Load<T> (as a wrong kind does for every asset). Fields are read through the
// record's codec: unknown keys and values of the wrong shape are load errors naming the key. Fields
// that name assets are looked up through the current engine's asset resolver (DataService).
inline constexpr const char* kSettingsExtension = ".settings.json";

// Registers T (an Asset) as a settings kind named `kindName`, read member by member by `codec`.
template <class T>
void RegisterSettingsKind(std::string kindName, RecordCodec<T> codec) {
    static_assert(std::is_base_of_v<Asset, T>, "a settings kind is an asset");
    Assets::RegisterKind<T>(kSettingsExtension,
                            [kindName = std::move(kindName), codec = std::move(codec)](
                                const AssetFile& file, std::string& error) -> std::shared_ptr<Object> {
                                try {
                                    nlohmann::json doc = ReadDataFile(file.path);
                                    LoadContext ctx(file.path.generic_string());
                                    if (Engine* engine = Engine::Current())
                                        ctx.SetAssetResolver(engine->Service<DataService>().assetResolver());
                                    if (!doc.is_object())
                                        ctx.Fail("expected an object, got " + detail::Describe(doc));
                                    auto kind = doc.find("kind");
                                    if (kind == doc.end() || !kind->is_string()) {
                                        auto scope = ctx.Key("kind");
                                        ctx.Fail("a settings file names its kind");
                                    }
                                    if (kind->get<std::string>() != kindName) {
                                        error = Assets::kWrongKind;
                                        return nullptr;
                                    }
                                    doc.erase(kind);
                                    auto asset = std::make_shared<T>();
                                    codec.Read(doc, *asset, ctx);
                                    return asset;
                                } catch (const DataError& e) {
                                    error = e.what();
                                    return nullptr;
                                }
                            });
}

}  // namespace eng
