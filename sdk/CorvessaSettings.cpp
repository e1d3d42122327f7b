/*
 * Finds the SDK's single settings asset, caches it in SdkState and describes its stored form to
 * the asset store. Instance repeats the asset query on each main-thread call and falls back to the
 * cached object when the result is not exactly one. CorvessaLogger depends on this lookup for its
 * level, so the lookup writes its own lines straight to the engine log.
 */
#include "sdk/CorvessaSettings.h"

#include <thread>

#include "engine/assets/Assets.h"
#include "engine/core/Log.h"
#include "engine/data/SettingsAsset.h"
#include "sdk/SdkState.h"

namespace Vellumark {
namespace {

// A level by member name or as a number (any 32-bit value: the logger compares numbers).
struct LogLevelCodec {
    // A number is cast without a check against the named members, so a stored 3 stays 3. Text goes
    // through the name table instead.
    void Read(const nlohmann::json& j, LogLevel& out, eng::LoadContext& ctx) const {
        if (j.is_number()) {
            int32_t n = 0;
            eng::Codec<int32_t>{}.Read(j, n, ctx);
            out = static_cast<LogLevel>(n);
            return;
        }
        eng::EnumCodec<LogLevel>{{{"None", LogLevel::None},
                                  {"Error", LogLevel::Error},
                                  {"Warning", LogLevel::Warning},
                                  {"Info", LogLevel::Info}}}
            .Read(j, out, ctx);
    }
    void Copy(const LogLevel& src, LogLevel& dst, const eng::CloneMap&) const { dst = src; }
};

constexpr const char* kLookupError =
    "[CORVESSA][ERROR] Found 0 or multiple CorvessaSettingss in Resources folder. There should only be one.";

}  // namespace

std::string LogLevelName(LogLevel level) {
    switch (level) {
        case LogLevel::None: return "None";
        case LogLevel::Error: return "Error";
        case LogLevel::Warning: return "Warning";
        case LogLevel::Info: return "Info";
    }
    // Reached only by values without a name, so 3 gives "3".
    return std::to_string(static_cast<int32_t>(level));
}

std::shared_ptr<CorvessaSettings> CorvessaSettings::Instance() {
    SdkState& state = SdkState::Get();
    eng::Engine* engine = eng::Engine::Current();
    if (!engine || std::this_thread::get_id() != state.mainThread) return state.settingsInstance;
    auto& assets = engine->Service<eng::Assets>();
    auto found = assets.LoadAll<CorvessaSettings>(kResourcePath);
    if (found.empty()) {
        // Going through CorvessaLogger here would call Instance again and recurse without end.
        eng::Log::Info("NOT found, search all");
        found = assets.LoadAll<CorvessaSettings>("");
    }
    // Several assets under the first path do not start the wider search; they end in the error,
    // and the earlier cached object stays.
    if (found.size() == 1) {
        state.settingsInstance = std::move(found.front());
        // The release store pairs with the acquire load in CorvessaLogger::CurrentLevel on other
        // threads.
        state.cachedLogLevel.store(static_cast<int32_t>(state.settingsInstance->logLevel),
                                   std::memory_order_release);
    } else {
        eng::Log::Error(kLookupError);
    }
    return state.settingsInstance;
}

AdSettings* CorvessaSettings::CurrentAdSettings() {
    auto settings = Instance();
    // The pointer is borrowed: the cached shared_ptr in SdkState keeps the object alive after the
    // local one goes, so don't hold it across a later lookup or NewProcess.
    return settings ? &settings->adSettings : nullptr;
}

void CorvessaSettings::RegisterKind() {
    using S = CorvessaSettings;
    eng::RegisterSettingsKind<S>("CorvessaSettings",
                                 eng::Record<S>({
                                     eng::Member("logLevel", &S::logLevel, LogLevelCodec{}),
                                     eng::Member("isTestMode", &S::isTestMode),
                                     eng::Member("adSettings", &S::adSettings, AdSettings::Codec()),
                                     eng::Member("appId", &S::appId),
                                 }));
}

}  // namespace Vellumark
