// Saves and prefs that survive bad files and shared folders: a file that cannot be read is kept aside
// whole, values nested too deep are refused, and writers sharing a folder lose nothing.
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "engine/core/JsonFile.h"
#include "engine/core/Log.h"
#include "engine/platform/Clock.h"
#include "engine/storage/Prefs.h"
#include "engine/storage/SaveStore.h"
#include "tests/support/TempFolder.h"

namespace {

namespace fs = std::filesystem;
using eng::LogCapture;
using eng::LogChannel;
using eng::SaveStore;
using nlohmann::json;

class StoreSafetyTest : public test::TempFolderTest {
protected:
    void SetUp() override { eng::SetCurrentClock(&clock_); }
    void TearDown() override { eng::SetCurrentClock(nullptr); }

    // The moved-aside copies of `file`, sorted by name.
    static std::vector<std::string> Copies(const fs::path& file) {
        std::vector<std::string> names;
        const std::string prefix = file.filename().string() + ".bad-";
        for (const auto& entry : fs::directory_iterator(file.parent_path()))
            if (entry.path().filename().string().rfind(prefix, 0) == 0)
                names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }

    eng::FixedClock clock_{{2026, 12, 27, 18, 15, 0}};
};

std::string Nested(size_t depth) {
    return std::string(depth, '[') + std::string(depth, ']');
}

// Every kind of unreadable save: moved aside whole and unchanged before anything is written, one error
// line naming the copy, the game on defaults; the first save then writes a fresh file beside the copy.
TEST_F(StoreSafetyTest, EachBadSaveIsKeptAsideAndTheGameStartsOnDefaults) {
    struct Case {
        const char* name;
        std::optional<std::string> content;  // nullopt: made by `make`
        void (*make)(const fs::path&) = nullptr;
        const char* reason;  // inside the error line
    };
    const Case cases[] = {
        {"one bad byte", std::string("{\"coins\": 7, \"gems\"\x01: 2}"), nullptr, "parse error"},
        {"a number beyond the double range", R"({"coins": 7, "best": 1e400})", nullptr,
         "number out of range"},
        {"a trailing comma", R"({"coins": 7,})", nullptr, "parse error"},
        {"a top-level array", R"([{"coins": 7}])", nullptr, "not an object"},
        {"empty", "", nullptr, "empty"},
        {"nested brackets (24 KB)", "{\"coins\": 7, \"x\": " + Nested(12'000) + "}", nullptr,
         "nested deeper than 256 levels"},
        {"too large", "{\"coins\": 7, \"pad\": \"" + std::string(eng::kStoreFileMaxBytes, 'a') + "\"}",
         nullptr, "larger than"},
        {"a folder in its place", std::nullopt,
         [](const fs::path& f) {
             fs::create_directories(f / "inside");
             test::WriteText(f / "inside" / "keep", "k");
         },
         "not a regular file"},
        {"a symbolic link loop", std::nullopt, [](const fs::path& f) { fs::create_symlink(f.filename(), f); },
         "symbolic links"},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path folder = dir_ / std::to_string(n++);
        fs::create_directories(folder);
        const fs::path file = folder / SaveStore::kFileName;
        if (c.content)
            WriteText(file, *c.content);
        else
            c.make(file);
        const fs::path copy = file.string() + ".bad-20261227T181500";

        LogCapture log;
        SaveStore store(file);
        EXPECT_EQ(store.LoadInt("coins", 5), 5);
        ASSERT_EQ(log.Entries().size(), 1u);
        EXPECT_EQ(log.Entries()[0].channel, LogChannel::Error);
        EXPECT_TRUE(log.Contains(copy.string())) << log.Entries()[0].text;
        EXPECT_TRUE(log.Contains(c.reason)) << log.Entries()[0].text;
        EXPECT_LT(log.Entries()[0].text.size(), 600u) << "a short line, whatever the file holds";
        EXPECT_FALSE(fs::exists(fs::symlink_status(file))) << "moved before anything is written";
        if (c.content) {
            EXPECT_EQ(ReadText(copy), *c.content);
        } else {
            EXPECT_TRUE(fs::exists(fs::symlink_status(copy)));
        }

        ASSERT_TRUE(store.SaveInt("coins", 1));
        if (c.content) {
            EXPECT_EQ(ReadText(copy), *c.content) << "the copy stays as it was";
        }
        LogCapture again;
        EXPECT_EQ(SaveStore(file).LoadInt("coins"), 1);
        EXPECT_TRUE(again.Entries().empty());
        EXPECT_EQ(Copies(file).size(), 1u);
    }
}

TEST_F(StoreSafetyTest, AWrongTypeOnOneKeyKeepsTheRestAndTheFile) {
    WriteText(dir_ / "save.json", R"({"coins": "many", "gems": 3})");
    LogCapture log;
    SaveStore store = SaveStore::InFolder(dir_);
    EXPECT_EQ(store.LoadInt("coins", 5), 5);
    EXPECT_EQ(store.LoadInt("gems"), 3);
    EXPECT_EQ(log.Count(LogChannel::Warning, "SaveStore: key 'coins' in " + (dir_ / "save.json").string() +
                                                 " is not a 32-bit integer; using the default"),
              1);
    EXPECT_TRUE(Copies(dir_ / "save.json").empty());
}

// Copies are named by the engine clock, a second name when one is taken, and only the newest few kept.
TEST_F(StoreSafetyTest, OnlyTheNewestFewCopiesAreKept) {
    const fs::path file = dir_ / "prefs.json";
    for (int i = 0; i < 5; ++i) {
        clock_.Set({2026, 12, 27, 18, 15, i < 2 ? 0 : i});  // the first two in the same second
        WriteText(file, "{bad " + std::to_string(i));
        LogCapture log;
        EXPECT_EQ(eng::Prefs(file).GetInt("volume", 4), 4);
        EXPECT_EQ(log.Entries().size(), 1u);
    }
    EXPECT_EQ(Copies(file),
              (std::vector<std::string>{"prefs.json.bad-20261227T181502", "prefs.json.bad-20261227T181503",
                                        "prefs.json.bad-20261227T181504"}));
    EXPECT_EQ(ReadText(dir_ / "prefs.json.bad-20261227T181504"), "{bad 4");
    EXPECT_EQ(eng::kBadCopiesKept, 3u);
}

TEST_F(StoreSafetyTest, SameSecondCopiesGetNamesOfTheirOwn) {
    const fs::path file = dir_ / "save.json";
    for (int i = 0; i < 2; ++i) {
        WriteText(file, "x" + std::to_string(i));
        SaveStore(file).LoadInt("a");
    }
    EXPECT_EQ(Copies(file),
              (std::vector<std::string>{"save.json.bad-20261227T181500", "save.json.bad-20261227T181500-2"}));
    EXPECT_EQ(ReadText(dir_ / "save.json.bad-20261227T181500"), "x0");
}

// Nothing deeper than a read allows is written, so every file written can be read back; nothing is
// walked by recursion on the way.
TEST_F(StoreSafetyTest, ValuesTooDeepOrTooLargeAreRefusedAndTheFileKept) {
    SaveStore store = SaveStore::InFolder(dir_);
    ASSERT_TRUE(store.SaveInt("coins", 3));
    const std::string before = ReadText(store.File());
    // The list and its record hold the value: [{"v": <value>}] inside the file's object.
    // Built by moves only: a copy of a value this deep would recurse.
    auto list = [](size_t valueDepth) {
        json value = json::array();
        for (size_t i = 1; i < valueDepth; ++i) {
            json outer = json::array();
            outer.push_back(std::move(value));
            value = std::move(outer);
        }
        json record = json::object();
        record["v"] = std::move(value);
        json records = json::array();
        records.push_back(std::move(record));
        return records;
    };
    for (size_t depth : {size_t{254}, size_t{100'000}}) {
        LogCapture log;
        EXPECT_FALSE(store.SaveList("deep", list(depth)));
        EXPECT_EQ(log.CountContaining("cannot save key 'deep': the value is nested deeper than 255 levels"),
                  1);
    }
    EXPECT_TRUE(store.SaveList("ok", list(253)));
    EXPECT_EQ(SaveStore::InFolder(dir_).LoadList("ok"), list(253));
    EXPECT_TRUE(store.DeleteKey("ok"));

    LogCapture log;
    EXPECT_FALSE(store.SaveString("huge", std::string(eng::kStoreFileMaxBytes, 'x')));
    EXPECT_EQ(log.CountContaining("would be larger than"), 1);
    EXPECT_EQ(ReadText(store.File()), before);
}

// Writers in processes of their own, each saving its own key in a loop on one folder: the file always
// parses and ends holding every writer's last write; no temp file is left.
TEST_F(StoreSafetyTest, WritersSharingAFolderLoseNoWrite) {
    for (int writers : {2, 12}) {
        SCOPED_TRACE(writers);
        const fs::path folder = dir_ / std::to_string(writers);
        const int rounds = writers == 2 ? 60 : 15;
        std::vector<pid_t> children;
        for (int w = 0; w < writers; ++w) {
            pid_t pid = ::fork();
            ASSERT_GE(pid, 0);
            if (pid == 0) {
                int bad = 0;
                SaveStore store = SaveStore::InFolder(folder);
                eng::Prefs prefs = eng::Prefs::InFolder(folder);
                for (int i = 0; i < rounds; ++i) {
                    if (!store.SaveInt("writer" + std::to_string(w), i)) ++bad;
                    if (!prefs.SetInt("writer" + std::to_string(w), i)) ++bad;
                    std::string error;
                    if (!eng::ReadJsonObjectFile(store.File(), error)) ++bad;
                }
                ::_exit(bad == 0 ? 0 : 1);
            }
            children.push_back(pid);
        }
        for (pid_t pid : children) {
            int status = 0;
            ASSERT_EQ(::waitpid(pid, &status, 0), pid);
            EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
                << "a write failed or a read saw a bad file";
        }
        LogCapture log;
        SaveStore store = SaveStore::InFolder(folder);
        eng::Prefs prefs = eng::Prefs::InFolder(folder);
        for (int w = 0; w < writers; ++w) {
            EXPECT_EQ(store.LoadInt("writer" + std::to_string(w), -1), rounds - 1) << w;
            EXPECT_EQ(prefs.GetInt("writer" + std::to_string(w), -1), rounds - 1) << w;
        }
        EXPECT_TRUE(log.Entries().empty());
        EXPECT_FALSE(test::HasTempFile(store.File()));
        EXPECT_TRUE(Copies(store.File()).empty());
    }
}

// A change that failed to reach the file is kept over what another process writes meanwhile.
TEST_F(StoreSafetyTest, AChangeThatFailedToWriteGoesWithTheNextWrite) {
    SaveStore mine = SaveStore::InFolder(dir_);
    ASSERT_TRUE(mine.SaveInt("coins", 1));
    eng::detail::SetAtomicWriteFaultForTests(eng::detail::FaultPoint::BeforeRename);
    EXPECT_FALSE(mine.SaveInt("coins", 2));
    ASSERT_TRUE(SaveStore::InFolder(dir_).SaveInt("gems", 9));  // another writer
    ASSERT_TRUE(mine.SaveInt("stars", 4));
    SaveStore fresh = SaveStore::InFolder(dir_);
    EXPECT_EQ(fresh.LoadInt("coins"), 2);
    EXPECT_EQ(fresh.LoadInt("gems"), 9);
    EXPECT_EQ(fresh.LoadInt("stars"), 4);
}

}  // namespace
