#pragma once
#include <cstdint>
#include <memory>
#include <string>

#include "engine/assets/Asset.h"
#include "sdk/ads/AdSettings.h"

namespace Vellumark {

// The threshold of CorvessaLogger, compared as a number: a log call writes when the level is at least
// its own (Info 4, Warn 2, Error 1). A stored value may be any 32-bit number (3 lets warnings and errors
// through, not info lines).
enum class LogLevel : int32_t {
    None = 0,
    Error = 1,
    Warning = 2,
    Info = 4,
};
// The member's name ("None", "Error", "Warning", "Info"), or the number as text for another value.
std::string LogLevelName(LogLevel level);

// The SDK's whole configuration: a settings asset (kind "CorvessaSettings", a ".settings.json" file)
// expected exactly once among the assets, under the resource path "CorvessaSettings". The asset store
// hands out one loaded object per process, so what the SDK changes in it at run time (the ad settings'
// levels and tables) lasts for the process and is never written back to the file. No SDK code keeps a
// copy: each reads Instance() when it needs a value.
class CorvessaSettings : public eng::Asset {
public:
    // The resource path the lookup asks first.
    static constexpr const char* kResourcePath = "CorvessaSettings";

    LogLevel logLevel = LogLevel::Warning;  // threshold of CorvessaLogger
    bool isTestMode = false;                // shown in the start-up banner
    AdSettings adSettings;                  // the ad configuration
    std::string appId;                      // read by nothing

    // The settings asset. On every call (main thread, with a current engine): asks the asset store for
    // every CorvessaSettings under "CorvessaSettings"; when none, writes "NOT found, search all" to the
    // engine's info log and asks under "" (all assets). Exactly one found: caches and returns it.
    // None or several: writes "[CORVESSA][ERROR] Found 0 or multiple CorvessaSettingss in Resources
    // folder. There should only be one." to the engine's error log and returns the cached one (null
    // unless an earlier lookup found exactly one). Both lines go out whatever the log level. Without a
    // current engine, or off the main thread, it queries nothing and returns the cached one.
    static std::shared_ptr<CorvessaSettings> Instance();
    // Instance()'s adSettings, or null without settings. (The SDK reads Instance()->adSettings itself.)
    static AdSettings* CurrentAdSettings();

    // Registers the settings kind with the asset store; once per process (RegisterSdk calls it).
    static void RegisterKind();
};

}  // namespace Vellumark
