/*
 * Checks a typed save store on a real JSON file: round trips, defaults, damaged content, refused
 * values and writes cut off partway. Data goes in through one SaveStore and is read back through
 * another on the same path, so that the result comes from the disk and not from the writer's
 * memory. The table-driven tests hold each load or save as a callable, which runs while a
 * LogCapture is listening so its lines can be counted. Unusable data gives the caller's default,
 * while a refused or failed save returns false.
 */
#include "engine/storage/SaveStore.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <climits>
#include <cmath>
#include <functional>
#include <utility>
#include <vector>

#include "engine/core/Log.h"
#include "tests/support/TempFolder.h"

namespace {

namespace fs = std::filesystem;
using eng::LogCapture;
using eng::LogChannel;
using eng::SaveStore;
using nlohmann::json;

// The defaulted comparison goes field by field and compares weight exactly, so a list matches only
// if its floats come back without rounding.
struct Item {
    std::string id;
    int count = 0;
    float weight = 0;
    bool operator==(const Item&) const = default;
};
// Generates the to_json and from_json that SaveRecords and LoadRecords rely on. It must stay in
// Item's namespace for the library to find them. This variant throws when a field is absent, which
// is what makes the "record missing a field" case below fail to convert.
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE(Item, id, count, weight)

class SaveStoreTest : public test::TempFolderTest {
protected:
    fs::path File() const { return dir_ / "save.json"; }
};

TEST_F(SaveStoreTest, EveryTypeRoundTripsThroughAFreshInstance) {
    const std::vector<Item> items = {{"sword", 1, 2.5f}, {"gem", 40, 0.1f}};
    // The braces build an array of two objects, {"x": 1} and {"y": [1, 2]}. List elements have to
    // be objects; a list of plain numbers is refused in a later test.
    const json list = json::array({{{"x", 1}}, {{"y", {1, 2}}}});
    {
        SaveStore store = SaveStore::InFolder(dir_);
        EXPECT_EQ(store.File(), File());
        EXPECT_TRUE(store.SaveBool("sound", true));
        EXPECT_TRUE(store.SaveBool("tutorialSeen", false));
        EXPECT_TRUE(store.SaveInt("coins", 1234));
        EXPECT_TRUE(store.SaveInt("min", INT_MIN));
        EXPECT_TRUE(store.SaveInt("max", INT_MAX));
        EXPECT_TRUE(store.SaveFloat("best", 12.75f));
        EXPECT_TRUE(store.SaveFloat("huge", FLT_MAX));
        // FLT_MAX and FLT_TRUE_MIN are the largest float and the smallest positive one. A range
        // check that is slightly too strict, or a conversion that flushes tiny values to zero,
        // would fail here.
        EXPECT_TRUE(store.SaveFloat("tiny", FLT_TRUE_MIN));
        EXPECT_TRUE(store.SaveFloat("tenth", 0.1f));
        EXPECT_TRUE(store.SaveString("name", "Zoë \"the\" 1st\n"));
        EXPECT_TRUE(store.SaveRecords("items", items));
        EXPECT_TRUE(store.SaveList("raw", list));
        EXPECT_TRUE(store.SaveRecords("none", std::vector<Item>{}));
        EXPECT_EQ(store.LoadInt("coins"), 1234);
        EXPECT_EQ(store.LoadRecords<Item>("items"), items);
    }
    LogCapture log;
    SaveStore store(File());
    EXPECT_TRUE(store.LoadBool("sound"));
    // The default is the opposite of the stored value, so a lost key would show up as true.
    EXPECT_FALSE(store.LoadBool("tutorialSeen", true));
    EXPECT_EQ(store.LoadInt("coins"), 1234);
    EXPECT_EQ(store.LoadInt("min"), INT_MIN);
    EXPECT_EQ(store.LoadInt("max"), INT_MAX);
    EXPECT_EQ(store.LoadFloat("best"), 12.75f);
    EXPECT_EQ(store.LoadFloat("huge"), FLT_MAX);
    EXPECT_EQ(store.LoadFloat("tiny"), FLT_TRUE_MIN);
    EXPECT_EQ(store.LoadFloat("tenth"), 0.1f);
    EXPECT_EQ(store.LoadString("name"), "Zoë \"the\" 1st\n");
    EXPECT_EQ(store.LoadRecords<Item>("items"), items);
    EXPECT_EQ(store.LoadList("raw"), list);
    // An empty list reads the same as a missing key, so the empty log below is what shows that
    // storing one causes no complaint.
    EXPECT_EQ(store.LoadList("none"), json::array());
    EXPECT_TRUE(log.Entries().empty());
}

TEST_F(SaveStoreTest, MissingKeysGiveTheDefaultsQuietly) {
    LogCapture log;
    SaveStore store(File());
    EXPECT_TRUE(store.LoadBool("a", true));
    EXPECT_EQ(store.LoadInt("b", -3), -3);
    EXPECT_EQ(store.LoadFloat("c", 0.5f), 0.5f);
    EXPECT_EQ(store.LoadString("d", "def"), "def");
    EXPECT_EQ(store.LoadList("e"), json::array());
    EXPECT_TRUE(store.LoadRecords<Item>("f").empty());
    EXPECT_FALSE(store.HasKey("a"));
    EXPECT_TRUE(log.Entries().empty());
    EXPECT_FALSE(fs::exists(File()));
}

// A bad file, or a bad key inside a good one: the load gives the default, logs exactly one line (an error
// naming the file, or a warning naming the key), and the next save leaves a valid file.
TEST_F(SaveStoreTest, BadFilesAndBadKeysLoadAsDefaultsWithOneLogLine) {
    using Load = std::function<bool(const SaveStore&)>;  // true when the default came back
    // The default 5 appears as "coins" in no row below, so getting 5 back means the stored content
    // was rejected.
    const Load coins = [](const SaveStore& s) { return s.LoadInt("coins", 5) == 5; };
    const Load speed = [](const SaveStore& s) { return s.LoadFloat("speed", 2.0f) == 2.0f; };
    // One bad record rejects the whole list: in the "record missing a field" row the first record
    // is complete, yet the result must be empty.
    const Load items = [](const SaveStore& s) { return s.LoadRecords<Item>("items").empty(); };
    const Load list = [](const SaveStore& s) { return s.LoadList("items") == json::array(); };
    struct Case {
        const char* name;
        std::string content;
        Load load;
        LogChannel channel;
        std::string named;  // the file or the key the line must name
    };
    const std::string file = File().string();
    // The numeric rows sit just outside what the type can hold: 3000000000 is above INT_MAX
    // (2147483647), -2147483649 is one below INT_MIN, and 1e39 fits a double but exceeds FLT_MAX,
    // about 3.4e38. The garbage row needs its explicit length of 6, since it starts with a null
    // byte and would otherwise be an empty string. Rows expecting a warning also carry "ok", which
    // is read back afterwards.
    const Case cases[] = {
        {"empty file", "", coins, LogChannel::Error, file},
        {"truncated", R"({"a":)", coins, LogChannel::Error, file},
        {"garbage bytes", std::string("\x00\xde\xad\xbe\xef{", 6), coins, LogChannel::Error, file},
        {"top-level array", R"([{"coins": 9}])", coins, LogChannel::Error, file},
        {"top-level string", R"("coins")", coins, LogChannel::Error, file},
        {"int as string", R"({"coins": "ten", "ok": 1})", coins, LogChannel::Warning, "'coins'"},
        {"int out of range", R"({"coins": 3000000000, "ok": 1})", coins, LogChannel::Warning, "'coins'"},
        {"int below range", R"({"coins": -2147483649, "ok": 1})", coins, LogChannel::Warning, "'coins'"},
        {"int as fraction", R"({"coins": 1.5, "ok": 1})", coins, LogChannel::Warning, "'coins'"},
        {"float NaN as string", R"({"speed": "NaN", "ok": 1})", speed, LogChannel::Warning, "'speed'"},
        {"float beyond range", R"({"speed": 1e39, "ok": 1})", speed, LogChannel::Warning, "'speed'"},
        {"float as null", R"({"speed": null, "ok": 1})", speed, LogChannel::Warning, "'speed'"},
        {"bool as int", R"({"sound": 1, "ok": 1})",
         [](const SaveStore& s) { return s.LoadBool("sound", true); }, LogChannel::Warning, "'sound'"},
        {"string as number", R"({"name": 7, "ok": 1})",
         [](const SaveStore& s) { return s.LoadString("name", "d") == "d"; }, LogChannel::Warning, "'name'"},
        {"list of numbers", R"({"items": [1, 2], "ok": 1})", list, LogChannel::Warning, "'items'"},
        {"list as object", R"({"items": {"id": "a"}, "ok": 1})", list, LogChannel::Warning, "'items'"},
        {"record missing a field",
         R"({"items": [{"id": "a", "count": 1, "weight": 1}, {"id": "b"}], "ok": 1})", items,
         LogChannel::Warning, "'items'"},
        {"record field of wrong type", R"({"items": [{"id": 3, "count": 1, "weight": 1}], "ok": 1})", items,
         LogChannel::Warning, "'items'"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        WriteText(File(), c.content);
        LogCapture log;
        SaveStore store(File());
        EXPECT_TRUE(c.load(store));
        EXPECT_TRUE(c.load(store));  // loading again does not log again
        // Must stop the test on a mismatch, because the next lines index the first entry.
        ASSERT_EQ(log.Entries().size(), 1u);
        EXPECT_EQ(log.Entries()[0].channel, c.channel);
        EXPECT_TRUE(log.Contains(c.named)) << log.Entries()[0].text;
        // Only the warning rows hold a file that parses as an object; in the error rows no key can
        // be recovered.
        if (c.channel == LogChannel::Warning) {
            EXPECT_EQ(store.LoadInt("ok"), 1);  // the rest of the file still loads
        }

        ASSERT_TRUE(store.SaveInt("fresh", 1));
        std::string error;
        // Reading the file directly reports a parse failure through error, where a load through
        // the store would turn it into a default.
        EXPECT_TRUE(eng::ReadJsonObjectFile(File(), error)) << error;
        EXPECT_EQ(SaveStore(File()).LoadInt("fresh"), 1);
    }
}

TEST_F(SaveStoreTest, AKillBetweenWriteAndRenameKeepsTheOldSave) {
    for (auto fault : {eng::detail::FaultPoint::MidTempWrite, eng::detail::FaultPoint::BeforeRename}) {
        // Removes the folder itself, not just its content, so the first save of each round also
        // has to create it.
        fs::remove_all(dir_);
        {
            SaveStore store(File());
            store.SaveInt("coins", 10);
            store.SaveString("name", "ann");
            // Armed only after the two good saves, so that it hits the third. One write uses it
            // up: the save by the restarted store succeeds without a reset.
            eng::detail::SetAtomicWriteFaultForTests(fault);
            EXPECT_FALSE(store.SaveInt("coins", 99));  // the "killed" save
        }
        ASSERT_TRUE(test::HasTempFile(File()));

        LogCapture log;
        // A new instance stands for the restarted game. The old one would still hold the 99 that
        // failed to reach the file.
        SaveStore restarted(File());
        EXPECT_EQ(restarted.LoadInt("coins"), 10);
        EXPECT_EQ(restarted.LoadString("name"), "ann");
        EXPECT_TRUE(log.Entries().empty());
        ASSERT_TRUE(restarted.SaveInt("coins", 11));
        // The next successful save must also leave no trace of the interrupted one's temp file.
        EXPECT_FALSE(test::HasTempFile(File()));
        EXPECT_EQ(SaveStore(File()).LoadInt("coins"), 11);
        EXPECT_EQ(SaveStore(File()).LoadString("name"), "ann");
    }
}

TEST_F(SaveStoreTest, RefusedValuesLogOneErrorAndChangeNothing) {
    SaveStore store(File());
    store.SaveFloat("speed", 3.0f);
    store.SaveList("items", json::array({{{"id", "a"}}}));
    // Comparing the full text at the end catches any rewrite of the file, not only a changed
    // value.
    const std::string before = ReadText(File());
    struct Case {
        const char* name;
        std::function<bool()> save;
    };
    const Case cases[] = {
        {"NaN", [&] { return store.SaveFloat("speed", NAN); }},
        {"infinity", [&] { return store.SaveFloat("speed", -INFINITY); }},
        {"list of numbers",
         [&] {
             return store.SaveList("items", json::array({1, 2}));
         }},
        {"object for a list",
         [&] {
             return store.SaveList("items", json::object({{"id", "a"}}));
         }},
        {"NaN inside a record",
         [&] {
             // One NaN deep in a record refuses the whole list. JSON has no NaN and the library
             // writes it as null, which could not be read back as a float.
             return store.SaveRecords("items", std::vector<Item>{{"a", 1, NAN}});
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        LogCapture log;
        EXPECT_FALSE(c.save());
        ASSERT_EQ(log.Entries().size(), 1u);
        EXPECT_EQ(log.Entries()[0].channel, LogChannel::Error);
    }
    EXPECT_EQ(store.LoadFloat("speed"), 3.0f);
    EXPECT_EQ(store.LoadList("items"), json::array({{{"id", "a"}}}));
    EXPECT_EQ(ReadText(File()), before);
}

TEST_F(SaveStoreTest, ObserverSeesEachSuccessfulWriteAndDeletion) {
    SaveStore store(File());
    std::vector<std::pair<std::string, json>> seen;
    store.SetSaveObserver([&](const std::string& key, const json& value) { seen.emplace_back(key, value); });
    store.SaveInt("coins", 5);
    store.SaveFloat("speed", 0.5f);
    store.SaveRecords("items", std::vector<Item>{{"a", 1, 1.0f}});
    {
        LogCapture quiet;
        store.SaveFloat("speed", NAN);  // refused: not reported
        eng::detail::SetAtomicWriteFaultForTests(eng::detail::FaultPoint::BeforeRename);
        // The fault stops the write before the file is replaced, so the observer must be told only
        // once a write has succeeded.
        store.SaveInt("coins", 6);  // not written: not reported
    }
    store.DeleteKey("speed");
    store.DeleteKey("absent");  // nothing deleted: not reported
    store.DeleteAll();
    // A deletion is reported as the key with null. DeleteAll reports each key still present, so
    // "speed", deleted earlier, appears once. The floats 0.5 and 1.0 are exact in binary, so they
    // compare equal as doubles.
    const std::vector<std::pair<std::string, json>> expected = {
        {"coins", 5},
        {"speed", 0.5},
        {"items", json::array({{{"id", "a"}, {"count", 1}, {"weight", 1.0}}})},
        {"speed", nullptr},
        {"coins", nullptr},
        {"items", nullptr},
    };
    EXPECT_EQ(seen, expected);
}

TEST_F(SaveStoreTest, DeletionsPersistAndOverwritesChangeTheType) {
    SaveStore store(File());
    store.SaveInt("a", 1);
    store.SaveString("b", "2");
    store.SaveBool("c", true);
    // A key has no fixed type: this replaces the integer with text, and the reload must see the
    // text.
    store.SaveString("a", "now text");
    EXPECT_TRUE(store.DeleteKey("b"));
    {
        SaveStore reloaded(File());
        EXPECT_EQ(reloaded.LoadString("a"), "now text");
        EXPECT_FALSE(reloaded.HasKey("b"));
        EXPECT_TRUE(reloaded.HasKey("c"));
    }
    EXPECT_TRUE(store.DeleteAll());
    SaveStore reloaded(File());
    EXPECT_FALSE(reloaded.HasKey("a"));
    EXPECT_FALSE(reloaded.HasKey("c"));
}

TEST_F(SaveStoreTest, InvalidUtf8InAStringStillSaves) {
    SaveStore store(File());
    EXPECT_TRUE(store.SaveString("name", "bad \xff\xfe bytes"));
    LogCapture log;
    SaveStore reloaded(File());
    EXPECT_EQ(reloaded.LoadString("name"), "bad \xef\xbf\xbd\xef\xbf\xbd bytes");  // replaced by U+FFFD
    EXPECT_TRUE(log.Entries().empty());
}

}  // namespace
