/*
 * Resolves each key at the moment it is asked for, through one shared Lookup that tries the
 * environment before the settings asset. Nothing is cached here, so a changed variable is seen by
 * the next call.
 */
#include "sdk/Keys.h"

#include <cstdlib>
#include <memory>

#include "engine/assets/Assets.h"
#include "engine/data/SettingsAsset.h"
#include "engine/world/Engine.h"

namespace Vellumark {
namespace {

constexpr const char* kAssetName = "CorvessaKeys";

// The member pointer picks which string of the asset answers, so all three getters share the same
// order of sources.
std::string Lookup(const char* name, std::string KeysAsset::*field) {
    // A variable set to an empty text counts as unset and falls through to the asset.
    if (const char* value = std::getenv(name); value && *value) return value;
    eng::Engine* engine = eng::Engine::Current();
    if (!engine) return {};
    auto& assets = engine->Service<eng::Assets>();
    // Asking first lets a build without the asset get an empty key without attempting a load.
    if (!assets.Exists(typeid(KeysAsset), kAssetName)) return {};
    std::shared_ptr<KeysAsset> keys = assets.Load<KeysAsset>(kAssetName);
    return keys ? (*keys).*field : std::string();
}

}  // namespace

std::string Keys::CORVESSA_MAX_KEY() {
    return Lookup("CORVESSA_MAX_KEY", &KeysAsset::CORVESSA_MAX_KEY);
}

std::string Keys::CORVESSA_SINGULAR_API_KEY() {
    return Lookup("CORVESSA_SINGULAR_API_KEY", &KeysAsset::CORVESSA_SINGULAR_API_KEY);
}

std::string Keys::CORVESSA_SINGULAR_SECRET_KEY() {
    return Lookup("CORVESSA_SINGULAR_SECRET_KEY", &KeysAsset::CORVESSA_SINGULAR_SECRET_KEY);
}

void Keys::RegisterKind() {
    using K = KeysAsset;
    eng::RegisterSettingsKind<K>(
        kAssetName,
        eng::Record<K>({eng::Member("CORVESSA_MAX_KEY", &K::CORVESSA_MAX_KEY),
                        eng::Member("CORVESSA_SINGULAR_API_KEY", &K::CORVESSA_SINGULAR_API_KEY),
                        eng::Member("CORVESSA_SINGULAR_SECRET_KEY", &K::CORVESSA_SINGULAR_SECRET_KEY)}));
}

}  // namespace Vellumark
