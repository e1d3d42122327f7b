#pragma once
#include <string_view>

namespace Vellumark {

// The SDK's log lines, written to the engine's log channels when the settings' logLevel lets them
// through: "[CORVESSA][INFO] " + message on the info channel (level 4 and above), "[CORVESSA][WARN] "
// on the warning channel (2 and above), "[CORVESSA][ERROR] " on the error channel (1 and above).
//
// On the main thread each call runs the settings lookup (CorvessaSettings::Instance) and caches the
// level it finds; without settings it uses the cached level. Off the main thread (the analytics check's
// worker) it never queries the assets: it reads the level cached atomically by the last main-thread
// lookup, Warning when none ever found settings. A call never fails for missing settings.
class CorvessaLogger {
public:
    static constexpr const char* CORVESSA_TAG = "[CORVESSA]";
    static constexpr const char* ERROR_TAG = "[ERROR]";
    static constexpr const char* WARN_TAG = "[WARN]";
    static constexpr const char* INFO_TAG = "[INFO]";

    static void Info(std::string_view message);
    static void Warn(std::string_view message);
    static void Error(std::string_view message);

    // The level a call made now on this thread would use (runs the lookup on the main thread).
    static int CurrentLevel();
};

}  // namespace Vellumark
