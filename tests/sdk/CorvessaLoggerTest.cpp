/*
 * Checks which lines the SDK's logger lets through at a given settings level, by comparing the
 * text and channel of what reaches the log. A call on the main thread looks the settings up and
 * caches their level; a call from another thread uses the level cached last. The order of lookups
 * and setting changes therefore decides what the thread test sees.
 */
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "sdk/CorvessaLogger.h"
#include "sdk/SdkState.h"
#include "tests/support/SdkFixture.h"

namespace {

using Vellumark::CorvessaLogger;
using Vellumark::LogLevel;

constexpr const char* kLookupError =
    "[CORVESSA][ERROR] Found 0 or multiple CorvessaSettingss in Resources folder. There should only be one.";

class CorvessaLoggerTest : public test::SdkTest {
protected:
    // The SDK's own lines (without the lookup's).
    std::vector<eng::LogEntry> SdkLines() {
        std::vector<eng::LogEntry> out;
        // The lookup's error carries the same prefix as the SDK's other lines, so it can only be
        // told apart by its full text.
        for (const auto& e : log().Entries())
            if (e.text.rfind("[CORVESSA]", 0) == 0 && e.text != kLookupError) out.push_back(e);
        return out;
    }
};

TEST_F(CorvessaLoggerTest, TheLevelLetsThroughTheOperationsAtOrBelowIt) {
    struct Case {
        int level;  // -1: no settings at all
        bool info, warn, error;
    };
    // Errors pass from 1, warnings from 2 and infos from 4. Numbers between or beyond these work
    // as thresholds too: 3 gives the same lines as 2, 100 the same as 4, and -5 the same as 0.
    const std::vector<Case> cases{
        {0, false, false, false}, {1, false, false, true}, {2, false, true, true},    {3, false, true, true},
        {4, true, true, true},    {100, true, true, true}, {-5, false, false, false},
    };
    for (const Case& c : cases) {
        Vellumark::SdkState::NewProcess();
        auto settings = AddSettings();
        settings->logLevel = static_cast<LogLevel>(c.level);
        // Cleared after the settings are added, since the whole log is compared below and a stray
        // line would break the count.
        log().Clear();
        CorvessaLogger::Info("ab");
        CorvessaLogger::Warn("ab");
        CorvessaLogger::Error("ab");
        std::vector<eng::LogEntry> expected;
        if (c.info) expected.push_back({eng::LogChannel::Info, "[CORVESSA][INFO] ab"});
        if (c.warn) expected.push_back({eng::LogChannel::Warning, "[CORVESSA][WARN] ab"});
        if (c.error) expected.push_back({eng::LogChannel::Error, "[CORVESSA][ERROR] ab"});
        auto got = log().Entries();
        ASSERT_EQ(got.size(), expected.size()) << "level " << c.level;
        for (size_t i = 0; i < got.size(); ++i) {
            EXPECT_EQ(got[i].channel, expected[i].channel) << "level " << c.level;
            EXPECT_EQ(got[i].text, expected[i].text) << "level " << c.level;
        }
    }
}

TEST_F(CorvessaLoggerTest, WithoutSettingsALogCallStillWorksAtTheDefaultWarningLevel) {
    CorvessaLogger::Info("i");
    CorvessaLogger::Warn("w");
    CorvessaLogger::Error("");
    auto lines = SdkLines();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].text, "[CORVESSA][WARN] w");
    EXPECT_EQ(lines[1].text, "[CORVESSA][ERROR] ");
    // Each call ran the lookup, which says so whatever the level.
    EXPECT_EQ(log().Count(eng::LogChannel::Error, kLookupError), 3);
    EXPECT_EQ(log().Count(eng::LogChannel::Info, "NOT found, search all"), 3);
}

TEST_F(CorvessaLoggerTest, OffTheMainThreadTheLevelOfTheLastMainThreadLookupIsUsed) {
    // Joining at once keeps the workers one after another, so the expected order of lines is
    // fixed.
    auto fromWorker = [](auto call) { std::thread(call).join(); };
    // None ever found: Warning.
    fromWorker([] {
        CorvessaLogger::Info("w1 info");
        CorvessaLogger::Warn("w1 warn");
    });
    auto settings = AddSettings("CorvessaSettings", LogLevel::Info);
    CorvessaLogger::Info("main");  // this lookup caches Info
    fromWorker([] { CorvessaLogger::Info("w2 info"); });
    // Changing the asset runs no lookup, so the cached level stays Info until the next call on the
    // main thread.
    settings->logLevel = LogLevel::None;
    fromWorker([] { CorvessaLogger::Error("w3 before a lookup"); });  // still the cached Info
    CorvessaLogger::Warn("main none");                                // caches None
    fromWorker([] { CorvessaLogger::Error("w4 after"); });
    std::vector<std::string> texts;
    for (const auto& e : SdkLines()) texts.push_back(e.text);
    // Absent are "w1 info" (below the default Warning), "main none" and "w4 after" (both at None).
    EXPECT_EQ(texts,
              (std::vector<std::string>{"[CORVESSA][WARN] w1 warn", "[CORVESSA][INFO] main",
                                        "[CORVESSA][INFO] w2 info", "[CORVESSA][ERROR] w3 before a lookup"}));
    // A worker never queried the assets.
    EXPECT_EQ(log().CountContaining("NOT found"), 0);
}

}  // namespace
