#include "app/desktop/ScreenPoint.h"

#include <gtest/gtest.h>

namespace {

TEST(ScreenPoint, FlipsTheWindowsTopDownRowsAndScalesToTheDrawable) {
    struct Case {
        int x, y, ww, wh, dw, dh;
        glm::vec2 want;
    };
    const Case cases[] = {
        {0, 0, 540, 960, 540, 960, {0.5f, 959.5f}},      // top-left pixel
        {539, 959, 540, 960, 540, 960, {539.5f, 0.5f}},  // bottom-right pixel
        {270, 480, 540, 960, 540, 960, {270.5f, 479.5f}},
        {0, 0, 540, 960, 1080, 1920, {1.0f, 1919.0f}},  // a drawable of twice the density
        {10, 10, 0, 0, 100, 100, {1050.0f, -950.0f}},   // nonsense sizes count as 1, never divide by 0
    };
    for (const Case& c : cases) {
        const glm::vec2 p = desktop::WindowToScreen(c.x, c.y, c.ww, c.wh, c.dw, c.dh);
        EXPECT_FLOAT_EQ(p.x, c.want.x) << c.x << "," << c.y;
        EXPECT_FLOAT_EQ(p.y, c.want.y) << c.x << "," << c.y;
    }
}

}  // namespace
