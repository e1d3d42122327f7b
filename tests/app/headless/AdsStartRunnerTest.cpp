// The road of the ads start-up seen from outside: the headless runner plays the authored Game scene and
// its journal shows the skip offsets, the banner, the consent, the social, attribution and mediation
// starts and, on the mediation's ready event, the staged creation with the audio logo ad, in order, with
// no key or secret anywhere in it.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "tests/support/HeadlessRoad.h"

namespace {

using nlohmann::json;
namespace fs = std::filesystem;

const fs::path kScripts = fs::path(MS_TEST_FIXTURES_DIR) / "ads";

constexpr const char* kSecrets[] = {"placeholder-max-key-ffffffffffffff", "placeholder_22222222",
                                    "placeholder-secret-gggggggggggggg",  "placeholder-audio-ad-key-0001",
                                    "placeholder-in-game-ad-key-0001",    "placeholder-aps-app-0001"};

class AdsStartRunnerTest : public ::testing::Test {
protected:
    AdsStartRunnerTest() {
        setenv("CORVESSA_MAX_KEY", kSecrets[0], 1);
        setenv("CORVESSA_SINGULAR_API_KEY", kSecrets[1], 1);
        setenv("CORVESSA_SINGULAR_SECRET_KEY", kSecrets[2], 1);
    }
    std::vector<json> Play(const std::string& script, int seconds) {
        return road_.Journal({.script = test::ReadText(kScripts / script), .frames = seconds * 60});
    }
    test::HeadlessRoad road_;
};

// The road's steps as "<frame> <channel> <what>", only the ones named.
std::vector<std::string> Road(const std::vector<json>& lines) {
    static const std::vector<std::string> kSteps{"android class",
                                                 "mediation SetHasUserConsent",
                                                 "mediation SetDoNotSell",
                                                 "data-processing SetDataProcessingOptions",
                                                 "social Init",
                                                 "social ActivateApp",
                                                 "attribution Init",
                                                 "attribution RegisterForAdNetworkAttribution",
                                                 "mediation SetSdkKey",
                                                 "mediation InitializeSdk",
                                                 "mediation event:SdkInitialized",
                                                 "header-bidding Initialize",
                                                 "mediation CreateBanner",
                                                 "mediation LoadInterstitial",
                                                 "mediation LoadRewarded",
                                                 "audio-ad CreateAdUnit",
                                                 "audio-ad Initialize",
                                                 "audio-ad event:InitializationFinished",
                                                 "audio-ad SetGdprConsent",
                                                 "in-game-ad Init"};
    std::vector<std::string> out;
    for (const json& l : lines) {
        std::string what;
        if (l.contains("log") && l["text"].get<std::string>().find("Corvessa 3.0.22") != std::string::npos)
            what = "log banner";
        else if (l.contains("call") && l.contains("data")) {
            const json& d = l["data"];
            std::string name = d.contains("call")    ? d["call"].get<std::string>()
                               : d.contains("event") ? "event:" + d["event"].get<std::string>()
                                                     : "";
            const std::string step = l["call"].get<std::string>() + " " + name;
            for (const auto& s : kSteps)
                if (s == step) what = step;
        }
        if (!what.empty()) out.push_back(std::to_string(l["frame"].get<int64_t>()) + " " + what);
    }
    return out;
}

TEST_F(AdsStartRunnerTest, TheGameScenesJournalShowsTheRoadOfTheAdsStartUp) {
    const auto lines = Play("startup.jsonl", 9);
    // Frame 0: the skip offsets (failing: no Java classes here), the banner, the consent, the social,
    // attribution and mediation starts; the social SDK's callback a frame later. The script's ready answer
    // at 0.5 s starts the staged creation: header bidding, then each format and the audio logo ad one
    // pause of 2 s apart (the banner after its pre-bid's answer), the in-game ad after the last pause.
    EXPECT_EQ(Road(lines), (std::vector<std::string>{"0 android class",
                                                     "0 log banner",
                                                     "0 mediation SetHasUserConsent",
                                                     "0 mediation SetDoNotSell",
                                                     "0 data-processing SetDataProcessingOptions",
                                                     "0 social Init",
                                                     "0 attribution Init",
                                                     "0 attribution RegisterForAdNetworkAttribution",
                                                     "0 mediation SetSdkKey",
                                                     "0 mediation InitializeSdk",
                                                     "1 social ActivateApp",
                                                     "30 mediation event:SdkInitialized",
                                                     "30 header-bidding Initialize",
                                                     "31 mediation CreateBanner",
                                                     "151 mediation LoadInterstitial",
                                                     "271 mediation LoadRewarded",
                                                     "390 audio-ad CreateAdUnit",
                                                     "390 audio-ad Initialize",
                                                     "391 audio-ad event:InitializationFinished",
                                                     "391 audio-ad SetGdprConsent",
                                                     "510 in-game-ad Init"}));
    for (const json& l : lines) {
        const std::string text = l.dump();
        for (const char* secret : kSecrets) EXPECT_EQ(text.find(secret), std::string::npos) << text;
    }
    test::ExpectNoFault(lines);
}

}  // namespace
