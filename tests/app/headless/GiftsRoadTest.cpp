// The quest's road (and what of the gift boxes' road a script reaches) on the authored Game scene,
// played from outside through the headless runner's script and checked from its journal alone.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/headless/HeadlessRunner.h"
#include "tests/support/TempFolder.h"

namespace {

using nlohmann::json;

class GiftsRoadTest : public ::testing::Test {
protected:
    std::vector<json> Run(const std::string& script, int frames) {
        app::RunnerOptions o;
        o.scene = "Game";
        o.assetsDir = MS_ASSETS_DIR;
        o.dataDir = data_.path();
        o.frames = frames;
        o.script = scripts_.path() / ("run" + std::to_string(runs_++) + ".jsonl");
        test::WriteText(o.script, script);
        app::HeadlessRunner runner(o);
        std::ostringstream out, err;
        EXPECT_EQ(runner.Run(out, err), app::HeadlessRunner::kDone) << err.str();
        std::vector<json> lines;
        std::istringstream in(out.str());
        for (std::string line; std::getline(in, line);) lines.push_back(json::parse(line));
        return lines;
    }
    static std::vector<json> Saves(const std::vector<json>& lines, const std::string& key) {
        std::vector<json> out;
        for (const json& l : lines)
            if (l.contains("save") && l["save"]["key"] == key) out.push_back(l["save"]["value"]);
        return out;
    }
    static std::vector<json> Events(const std::vector<json>& lines, const std::string& name) {
        std::vector<json> out;
        for (const json& l : lines)
            if (l.value("call", "") == "analytics" && l["data"].value("call", "") == "LogEvent" &&
                l["data"].value("name", "") == name)
                out.push_back(l["data"].value("parameters", json::array()));
        return out;
    }
    static std::vector<json> Inspected(const std::vector<json>& lines, const std::string& name) {
        std::vector<json> out;
        for (const json& l : lines)
            if (l.contains("inspect") && l["inspect"]["name"] == name) out.push_back(l["inspect"]);
        return out;
    }

    test::TempFolder data_;
    test::TempFolder scripts_;
    int runs_ = 0;
};

TEST_F(GiftsRoadTest, AQuestIsMetClaimedAndItsCoinsRaiseTheMoneyAsTheyLand) {
    test::WriteText(data_.path() / "save.json", R"({"Money": 1000})");
    // The first bullet meets quest level 0 (one level-1 bullet); the claim sends twenty coins, each
    // paying 1 + 3 when it lands, between 1.1 and 1.35 s later.
    const std::vector<json> lines = Run(R"(
{"frame": 5, "tap": "AddBullet"}
{"frame": 20, "inspect": "QuestText"}
{"frame": 30, "tap": "QuestButton"}
{"frame": 40, "inspect": "QuestText"}
{"frame": 40, "inspect": "MoneyText"}
{"frame": 130, "inspect": "MoneyText"}
)",
                                        140);
    const std::vector<json> quest = Inspected(lines, "QuestText");
    ASSERT_EQ(quest.size(), 2u);
    EXPECT_EQ(quest[0]["text"], "1 / 1");
    EXPECT_EQ(quest[1]["text"], "1 / 5");  // the next quest at once: five level-1 bullets
    EXPECT_EQ(Saves(lines, "QuestLv"), (std::vector<json>{1}));
    EXPECT_EQ(Events(lines, "quest"), (std::vector<json>{json::array({{"Quest", "Quest_1"}})}));
    int clears = 0;
    for (const json& l : lines)
        if (l.value("call", "") == "audio" && l["data"].value("play", "") == "Clear") ++clears;
    EXPECT_EQ(clears, 1);

    // The purchase, then one save per landed coin.
    std::vector<json> money = {900};
    for (int k = 1; k <= 20; ++k) money.push_back(900 + 4 * k);
    EXPECT_EQ(Saves(lines, "Money"), money);
    const std::vector<json> shown = Inspected(lines, "MoneyText");
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[0]["text"], "900");
    EXPECT_EQ(shown[1]["text"], "980");

    // The next run starts at quest level 1.
    const std::vector<json> next = Run(R"({"frame": 2, "inspect": "QuestText"})", 4);
    EXPECT_EQ(Inspected(next, "QuestText").at(0)["text"], "1 / 5");
}

}  // namespace
