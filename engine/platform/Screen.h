#pragma once

namespace eng {

// The size of the screen in pixels, one setting per process: the desktop player and the headless
// runner set it; cameras read it. Defaults to 540 x 960 (a phone held upright).
struct Screen {
    static int width();
    static int height();
    // Sets the size; values below 1 become 1, so an aspect ratio is always defined.
    static void SetSize(int w, int h);
};

}  // namespace eng
