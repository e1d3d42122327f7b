#pragma once
#include <ostream>
#include <string>
#include <vector>

#include "app/desktop/DesktopOptions.h"

namespace desktop {

// The desktop player: boots a scene as the headless runner does (the game's kinds, the data folder,
// the assets, the build list) and plays it in a window, one Engine::Step per displayed frame with the
// real frame time, drawing at the engine's Draw phase and mixing its voices after each step. The
// mouse's left button is the primary pointer; focus and minimising reach the engine as focus and
// pause. Without a display it returns kExitNoDisplay having said so in one line; without a font
// texts are left out, and without an audio device it plays silently (each said once).
class DesktopPlayer {
public:
    explicit DesktopPlayer(DesktopOptions options) : options_(std::move(options)) {}

    // Plays until the window closes or the frame count is reached; messages go to `out` (figures) and
    // `err` (problems). Returns an exit status (see DesktopOptions.h).
    int Run(std::ostream& out, std::ostream& err);

private:
    DesktopOptions options_;
};

// The desktop program: parses `args` and plays. Returns the exit status.
int RunDesktop(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

}  // namespace desktop
