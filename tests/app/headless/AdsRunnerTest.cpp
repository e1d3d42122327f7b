// The ads start on the authored Game scene, seen from outside: the headless runner plays a script and
// its journal shows the staged creation against the stand-ins, and the retries and level changes of a
// run whose every load fails.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "tests/support/HeadlessRoad.h"

namespace {

using nlohmann::json;
using test::ExpectNoFault;
namespace fs = std::filesystem;

const fs::path kScripts = fs::path(MS_TEST_FIXTURES_DIR) / "ads";

struct Call {
    int64_t frame;
    std::string sdk;
    json data;
};

class AdsRunnerTest : public ::testing::Test {
protected:
    // Plays the Game scene for `seconds` with a script of the fixtures; the journal's lines.
    std::vector<json> Play(const std::string& script, int seconds) {
        return road_.Journal({.script = test::ReadText(kScripts / script), .frames = seconds * 60});
    }
    // The stand-ins' calls, answers and events on `sdk`'s channel.
    static std::vector<Call> Calls(const std::vector<json>& lines, const std::string& sdk) {
        std::vector<Call> out;
        for (const json& l : lines)
            if (l.contains("call") && l["call"] == sdk)
                out.push_back({l["frame"].get<int64_t>(), sdk, l["data"]});
        return out;
    }
    // The frames of the calls named `name` (of "call" entries), with their ad-unit id.
    static std::vector<std::pair<int64_t, std::string>> Named(const std::vector<Call>& calls,
                                                              const std::string& name) {
        std::vector<std::pair<int64_t, std::string>> out;
        for (const Call& c : calls)
            if (c.data.value("call", "") == name && !c.data.contains("ignored"))
                out.emplace_back(c.frame, c.data.value("adUnitId", ""));
        return out;
    }

    test::HeadlessRoad road_;
};

TEST_F(AdsRunnerTest, TheGameScenesJournalShowsTheStagedCreationAgainstTheStandIns) {
    const auto lines = Play("staged-creation.jsonl", 9);
    ExpectNoFault(lines);
    const auto mediation = Calls(lines, "mediation");
    const auto bids = Calls(lines, "header-bidding");
    const auto inGame = Calls(lines, "in-game-ad");

    // The mediation SDK turns ready at 0.5 s: the script's answer is handed to the main thread and the
    // ready event runs in frame 30's step (the clock then reads 30/60 s), so each pause of 2 s ends in
    // the step of frame 31 + 120. Header bidding, then the banner's pre-bid, whose answer is handled in
    // the next frame.
    ASSERT_GE(bids.size(), 4u);
    EXPECT_EQ(bids[0].frame, 30);
    EXPECT_EQ(bids[0].data, (json{{"call", "Initialize"}, {"appIdGiven", true}}));
    EXPECT_EQ(bids[3].data.value("call", ""), "RequestBannerBid");
    // The first run: every format at Default, so the backup ids. The banner at once, the interstitial
    // 2 s later (its load a frame after its pre-bid), the rewarded ad 2 s after that.
    const auto banner = Named(mediation, "CreateBanner");
    ASSERT_EQ(banner.size(), 1u);
    EXPECT_EQ(banner[0], (std::pair<int64_t, std::string>{31, "placeholder-bn-backup-0001"}));
    EXPECT_EQ(Named(mediation, "ShowBanner").at(0).first, 31);
    const auto inter = Named(mediation, "LoadInterstitial");
    ASSERT_EQ(inter.size(), 1u);
    EXPECT_EQ(inter[0], (std::pair<int64_t, std::string>{151, "placeholder-is-backup-0001"}));
    const auto rewarded = Named(mediation, "LoadRewarded");
    ASSERT_EQ(rewarded.size(), 1u);
    EXPECT_EQ(rewarded[0], (std::pair<int64_t, std::string>{271, "placeholder-rv-backup-0001"}));
    // The audio logo ad after the rewarded ad's pause, the in-game ad after its own, on the main camera,
    // its key never written.
    const auto audio = Calls(lines, "audio-ad");
    ASSERT_GE(audio.size(), 2u);
    EXPECT_EQ(audio[0].frame, 390);
    EXPECT_EQ(audio[1].data, (json{{"call", "Initialize"}, {"apiKeyGiven", true}, {"storeIdGiven", true}}));
    ASSERT_EQ(inGame.size(), 2u);
    EXPECT_EQ(inGame[0].frame, 510);
    EXPECT_EQ(inGame[0].data.value("call", ""), "Init");
    EXPECT_EQ(inGame[0].data["apiKeyGiven"], true);
    EXPECT_EQ(inGame[1].data.value("call", ""), "SetMainCamera");
    for (const json& l : lines) {
        const std::string text = l.dump();
        EXPECT_EQ(text.find("placeholder-in-game-ad-key"), std::string::npos) << text;
        EXPECT_EQ(text.find("placeholder-aps-app"), std::string::npos) << text;
        EXPECT_EQ(text.find("placeholder-audio-ad-key"), std::string::npos) << text;
    }
}

TEST_F(AdsRunnerTest, AScriptThatFailsEveryLoadShowsTheLevelChangesAndTheRetryLadder) {
    const auto lines = Play("fail-every-load.jsonl", 160);
    ExpectNoFault(lines);
    const auto mediation = Calls(lines, "mediation");

    // The interstitial: the backup id fails at Default, the main id follows at once (after its new
    // pre-bid), then the retries wait 25, 50 and 75 s from each failure (a failure lands a frame after
    // its load).
    const auto inter = Named(mediation, "LoadInterstitial");
    ASSERT_EQ(inter.size(), 5u);
    EXPECT_EQ(inter[0].second, "placeholder-is-backup-0001");
    for (size_t i = 1; i < inter.size(); ++i) EXPECT_EQ(inter[i].second, "placeholder-is-main-0001");
    EXPECT_EQ(inter[1].first - inter[0].first, 2);  // failure, then the new pre-bid's answer
    EXPECT_EQ(inter[2].first - inter[1].first, 1 + 25 * 60);
    EXPECT_EQ(inter[3].first - inter[2].first, 1 + 50 * 60);
    EXPECT_EQ(inter[4].first - inter[3].first, 1 + 75 * 60);

    const auto rewarded = Named(mediation, "LoadRewarded");
    ASSERT_EQ(rewarded.size(), 5u);
    EXPECT_EQ(rewarded[0].second, "placeholder-rv-backup-0001");
    EXPECT_EQ(rewarded[4].first - rewarded[3].first, 1 + 75 * 60);

    // The banner: its failure at Default hides and destroys it and makes the main id's; the second
    // failure only logs (nothing more is asked of the SDK).
    EXPECT_EQ(Named(mediation, "CreateBanner"),
              (std::vector<std::pair<int64_t, std::string>>{{31, "placeholder-bn-backup-0001"},
                                                            {33, "placeholder-bn-main-0001"}}));
    EXPECT_EQ(Named(mediation, "DestroyBanner").size(), 1u);
}

}  // namespace
