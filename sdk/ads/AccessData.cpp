/*
 * Builds ad configurations in code, combining fixed values with ids and keys from the
 * AccessPresets asset and the app's identifier from the engine. BackupSetup serves the two mobile
 * platforms and hands every other one to TestSetup. Each call returns a fresh AccessData by value,
 * and fields not assigned keep their defaults.
 */
#include "sdk/ads/AccessData.h"

#include <memory>

#include "engine/assets/Assets.h"
#include "engine/data/SettingsAsset.h"
#include "engine/world/Engine.h"
#include "sdk/CorvessaLogger.h"

namespace Vellumark {
namespace {

// The build's presets, or an empty set without an engine or the asset.
std::shared_ptr<AccessPresets> Presets() {
    eng::Engine* engine = eng::Engine::Current();
    std::shared_ptr<AccessPresets> found;
    if (engine) found = engine->Service<eng::Assets>().Load<AccessPresets>("AccessPresets");
    // Never null, so callers read its fields without a check; a missing asset yields a
    // default-constructed set.
    return found ? found : std::make_shared<AccessPresets>();
}

std::string AppIdentifier() {
    eng::Engine* engine = eng::Engine::Current();
    return engine ? engine->app().identifier : std::string();
}

}  // namespace

const char* RuntimePlatformName(RuntimePlatform platform) {
    switch (platform) {
        case RuntimePlatform::Android: return "Android";
        case RuntimePlatform::IPhonePlayer: return "IPhonePlayer";
        case RuntimePlatform::LinuxPlayer: return "LinuxPlayer";
        case RuntimePlatform::WindowsPlayer: return "WindowsPlayer";
        case RuntimePlatform::OSXPlayer: return "OSXPlayer";
    }
    // Reached only when the value matches none of the cases, so the result is still printable
    // text.
    return "?";
}

void AccessPresets::RegisterKind() {
    using P = AccessPresets;
    // The quoted names are the field names looked up in the asset's data, so renaming one also
    // means changing the asset files.
    eng::RegisterSettingsKind<P>(
        "AccessPresets",
        eng::Record<P>({eng::Member("testAudioAdKey", &P::testAudioAdKey),
                        eng::Member("testStoreId", &P::testStoreId),
                        eng::Member("testInGameAdSandboxKey", &P::testInGameAdSandboxKey),
                        eng::Member("androidBackupInterstitialId", &P::androidBackupInterstitialId),
                        eng::Member("androidBackupBannerId", &P::androidBackupBannerId),
                        eng::Member("androidBackupRewardedId", &P::androidBackupRewardedId),
                        eng::Member("iosBackupInterstitialId", &P::iosBackupInterstitialId),
                        eng::Member("iosBackupBannerId", &P::iosBackupBannerId),
                        eng::Member("iosBackupRewardedId", &P::iosBackupRewardedId)}));
}

// Only the audio key, store id and sandbox key come from the presets. The three ad unit ids are
// fixed placeholder texts, so they are filled even without an asset.
AccessData AccessData::TestSetup() {
    CorvessaLogger::Info("TestSetup");
    auto presets = Presets();
    AccessData d;
    d.BundleId = AppIdentifier();
    d.Platform = 1;
    d.InterstitialInterval = 30;
    d.InterstitialAdUnitId = "InterstitialAdUnitID";
    d.BannerAdUnitId = "BannerAdUnitID";
    d.RewardedAdUnitId = "RewardedAdUnitID";
    d.OdeeoKey = presets->testAudioAdKey;
    d.StoreId = presets->testStoreId;
    d.AdvertySandboxMode = true;
    d.AdvertyKey = presets->testInGameAdSandboxKey;
    return d;
}

AccessData AccessData::BackupSetup(RuntimePlatform platform) {
    CorvessaLogger::Info(std::string("BackupSetup for KT - ") + RuntimePlatformName(platform));
    // LinuxPlayer, for example, logs its name, then "BackupSetup failed", then "TestSetup", and
    // returns the test configuration.
    if (platform != RuntimePlatform::IPhonePlayer && platform != RuntimePlatform::Android) {
        CorvessaLogger::Info("BackupSetup failed");
        return TestSetup();
    }
    auto presets = Presets();
    // Past the check above only two platforms remain, so not iOS means Android in each choice
    // below. A third platform would need more than this flag.
    const bool ios = platform == RuntimePlatform::IPhonePlayer;
    AccessData d;
    d.BundleId = AppIdentifier();
    // Android gets 1, the same number TestSetup uses, and iOS gets 2.
    d.Platform = ios ? 2 : 1;
    d.InterstitialInterval = 30;
    // An id missing from the presets is passed on as it stands; no test id replaces it.
    d.InterstitialAdUnitId = ios ? presets->iosBackupInterstitialId : presets->androidBackupInterstitialId;
    d.BannerAdUnitId = ios ? presets->iosBackupBannerId : presets->androidBackupBannerId;
    d.RewardedAdUnitId = ios ? presets->iosBackupRewardedId : presets->androidBackupRewardedId;
    return d;
}

}  // namespace Vellumark
