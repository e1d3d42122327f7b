/*
 * Turns the desktop player's command line into a DesktopOptions and builds its help text. Parsing
 * starts from the defaults, lets app::SplitCommandLine sort the arguments into a scene, flags and
 * name-value pairs, then converts and range-checks each value. The first bad value ends it with a
 * message in `error` and no options. Paths and the scene name are only copied here; the player
 * finds out later whether they exist.
 */
#include "app/desktop/DesktopOptions.h"

#include <cmath>

#include "app/runner/CommandLine.h"

#include <algorithm>
#include <charconv>

#include <fmt/format.h>

namespace desktop {
namespace {

// At 60 frames a second this is about 193 days of play.
constexpr int64_t kMaxFrames = 1'000'000'000;
// A window beyond this is a typo, and its buffers would not fit a software renderer's memory anyway.
constexpr int kMaxSide = 8192;

// Splits at the first x of either case: "540x960" gives w = 540 and h = 960. On failure w and h
// may already have been changed, so the caller must drop them.
bool ParseSize(const std::string& text, int& w, int& h) {
    const size_t x = text.find_first_of("xX");
    if (x == std::string::npos) return false;
    // With nothing after the x, as in "540x", x + 1 equals the length and substr gives an empty
    // view instead of throwing. The range checks run only once both numbers have been read.
    return app::ParseNumber(std::string_view(text).substr(0, x), w) &&
           app::ParseNumber(std::string_view(text).substr(x + 1), h) && w >= 1 && h >= 1 && w <= kMaxSide &&
           h <= kMaxSide;
}

}  // namespace

std::string DesktopUsage(const std::filesystem::path& assetsDefault,
                         const std::filesystem::path& dataDefault) {
    // The two {} are filled in order, assets then data; a literal brace added to this text must be
    // doubled. The other defaults are written out by hand and must follow DesktopOptions.
    return fmt::format(
        "Usage: desktop [SCENE] [options]\n"
        "Plays the game in a window, with sound; the mouse is the touch.\n"
        "\n"
        "  SCENE              the scene to boot (default: Game)\n"
        "  --size WxH         window size (default: 540x960, a phone held upright; resizable)\n"
        "  --frames N         play N frames, then exit (default: until the window closes)\n"
        "  --dt S             advance every frame by S seconds (default: the time it really took), so a\n"
        "                     screenshot of a moving scene shows the same moment on every machine\n"
        "  --seed N           seed of the game's random draws (default: 0)\n"
        "  --screenshot FILE  write the last frame as a PNG at exit\n"
        "  --input FILE       input script in the headless runner's format (frames at 1/60 s for \"time\");\n"
        "                     its inspections are printed as journal lines\n"
        "  --stats            print the median and 99th-percentile frame time at exit\n"
        "  --assets DIR       the assets folder (default: {})\n"
        "  --data DIR         folder of saves and prefs (default: {})\n"
        "  --help             this text\n"
        "\n"
        "Exit status: 0 played; 1 the scene could not be loaded; 2 bad options, script or scene name;\n"
        "3 no display (play it without a window with the headless runner: build/release/app/headless).\n",
        assetsDefault.generic_string(), dataDefault.generic_string());
}

std::optional<DesktopOptions> ParseDesktopOptions(const std::vector<std::string>& args,
                                                  const std::filesystem::path& assetsDefault,
                                                  const std::filesystem::path& dataDefault,
                                                  std::string& error) {
    DesktopOptions o;
    o.assetsDir = assetsDefault;
    o.dataDir = dataDefault;
    auto fail = [&error](std::string message) -> std::optional<DesktopOptions> {
        error = std::move(message);
        return std::nullopt;
    };
    // Each name here needs a branch in the loop below, which has no final else: a name without one
    // would be dropped silently.
    static constexpr std::string_view kValued[] = {"--size",   "--frames", "--screenshot", "--input",
                                                   "--assets", "--data",   "--dt",         "--seed"};
    static constexpr std::string_view kFlags[] = {"--stats"};
    std::optional<app::CommandLine> line = app::SplitCommandLine(args, kValued, kFlags, error);
    if (!line) return std::nullopt;
    // Help does not end the parsing: a bad value among the options still returns nullopt, and
    // RunDesktop then reports the error instead of the help.
    o.help = line->help;
    o.stats = line->Has("--stats");
    if (line->scene) o.scene = *line->scene;
    for (const auto& [name, value] : line->options) {
        // An empty screenshot or input path means "none" in DesktopOptions, so an empty value
        // would otherwise switch the option off unnoticed.
        if (value.empty()) return fail(fmt::format("option {} needs a value", name));
        if (name == "--size") {
            if (!ParseSize(value, o.width, o.height))
                return fail(
                    fmt::format("--size: expected WIDTHxHEIGHT (1 to {} each), got '{}'", kMaxSide, value));
        } else if (name == "--frames") {
            int64_t n = 0;
            if (!app::ParseNumber(std::string_view(value), n) || n < 1 || n > kMaxFrames)
                return fail(fmt::format("--frames: expected a number of frames (1 to {}), got '{}'",
                                        kMaxFrames, value));
            o.frames = n;
        } else if (name == "--dt") {
            double dt = 0;
            // NaN passes both comparisons, so isfinite is what rejects it. Zero is refused because
            // dt = 0 stands for the wall clock.
            if (!app::ParseNumber(std::string_view(value), dt) || !std::isfinite(dt) || dt <= 0 || dt > 1)
                return fail(
                    fmt::format("--dt: expected seconds per frame (above 0, at most 1), got '{}'", value));
            o.dt = dt;
        } else if (name == "--seed") {
            uint64_t seed = 0;
            if (!app::ParseNumber(std::string_view(value), seed))
                return fail(fmt::format("--seed: expected a whole number, 0 or more, got '{}'", value));
            o.seed = seed;
        } else if (name == "--screenshot") {
            o.screenshot = value;
        } else if (name == "--input") {
            o.input = value;
        } else if (name == "--assets") {
            o.assetsDir = value;
        } else if (name == "--data") {
            o.dataDir = value;
        }
    }
    return o;
}

}  // namespace desktop
