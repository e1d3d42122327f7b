#pragma once
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/Journal.h"
#include "engine/core/Log.h"
#include "sdk/CorvessaSettings.h"
#include "sdk/SdkState.h"
#include "services/StandIns.h"
#include "tests/support/EngineFixture.h"

namespace test {

// An engine with a fresh SDK process and one settings asset at level Info: every format has a main id
// ("is-main", "rv-main", "bn-main") and a backup id ("is-backup", ...), no header bidding, no audio or
// in-game ad keys, delay 2 s, interval 30 s. Formats start at the level chosen for `days` (0: Default).
class AdsTest : public EngineTest {
protected:
    // Without `withSettings` no settings asset is registered.
    explicit AdsTest(bool withSettings = true);
    ~AdsTest() override;

    Vellumark::CorvessaSettings& settings() { return *settings_; }
    const std::shared_ptr<Vellumark::CorvessaSettings>& settingsPtr() const { return settings_; }
    Vellumark::AdSettings& ads() { return settings_->adSettings; }
    // Rebuilds the tables and levels from the ids for `days` of retention.
    void InitializeIds(int days = 0);
    // Turns header bidding on for every format (app id and the three slots).
    void EnableHeaderBidding();

    // The SDK's log lines (the "[CORVESSA][...] " prefix kept) and the engine's other lines, in order.
    std::vector<std::string> Lines();
    // SDK log lines with the info prefix removed, only those (warnings and errors keep their prefix).
    std::vector<std::string> InfoLines();
    size_t LineCount() { return log().Entries().size(); }
    // Lines from position `from` on (LineCount() taken before).
    std::vector<std::string> LinesFrom(size_t from);
    // Journal entries of the mediation stand-in (also other SDKs by name).
    static std::vector<nlohmann::json> Calls(svc::Sdk sdk = svc::Sdk::Mediation);
    // The names of the calls (the value of "call", or "answer:<name>" and "event:<name>").
    static std::vector<std::string> CallNames(svc::Sdk sdk = svc::Sdk::Mediation);
    static void ClearCalls();
    // Log lines equal to `line`; journal entries of a stand-in whose "call" is `call`.
    int Count(const std::string& line);
    static int Count(svc::Sdk sdk, const std::string& call);
    // Scripts the answer of a stand-in operation.
    static void Answer(const std::string& call, const nlohmann::json& answer,
                       svc::Sdk sdk = svc::Sdk::Mediation);

    using EngineTest::log;

private:
    std::shared_ptr<Vellumark::CorvessaSettings> settings_;
};

}  // namespace test
