// The run as the player draws it: the authored Game scene from a saved board, through the shot and the
// capture of guns, to the runner held on the middle of the track as its volleys meet the end boxes.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "app/desktop/render/PngImage.h"
#include "tests/app/desktop/Screenshot.h"
#include "tests/support/TempFolder.h"

namespace {

namespace fs = std::filesystem;
using desktop::RgbaImage;
using namespace screenshot;

// Five level-6 bullets, one a column: strong enough to reach a gun in the column the field leaves
// weakest, with a short field, so the run starts about four seconds in.
const char* kBoard = R"({"Money": 1000, "MaxLv": 6, "TileList": [
    {"isBullet": true, "BulletLv": 6}, {"isBullet": true, "BulletLv": 6}, {"isBullet": true, "BulletLv": 6},
    {"isBullet": true, "BulletLv": 6}, {"isBullet": true, "BulletLv": 6}, {"isBullet": false, "BulletLv": 0},
    {"isBullet": false, "BulletLv": 0}, {"isBullet": false, "BulletLv": 0}, {"isBullet": false, "BulletLv": 0},
    {"isBullet": false, "BulletLv": 0}]})";

// At frames of 1/30 s: the shot, then the finger lifted and put down again once the guns are on the
// runner (a finger already down when the control starts steers nothing), in the middle of the screen.
// The mediation SDK never turns ready, so no banner covers the track.
const char* kRun = R"({"frame": 10, "tap": "ShotBtn"}
{"frame": 120, "pointer": "up", "x": 270, "y": 480}
{"frame": 121, "pointer": "down", "x": 270, "y": 480}
{"frame": 400, "sdk": "mediation", "call": "InitializeSdk", "answer": "NeverReady"}
)";

bool Volley(Rgb c) {
    return c.r > 200 && c.g > 150 && c.g < 210 && c.b > 70 && c.b < 140;
}

// The end boxes' bands as drawn (lit from above and behind: their faces toward the camera darker).
struct Band {
    const char* name;
    bool (*is)(Rgb);
};
const Band kBands[] = {
    {"cyan", [](Rgb c) { return c.r < 60 && c.g > 150 && c.b > 140; }},
    {"yellow", [](Rgb c) { return c.r > 170 && c.g > 165 && c.b < 60; }},
    {"green", [](Rgb c) { return c.r < 60 && c.g > 150 && c.b < 60; }},
    {"blue", [](Rgb c) { return c.r < 60 && c.g < 60 && c.b > 140; }},
    {"red", [](Rgb c) { return c.r > 170 && c.g < 60 && c.b < 60; }},
};

// The mean row of the pixels of a box that pass `test`, -1 when none do.
template <class F>
int MeanRow(const RgbaImage& image, int x0, int y0, int x1, int y1, F test) {
    long long sum = 0, n = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x)
            if (test(At(image, x, y))) sum += y, ++n;
    return n ? static_cast<int>(sum / n) : -1;
}

class RunScreenshotTest : public DesktopScreenshotTest {};

TEST_F(RunScreenshotTest, TheVolleysFlyAtTheEndBoxesInTheirColourBands) {
    fs::create_directories(dir_.path() / "data");
    test::WriteText(dir_.path() / "data" / "save.json", kBoard);
    // Thirteen seconds in: the runner is some twenty units short of the ending.
    RgbaImage shot = Shoot({"Game", "--frames", "390", "--dt", "0.0333333"}, kRun);
    ASSERT_EQ(shot.width, 540);

    // The volleys: a stream of bullets between the guns on the runner and the first end box.
    EXPECT_GT(Count(shot, 130, 280, 330, 560, Volley), 1500) << "the volleys in flight";
    // The end boxes ahead, one band after another away from the runner: nearest the cyan box the
    // volleys hit, then yellow, green, blue and red.
    int previousRow = 1000;
    for (const Band& band : kBands) {
        EXPECT_GT(Count(shot, 200, 100, 420, 300, band.is), 300) << band.name;
        const int row = MeanRow(shot, 200, 100, 420, 300, band.is);
        EXPECT_LT(row, previousRow) << band.name << " lies beyond the band before it";
        previousRow = row;
    }
    // A fire-rate gate beside the track, the sign over its panel bright green (a raise).
    EXPECT_GT(Count(shot, 260, 360, 420, 410, [](Rgb c) { return c.g > 230 && c.r < 80 && c.b < 80; }), 3000)
        << "the gate's sign";
}

}  // namespace
