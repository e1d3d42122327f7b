/*
 * Checks a key-value settings store against a real JSON file: typed reads with defaults, sets that
 * reach the disk at once, and recovery from unusable content. Most checks on the file go through a
 * second Prefs on the same path, because an instance reads the file once and then answers from
 * memory. A LogCapture is created after the setup calls, so the counted lines belong to the reads
 * or sets under test.
 */
#include "engine/storage/Prefs.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>

#include "engine/core/Log.h"
#include "tests/support/TempFolder.h"

namespace {

namespace fs = std::filesystem;
using eng::LogCapture;
using eng::LogChannel;
using eng::Prefs;

class PrefsTest : public test::TempFolderTest {
protected:
    fs::path File() const { return dir_ / "prefs.json"; }
};

TEST_F(PrefsTest, ValuesRoundTripInMemoryAndThroughTheFile) {
    {
        // InFolder must pick the same path that File() builds, since the reload below opens File()
        // directly.
        Prefs prefs = Prefs::InFolder(dir_);
        EXPECT_EQ(prefs.File(), File());
        prefs.SetInt("level", 12);
        prefs.SetInt("min", INT_MIN);
        prefs.SetFloat("volume", 0.35f);
        // The quotes need escaping in JSON, and the last two bytes are one character in UTF-8.
        prefs.SetString("skin", "red \"fox\" \xc3\xa9");
        prefs.SetString("empty", "");
        EXPECT_EQ(prefs.GetInt("level"), 12);
        EXPECT_EQ(prefs.GetFloat("volume"), 0.35f);
    }
    // Written through at once: a fresh instance, with no Save() call, sees everything.
    LogCapture log;
    Prefs reloaded(File());
    EXPECT_EQ(reloaded.GetInt("level"), 12);
    EXPECT_EQ(reloaded.GetInt("min"), INT_MIN);
    // 0.35 has no exact binary form, so this exact comparison holds only if the file keeps enough
    // digits to restore the same float.
    EXPECT_EQ(reloaded.GetFloat("volume"), 0.35f);
    EXPECT_EQ(reloaded.GetString("skin"), "red \"fox\" \xc3\xa9");
    // The default "x" tells a stored empty string from a missing key, which would return "x".
    EXPECT_EQ(reloaded.GetString("empty", "x"), "");
    EXPECT_TRUE(log.Entries().empty());
}

TEST_F(PrefsTest, MissingKeysAndAMissingFileGiveTheDefaultsQuietly) {
    LogCapture log;
    Prefs prefs(File());
    EXPECT_EQ(prefs.GetInt("a"), 0);
    EXPECT_EQ(prefs.GetInt("a", 7), 7);
    EXPECT_EQ(prefs.GetFloat("b", 1.5f), 1.5f);
    EXPECT_EQ(prefs.GetString("c", "none"), "none");
    EXPECT_FALSE(prefs.HasKey("a"));
    EXPECT_TRUE(log.Entries().empty());
    EXPECT_FALSE(fs::exists(File()));  // reading never creates the file
}

TEST_F(PrefsTest, AKeyOfAnotherTypeReadsAsTheDefaultWithOneWarning) {
    Prefs prefs(File());
    prefs.SetString("name", "ann");
    prefs.SetFloat("speed", 2.5f);
    prefs.SetInt("count", 3);
    LogCapture log;
    EXPECT_EQ(prefs.GetInt("name", 4), 4);
    EXPECT_EQ(prefs.GetInt("name", 4), 4);  // read again: still one line, games read prefs every frame
    EXPECT_EQ(prefs.GetInt("speed", 1), 1);
    EXPECT_EQ(prefs.GetString("count", "d"), "d");
    EXPECT_EQ(prefs.GetFloat("count"), 3.0f);  // an int is a fine float
    // Five mismatched or converting reads give three lines: one each for 'name', 'speed' and
    // 'count'. The repeated 'name' read and the int read as a float add none.
    ASSERT_EQ(log.Entries().size(), 3u);
    EXPECT_EQ(log.Count(LogChannel::Warning,
                        "Prefs: key 'name' in " + File().string() + " is not an int; using the default"),
              1);
    EXPECT_EQ(log.CountContaining("'speed'"), 1);
    EXPECT_EQ(log.CountContaining("'count'"), 1);

    // Setting the key with the asked type makes it readable again.
    prefs.SetInt("name", 9);
    EXPECT_EQ(prefs.GetInt("name"), 9);
}

TEST_F(PrefsTest, DeletionsPersist) {
    Prefs prefs(File());
    prefs.SetInt("a", 1);
    prefs.SetInt("b", 2);
    prefs.SetString("c", "3");
    EXPECT_TRUE(prefs.DeleteKey("a"));
    // Deleting an absent key also returns true, so the result does not tell whether the key
    // existed.
    EXPECT_TRUE(prefs.DeleteKey("never-set"));
    EXPECT_FALSE(prefs.HasKey("a"));
    EXPECT_TRUE(Prefs(File()).HasKey("b"));
    EXPECT_FALSE(Prefs(File()).HasKey("a"));
    EXPECT_TRUE(prefs.DeleteAll());
    Prefs reloaded(File());
    EXPECT_FALSE(reloaded.HasKey("b"));
    EXPECT_FALSE(reloaded.HasKey("c"));
}

TEST_F(PrefsTest, TheFileIsReadOnceOnFirstAccess) {
    Prefs prefs(File());
    WriteText(File(), R"({"a": 1})");  // written after construction: still seen
    EXPECT_EQ(prefs.GetInt("a"), 1);
    WriteText(File(), R"({"a": 2})");  // changed behind its back after the first read: not seen
    EXPECT_EQ(prefs.GetInt("a"), 1);
}

TEST_F(PrefsTest, SettingBeforeAnyReadKeepsTheOtherStoredKeys) {
    WriteText(File(), R"({"kept": 5})");
    Prefs prefs(File());
    // This set is the first access, so it has to load the file before writing; otherwise "kept"
    // would be lost.
    prefs.SetInt("new", 6);
    Prefs reloaded(File());
    EXPECT_EQ(reloaded.GetInt("kept"), 5);
    EXPECT_EQ(reloaded.GetInt("new"), 6);
}

TEST_F(PrefsTest, ABadFileReadsAsDefaultsWithOneErrorAndIsReplacedOnTheNextSet) {
    // The garbage row passes its length, 7, because a plain C string would end at the embedded
    // null after 4 bytes.
    const std::pair<const char*, std::string> cases[] = {
        {"empty", ""},
        {"truncated", R"({"a":)"},
        {"garbage", std::string("\x89PNG\x00\x01\xff", 7)},
        {"top-level array", R"([{"a": 1}])"},
    };
    for (const auto& [name, content] : cases) {
        SCOPED_TRACE(name);
        WriteText(File(), content);
        LogCapture log;
        Prefs prefs(File());
        EXPECT_EQ(prefs.GetInt("a", 8), 8);
        EXPECT_EQ(prefs.GetString("b", "d"), "d");
        // Two lookups but one error: the failure belongs to the single load of the file, not to
        // each key.
        ASSERT_EQ(log.Entries().size(), 1u);
        EXPECT_EQ(log.Entries()[0].channel, LogChannel::Error);
        EXPECT_TRUE(log.Contains(File().string()));

        EXPECT_TRUE(prefs.SetInt("a", 1));
        // Dropping the first error lets the empty check below speak for the rewritten file alone.
        log.Clear();
        EXPECT_EQ(Prefs(File()).GetInt("a"), 1);
        EXPECT_TRUE(log.Entries().empty());
    }
}

TEST_F(PrefsTest, NonFiniteFloatsAreRefusedAndTheOldValueKept) {
    Prefs prefs(File());
    prefs.SetFloat("f", 1.25f);
    LogCapture log;
    EXPECT_FALSE(prefs.SetFloat("f", NAN));
    EXPECT_FALSE(prefs.SetFloat("f", INFINITY));
    // Each refused set logs its own line, unlike the type warnings, which come once for a key.
    EXPECT_EQ(log.CountContaining("'f'"), 2);
    EXPECT_EQ(prefs.GetFloat("f"), 1.25f);
    EXPECT_EQ(Prefs(File()).GetFloat("f"), 1.25f);
}

TEST_F(PrefsTest, SaveRewritesTheFile) {
    Prefs prefs(File());
    prefs.SetInt("a", 1);
    // With the file gone, Save has to write it again from memory even though no value changed
    // since the last set.
    fs::remove(File());
    EXPECT_TRUE(prefs.Save());
    EXPECT_EQ(Prefs(File()).GetInt("a"), 1);
}

}  // namespace
