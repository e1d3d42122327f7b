#pragma once
// What the desktop player's screenshot tests share: the player run in a real window under a private X
// server (Xvfb, Mesa's software renderer), a fixture that shoots a scene with a script, and what the
// tests read from the pictures.
#include <gtest/gtest.h>

#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "app/desktop/render/PngImage.h"
#include "tests/support/TempFolder.h"

namespace screenshot {

// A private X server on a display number it picks itself (-displayfd), for the life of the object.
class Xvfb {
public:
    Xvfb();
    ~Xvfb();
    Xvfb(const Xvfb&) = delete;
    Xvfb& operator=(const Xvfb&) = delete;
    // ":N", empty when the server did not come up.
    const std::string& display() const { return display_; }

private:
    pid_t pid_ = 0;
    std::string display_;
};

struct PlayerRun {
    int status = -1;
    std::string out, err;
};

// Runs the player with `args` under `display` (empty: with no display at all), its output kept in `dir`.
PlayerRun Player(const std::vector<std::string>& args, const std::string& display,
                 const std::filesystem::path& dir, std::chrono::seconds timeout = std::chrono::seconds(60));

struct Rgb {
    int r, g, b;
};

Rgb At(const desktop::RgbaImage& image, int x, int yFromTop);
bool Near(Rgb a, Rgb b, int tolerance = 12);
std::string Show(Rgb c);
void ExpectColor(const desktop::RgbaImage& image, int x, int y, Rgb want, int tolerance = 12);

// Pixels of a box (x0..x1, y0..y1 from the top, ends excluded) that pass `test`.
template <class F>
int Count(const desktop::RgbaImage& image, int x0, int y0, int x1, int y1, F test) {
    int n = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) n += test(At(image, x, y)) ? 1 : 0;
    return n;
}

// How many distinct colours a screenshot has, up to `limit` (a blank one has one).
int Colours(const desktop::RgbaImage& image, int limit);

// A private X server and a folder for each test (the player's data under data/); skipped where Xvfb
// cannot be started.
class DesktopScreenshotTest : public ::testing::Test {
protected:
    void SetUp() override;
    // The last frame of the player run with `args`, playing `script` when it is not empty.
    desktop::RgbaImage Shoot(std::vector<std::string> args, const std::string& script,
                             PlayerRun* runOut = nullptr,
                             std::chrono::seconds timeout = std::chrono::seconds(60));

    Xvfb xvfb_;
    test::TempFolder dir_;
};

}  // namespace screenshot
