// The headless runner: plays a scene from an input script and writes a journal. See `headless --help`.
#include <iostream>
#include <string>
#include <vector>

#include "app/headless/HeadlessRunner.h"

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    return app::RunHeadless(args, std::cout, std::cerr);
}
