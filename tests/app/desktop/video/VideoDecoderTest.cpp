// The desktop player's video decoder on the committed promotion clips: frames in time order into one
// buffer, a rewind for an earlier time, the last picture held past the end, and files it cannot use.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "app/desktop/video/VideoDecoder.h"
#include "tests/support/TempFolder.h"

namespace {

namespace fs = std::filesystem;

const fs::path kClip = fs::path(MS_ASSETS_DIR) / "promo" / "PromoColorRun.mp4";

TEST(VideoDecoder, DecodesFramesInTimeOrderIntoOneBuffer) {
    desktop::VideoDecoder decoder;
    std::string error;
    ASSERT_TRUE(decoder.Open(kClip, error)) << error;
    EXPECT_EQ(decoder.width(), 320);
    EXPECT_EQ(decoder.height(), 180);
    EXPECT_EQ(decoder.pictureTime(), -1);

    // The first picture at once, for any time up to the second frame's.
    EXPECT_TRUE(decoder.SeekTo(0.01));
    EXPECT_DOUBLE_EQ(decoder.pictureTime(), 0);
    const uint8_t* buffer = decoder.rgba().data();
    ASSERT_EQ(decoder.rgba().size(), 320u * 180u * 4u);
    const std::vector<uint8_t> first = decoder.rgba();
    EXPECT_FALSE(decoder.SeekTo(0.02)) << "still the first frame's time";

    // One second on: the frame at 24 frames a second, decoded in order into the same buffer.
    EXPECT_TRUE(decoder.SeekTo(1.0));
    EXPECT_NEAR(decoder.pictureTime(), 1.0, 1e-6);
    EXPECT_EQ(decoder.framesDecoded(), 26) << "25 shown, the next one read ahead";
    EXPECT_EQ(decoder.rgba().data(), buffer);
    EXPECT_NE(decoder.rgba(), first);
    EXPECT_EQ(decoder.rgba()[3], 255) << "opaque";

    // Earlier: back to the start (a loop or a replay); the first frame again.
    EXPECT_TRUE(decoder.SeekTo(0.0));
    EXPECT_DOUBLE_EQ(decoder.pictureTime(), 0);
    EXPECT_EQ(decoder.rgba(), first);

    // Past the end: the last frame stays.
    EXPECT_TRUE(decoder.SeekTo(10.0));
    EXPECT_NEAR(decoder.pictureTime(), 71.0 / 24.0, 1e-6);
    EXPECT_FALSE(decoder.SeekTo(11.0));
    EXPECT_EQ(decoder.rgba().data(), buffer);
}

TEST(VideoDecoder, FilesThatHoldNoVideoAreRefusedWithTheReason) {
    test::TempFolder dir;
    test::WriteText(dir.path() / "notes.mp4", "not a video at all");
    for (const fs::path& path : {dir.path() / "missing.mp4", dir.path() / "notes.mp4"}) {
        desktop::VideoDecoder decoder;
        std::string error;
        EXPECT_FALSE(decoder.Open(path, error)) << path;
        EXPECT_NE(error.find(path.string()), std::string::npos) << error;
        EXPECT_FALSE(decoder.isOpen());
        EXPECT_FALSE(decoder.SeekTo(1.0));
    }
}

}  // namespace
