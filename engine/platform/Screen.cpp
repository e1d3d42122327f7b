/*
 * Holds one process-wide size in a function-local static, built with its defaults on first use,
 * whether a read or SetSize comes first.
 */
#include "engine/platform/Screen.h"

#include <algorithm>

namespace eng {
namespace {

struct ScreenSize {
    int width = 540;
    int height = 960;
};

ScreenSize& Size() {
    static ScreenSize size;
    return size;
}

}  // namespace

int Screen::width() {
    return Size().width;
}

int Screen::height() {
    return Size().height;
}

void Screen::SetSize(int w, int h) {
    Size().width = std::max(w, 1);
    Size().height = std::max(h, 1);
}

}  // namespace eng
