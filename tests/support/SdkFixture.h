#pragma once
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/platform/Clock.h"
#include "sdk/CorvessaSettings.h"
#include "tests/support/EngineFixture.h"
#include "tests/support/TempFolder.h"

namespace test {

// A fresh engine with the SDK as in a new process: its state and every stand-in reset, the settings kind
// registered, an empty assets folder of its own (tests place settings with AddSettings), a pinned date
// (clock(), 2026-03-10 09:30) and an empty journal. The state is reset again at the end, so no worker of
// the stand-ins outlives the test.
class SdkTest : public EngineTest {
protected:
    SdkTest();
    ~SdkTest() override;

    eng::FixedClock& clock() { return clock_; }
    // The test's own assets folder (empty at the start).
    const std::filesystem::path& assetsDir() const { return assetsDir_.path(); }

    // A settings asset placed at `resourcePath` (as if loaded from a file there) with `level`.
    std::shared_ptr<Vellumark::CorvessaSettings> AddSettings(
        const std::string& resourcePath = Vellumark::CorvessaSettings::kResourcePath,
        Vellumark::LogLevel level = Vellumark::LogLevel::Warning);

    // The data of every journal entry on an SDK's channel ("analytics", "attribution", ...).
    static std::vector<nlohmann::json> Calls(const std::string& channel);
    // Log lines (any channel) whose text contains `part`.
    int LogCount(const std::string& part) { return log().CountContaining(part); }

private:
    TempFolder assetsDir_;
    eng::FixedClock clock_{eng::DateTime{2026, 3, 10, 9, 30, 0}};
};

}  // namespace test
