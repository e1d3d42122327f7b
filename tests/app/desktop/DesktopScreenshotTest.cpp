// Runs the desktop player in a real window under a private X server (Xvfb, Mesa's software renderer)
// and checks its screenshots. Skips only where Xvfb cannot be started.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/desktop/DesktopOptions.h"
#include "app/desktop/render/PngImage.h"
#include "tests/app/desktop/Screenshot.h"
#include "tests/support/HeadlessRoad.h"
#include "tests/support/TempFolder.h"

namespace {

namespace fs = std::filesystem;
using desktop::RgbaImage;
using namespace screenshot;

const fs::path kFixtureAssets = fs::path(MS_TEST_FIXTURES_DIR) / "desktop";

TEST_F(DesktopScreenshotTest, DrawsTheFixtureSceneAndItsUiWhereTheyStand) {
    // A press held on the button from frame 5: it shows its pressed tint when the screenshot is taken.
    PlayerRun run;
    RgbaImage shot = Shoot({"Fixture", "--assets", kFixtureAssets.string(), "--frames", "20", "--stats"},
                           "{\"frame\": 5, \"pointer\": \"down\", \"x\": 490, \"y\": 480}\n", &run);
    ASSERT_EQ(shot.width, 540);
    ASSERT_EQ(shot.height, 960);
    const Rgb background{26, 26, 31}, red{255, 0, 0}, blue{0, 0, 255}, green{0, 255, 0}, yellow{255, 255, 0},
        magenta{255, 0, 255}, cyan{0, 255, 255}, white{255, 255, 255}, black{0, 0, 0};

    ExpectColor(shot, 5, 480, background);
    // The unlit red cube in the middle, with its black "42" label on its face.
    ExpectColor(shot, 140, 350, red);
    ExpectColor(shot, 400, 610, red);
    EXPECT_GT(Count(shot, 170, 400, 370, 560, [&](Rgb c) { return Near(c, black, 40); }), 2000);
    // The lit green sphere: green, brighter on the side facing the light (up and to the left).
    const Rgb sphereLit = At(shot, 105, 185), sphereShade = At(shot, 140, 245);
    EXPECT_GT(sphereLit.g, 120);
    EXPECT_LT(sphereLit.r, sphereLit.g / 2);
    EXPECT_GT(sphereLit.g, sphereShade.g + 30);
    // The textured quad and the UI picture: cyan top-left and bottom-right, white elsewhere.
    ExpectColor(shot, 385, 185, cyan);
    ExpectColor(shot, 455, 185, white);
    ExpectColor(shot, 385, 245, white);
    ExpectColor(shot, 465, 885, cyan);
    ExpectColor(shot, 515, 885, white);
    ExpectColor(shot, 70, 380, Rgb{255, 128, 0});  // the world-space canvas's image
    ExpectColor(shot, 250, 760, cyan);             // the sprite renderer's
    ExpectColor(shot, 290, 760, white);
    // UI: the blue corner under the green square of the canvas that sorts above it.
    ExpectColor(shot, 25, 25, blue);
    ExpectColor(shot, 75, 75, green);
    ExpectColor(shot, 125, 125, green);
    // The half-filled bar (left half) and the quarter ring from the top, clockwise.
    ExpectColor(shot, 360, 20, yellow);
    ExpectColor(shot, 520, 20, background);
    ExpectColor(shot, 75, 880, magenta);
    ExpectColor(shot, 25, 880, background);
    ExpectColor(shot, 75, 940, background);
    // The pressed button (tinted 200/255 of white).
    ExpectColor(shot, 490, 480, Rgb{200, 200, 200}, 3);
    // "HELLO" in white on the black panel: plenty of both.
    const int whiteText = Count(shot, 125, 865, 415, 935, [&](Rgb c) { return Near(c, white, 30); });
    const int panel = Count(shot, 125, 865, 415, 935, [&](Rgb c) { return Near(c, black, 30); });
    EXPECT_GT(whiteText, 800);
    EXPECT_GT(panel, 8000);
    ExpectColor(shot, 122, 862, black);

    EXPECT_NE(run.out.find("frame time median"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("99th percentile"), std::string::npos) << run.out;
    // The looping hum reached the mixer (SDL's dummy audio device stands in for a sound card).
    EXPECT_NE(run.out.find("1 voice(s) playing at the end, 1 clip(s) converted"), std::string::npos)
        << run.out;
}

TEST_F(DesktopScreenshotTest, DrawsTheGameSceneWithItsOfflinePopup) {
    RgbaImage shot = Shoot({"Game", "--frames", "40"}, "{\"frame\": 1, \"internet\": false}\n");
    ASSERT_EQ(shot.width, 540);
    EXPECT_GT(Colours(shot, 8), 4) << "the screenshot is blank";
    // The popup's panel (#2B3A55) in the middle, its white title inside.
    ExpectColor(shot, 70, 480, Rgb{0x2B, 0x3A, 0x55}, 3);
    const int title =
        Count(shot, 150, 395, 390, 450, [](Rgb c) { return c.r > 220 && c.g > 220 && c.b > 220; });
    EXPECT_GT(title, 300);
    // Outside it, between the screen's top bar and the board, the lit ground under the popup's 70% black.
    ExpectColor(shot, 20, 300, Rgb{41, 56, 30}, 3);
}

// The scene change's fade, mid-way: a quarter second into the Game scene (at fixed steps) every
// pixel shows about half of what it shows once the fade is over. The script's inspection of the fade
// image is printed as a journal line.
TEST_F(DesktopScreenshotTest, TheFirstSceneFadesInFromBlack) {
    const std::string dt = std::to_string(1.0 / 60.0);
    PlayerRun run;
    RgbaImage mid =
        Shoot({"Game", "--frames", "15", "--dt", dt}, "{\"frame\": 15, \"inspect\": \"Fade\"}\n", &run);
    RgbaImage done = Shoot({"Game", "--frames", "45", "--dt", dt}, "");
    ASSERT_EQ(mid.width, done.width);
    ASSERT_EQ(mid.height, done.height);
    std::vector<double> ratios;
    for (int y = 5; y < done.height; y += 37)
        for (int x = 5; x < done.width; x += 37) {
            const Rgb a = At(mid, x, y), b = At(done, x, y);
            const int bright = b.r + b.g + b.b;
            if (bright > 90) ratios.push_back(static_cast<double>(a.r + a.g + a.b) / bright);
        }
    ASSERT_GT(ratios.size(), 100u) << "the faded-in scene is too dark to compare";
    std::nth_element(ratios.begin(), ratios.begin() + ratios.size() / 2, ratios.end());
    EXPECT_NEAR(ratios[ratios.size() / 2], 0.5, 0.06) << "half-way through the half-second fade";

    const auto line = run.out.find("{\"frame\":15,\"inspect\":");
    ASSERT_NE(line, std::string::npos) << run.out;
    const nlohmann::json j = nlohmann::json::parse(run.out.substr(line, run.out.find('\n', line) - line));
    EXPECT_EQ(j["inspect"]["name"], "Fade");
    EXPECT_NEAR(j["inspect"]["color"][3].get<double>(), 1.0 - 14.0 / 30.0, 1e-3) << "before frame 15's step";
}

TEST_F(DesktopScreenshotTest, AScriptNamingWhatIsNotThereStopsThePlayer) {
    test::WriteText(dir_.path() / "input.jsonl", "{\"frame\": 2, \"tap\": \"Nope\"}\n");
    PlayerRun run = Player({"Game", "--frames", "10", "--data", (dir_.path() / "data").string(), "--input",
                            (dir_.path() / "input.jsonl").string()},
                           xvfb_.display(), dir_.path());
    EXPECT_EQ(run.status, desktop::kExitBadInput) << run.err;
    EXPECT_NE(run.err.find("input.jsonl:1: \"Nope\": no object of that name"), std::string::npos) << run.err;
}

// The authored Game scene after purchases: the board camera looks straight down from (0, 13, 1.5), so
// the tile at (x, 1, z) lies at (270 + 69.3 x, 584 - 69.3 z) from the top-left of the 540 x 960 shot.
bool GiftPink(Rgb c) {
    return c.r > 200 && c.g < 110 && c.b > 100 && c.b < 170;
}

class GameBoardScreenshotTest : public DesktopScreenshotTest {
protected:
    // Money enough for several purchases, everything else a first start.
    void SeedMoney() {
        fs::create_directories(dir_.path() / "data");
        test::WriteText(dir_.path() / "data" / "save.json", R"({"Money": 1000})");
    }
    static int Column(int x) { return 270 + static_cast<int>(69.3f * static_cast<float>(x)); }
    static int Row(int z) { return 578 - static_cast<int>(69.3f * static_cast<float>(z)); }
    static bool Red(Rgb c) { return c.r > 190 && c.g < 150 && c.b < 150; }
    static bool Blue(Rgb c) { return c.b > 170 && c.b > c.r + 50; }
};

TEST_F(GameBoardScreenshotTest, DrawsTheBoardWithTheBoughtBulletsAndTheWholeScreen) {
    SeedMoney();
    // The mediation SDK never turns ready here, so no banner covers the bottom of the screen.
    RgbaImage shot = Shoot({"Game", "--frames", "60"}, R"({"frame": 5, "tap": "AddBullet"}
{"frame": 10, "tap": "AddBullet"}
{"frame": 15, "tap": "AddBullet"}
{"frame": 59, "sdk": "mediation", "call": "InitializeSdk", "answer": "NeverReady"}
)");
    ASSERT_EQ(shot.width, 540);
    // Three level-1 bullets (red) on the first three tiles of the near row; the rest of the board empty.
    for (int x : {-2, -1, 0})
        EXPECT_GT(Count(shot, Column(x) - 25, Row(0) - 30, Column(x) + 25, Row(0) + 30, Red), 400) << x;
    for (int x : {1, 2}) ExpectColor(shot, Column(x), Row(0), Rgb{192, 200, 207}, 14);
    for (int x = -2; x <= 2; ++x) ExpectColor(shot, Column(x), Row(1), Rgb{192, 200, 207}, 14);
    // The screen: the buy button (green) and the shot button (orange) at the bottom, the purchase bar
    // filled 3/52 from its left end, the money and the stage at the top in light text.
    ExpectColor(shot, 60, 860, Rgb{59, 174, 91}, 14);
    ExpectColor(shot, 480, 880, Rgb{238, 113, 55}, 14);
    ExpectColor(shot, 30, 905, Rgb{248, 188, 56}, 14);
    ExpectColor(shot, 120, 893, Rgb{45, 50, 70}, 14);
    EXPECT_GT(Count(shot, 95, 25, 160, 62, [](Rgb c) { return c.r > 200 && c.g > 180 && c.b < 160; }), 150)
        << "the money text";
    EXPECT_GT(Count(shot, 190, 25, 350, 65, [](Rgb c) { return c.r > 230 && c.g > 230 && c.b > 230; }), 300)
        << "the stage text";
}

TEST_F(GameBoardScreenshotTest, AScriptedDragMergesTwoBulletsIntoTheNextLevel) {
    SeedMoney();
    RgbaImage shot = Shoot({"Game", "--frames", "110"}, R"({"frame": 5, "tap": "AddBullet"}
{"frame": 10, "tap": "AddBullet"}
{"frame": 20, "drag": "Bullet1#0", "to": "Bullet1#1", "frames": 8}
)");
    ASSERT_EQ(shot.width, 540);
    // The first tile is empty again; the second holds the level-2 bullet, blue, and nothing red is left.
    ExpectColor(shot, Column(-2), Row(0), Rgb{192, 200, 207}, 14);
    EXPECT_TRUE(Blue(At(shot, Column(-1) + 10, Row(0) - 8))) << Show(At(shot, Column(-1) + 10, Row(0) - 8));
    EXPECT_EQ(Count(shot, 100, 440, 440, 620, Red), 0);
    EXPECT_GT(Count(shot, Column(-1) - 25, Row(0) - 30, Column(-1) + 25, Row(0) + 30, Blue), 400);
}

// Gift boxes won in a real stage: the strong board's shot breaks gift boxes in the field, its run ends on
// the end panel and the next stage puts a box on each free tile, pink with yellow ribbons, behind the
// five level-20 bullets. The run is played at 20 frames a second (its script's frames mapped to that
// length) to keep the software rasteriser's share short.
TEST_F(GameBoardScreenshotTest, GiftBoxesWonInAStageStandOnTheNextStagesBoard) {
    fs::create_directories(dir_.path() / "data");
    test::WriteText(dir_.path() / "data" / "save.json", test::kStrongBoardSave);
    const std::string script =
        test::ScriptAtDt(test::ShotAndRunScript() + R"({"frame": 2210, "tap": "NextBtn"})"
                                                    "\n",
                         0.05);
    // Next at 2210 / 60 s, frame 737 at 0.05 s a frame; the boxes stand from the frame after.
    RgbaImage shot = Shoot({"Game", "--frames", "745", "--dt", "0.05", "--seed", "7"}, script, nullptr,
                           std::chrono::seconds(110));
    ASSERT_EQ(shot.width, 540);
    auto in = [&](int x, int z, auto test) {
        return Count(shot, Column(x) - 30, Row(z) - 30, Column(x) + 30, Row(z) + 30, test);
    };
    auto yellow = [](Rgb c) { return c.r > 200 && c.g > 170 && c.b < 120; };
    auto purple = [](Rgb c) { return c.b > 120 && c.r > 60 && c.r < c.b && c.g < 90; };
    for (int x = -2; x <= 2; ++x) {
        EXPECT_GT(in(x, 1, GiftPink), 500) << x << ": the wrapped box";
        EXPECT_GT(in(x, 1, yellow), 100) << x << ": its ribbons";
        EXPECT_GT(in(x, 0, purple), 300) << x << ": the level-20 bullet";
        EXPECT_EQ(in(x, 0, GiftPink), 0) << x;
    }
}

// The rewarded box of a real readying: saved progress just before stage 5 at a highest level of 5; the
// bought bullet and its column break each other, and the next stage (seed 23) puts the rewarded box on
// tile 2. A second later its ring has drained a fifth.
TEST_F(GameBoardScreenshotTest, TheRewardedBoxOfARealReadyingCountsDownOnItsRing) {
    fs::create_directories(dir_.path() / "data");
    test::WriteText(dir_.path() / "data" / "save.json", R"({"Stage": 4, "MaxLv": 5})");
    RgbaImage shot = Shoot({"Game", "--frames", "271", "--dt", "0.0166667", "--seed", "23"},
                           R"({"frame": 5, "tap": "AddBullet"}
{"frame": 10, "tap": "ShotBtn"}
{"frame": 210, "tap": "NextBtn"}
)");
    ASSERT_EQ(shot.width, 540);
    auto purple = [](Rgb c) { return c.b > 140 && c.r > 80 && c.r < c.b - 30 && c.g < 120; };
    auto yellow = [](Rgb c) { return c.r > 200 && c.g > 170 && c.b < 120; };
    auto in = [&](int x, int z, auto test) {
        return Count(shot, Column(x) - 30, Row(z) - 30, Column(x) + 30, Row(z) + 30, test);
    };
    EXPECT_GT(in(0, 0, purple), 300) << "the rewarded box";
    EXPECT_GT(in(0, 0, yellow), 150) << "its ribbons and ring";
    EXPECT_GT(in(-2, 0, Red), 400) << "the bullet back on its tile";
    for (int x : {-1, 1, 2}) EXPECT_EQ(in(x, 0, purple) + in(x, 0, GiftPink), 0) << x;
}

// A claimed quest: the first bought bullet meets quest level 0, the claim at frame 30 sends twenty coins
// out around the quest button; half a second later (at fixed steps) they stand spread over the top of
// the screen, gold, before they fly on to the money counter.
TEST_F(GameBoardScreenshotTest, AClaimedQuestSendsItsCoinsFlying) {
    SeedMoney();
    const std::string dt = std::to_string(1.0 / 60.0);
    const std::string buy = "{\"frame\": 5, \"tap\": \"AddBullet\"}\n";
    auto gold = [](Rgb c) { return c.r > 225 && c.g > 150 && c.g < 235 && c.b < 110; };
    RgbaImage before = Shoot({"Game", "--frames", "60", "--dt", dt}, buy);
    RgbaImage flying =
        Shoot({"Game", "--frames", "60", "--dt", dt}, buy + "{\"frame\": 30, \"tap\": \"QuestButton\"}\n");
    ASSERT_EQ(flying.width, 540);
    // Below the quest button (whose met look is gold before the claim) the screen has no gold of its
    // own over the field; the coins spread there.
    EXPECT_GT(Count(flying, 0, 190, 540, 700, gold), Count(before, 0, 190, 540, 700, gold) + 2000)
        << "coins spread below the quest button";
}

TEST_F(DesktopScreenshotTest, DrawsTheStressSceneAtTheAskedSize) {
    RgbaImage shot =
        Shoot({"Stress", "--assets", kFixtureAssets.string(), "--frames", "5", "--size", "360x640"}, "");
    EXPECT_EQ(shot.width, 360);
    EXPECT_EQ(shot.height, 640);
    EXPECT_GT(Colours(shot, 64), 32);
}

TEST_F(DesktopScreenshotTest, DrawsEveryMaterialSlotInEachRenderersOwnColour) {
    // Cubes sharing a mesh and a texture go in one instanced call: each must keep its own colour, a
    // second slot must be drawn over the first, and a mirrored one must keep its outward faces. Above
    // them a panel with a text and a cover over half of it.
    RgbaImage shot = Shoot({"Slots", "--assets", kFixtureAssets.string(), "--frames", "3"}, "");
    ASSERT_EQ(shot.width, 540);
    // Red with a half see-through blue slot over it; next to it the blue one alone.
    ExpectColor(shot, 135, 300, Rgb{128, 0, 128}, 3);
    ExpectColor(shot, 405, 300, Rgb{0, 0, 255}, 3);
    // The mirrored lit cube shows the same front and top faces as its upright twin.
    for (int y : {618, 521}) {
        const Rgb mirrored = At(shot, 132, y), upright = At(shot, 408, y);
        EXPECT_TRUE(Near(mirrored, upright, 3))
            << "row " << y << ": " << Show(mirrored) << " and " << Show(upright);
    }
    EXPECT_GT(At(shot, 132, 521).r, At(shot, 132, 618).r + 30) << "the lit top above the front";
    // A renderer without materials shows in the light grey stand-in.
    const Rgb bare = At(shot, 270, 880);
    EXPECT_TRUE(bare.r > 120 && bare.g > 120 && bare.b > 120) << Show(bare);
    // UI batched by texture keeps what overlaps in order: the red cover drawn after the text hides
    // its left half, the right half shows on the black panel.
    const auto white = [](Rgb c) { return c.r > 200 && c.g > 200 && c.b > 200; };
    EXPECT_EQ(Count(shot, 25, 25, 265, 115, white), 0);
    EXPECT_EQ(Count(shot, 25, 25, 265, 115, [](Rgb c) { return Near(c, Rgb{255, 0, 0}, 3); }), 240 * 90);
    EXPECT_GT(Count(shot, 275, 25, 515, 115, white), 1000);
    ExpectColor(shot, 70, 155, Rgb{0, 255, 0}, 3);
}

// --- the stage --------------------------------------------------------------------------------------------

// Seven bullets bought with saved money, then the shot at frame 30 (--dt fixes the moment of each frame).
// The mediation SDK never turns ready here (its answer waits for the last line), so no banner covers
// the bottom of the screen.
const char* kSevenBulletsAndTheShot = R"({"frame": 5, "tap": "AddBullet"}
{"frame": 8, "tap": "AddBullet"}
{"frame": 11, "tap": "AddBullet"}
{"frame": 14, "tap": "AddBullet"}
{"frame": 17, "tap": "AddBullet"}
{"frame": 20, "tap": "AddBullet"}
{"frame": 23, "tap": "AddBullet"}
{"frame": 30, "tap": "ShotBtn"}
{"frame": 44, "sdk": "mediation", "call": "InitializeSdk", "answer": "NeverReady"}
)";

bool BlockGreen(Rgb c) {
    return c.g > 150 && c.r < 120 && c.b < 90;
}
bool BulletRed(Rgb c) {
    return c.r > 220 && c.g > 80 && c.g < 150 && c.b > 70 && c.b < 140;
}
bool TileGrey(Rgb c) {
    return Near(c, Rgb{192, 200, 207}, 14);
}

TEST_F(DesktopScreenshotTest, TheFieldStandsBeforeTheBulletsAndTheCameraFollowsThem) {
    const auto save = [&] {
        fs::create_directories(dir_.path() / "data");
        test::WriteText(dir_.path() / "data" / "save.json", R"({"Money": 1000})");
    };
    // 15 frames after the shot: the camera has begun to turn; the numbered blocks (green, and a gift
    // box) stand at the top, the bullets still near the board.
    save();
    RgbaImage early = Shoot({"Game", "--frames", "45", "--dt", "0.0166667"}, kSevenBulletsAndTheShot);
    ASSERT_EQ(early.width, 540);
    EXPECT_GT(Count(early, 250, 90, 440, 230, BlockGreen), 12000) << "the field's blocks";
    EXPECT_GT(Count(early, 100, 40, 440, 230, GiftPink), 100) << "a gift-box block";
    EXPECT_GT(Count(early, 100, 400, 440, 560, BulletRed), 4000) << "the bullets";
    EXPECT_GT(Count(early, 100, 580, 440, 720, TileGrey), 10000) << "the board behind them";
    // 32 frames after the shot the bullets are about to meet the blocks: the camera has moved with
    // them, so the board has slid down to the bottom edge while the bullets stay in view.
    fs::remove_all(dir_.path() / "data");
    save();
    RgbaImage flight = Shoot({"Game", "--frames", "62", "--dt", "0.0166667"}, kSevenBulletsAndTheShot);
    EXPECT_GT(Count(flight, 100, 280, 440, 470, BlockGreen), 15000);
    EXPECT_GT(Count(flight, 100, 490, 440, 630, BulletRed), 5000) << "seven bullets in flight";
    EXPECT_LT(Count(flight, 100, 580, 440, 720, TileGrey), 500) << "the board left its place";
    EXPECT_GT(Count(flight, 90, 840, 450, 960, TileGrey), 10000) << "the board at the bottom";
}

TEST_F(DesktopScreenshotTest, TheEndPanelShowsTheStagesMoneyAndTheBonusOffer) {
    // Just before stage 5, where one bullet and its column's blocks break each other (seed 17: no gift
    // box in its column): no gun, so the shot ends on the end panel.
    fs::create_directories(dir_.path() / "data");
    test::WriteText(dir_.path() / "data" / "save.json", R"({"Stage": 4})");
    RgbaImage shot = Shoot({"Game", "--frames", "120", "--dt", "0.0166667", "--seed", "17"},
                           "{\"frame\": 5, \"tap\": \"AddBullet\"}\n{\"frame\": 10, \"tap\": \"ShotBtn\"}\n");
    // The stage-clear picture popped in (yellow), the rewarded offer (purple) and the next button
    // (green), over the dimmed field.
    EXPECT_GT(Count(shot, 80, 165, 460, 295, [](Rgb c) { return c.r > 200 && c.g > 120 && c.b < 120; }),
              20000);
    EXPECT_GT(Count(shot, 110, 570, 430, 670, [](Rgb c) { return c.r > 120 && c.b > 180 && c.g < 110; }),
              15000);
    EXPECT_GT(Count(shot, 150, 720, 390, 800, [](Rgb c) { return c.g > 140 && c.r < 130 && c.b < 150; }),
              8000);
    const Rgb dim = At(shot, 30, 500);
    EXPECT_LT(dim.r + dim.g + dim.b, 180) << Show(dim);
    // The earned money "5" and the offer's "25" in the panel's light yellow.
    const auto light = [](Rgb c) { return c.r > 230 && c.g > 210 && c.b < 150; };
    EXPECT_GT(Count(shot, 240, 385, 300, 435, light), 200);
    EXPECT_GT(Count(shot, 230, 620, 310, 660, light), 200);
}

// The game's assets with ad settings that let an interstitial show at once: no pause between the
// formats, no interval, no header bidding. The ad SDK stand-ins answer after a short delay here.
class DesktopAdsScreenshotTest : public DesktopScreenshotTest {
protected:
    fs::path AdAssets() {
        const fs::path assets = dir_.path() / "assets";
        fs::copy(MS_ASSETS_DIR, assets, fs::copy_options::recursive);
        const fs::path settings = assets / "CorvessaSettings" / "CorvessaSettings.settings.json";
        fs::create_directories(settings.parent_path());
        test::WriteText(settings, R"({
  "kind": "CorvessaSettings",
  "logLevel": "Info",
  "adSettings": {
    "adInitializationDelay": 0,
    "interstitialInterval": 0,
    "AOS_IS_AdUnitID": "is-main", "AOS_RV_AdUnitID": "rv-main", "AOS_BN_AdUnitID": "bn-main"
  }
})");
        return assets;
    }
};

TEST_F(DesktopAdsScreenshotTest, DrawsTheInterstitialOverlayWithItsCloseButtonOverTheGame) {
    // The ads start at frame 10; the interstitial has loaded well before frame 150; its countdown (3 s of
    // real time, 30 frames at the most) is over by frame 350.
    RgbaImage shot =
        Shoot({"Game", "--assets", AdAssets().string(), "--frames", "350"},
              "{\"frame\": 10, \"ads\": \"Start\"}\n{\"frame\": 150, \"ads\": \"ShowInterstitial\"}\n");
    ASSERT_EQ(shot.width, 540);
    // The dark placeholder over the whole screen (the sky no longer shows), its white title in the
    // middle and the light close button in the top right corner with its dark cross.
    ExpectColor(shot, 20, 300, Rgb{31, 31, 36}, 12);
    ExpectColor(shot, 20, 940, Rgb{31, 31, 36}, 12);
    const int title =
        Count(shot, 150, 360, 390, 420, [](Rgb c) { return c.r > 200 && c.g > 200 && c.b > 200; });
    EXPECT_GT(title, 200);
    ExpectColor(shot, 462, 24, Rgb{235, 235, 235}, 6);
    const int cross = Count(shot, 456, 18, 522, 84, [](Rgb c) { return c.r < 80 && c.g < 80 && c.b < 80; });
    EXPECT_GT(cross, 40);
}

TEST_F(DesktopAdsScreenshotTest, DrawsTheBannerStripAtTheBottomOfTheGame) {
    RgbaImage shot = Shoot({"Game", "--assets", AdAssets().string(), "--frames", "90"},
                           "{\"frame\": 10, \"ads\": \"Start\"}\n");
    ASSERT_EQ(shot.width, 540);
    // 320 x 50 points at 1.5 pixels a point, centred at the bottom: yellow, with its dark label.
    ExpectColor(shot, 40, 950, Rgb{250, 204, 51}, 6);
    ExpectColor(shot, 500, 890, Rgb{250, 204, 51}, 6);
    const int label = Count(shot, 30, 885, 510, 960, [](Rgb c) { return c.r < 90 && c.g < 90; });
    EXPECT_GT(label, 150);
    // Beside and above it, the game shows.
    const Rgb strip{250, 204, 51};
    EXPECT_FALSE(Near(At(shot, 10, 950), strip, 40)) << Show(At(shot, 10, 950));
    EXPECT_FALSE(Near(At(shot, 270, 860), strip, 40)) << Show(At(shot, 270, 860));
    EXPECT_GT(Colours(shot, 8), 3) << "only the strip on a blank screen";
}

// The cross-promotion button plays its clip where the button's image stands (320 x 180 pixels at the
// bottom of the screen): the picture moves from frame to frame, goes on after the clip's end (it
// loops) and leaves once the player stops.
TEST_F(DesktopScreenshotTest, ThePromotionClipPlaysOnTheButtonLoopsAndStops) {
    const std::vector<std::string> base = {"CrossPromo", "--seed", "7", "--dt", "0.0166667"};
    auto shoot = [&](const char* frames, const std::string& script = "") {
        std::vector<std::string> args = base;
        args.insert(args.end(), {"--frames", frames});
        return Shoot(args, script);
    };
    const RgbaImage early = shoot("40");
    const RgbaImage later = shoot("70");
    const RgbaImage looped = shoot("250");  // 4.2 s into a 3 s clip
    const RgbaImage stopped = shoot("70", "{\"frame\": 50, \"focus\": false}\n");
    ASSERT_EQ(early.width, 540);
    const int x0 = 112, y0 = 672, x1 = 428, y1 = 848;  // inside the button's rect
    auto lit = [](Rgb c) { return c.r + c.g + c.b > 90; };
    const int area = (x1 - x0) * (y1 - y0);
    for (const RgbaImage* shot : {&early, &later, &looped})
        EXPECT_GT(Count(*shot, x0, y0, x1, y1, lit), area * 9 / 10) << "the picture covers the button";
    int moved = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) moved += Near(At(early, x, y), At(later, x, y), 30) ? 0 : 1;
    EXPECT_GT(moved, 500) << "two frames half a second apart differ";
    // Around the rect: the scene's background, not the picture.
    for (const RgbaImage* shot : {&early, &later}) {
        ExpectColor(*shot, 100, 760, At(early, 20, 760), 4);
        ExpectColor(*shot, 270, 860, At(early, 20, 860), 4);
    }
    // Focus lost at frame 50: the button stops its player, and its own black image shows again.
    EXPECT_EQ(Count(stopped, x0, y0, x1, y1, lit), 0);
}

// The SDK's test screen once the ads have started (no pause between the formats): the title, the
// buttons in their colours with their labels, and the banner at the bottom.
TEST_F(DesktopAdsScreenshotTest, DrawsTheSdkTestScreen) {
    const RgbaImage shot = Shoot({"SdkTest", "--assets", AdAssets().string(), "--frames", "60"}, "");
    ASSERT_EQ(shot.width, 540);
    const int title =
        Count(shot, 170, 30, 370, 80, [](Rgb c) { return c.r > 200 && c.g > 200 && c.b > 200; });
    EXPECT_GT(title, 300);
    // Rows of two buttons from 240 pixels down, 85 apart: each its colour at its left end, a white label
    // in its middle.
    const Rgb blue{41, 97, 189}, green{38, 140, 84}, red{173, 51, 51}, grey{89, 94, 107},
        purple{115, 71, 168};
    const Rgb rows[7][2] = {{blue, grey},  {green, red},     {green, red}, {green, green},
                            {red, purple}, {purple, purple}, {blue, blue}};
    for (int row = 0; row < 7; ++row)
        for (int column = 0; column < 2; ++column) {
            const int x = column == 0 ? 145 : 395, y = 240 + 85 * row;
            ExpectColor(shot, x - 110, y, rows[row][column], 8);
            const int label = Count(shot, x - 100, y - 15, x + 100, y + 15,
                                    [](Rgb c) { return c.r > 220 && c.g > 220 && c.b > 220; });
            EXPECT_GT(label, 60) << "row " << row << " column " << column;
        }
    // The banner shown on load.
    ExpectColor(shot, 40, 950, Rgb{250, 204, 51}, 6);
}

TEST(DesktopPlayer, WithoutADisplaySaysSoInOneLineAndPointsToTheHeadlessRunner) {
    test::TempFolder dir;
    // No display named at all, and one named that is not there.
    for (const std::string display : {"", ":65432"}) {
        PlayerRun run =
            Player({"Game", "--frames", "1", "--data", (dir.path() / "data").string()}, display, dir.path());
        EXPECT_EQ(run.status, desktop::kExitNoDisplay) << display << ": " << run.err;
        EXPECT_NE(run.err.find("headless"), std::string::npos) << run.err;
        EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
    }
}

TEST(DesktopPlayer, RefusesBadInputBeforeOpeningAWindow) {
    // No display is given: each of these must be told before the player would look for one.
    test::TempFolder dir;
    test::WriteText(dir.path() / "bad.jsonl",
                    "{\"frame\": 1, \"pointer\": \"sideways\", \"x\": 1, \"y\": 1}\n");
    struct Case {
        std::vector<std::string> args;
        int status;
        std::string mentions;
    };
    const Case cases[] = {
        {{"--input", (dir.path() / "bad.jsonl").string()}, desktop::kExitBadInput, "bad.jsonl:1"},
        {{"Nowhere"}, desktop::kExitBadInput, "unknown scene 'Nowhere' (the build list has: Loading, Game, "},
        {{"--assets", (dir.path() / "none").string()}, desktop::kExitFailed, "build list"},
        {{"--size", "10"}, desktop::kExitBadInput, "--size"},
    };
    for (const Case& c : cases) {
        PlayerRun run = Player(c.args, "", dir.path());
        EXPECT_EQ(run.status, c.status) << c.args.front() << ": " << run.err;
        EXPECT_NE(run.err.find(c.mentions), std::string::npos) << run.err;
    }
}

}  // namespace
