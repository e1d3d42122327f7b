/*
 * Pins down how command-line arguments become player options, without opening a window. Every test
 * goes through one helper that supplies fixed asset and data folders and hands back either the
 * options or nothing plus an error text. The tests cover an empty command line, a full one, and a
 * table of refused ones.
 */
#include "app/desktop/DesktopOptions.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using desktop::ParseDesktopOptions;

// The two folders passed here are the fallbacks, so a test can tell a default from a folder given
// by option.
std::optional<desktop::DesktopOptions> Parse(std::vector<std::string> args, std::string& error) {
    return ParseDesktopOptions(args, "/assets", "/data", error);
}

TEST(DesktopOptions, DefaultsAreThePhoneWindowOnTheGameScene) {
    std::string error;
    auto o = Parse({}, error);
    ASSERT_TRUE(o) << error;
    EXPECT_EQ(o->scene, "Game");
    EXPECT_EQ(o->width, 540);
    EXPECT_EQ(o->height, 960);
    // Zero frames and a zero dt stand for an option not given: typing either value is refused in
    // the table below.
    EXPECT_EQ(o->frames, 0);
    EXPECT_EQ(o->assetsDir, "/assets");
    EXPECT_EQ(o->dataDir, "/data");
    EXPECT_TRUE(o->screenshot.empty());
    EXPECT_FALSE(o->stats);
    EXPECT_EQ(o->dt, 0.0) << "the wall clock";
    EXPECT_EQ(o->seed, 0u);
}

TEST(DesktopOptions, ReadsEveryOptionInBothSpellings) {
    std::string error;
    // A value may follow as the next argument or after "=". --stats takes none, so the --data
    // behind it must still be read as an option.
    auto o = Parse({"Fixture", "--size", "1080x1920", "--frames=30", "--screenshot", "shot.png",
                    "--input=in.jsonl", "--stats", "--data", "d", "--assets=a", "--dt=0.02", "--seed", "17"},
                   error);
    ASSERT_TRUE(o) << error;
    EXPECT_EQ(o->scene, "Fixture");
    EXPECT_EQ(o->width, 1080);
    EXPECT_EQ(o->height, 1920);
    EXPECT_EQ(o->frames, 30);
    EXPECT_EQ(o->screenshot, "shot.png");
    EXPECT_EQ(o->input, "in.jsonl");
    EXPECT_TRUE(o->stats);
    EXPECT_EQ(o->dataDir, "d");
    EXPECT_EQ(o->assetsDir, "a");
    EXPECT_EQ(o->dt, 0.02);
    EXPECT_EQ(o->seed, 17u);
    EXPECT_TRUE(Parse({"--help"}, error)->help);
}

TEST(DesktopOptions, RefusesBadValuesNamingTheOption) {
    // args must not be empty, since its first element labels a failure.
    struct Case {
        std::vector<std::string> args;
        std::string mentions;
    };
    const Case cases[] = {
        {{"--size", "540"}, "--size"},
        {{"--size", "0x960"}, "--size"},
        {{"--size", "540x-1"}, "--size"},
        {{"--size", "99999x10"}, "--size"},
        {{"--size", "12ax34"}, "--size"},
        {{"--frames", "0"}, "--frames"},
        {{"--frames", "-3"}, "--frames"},
        {{"--frames", "ten"}, "--frames"},
        {{"--frames"}, "needs a value"},
        {{"--screenshot="}, "needs a value"},
        {{"--fullscreen"}, "unknown option"},
        {{"Game", "Fixture"}, "one scene"},
        {{"--dt", "0"}, "--dt"},
        {{"--dt", "nan"}, "--dt"},
        {{"--dt", "2"}, "--dt"},
        {{"--seed", "-1"}, "--seed"},
        {{"--seed", "x"}, "--seed"},
    };
    for (const Case& c : cases) {
        // Fresh for each case, so an earlier case's message cannot satisfy the search.
        std::string error;
        EXPECT_FALSE(Parse(c.args, error)) << c.args.front();
        EXPECT_NE(error.find(c.mentions), std::string::npos) << c.args.front() << ": " << error;
    }
}

}  // namespace
