// The desktop player: the game in a window, with sound, the mouse as the touch. See `desktop --help`.
#include <iostream>
#include <string>
#include <vector>

#include "app/desktop/DesktopPlayer.h"

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    return desktop::RunDesktop(args, std::cout, std::cerr);
}
