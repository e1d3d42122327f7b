#pragma once
#include <cstdint>
#include <string>

#include "engine/assets/Asset.h"

namespace Vellumark {

// The platform a preset is made for, as the engine names it.
enum class RuntimePlatform { Android, IPhonePlayer, LinuxPlayer, WindowsPlayer, OSXPlayer };
// "Android", "IPhonePlayer", "LinuxPlayer", "WindowsPlayer", "OSXPlayer".
const char* RuntimePlatformName(RuntimePlatform platform);

// The keys and ids the two presets need, supplied with the build as the settings asset "AccessPresets"
// (kind "AccessPresets"); none are written into the code. Without the asset every value is empty.
class AccessPresets : public eng::Asset {
public:
    std::string testAudioAdKey;          // the test configuration's audio-ad key (GUID form)
    std::string testStoreId;             // its app-store id (ten digits)
    std::string testInGameAdSandboxKey;  // its in-game-ad sandbox key
    std::string androidBackupInterstitialId, androidBackupBannerId, androidBackupRewardedId;
    std::string iosBackupInterstitialId, iosBackupBannerId, iosBackupRewardedId;

    // Registers the settings kind; once per process (RegisterSdk calls it).
    static void RegisterKind();
};

// One ad configuration as a plain record. Two presets build one; nothing in the game calls either.
struct AccessData {
    std::string BundleId;
    int32_t Platform = 0;  // 1 Android, 2 iOS
    int32_t InterstitialInterval = 0;
    std::string InterstitialAdUnitId;
    std::string BannerAdUnitId;
    std::string RewardedAdUnitId;
    std::string OdeeoKey;  // an audio-ad SDK key
    std::string StoreId;   // an app-store id
    bool AdvertySandboxMode = false;
    std::string AdvertyKey;  // an in-game-ad SDK key
    std::string Extra;

    // Info "TestSetup"; the app's identifier, platform 1, interval 30, the placeholder ids
    // "InterstitialAdUnitID", "BannerAdUnitID" and "RewardedAdUnitID", the test keys and store id of the
    // presets, sandbox mode on, no extra.
    static AccessData TestSetup();
    // Info "BackupSetup for KT - " + the platform's name. iOS: platform 2 with the iOS backup ids;
    // Android: platform 1 with the Android backup ids; both with the app's identifier, interval 30, empty
    // keys, store id and extra, sandbox off. Any other platform: Info "BackupSetup failed" and TestSetup.
    static AccessData BackupSetup(RuntimePlatform platform);
};

}  // namespace Vellumark
