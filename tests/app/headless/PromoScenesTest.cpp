// The authored promotion, splash and SDK test scenes, played from outside through the headless runner.
#include <algorithm>
#include <regex>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "tests/support/HeadlessRoad.h"

namespace {

using nlohmann::json;

// The first frame of a journal line that holds every key and value of `part`, or -1.
int64_t FirstFrame(const std::vector<json>& lines, const json& part) {
    for (const json& l : lines) {
        bool all = true;
        for (auto& [k, v] : part.items())
            if (!l.contains(k) || l[k] != v) all = false;
        if (all) return l["frame"].get<int64_t>();
    }
    return -1;
}

class PromoScenesTest : public ::testing::Test {
protected:
    test::HeadlessRoad road_;
};

// The splash holds the game's load behind its logo, releases it at its fade and the game starts.
TEST_F(PromoScenesTest, SplashHandsOverToTheGame) {
    const auto lines = road_.Journal({.frames = 3 * 60, .scene = "Splash"});
    const int64_t gameStart = FirstFrame(lines, {{"save", {{"key", "Sound"}, {"value", true}}}});
    ASSERT_GE(gameStart, 0) << "the game never started";
    // Released at 1.2 s into the splash animation: frame 72 or just after.
    EXPECT_GE(gameStart, 70);
    EXPECT_LE(gameStart, 80);
    test::ExpectNoFault(lines);
}

// The promotion button plays a clip of the list and a tap on it opens that entry's store page.
TEST_F(PromoScenesTest, CrossPromotionPlaysAClipAndATapOpensItsStorePage) {
    const auto lines = road_.Journal(
        {.script = R"({"frame": 20, "tap": "Click"})", .frames = 40, .seed = 7, .scene = "CrossPromo"});
    bool played = false;
    for (const json& l : lines)
        if (l.value("call", "") == "video" && l["data"].contains("play")) {
            const std::string label = l["data"]["play"].get<std::string>();
            played = played || label.find("Promo") != std::string::npos;
        }
    EXPECT_TRUE(played);
    bool opened = false;
    for (const json& l : lines)
        if (l.value("call", "") == "app" && l["data"].contains("openURL"))
            opened = l["data"]["openURL"].get<std::string>().rfind(
                         "https://play.google.com/store/apps/details?id=com.vellumark.", 0) == 0;
    EXPECT_TRUE(opened);
    test::ExpectNoFault(lines);
}

// The inspection of `name` at script line `line`.
json Inspection(const std::vector<json>& lines, int line) {
    for (const json& l : lines)
        if (l.contains("inspect") && l["inspect"]["line"] == line) return l["inspect"];
    return nullptr;
}

// The calls on `sdk`'s channel named `call`, with their frames.
std::vector<int64_t> CallFrames(const std::vector<json>& lines, const std::string& sdk,
                                const std::string& call) {
    std::vector<int64_t> out;
    for (const json& l : lines)
        if (l.value("call", "") == sdk && l["data"].value("call", "") == call) out.push_back(l["frame"]);
    return out;
}

// The SDK test screen on top of the start-up: it follows the ads as they are made, its buttons drive
// them and the events, and the loading canvas covers a rewarded show until the ad answers.
TEST_F(PromoScenesTest, TheSdkTestScreenDrivesTheAdsTheEventsAndTheDebugger) {
    const auto lines = road_.Journal({.script = R"({"frame": 5, "inspect": "ShowInterstitialLabel"}
{"frame": 5, "inspect": "ShowRewardedButton"}
{"frame": 6, "tap": "ShowRewardedButton"}
{"frame": 10, "tap": "InitializeButton"}
{"frame": 20, "tap": "ClearStageButton"}
{"frame": 30, "tap": "MediationDebuggerButton"}
{"time": 5.0, "inspect": "ShowRewardedLabel"}
{"time": 5.0, "tap": "ShowRewardedButton"}
{"time": 5.5, "inspect": "Cover"}
{"time": 6.0, "sdk": "mediation", "call": "ShowRewarded", "answer": "Rewarded"}
{"time": 6.5, "inspect": "Cover"}
{"time": 7.0, "inspect": "ShowInterstitialLabel"}
{"time": 7.0, "inspect": "ShowInterstitialButton"}
{"time": 8.8, "inspect": "InitializeLabel"}
{"time": 8.8, "inspect": "InitializeButton"}
)",
                                      .frames = 9 * 60,
                                      .scene = "SdkTest"});
    test::ExpectNoFault(lines);
    // Before the ads exist: loading, not pressable, and a tap shows nothing.
    EXPECT_EQ(Inspection(lines, 1)["text"], "Loading Interstitial..");
    EXPECT_EQ(Inspection(lines, 2)["interactable"], false);
    // The start-up has started the ads already: the initialize button is refused.
    EXPECT_EQ(
        FirstFrame(lines, {{"text", "[CORVESSA][WARN] AdsManager is already initializing or initialized!"}}),
        11);
    // Stage 10's clear: the analytics event and the attribution milestone.
    EXPECT_EQ(
        FirstFrame(lines, json::parse(R"({"call": "analytics", "data": {"call": "LogEvent", "name": "Clear",
                                                  "parameters": [["Stage", "Stage 010"]]}})")),
        21);
    EXPECT_EQ(FirstFrame(lines, json::parse(R"({"call": "attribution", "data": {"call": "Event",
                                                  "initialized": true, "name": "Stage_10"}})")),
              21);
    EXPECT_EQ(CallFrames(lines, "mediation", "ShowMediationDebugger"), (std::vector<int64_t>{31}));

    // The rewarded ad is loaded by 5 s; its show waits for the scripted answer behind the canvas.
    EXPECT_EQ(Inspection(lines, 7)["text"], "Show Rewarded");
    const auto shows = CallFrames(lines, "mediation", "ShowRewarded");
    ASSERT_EQ(shows.size(), 1u) << "the early tap on the greyed-out button showed nothing";
    EXPECT_EQ(shows[0], 301);
    EXPECT_EQ(Inspection(lines, 9)["active"], true);
    EXPECT_EQ(Inspection(lines, 11)["active"], false);

    // The closed rewarded ad (at 6 s) started the 30 s interval again: at 7 s 29 s are left.
    const std::string waiting = Inspection(lines, 12)["text"];
    ASSERT_EQ(waiting.rfind("Waiting for ", 0), 0u) << waiting;
    const double left = std::stod(waiting.substr(12));
    EXPECT_GT(left, 28.5);
    EXPECT_LT(left, 29.5);
    EXPECT_TRUE(std::regex_match(waiting, std::regex(R"(Waiting for \d+\.\d\d seconds\.\.)"))) << waiting;
    EXPECT_EQ(Inspection(lines, 13)["interactable"], false);

    // The end of the staged creation greys the initialize button out.
    EXPECT_EQ(Inspection(lines, 14)["text"], "Ads Manager Initialized");
    EXPECT_EQ(Inspection(lines, 15)["interactable"], false);
}

}  // namespace
