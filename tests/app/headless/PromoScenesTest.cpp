// The authored promotion and splash scenes, played from outside through the headless runner.
#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "app/headless/HeadlessRunner.h"
#include "tests/support/TempFolder.h"

namespace {

using nlohmann::json;

std::vector<json> Lines(const std::string& journal) {
    std::vector<json> out;
    std::istringstream in(journal);
    std::string line;
    while (std::getline(in, line)) out.push_back(json::parse(line));
    return out;
}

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

void ExpectNoErrors(const std::vector<json>& lines) {
    for (const json& l : lines)
        if (l.contains("log")) {
            EXPECT_NE(l["log"], "error") << l.dump();
            EXPECT_NE(l["log"], "exception") << l.dump();
        }
}

class PromoScenesTest : public ::testing::Test {
protected:
    std::vector<json> Run(std::vector<std::string> args) {
        args.push_back("--data");
        args.push_back(data_.path().string());
        std::ostringstream out, err;
        EXPECT_EQ(app::RunHeadless(args, out, err), 0) << err.str();
        return Lines(out.str());
    }
    std::string WriteScript(const std::string& text) {
        auto p = scripts_.path() / "input.jsonl";
        test::WriteText(p, text);
        return p.string();
    }
    test::TempFolder data_;
    test::TempFolder scripts_;
};

// The splash holds the game's load behind its logo, releases it at its fade and the game starts.
TEST_F(PromoScenesTest, SplashHandsOverToTheGame) {
    const auto lines = Run({"Splash", "--seconds", "3"});
    const int64_t gameStart = FirstFrame(lines, {{"save", {{"key", "Sound"}, {"value", true}}}});
    ASSERT_GE(gameStart, 0) << "the game never started";
    // Released at 1.2 s into the splash animation: frame 72 or just after.
    EXPECT_GE(gameStart, 70);
    EXPECT_LE(gameStart, 80);
    ExpectNoErrors(lines);
}

// The promotion button plays a clip of the list and a tap on it opens that entry's store page.
TEST_F(PromoScenesTest, CrossPromotionPlaysAClipAndATapOpensItsStorePage) {
    const auto lines = Run({"CrossPromo", "--frames", "40", "--seed", "7", "--script",
                            WriteScript(R"({"frame": 20, "tap": "Click"})")});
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
    ExpectNoErrors(lines);
}

}  // namespace
