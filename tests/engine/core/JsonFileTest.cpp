/*
 * Covers atomic file writes, reading a JSON object from disk, strict conversion between JSON
 * values and C++ types, and the choice of the data folder. The file tests work in a temp folder
 * and check the target's content, the log and whether a temp file was left behind. The value tests
 * need no files; an empty optional there means that the value was refused.
 */
#include "engine/core/JsonFile.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <optional>

#include "engine/core/Log.h"
#include "tests/support/TempFolder.h"

namespace {

namespace fs = std::filesystem;
using eng::LogCapture;
using eng::LogChannel;
using nlohmann::json;

class JsonFile : public test::TempFolderTest {};

TEST_F(JsonFile, AtomicWriteCreatesTheFolderAndReplacesTheFile) {
    const fs::path file = dir_ / "a" / "b" / "data.json";
    ASSERT_TRUE(eng::WriteFileAtomic(file, "first"));
    EXPECT_EQ(ReadText(file), "first");
    ASSERT_TRUE(eng::WriteFileAtomic(file, "second, longer"));
    EXPECT_EQ(ReadText(file), "second, longer");
    // Empty content is a valid write: it truncates the file and does not count as a failure.
    ASSERT_TRUE(eng::WriteFileAtomic(file, ""));
    EXPECT_EQ(ReadText(file), "");
    EXPECT_FALSE(test::HasTempFile(file));
}

TEST_F(JsonFile, AtomicWriteFailuresLogOneErrorAndKeepTheOldFile) {
    // The folder cannot be made (a file is in the way), and the target cannot be replaced (a folder).
    WriteText(dir_ / "blocker", "x");
    // The entry inside lets the end of the test prove that the folder in the way was left as it
    // was.
    fs::create_directories(dir_ / "folder.json" / "inside");
    const fs::path cases[] = {dir_ / "blocker" / "data.json", dir_ / "folder.json"};
    for (const fs::path& target : cases) {
        // A fresh capture for each target, so that the count of one entry belongs to a single
        // write.
        LogCapture log;
        EXPECT_FALSE(eng::WriteFileAtomic(target, "{}"));
        ASSERT_EQ(log.Entries().size(), 1u) << target;
        EXPECT_EQ(log.Entries()[0].channel, LogChannel::Error);
        EXPECT_TRUE(log.Contains(target.string()));
        EXPECT_FALSE(test::HasTempFile(target));
    }
    EXPECT_EQ(ReadText(dir_ / "blocker"), "x");
    EXPECT_TRUE(fs::exists(dir_ / "folder.json" / "inside"));
}

TEST_F(JsonFile, AWriteKilledBeforeTheRenameLeavesTheOldFile) {
    // Stops the write once with a partly written temp file and once just before the rename. Until
    // the rename the target is untouched, so the old content must survive both.
    for (auto fault : {eng::detail::FaultPoint::MidTempWrite, eng::detail::FaultPoint::BeforeRename}) {
        const fs::path file = dir_ / "data.json";
        ASSERT_TRUE(eng::WriteFileAtomic(file, R"({"old":1})"));
        LogCapture log;
        eng::detail::SetAtomicWriteFaultForTests(fault);
        EXPECT_FALSE(eng::WriteFileAtomic(file, R"({"new":2222222})"));
        // A killed process cannot log or tidy up, so the simulated kill leaves no message and does
        // leave its temp file, unlike the ordinary failures above.
        EXPECT_TRUE(log.Entries().empty());
        EXPECT_EQ(ReadText(file), R"({"old":1})");
        EXPECT_TRUE(test::HasTempFile(file));

        // The fault fires once; the next write goes through and takes the stray temp file with it.
        ASSERT_TRUE(eng::WriteFileAtomic(file, R"({"new":3})"));
        EXPECT_EQ(ReadText(file), R"({"new":3})");
        EXPECT_FALSE(test::HasTempFile(file));
    }
}

TEST_F(JsonFile, ReadsOnlyFilesHoldingAJsonObject) {
    struct Case {
        const char* name;
        std::optional<std::string> content;  // nullopt: no file
        bool ok;
        const char* errorPart;  // expected inside the error text; "" for none
    };
    // The garbage row passes its length of 6 because the text begins with a zero byte, and a
    // string made from the bare literal would be empty.
    const Case cases[] = {
        {"missing", std::nullopt, false, ""},
        {"empty", "", false, "empty"},
        {"truncated", R"({"a":)", false, "parse error"},
        {"garbage", std::string("\x00\xff\xfe\x01zz", 6), false, "parse error"},
        {"top-level array", "[1, 2]", false, "array"},
        {"top-level number", "42", false, "number"},
        {"trailing junk", R"({"a":1} x)", false, "parse error"},
        {"object", R"({"a": 1, "b": [true]})", true, ""},
        {"empty object", " {} \n", true, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path file = dir_ / (std::string(c.name) + ".json");
        if (c.content) WriteText(file, *c.content);
        // Starts with leftover text to prove that the reader clears error itself, both on success
        // and when the file is missing.
        std::string error = "stale";
        std::optional<json> read = eng::ReadJsonObjectFile(file, error);
        EXPECT_EQ(read.has_value(), c.ok);
        if (c.ok) {
            EXPECT_TRUE(read->is_object());
            EXPECT_EQ(error, "");
        } else if (*c.errorPart == 0) {
            // A missing file gives no value and no error text, which is how a caller tells a first
            // start from a damaged file.
            EXPECT_EQ(error, "");
        } else {
            EXPECT_NE(error.find(c.errorPart), std::string::npos) << error;
        }
    }
}

// Something does exist at the path here, so unlike a missing file it must produce an error text.
TEST_F(JsonFile, AFolderInPlaceOfTheFileIsAnError) {
    fs::create_directories(dir_ / "data.json");
    std::string error;
    EXPECT_FALSE(eng::ReadJsonObjectFile(dir_ / "data.json", error));
    EXPECT_FALSE(error.empty());
}

TEST(JsonFileValues, IntsMustBeExact32BitIntegers) {
    // 2147483648 and -2147483649 lie one step outside the int range. UINT64_MAX would turn into -1
    // if it were simply narrowed. 2.0 is refused although it is whole, because JSON holds it as a
    // float.
    const std::pair<json, std::optional<int>> cases[] = {
        {json(5), 5},
        {json(-5), -5},
        {json(INT_MAX), INT_MAX},
        {json(INT_MIN), INT_MIN},
        {json(2147483648u), std::nullopt},
        {json(-2147483649LL), std::nullopt},
        {json(UINT64_MAX), std::nullopt},
        {json(1.5), std::nullopt},
        {json(2.0), std::nullopt},
        {json("5"), std::nullopt},
        {json(true), std::nullopt},
        {json(nullptr), std::nullopt},
    };
    for (const auto& [value, expected] : cases) EXPECT_EQ(eng::JsonAsInt(value), expected) << value.dump();
}

TEST(JsonFileValues, FloatsMustBeFiniteNumbersInFloatRange) {
    // The range has to be judged after rounding to float: 3.4028235e38 is above FLT_MAX as a
    // double but rounds down to it, and a plain comparison would refuse text that a saved FLT_MAX
    // produces.
    const std::pair<json, std::optional<float>> cases[] = {
        {json(1.5), 1.5f},
        {json(-2), -2.0f},
        {json(FLT_MAX), FLT_MAX},
        {json(3.4028235e38), FLT_MAX},        // FLT_MAX's shortest text, a hair above it
        {json(3.40282357e38), std::nullopt},  // rounds to infinity
        {json(1e39), std::nullopt},
        {json(-1e39), std::nullopt},
        {json("NaN"), std::nullopt},
        {json(nullptr), std::nullopt},
        {json(false), std::nullopt},
    };
    for (const auto& [value, expected] : cases) EXPECT_EQ(eng::JsonAsFloat(value), expected) << value.dump();
    // Bools and strings are not converted either: 1 is not true, and a number is not a string.
    EXPECT_EQ(eng::JsonAsBool(json(true)), true);
    EXPECT_EQ(eng::JsonAsBool(json(1)), std::nullopt);
    EXPECT_EQ(eng::JsonAsString(json("hi")), "hi");
    EXPECT_EQ(eng::JsonAsString(json(1)), std::nullopt);
}

TEST(JsonFileValues, FloatsAreWrittenShortAndReadBackBitExact) {
    // Widening 0.1f to double and printing that would give 0.10000000149011612.
    EXPECT_EQ(eng::JsonFromFloat(0.1f).dump(), "0.1");
    EXPECT_EQ(eng::JsonFromFloat(3.0f).dump(), "3.0");  // stays a float in the file
    // 16777217 is 2^24 + 1, which a float cannot hold, so the literal is already rounded to
    // 16777216 and that value must come back.
    const float cases[] = {0.1f,    1.0f / 3.0f,  -0.0f,       FLT_MAX, -FLT_MAX,
                           FLT_MIN, FLT_TRUE_MIN, 16777217.0f, 1e-7f};
    for (float f : cases) {
        std::optional<float> back = eng::JsonAsFloat(json::parse(eng::JsonFromFloat(f).dump()));
        ASSERT_TRUE(back.has_value()) << f;
        // Compares bytes because == takes -0.0 and 0.0 as equal and would miss a lost sign.
        EXPECT_EQ(std::memcmp(&*back, &f, sizeof f), 0) << f;
    }
}

TEST(JsonFileValues, DefaultDataFolderFollowsTheEnvironment) {
    // Each test runs in its own process, so changing the environment here touches nobody else.
    ::setenv("HOME", "/home/player", 1);
    ::setenv("XDG_DATA_HOME", "/data/xdg", 1);
    EXPECT_EQ(eng::DefaultDataFolder("Game"), fs::path("/data/xdg/Game"));
    ::setenv("XDG_DATA_HOME", "relative/ignored", 1);
    // A relative XDG_DATA_HOME is ignored as if it were unset, so the folder under HOME is used.
    EXPECT_EQ(eng::DefaultDataFolder("Game"), fs::path("/home/player/.local/share/Game"));
    ::unsetenv("XDG_DATA_HOME");
    EXPECT_EQ(eng::DefaultDataFolder("Game"), fs::path("/home/player/.local/share/Game"));
    ::unsetenv("HOME");
    // With neither variable set, what remains is a path relative to the working directory.
    EXPECT_EQ(eng::DefaultDataFolder("Game"), fs::path("Game"));
}

}  // namespace
