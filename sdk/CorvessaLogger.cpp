#include "sdk/CorvessaLogger.h"

#include <string>
#include <thread>

#include "engine/core/Log.h"
#include "sdk/CorvessaSettings.h"
#include "sdk/SdkState.h"

namespace Vellumark {
namespace {

void Write(int threshold, eng::LogChannel channel, const char* levelTag, std::string_view message) {
    if (CorvessaLogger::CurrentLevel() < threshold) return;
    std::string line;
    line.reserve(32 + message.size());
    line.append(CorvessaLogger::CORVESSA_TAG).append(levelTag).append(" ").append(message);
    eng::Log::Write(channel, line);
}

}  // namespace

int CorvessaLogger::CurrentLevel() {
    SdkState& state = SdkState::Get();
    // Off the main thread only the cache is read; on it, the settings the lookup answers (found now or
    // cached earlier) give the level and refresh the cache.
    if (std::this_thread::get_id() == state.mainThread) {
        if (auto settings = CorvessaSettings::Instance()) {
            const int level = static_cast<int32_t>(settings->logLevel);
            state.cachedLogLevel.store(level, std::memory_order_release);
            return level;
        }
    }
    return state.cachedLogLevel.load(std::memory_order_acquire);
}

void CorvessaLogger::Info(std::string_view message) {
    Write(4, eng::LogChannel::Info, INFO_TAG, message);
}

void CorvessaLogger::Warn(std::string_view message) {
    Write(2, eng::LogChannel::Warning, WARN_TAG, message);
}

void CorvessaLogger::Error(std::string_view message) {
    Write(1, eng::LogChannel::Error, ERROR_TAG, message);
}

}  // namespace Vellumark
