// The authored promotion and splash scenes, played from outside through the headless runner.
#include <algorithm>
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

}  // namespace
