#include "app/desktop/render/PngImage.h"

#include <gtest/gtest.h>

#include "tests/support/TempFolder.h"

namespace {

using desktop::ReadPng;
using desktop::RgbaImage;
using desktop::WritePng;

TEST(PngImage, WritesBottomUpRowsTopFirstAndReadsThemBack) {
    test::TempFolder dir;
    // Two rows as OpenGL reads them: the bottom row (red) first.
    const uint8_t pixels[] = {255, 0, 0, 255, 255, 0, 0, 255, 0, 0, 255, 255, 0, 0, 255, 128};
    const auto path = dir.path() / "shot.png";
    std::string error;
    ASSERT_TRUE(WritePng(path, 2, 2, pixels, true, error)) << error;
    RgbaImage image;
    ASSERT_TRUE(ReadPng(path, image, error)) << error;
    ASSERT_EQ(image.width, 2);
    ASSERT_EQ(image.height, 2);
    EXPECT_EQ(image.at(0, 0)[2], 255);  // the top row is the blue one
    EXPECT_EQ(image.at(1, 0)[3], 128);
    EXPECT_EQ(image.at(0, 1)[0], 255);  // the bottom row the red one

    // The fixture sprite decodes with its quadrants where its author put them.
    ASSERT_TRUE(
        ReadPng(std::filesystem::path(MS_TEST_FIXTURES_DIR) / "desktop" / "Quadrants.png", image, error));
    EXPECT_EQ(image.width, 8);
    EXPECT_EQ(image.at(0, 0)[0], 0);    // top-left cyan
    EXPECT_EQ(image.at(7, 0)[0], 255);  // top-right white
}

TEST(PngImage, RefusesFilesThatAreNotPngs) {
    std::string error;
    RgbaImage image;
    const auto fixtures = std::filesystem::path(MS_TEST_FIXTURES_DIR) / "ui";
    for (const char* name : {"not_an_image.png", "corrupt_header.png", "missing.png"}) {
        error.clear();
        EXPECT_FALSE(ReadPng(fixtures / name, image, error)) << name;
        EXPECT_FALSE(error.empty()) << name;
    }
    test::TempFolder dir;
    EXPECT_FALSE(
        WritePng(dir.path() / "no" / "such" / "folder.png", 1, 1, (const uint8_t*)"\0\0\0\0", false, error));
}

}  // namespace
