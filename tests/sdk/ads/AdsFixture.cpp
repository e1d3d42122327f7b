#include "tests/sdk/ads/AdsFixture.h"

#include "engine/assets/Assets.h"
#include "engine/core/Journal.h"
#include "sdk/Sdk.h"
#include "sdk/SdkState.h"

namespace test {

AdsTest::AdsTest(bool withSettings) {
    Vellumark::RegisterSdk();
    Vellumark::SdkState::NewProcess();
    eng::Journal::Clear();
    settings_ = std::make_shared<Vellumark::CorvessaSettings>();
    settings_->logLevel = Vellumark::LogLevel::Info;
    auto& a = settings_->adSettings;
    a.AOS_IS_AdUnitID = "is-main";
    a.AOS_RV_AdUnitID = "rv-main";
    a.AOS_BN_AdUnitID = "bn-main";
    a.AOS_IS_Backup_AdUnitID = "is-backup";
    a.AOS_RV_Backup_AdUnitID = "rv-backup";
    a.AOS_BN_Backup_AdUnitID = "bn-backup";
    // The level tables are built from the id fields, so this has to follow the assignments above;
    // a test that edits an id field later calls it again.
    InitializeIds(0);
    if (withSettings)
        engine().Service<eng::Assets>().AddAt(typeid(Vellumark::CorvessaSettings), "CorvessaSettings",
                                              settings_);
}

AdsTest::~AdsTest() {
    // Runs before the base fixture's destructor, so the SDK state is reset while the engine still
    // exists.
    Vellumark::SdkState::NewProcess();
}

void AdsTest::InitializeIds(int days) {
    settings_->adSettings.InitializeWithDays(days);
}

void AdsTest::EnableHeaderBidding() {
    auto& a = settings_->adSettings;
    a.AOS_APS_AppID = "aps-app";
    a.AOS_APS_IS_SlotID = "aps-is";
    a.AOS_APS_RV_SlotID = "aps-rv";
    a.AOS_APS_BN_SlotID = "aps-bn";
}

std::vector<std::string> AdsTest::Lines() {
    return LinesFrom(0);
}

std::vector<std::string> AdsTest::LinesFrom(size_t from) {
    std::vector<std::string> out;
    const auto& entries = log().Entries();
    for (size_t i = from; i < entries.size(); ++i) out.push_back(entries[i].text);
    return out;
}

std::vector<std::string> AdsTest::InfoLines() {
    static const std::string kInfo = "[CORVESSA][INFO] ";
    std::vector<std::string> out;
    for (const auto& e : log().Entries()) {
        // rfind at position 0 is a prefix test: "[CORVESSA][INFO] Initializing APS" becomes
        // "Initializing APS", a warning stays whole, and engine lines are dropped.
        if (e.text.rfind(kInfo, 0) == 0)
            out.push_back(e.text.substr(kInfo.size()));
        else if (e.text.rfind("[CORVESSA]", 0) == 0)
            out.push_back(e.text);
    }
    return out;
}

std::vector<nlohmann::json> AdsTest::Calls(svc::Sdk sdk) {
    return eng::Journal::Entries(svc::SdkName(sdk));
}

std::vector<std::string> AdsTest::CallNames(svc::Sdk sdk) {
    std::vector<std::string> out;
    for (const auto& e : Calls(sdk)) {
        if (e.contains("call"))
            out.push_back(e["call"].get<std::string>());
        else if (e.contains("answer"))
            out.push_back("answer:" + e["answer"].get<std::string>());
        else if (e.contains("event"))
            out.push_back("event:" + e["event"].get<std::string>());
    }
    return out;
}

int AdsTest::Count(const std::string& line) {
    int n = 0;
    for (const auto& e : log().Entries()) n += e.text == line ? 1 : 0;
    return n;
}

int AdsTest::Count(svc::Sdk sdk, const std::string& call) {
    int n = 0;
    // The contains test comes first because reading a missing key of a const json object is
    // undefined.
    for (const auto& e : Calls(sdk)) n += e.contains("call") && e["call"] == call ? 1 : 0;
    return n;
}

void AdsTest::ClearCalls() {
    eng::Journal::Clear();
}

void AdsTest::Answer(const std::string& call, const nlohmann::json& answer, svc::Sdk sdk) {
    svc::StandIns::Script(sdk, call, answer);
}

}  // namespace test
