#pragma once
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace desktop {

// What the desktop player plays and how.
struct DesktopOptions {
    std::string scene = "Game";        // the scene to boot
    std::filesystem::path assetsDir;   // the game's assets folder
    std::filesystem::path dataDir;     // saves and prefs
    std::filesystem::path screenshot;  // PNG of the last frame; empty: none
    std::filesystem::path input;       // headless runner input script; empty: none
    int64_t frames = 0;                // frames to play before exiting; 0: until the window closes
    double dt = 0;                     // seconds each frame advances the game; 0: the wall clock
    uint64_t seed = 0;                 // seeds the engine's random generator (as the headless runner)
    int width = 540, height = 960;     // window size in screen coordinates
    bool stats = false;                // print frame-time figures at exit
    bool help = false;
};

// Exit statuses of the player.
inline constexpr int kExitDone = 0;
inline constexpr int kExitFailed = 1;     // the scene list or the scene could not be loaded
inline constexpr int kExitBadInput = 2;   // bad options, script or scene name
inline constexpr int kExitNoDisplay = 3;  // no display (or no usable OpenGL 3.3): use the headless runner

// The --help text; `assetsDefault` and `dataDefault` are shown as the defaults.
std::string DesktopUsage(const std::filesystem::path& assetsDefault,
                         const std::filesystem::path& dataDefault);

// Parses the command line (without the program name). Defaults: `assetsDefault`, `dataDefault`, scene
// "Game", a 540 x 960 window. On a bad option returns nullopt with `error` set.
std::optional<DesktopOptions> ParseDesktopOptions(const std::vector<std::string>& args,
                                                  const std::filesystem::path& assetsDefault,
                                                  const std::filesystem::path& dataDefault,
                                                  std::string& error);

}  // namespace desktop
