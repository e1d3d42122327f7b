/*
 * Runs the headless runner in process, through HeadlessRunner or through RunHeadless with
 * command-line arguments, and judges it by its exit status, error text and JSON-lines journal. A
 * test fills in options, writes a script where it needs input, runs, then parses the journal with
 * Lines and narrows it with With, LogLines or AnalyticsLines. Tests that need the engine while it
 * plays set a frame observer before Run and collect what it sees in locals that outlive the run.
 * The last test feeds the journal class directly, with no runner.
 */
#include "app/headless/HeadlessRunner.h"

#include <set>

#include <gtest/gtest.h>

#include <fstream>

#include "engine/audio/Audio.h"
#include "engine/platform/Haptics.h"
#include "services/AndroidBridge.h"
#include "services/ReviewFlow.h"

#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/headless/HeadlessRunnerJournal.h"
#include "engine/core/Journal.h"
#include "engine/core/JsonFile.h"
#include "engine/core/JsonRead.h"
#include "engine/storage/Storage.h"
#include "tests/support/TempFolder.h"

namespace {

using app::HeadlessRunner;
using nlohmann::json;
namespace fs = std::filesystem;

// Small fixture assets whose build list has Spin, Broken and Board. The tests that play "Game"
// pass no --assets and so use the runner's default folder.
const fs::path kRunnerAssets = fs::path(MS_TEST_FIXTURES_DIR) / "data" / "runner";

// Parses a whole journal, one JSON object per line; an empty journal gives an empty list. Text
// that is not JSON throws from json::parse and ends the test, while a wrong start of a line is
// only recorded as a failure.
std::vector<json> Lines(const std::string& journal) {
    std::vector<json> out;
    std::istringstream in(journal);
    std::string line;
    while (std::getline(in, line)) {
        // Checked on the raw text because the order of keys is lost once parsed: json keeps its
        // keys sorted, so "call" would stand before "frame" whatever the line looked like.
        EXPECT_EQ(line.rfind("{\"frame\":", 0), 0u) << "every line starts with its frame: " << line;
        out.push_back(json::parse(line));
    }
    return out;
}

// The lines that carry `key`, as (frame, value) pairs.
std::vector<std::pair<int64_t, json>> With(const std::vector<json>& lines, const std::string& key) {
    // The second of each pair is a copy of the whole journal line, not just what stands under the
    // key, so callers index it by the key again and can look it up in the full list.
    std::vector<std::pair<int64_t, json>> out;
    for (const json& l : lines)
        if (l.contains(key)) out.emplace_back(l["frame"].get<int64_t>(), l);
    return out;
}

// Log lines as "<frame> <channel>: <text>".
// The log lines of a run, without the two that the SDK's start-up writes in every run at every log level
// (the skip offsets' failure on a machine without Java classes, and the banner; the ads start-up's own
// tests check them).
std::vector<std::string> LogLines(const std::vector<json>& lines) {
    std::vector<std::string> out;
    for (const auto& [frame, l] : With(lines, "log")) {
        const std::string text = l["text"].get<std::string>();
        // Matched by a piece of the text, at whatever frame or channel. If either wording changes,
        // the line comes through here and breaks the tests that compare the whole list.
        if (text.find("net.pubnative.lite.sdk.HyBid") != std::string::npos ||
            text.find("================== Corvessa ") != std::string::npos)
            continue;
        out.push_back(std::to_string(frame) + " " + l["log"].get<std::string>() + ": " + text);
    }
    return out;
}

// Each test gets fresh, separate folders for data and scripts, so no save or preference passes
// from one test to the next, and a script never lies among the data files that a test lists.
class HeadlessRunnerTest : public ::testing::Test {
protected:
    // With no scene name the runner picks the first of the build list, which is Spin in the
    // fixture assets. Frames and seed keep their defaults unless the test sets them.
    app::RunnerOptions Options(std::string scene = {}) {
        app::RunnerOptions o;
        o.scene = std::move(scene);
        o.assetsDir = kRunnerAssets;
        o.dataDir = data_.path();  // never the user's own data folder
        return o;
    }
    // The file name is the same at each call, so a new script replaces the one before it. Run a
    // script before writing the next.
    fs::path WriteScript(const std::string& text) {
        fs::path p = scripts_.path() / "input.jsonl";
        test::WriteText(p, text);
        return p;
    }

    test::TempFolder data_;
    test::TempFolder scripts_;
};

TEST_F(HeadlessRunnerTest, PlaysTheFirstSceneAndJournalsEachFramesLogLinesAndInput) {
    app::RunnerOptions o = Options();
    // At the default 1/60 s a frame this is 1.5 s of game time. The journal's frames go from 0,
    // the run line, to 90, the end line.
    o.frames = 90;
    o.script = WriteScript(
        "# taps and app state\n"
        "{\"frame\": 10, \"pointer\": \"down\", \"x\": 270, \"y\": 480}\n"
        "{\"time\": 0.5, \"pointer\": \"up\", \"x\": 271.5, \"y\": 480}\n"
        "\n"
        "{\"frame\": 20, \"pause\": true}\n"
        "{\"frame\": 21, \"pause\": false}\n"
        "{\"time\": 1.0, \"internet\": false}\n"
        "{\"frame\": 61, \"reachability\": \"carrier\"}\n"
        "{\"frame\": 500, \"focus\": true}\n");  // line 9
    HeadlessRunner runner(o);
    std::vector<std::pair<int64_t, eng::NetworkReachability>> reach;
    // The observer sees a frame after that frame's script commands were applied: the connection
    // dropped at time 1.0 already reads as gone at frame 60.
    runner.SetFrameObserver([&](eng::Engine& e, int64_t f) {
        EXPECT_EQ(e.time().frameCount, f);
        if (f == 59 || f == 60 || f == 61) reach.emplace_back(f, e.app().reachability);
    });
    std::ostringstream out, err;
    ASSERT_EQ(runner.Run(out, err), HeadlessRunner::kDone) << err.str();
    EXPECT_EQ(err.str(), "");

    std::vector<json> lines = Lines(out.str());
    ASSERT_FALSE(lines.empty());
    // The parsed numbers are compared exactly, so dt must be written with enough digits to read
    // back as the same double, 1/60.
    EXPECT_EQ(
        lines.front(),
        json::parse(R"({"frame":0,"run":{"scene":"Spin","frames":90,"dt":0.016666666666666666,"seed":0}})"));
    EXPECT_EQ(lines.back(), json::parse(R"({"frame":90,"end":{"frames":90}})"));

    // Half a second gives 45 degrees, so the spinner turns 90 degrees a second. The one-frame
    // pause at 20 does not delay it: the first report still comes at frame 30.
    EXPECT_EQ(LogLines(lines),
              (std::vector<std::string>{
                  "20 info: Spinner 'Top': application paused",
                  "21 info: Spinner 'Top': application resumed",
                  "30 info: Spinner 'Top' has turned 45 degrees",
                  "60 info: Spinner 'Top' has turned 90 degrees",
                  "90 info: Spinner 'Top' has turned 135 degrees",
                  "90 warning: Script: 1 command(s) from line 9 on come after the last frame (90) and "
                  "were not run",
              }));

    auto inputs = With(lines, "input");
    // Six of the seven commands; the focus at frame 500 was never run, so it leaves no input line,
    // only the warning above.
    ASSERT_EQ(inputs.size(), 6u);
    EXPECT_EQ(inputs[0].first, 10);
    EXPECT_EQ(inputs[0].second["input"], json::parse(R"({"line":2,"pointer":"down","x":270.0,"y":480.0})"));
    EXPECT_EQ(inputs[1].first, 20);
    EXPECT_EQ(inputs[2].first, 21);
    EXPECT_EQ(inputs[3].first, 30) << "time 0.5 is the frame whose clock reaches it";
    EXPECT_EQ(inputs[3].second["input"]["x"], 271.5);
    // The script said "internet": false; the journal records it as the reachability it sets.
    EXPECT_EQ(inputs[4].second["input"], json::parse(R"({"line":7,"reachability":"none"})"));
    EXPECT_EQ(inputs[5].second["input"], json::parse(R"({"line":8,"reachability":"carrier"})"));
    // The pause line comes before what it caused.
    auto pauseInput = std::find(lines.begin(), lines.end(), inputs[1].second);
    ASSERT_NE(pauseInput, lines.end());
    // The end line closes the journal, so there is a line after the pause to look at. value()
    // gives an empty text where there is none, so a wrong neighbour fails the comparison instead
    // of throwing.
    EXPECT_EQ((pauseInput + 1)->value("text", ""), "Spinner 'Top': application paused");

    using R = eng::NetworkReachability;
    EXPECT_EQ(reach, (std::vector<std::pair<int64_t, R>>{{59, R::ReachableViaLocalAreaNetwork},
                                                         {60, R::NotReachable},
                                                         {61, R::ReachableViaCarrierDataNetwork}}));
    // Only pointer commands are recorded here, so the pause, resume and reachability ones do not
    // count.
    ASSERT_EQ(runner.recordedPointer().size(), 2u);
    EXPECT_EQ(runner.recordedPointer()[0].frame, 10);
    EXPECT_EQ(runner.recordedPointer()[1].pointer, app::ScriptCommand::Pointer::Up);
}

TEST_F(HeadlessRunnerTest, SeedsDataFolderSavesAndOutsideCallsReachTheRun) {
    app::RunnerOptions o = Options("Spin");
    o.frames = 6;
    o.seed = 1234;
    HeadlessRunner runner(o);
    int drawn = -1;
    fs::path folder;
    runner.SetFrameObserver([&](eng::Engine& e, int64_t f) {
        // The draw is made at frame 0 so that it can be compared with the first number of a new
        // generator.
        if (f == 0) {
            drawn = e.random().Range(0, 1'000'000);
            folder = e.Service<eng::Storage>().folder();
        }
        // All the outside calls are made in one frame, so each journal line they cause must carry
        // frame 5.
        if (f == 5) {
            eng::SaveData::Save("Coins", 5);
            eng::Journal::Record("audio", {{"clip", "pop"}});
            eng::PlayerPrefs::SetInt("Volume", 3);
            eng::PlayerPrefs::DeleteKey("Volume");
            eng::PlayerPrefs::DeleteKey("Absent");  // nothing was there: nothing to tell
        }
    });
    std::vector<app::ScriptCommand> hooked;
    runner.SetPointerHook([&](const app::ScriptCommand& c) { hooked.push_back(c); });
    std::ostringstream out, err;
    ASSERT_EQ(runner.Run(out, err), HeadlessRunner::kDone) << err.str();

    // Holds only while nothing draws from the engine's random numbers before the observer of frame
    // 0. A draw added to the start-up would shift the sequence and fail here.
    EXPECT_EQ(drawn, eng::Random(1234).Range(0, 1'000'000));
    EXPECT_EQ(folder, data_.path());
    EXPECT_TRUE(fs::exists(data_.path() / "save.json"));
    std::vector<json> lines = Lines(out.str());
    auto saves = With(lines, "save");
    ASSERT_EQ(saves.size(), 1u);
    // The whole line is compared, so a further field in a save record would fail the test.
    EXPECT_EQ(saves[0].second, json::parse(R"({"frame":5,"save":{"key":"Coins","value":5}})"));
    // Besides the SDK's start (the analytics check), only the call made at frame 5.
    std::vector<json> audio;
    for (const auto& [f, line] : With(lines, "call"))
        if (line["call"] == "audio") audio.push_back(line);
    ASSERT_EQ(audio.size(), 1u);
    EXPECT_EQ(audio[0], json::parse(R"({"frame":5,"call":"audio","data":{"clip":"pop"}})"));
    // Besides the SDK's record of this launch's date, the two writes made at frame 5.
    std::vector<std::pair<int64_t, json>> prefs;
    for (const auto& p : With(lines, "prefs"))
        if (p.second["prefs"]["key"] != "VLRK_LastLaunchDate") prefs.push_back(p);
    ASSERT_EQ(prefs.size(), 2u);
    EXPECT_EQ(prefs[0].second, json::parse(R"({"frame":5,"prefs":{"key":"Volume","value":3}})"));
    // A deleted key is journaled with the value null. The deletion of the absent key left no line,
    // hence two records and not three.
    EXPECT_EQ(prefs[1].second, json::parse(R"({"frame":5,"prefs":{"key":"Volume","value":null}})"));
}

TEST_F(HeadlessRunnerTest, AudioPlaysHapticsAndTheStandInsCallsAppearInTheJournal) {
    app::RunnerOptions o = Options("Spin");
    o.frames = 4;
    HeadlessRunner runner(o);
    // Kept outside the observer so that it is still alive in the frames after the request.
    svc::ReviewFlow review;
    std::string androidError;
    runner.SetFrameObserver([&](eng::Engine& e, int64_t f) {
        // Acts in one frame only; without this the object would be created and the calls made
        // again at every frame.
        if (f != 1) return;
        auto* source = e.CreateObject("Speaker")->AddComponent<eng::AudioSource>();
        source->PlayOneShot(eng::AudioClip::MakeSilent("Pop", 0.5f));
        eng::Haptics::Play(eng::HapticPreset::MediumImpact);
        review.RequestReviewFlow();
        // The call to a class that does not exist must throw, and it is caught here so that the
        // exception does not leave the observer and disturb the run. Its text is kept to check
        // that it names the class.
        try {
            svc::AndroidJavaClass("com.example.Missing").CallStatic<void>("run");
        } catch (const svc::AndroidJavaException& ex) {
            androidError = ex.what();
        }
    });
    std::ostringstream out, err;
    ASSERT_EQ(runner.Run(out, err), HeadlessRunner::kDone) << err.str();
    EXPECT_NE(androidError.find("com.example.Missing"), std::string::npos);
    std::set<std::string> channels;
    // With copies the lines into its result, so the loop is sound although the list returned by
    // Lines is gone once the range is made.
    for (const auto& [i, line] : With(Lines(out.str()), "call"))
        channels.insert(line["call"].get<std::string>());
    // Presence is all that is checked, since other calls of the same run may use these channels
    // too.
    for (const char* c : {"audio", "haptics", "review", "android"}) EXPECT_TRUE(channels.count(c)) << c;
}

TEST_F(HeadlessRunnerTest, BadScriptLinesStopTheRunWithTheirLineNumber) {
    struct Case {
        const char* line;
        const char* message;
    };
    const Case cases[] = {
        {R"({"frame": 1, "jump": true})", "unknown key \"jump\""},
        {R"({"frame": -1, "pause": true})",
         "\"frame\": expected a frame number (an integer, 0 or more), got -1"},
        {R"({"frame": 1.5, "pause": true})", "\"frame\": expected a frame number"},
        {R"({"time": "soon", "pause": true})",
         "\"time\": expected a time in seconds (0 or more), got \"soon\""},
        {R"({"time": -0.5, "pause": true})", "\"time\": expected a time"},
        {R"({"pause": true})", "missing \"frame\" or \"time\""},
        {R"({"frame": 1, "time": 1, "pause": true})", "give \"frame\" or \"time\", not both"},
        {R"({"frame": 1})", "missing a command"},
        {R"({"frame": 1, "pause": true, "focus": true})", "one command per line"},
        {R"({"frame": 1, "pointer": "tap", "x": 1, "y": 2})",
         "\"pointer\": expected \"down\", \"move\" or \"up\", got \"tap\""},
        {R"({"frame": 1, "pointer": "down", "x": 1})", "a pointer command needs \"y\""},
        {R"({"frame": 1, "pointer": "down", "x": "1", "y": 2})", "\"x\": expected a number, got \"1\""},
        {R"({"frame": 1, "pointer": "down", "x": 1e300, "y": 2})", "\"x\": 1e+300 is out of range"},
        {R"({"frame": 1, "pause": "yes"})", "\"pause\": expected true or false, got \"yes\""},
        {R"({"frame": 1, "internet": 0})", "\"internet\": expected true or false"},
        {R"({"frame": 1, "reachability": "5g"})",
         "\"reachability\": expected \"none\", \"carrier\" or \"wifi\""},
        {R"({"frame": 1, "focus": true, "x": 3})", "\"x\" and \"y\" belong to pointer commands"},
        {R"({"frame": 1, "pause": true)", "invalid JSON: parse error at line 1"},
        {R"([1, 2])", "expected an object"},
        {R"({"frame": 1, "pause": true, "pause": false})", "invalid JSON: key 'pause' appears twice"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        app::RunnerOptions o = Options();
        o.script = WriteScript(std::string("{\"frame\": 0, \"pause\": false}\n") + c.line + "\n");
        HeadlessRunner runner(o);
        std::ostringstream out, err;
        EXPECT_EQ(runner.Run(out, err), HeadlessRunner::kBadInput);
        const std::string prefix = "headless: " + o.script.generic_string() + ":2: ";
        EXPECT_EQ(err.str().rfind(prefix, 0), 0u) << err.str();
        // The search starts after the prefix, so that nothing in the script's path can pass for
        // the message.
        EXPECT_NE(err.str().find(c.message, prefix.size()), std::string::npos) << err.str();
        // The good command at frame 0 left no trace either: the whole script is read before the
        // first frame is played.
        EXPECT_EQ(out.str(), "") << "nothing is played";
    }

    app::RunnerOptions o = Options();
    o.script = scripts_.path() / "missing.jsonl";
    std::ostringstream out, err;
    EXPECT_EQ(HeadlessRunner(o).Run(out, err), HeadlessRunner::kBadInput);
    EXPECT_EQ(err.str(), "headless: " + o.script.generic_string() + ": no such script file\n");
}

TEST_F(HeadlessRunnerTest, CommandLineOptions) {
    const std::string data = "--data=" + data_.path().string();
    const std::string assets = "--assets=" + kRunnerAssets.string();
    struct Case {
        std::vector<std::string> args;
        const char* message;
    };
    // Rows cover both spellings, "--name value" and "--name=value", also mixed: the same file
    // given to --script and --journal is caught across them, since writing the journal would
    // destroy the script. "-h" and "--help" count as one option. 1e300 seconds is a valid number
    // but goes past the limit of 1000000000 frames that --frames has too.
    const Case bad[] = {
        {{"--frames"}, "option --frames needs a value"},
        {{"--frames", "ten"}, "--frames: expected a number of frames (0 to 1000000000), got 'ten'"},
        {{"--frames", "-1"}, "--frames: expected a number of frames"},
        {{"--frames", "5", "--seconds", "1"}, "give --frames or --seconds, not both"},
        {{"--seconds", "nan"}, "--seconds: expected seconds (0 or more), got 'nan'"},
        {{"--seconds", "1e300"}, "is more than 1000000000 frames"},
        {{"--dt", "0"}, "--dt: expected seconds per frame (above 0, at most 1), got '0'"},
        {{"--seed", "-3"}, "--seed: expected a whole number (0 or more), got '-3'"},
        {{"--bogus"}, "unknown option '--bogus'"},
        {{"-x"}, "unknown option '-x'"},
        {{"Spin", "Broken"}, "unexpected argument 'Broken' (give one scene name)"},
        {{"--data="}, "option --data needs a value"},
        {{"--script", "run.jsonl", "--journal=run.jsonl"}, "--journal and --script name the same file"},
        {{"--journal", "--seed", "3"}, "option --journal needs a value, not the option '--seed'"},
        {{"--seed", "1", "--seed=2"}, "option --seed is given twice"},
        {{"--help=1"}, "option --help takes no value"},
        {{"-h", "--help"}, "option --help is given twice"},
    };
    for (const Case& c : bad) {
        SCOPED_TRACE(c.args.empty() ? "" : c.args[0]);
        std::ostringstream out, err;
        EXPECT_EQ(app::RunHeadless(c.args, out, err), 2);
        const std::string e = err.str();
        EXPECT_EQ(e.rfind("headless: ", 0), 0u) << e;
        EXPECT_NE(e.find(c.message), std::string::npos) << e;
        // The pointer to --help follows errors in the arguments themselves. The unknown scene
        // below is compared whole and has no such line.
        EXPECT_NE(e.find("\nRun 'headless --help' for the options.\n"), std::string::npos) << e;
    }

    {
        std::ostringstream out, err;
        EXPECT_EQ(app::RunHeadless({"Nowhere", assets, data}, out, err), 2);
        EXPECT_EQ(err.str(), "headless: unknown scene 'Nowhere' (the build list has: Spin, Broken, Board)\n");
    }
    {
        std::ostringstream out, err;
        // The folder "no" does not exist and the runner does not create it. A journal that cannot
        // be opened is bad input, status 2, unlike one that fails while being written, status 1.
        EXPECT_EQ(app::RunHeadless({assets, data, "--journal", (data_.path() / "no" / "j.jsonl").string()},
                                   out, err),
                  2);
        EXPECT_NE(err.str().find("could not be opened"), std::string::npos) << err.str();
    }
    {
        std::ostringstream out, err;
        EXPECT_EQ(app::RunHeadless({"--help"}, out, err), 0);
        EXPECT_EQ(out.str().rfind("Usage: headless [SCENE] [options]", 0), 0u);
        EXPECT_NE(out.str().find("--script FILE"), std::string::npos);
    }
    {
        // --seconds over --dt, and --journal to a file.
        fs::path journal = data_.path() / "run.jsonl";
        std::ostringstream out, err;
        // One second at 0.1 s a frame makes 10 frames, which the run line must show.
        ASSERT_EQ(app::RunHeadless({"Spin", assets, data, "--seconds", "1", "--dt", "0.1", "--seed=7",
                                    "--journal", journal.string()},
                                   out, err),
                  0)
            << err.str();
        // With --journal the lines go to the file only.
        EXPECT_EQ(out.str(), "");
        std::vector<json> lines = Lines(test::ReadText(journal));
        ASSERT_GE(lines.size(), 2u);
        EXPECT_EQ(lines.front()["run"], json::parse(R"({"scene":"Spin","frames":10,"dt":0.1,"seed":7})"));
        // At 90 degrees a second a frame of 0.1 s turns 9 degrees, so 45 is reached at frame 5 and
        // 90 at frame 10.
        EXPECT_EQ(LogLines(lines),
                  (std::vector<std::string>{"5 info: Spinner 'Top' has turned 45 degrees",
                                            "10 info: Spinner 'Top' has turned 90 degrees"}));
    }
}

TEST_F(HeadlessRunnerTest, ASceneThatCannotLoadFailsWithItsDataError) {
    std::ostringstream out, err;
    // Faulty scene data is a failed run, not bad input: the arguments were right and the journal
    // had already begun.
    EXPECT_EQ(HeadlessRunner(Options("Broken")).Run(out, err), HeadlessRunner::kFailed);
    const std::string message =
        "Scene 'Broken' could not be loaded: runner/scenes/Broken.json: "
        "objects[0].components[0].degreesPerSecond: "
        "expected a number, got a string";
    EXPECT_EQ(err.str(), "headless: " + message + "\n");
    // The same message goes to the error stream, with its prefix, and to the journal as the run's
    // only log line, at frame 0.
    EXPECT_EQ(LogLines(Lines(out.str())), (std::vector<std::string>{"0 error: " + message}));

    app::RunnerOptions o = Options();
    o.assetsDir = data_.path();  // no scenes/build.json here
    std::ostringstream out2, err2;
    EXPECT_EQ(HeadlessRunner(o).Run(out2, err2), HeadlessRunner::kFailed);
    EXPECT_NE(err2.str().find("scenes/build.json: file not found"), std::string::npos) << err2.str();
}

// The authored sample scene stays playable: the README's play command runs it.
TEST_F(HeadlessRunnerTest, TheGameSceneStartsAndItsJournalShowsTheStartUp) {
    std::ostringstream out, err;
    ASSERT_EQ(app::RunHeadless({"Game", "--frames", "30", "--data", data_.path().string()}, out, err), 0)
        << err.str();
    std::vector<json> lines = Lines(out.str());
    // True if some journal line has all the given keys with equal values. Other keys of the line
    // are ignored, but a nested object such as "data" must match entirely. contains() comes first
    // because reading an absent key of a const json is undefined.
    auto has = [&](const json& part) {
        return std::any_of(lines.begin(), lines.end(), [&](const json& l) {
            for (auto& [k, v] : part.items())
                if (!l.contains(k) || l[k] != v) return false;
            return true;
        });
    };
    EXPECT_TRUE(has({{"frame", 0}, {"call", "app"}, {"data", {{"targetFrameRate", 60}}}}));
    EXPECT_TRUE(has({{"frame", 0}, {"save", {{"key", "Sound"}, {"value", true}}}}));
    EXPECT_TRUE(has({{"frame", 0}, {"save", {{"key", "Haptic"}, {"value", true}}}}));
    // The lines include their channel, so this catches a log on the error channel as well as the
    // word within a text.
    for (const std::string& l : LogLines(lines)) {
        EXPECT_EQ(l.find("error"), std::string::npos) << l;
        EXPECT_EQ(l.find("exception"), std::string::npos) << l;
    }
}

// The game's start-up saves at frame 0: a save it cannot read is kept aside whole first, with one
// error line naming the copy, and the game starts on defaults.
TEST_F(HeadlessRunnerTest, TheGameStartsOnDefaultsBesideACopyOfABadSave) {
    // The trailing comma and missing brace make the whole file unreadable, though its first values
    // are whole.
    const std::string bad = "{\"Money\": 1200, \"Level\": 7,";  // cut short mid-write elsewhere
    test::WriteText(data_.path() / "save.json", bad);
    std::ostringstream out, err;
    ASSERT_EQ(app::RunHeadless({"Game", "--frames", "5", "--data", data_.path().string()}, out, err), 0)
        << err.str();
    std::vector<fs::path> copies;
    for (const auto& entry : fs::directory_iterator(data_.path()))
        if (entry.path().filename().string().rfind("save.json.bad-", 0) == 0) copies.push_back(entry.path());
    ASSERT_EQ(copies.size(), 1u);
    // The copy must match byte for byte, so that nothing of the player's file is lost when the new
    // save is written.
    EXPECT_EQ(test::ReadText(copies[0]), bad);
    int named = 0;
    // Each comparison adds 0 or 1. A line counts only if it begins with frame 0 and names the very
    // copy found in the folder.
    for (const std::string& l : LogLines(Lines(out.str())))
        named +=
            l.find("0 error: SaveStore: cannot load") == 0 && l.find(copies[0].string()) != std::string::npos;
    EXPECT_EQ(named, 1);
    std::string error;
    // The save written by this start-up has taken the place of the bad one and reads as a JSON
    // object.
    EXPECT_TRUE(eng::ReadJsonObjectFile(data_.path() / "save.json", error)) << error;
}

// A script line holding a value nested far past the read limit: one clear error, no crash.
TEST_F(HeadlessRunnerTest, ADeepScriptValueIsOneClearError) {
    app::RunnerOptions o = Options();
    o.script =
        WriteScript("{\"frame\": 1, \"pause\": " + std::string(20'000, '[') + std::string(20'000, ']') +
                    "}\n" + "{\"frame\": 1, \"pause\": \"" + std::string(100'000, 'y') + "\"}\n");
    std::ostringstream out, err;
    EXPECT_EQ(HeadlessRunner(o).Run(out, err), HeadlessRunner::kBadInput);
    // Only the first of the two bad lines is reported. The line's object is level 1 and the outer
    // array level 2; the path then has 3 + 248 + 4 = 255 indexes, which leads to level 257, the
    // first one past the limit.
    EXPECT_EQ(err.str(), "headless: " + o.script.generic_string() +
                             ":1: invalid JSON: nested deeper than 256 levels (at \"pause[0][0][0]...(248 "
                             "levels)...[0][0][0][0]\")\n");

    // Within the limit the value is refused by the command, shown by its size.
    o.script =
        WriteScript("{\"frame\": 1, \"pause\": " + std::string(200, '[') + std::string(200, ']') + "}\n");
    std::ostringstream out2, err2;
    EXPECT_EQ(HeadlessRunner(o).Run(out2, err2), HeadlessRunner::kBadInput);
    // 200 arrays inside the line's object make 201 levels, below 256, so the line parses and the
    // check of "pause" refuses it. The outermost array has one element, hence "an array of 1".
    EXPECT_NE(err2.str().find(":1: \"pause\": expected true or false, got an array of 1\n"),
              std::string::npos)
        << err2.str();

    o.script = WriteScript("{\"frame\": 1, \"pause\": \"" + std::string(100'000, 'y') + "\"}\n");
    std::ostringstream out3, err3;
    EXPECT_EQ(HeadlessRunner(o).Run(out3, err3), HeadlessRunner::kBadInput);
    // A long text is quoted only up to kQuoteMax characters, followed by dots outside the quotes.
    // The failure output is cut as well, so that a broken limit does not print 100000 characters.
    EXPECT_NE(err3.str().find("got \"" + std::string(eng::kQuoteMax, 'y') + "\"...\n"), std::string::npos)
        << err3.str().substr(0, 300);
}

// The journal reaches its file every frame; a journal that cannot be written stops the run with a
// message and a failure status.
TEST_F(HeadlessRunnerTest, AJournalThatCannotBeWrittenStopsTheRun) {
    const std::string assets = "--assets=" + kRunnerAssets.string();
    const std::string data = "--data=" + data_.path().string();
    std::ostringstream out, err;
    // On Linux /dev/full opens normally and fails each write as if the disk were full, so this
    // reaches the error during the run and not the one on opening.
    EXPECT_EQ(app::RunHeadless({"Spin", assets, data, "--frames", "5", "--journal", "/dev/full"}, out, err),
              1);
    EXPECT_NE(err.str().find("headless: the journal could not be written to '/dev/full'"), std::string::npos)
        << err.str();

    // Each frame's lines are in the file once the frame is over, not only at the end of the run.
    const fs::path journal = data_.path() / "run.jsonl";
    // The test owns the stream and reads the same file through its path while it is still open, so
    // it sees only what the runner has flushed.
    std::ofstream file(journal, std::ios::binary);
    app::RunnerOptions o = Options("Spin");
    o.frames = 10;
    HeadlessRunner runner(o);
    size_t seenDuringFrame6 = 0;
    runner.SetFrameObserver([&](eng::Engine&, int64_t f) {
        // The count is taken inside frame 6, before that frame's own lines reach the file.
        if (f == 6) seenDuringFrame6 = Lines(test::ReadText(journal)).size();
    });
    std::ostringstream err2;
    ASSERT_EQ(runner.Run(file, err2), HeadlessRunner::kDone) << err2.str();
    size_t upToFrame5 = 0;
    for (const json& line : Lines(test::ReadText(journal))) upToFrame5 += line["frame"].get<int64_t>() <= 5;
    // Without this, a journal with no early lines would satisfy the equality below with 0 on both
    // sides.
    EXPECT_GE(upToFrame5, 1u);
    EXPECT_EQ(seenDuringFrame6, upToFrame5) << "every line of frames 0 to 5 is in the file during frame 6";
}

// The analytics stand-in's calls of a Game run, as "<frame> <call or answer> [name or status]".
std::vector<std::string> AnalyticsLines(const std::vector<json>& lines) {
    std::vector<std::string> out;
    for (const auto& [frame, l] : With(lines, "call")) {
        if (l["call"] != "analytics") continue;
        // A record holds either a "call" or the "status" of an answer; one with neither must not
        // come here, as d is const and an absent key may not be read. A LogEvent call named
        // app_open at frame 1 gives "1 LogEvent app_open".
        const json& d = l["data"];
        std::string s =
            std::to_string(frame) + " " +
            (d.contains("call") ? d["call"].get<std::string>() : "answer " + d["status"].get<std::string>());
        if (d.contains("name")) s += " " + d["name"].get<std::string>();
        out.push_back(s);
    }
    return out;
}

TEST_F(HeadlessRunnerTest, TheGameSceneJournalsTheAnalyticsStartAndAScriptCanMakeTheCheckFail) {
    struct Case {
        std::string script;
        std::vector<std::string> analytics;
        int errorLines;  // "Could not resolve all Firebase dependencies: ..."
    };
    // The lists are compared whole and in order, so a lost report that did get through would show
    // up as an extra entry. In the last case the failed check ends the start: no DefaultInstance
    // and no app_open follow, only one error line.
    const std::vector<Case> cases{
        // Unscripted, the check is answered at the first frame, after the scene started: the first
        // launch's stage-0 report was sent too early and is lost.
        {"",
         {"0 CheckAndFixDependencies", "1 answer Available", "1 DefaultInstance", "1 LogEvent app_open"},
         0},
        // The check waits for its line: the answer, and the app-open it brings, land at frame 60; the
        // stage-0 report, sent while the scene started, was lost.
        {R"({"time": 1.0, "sdk": "analytics", "answer": "Available"})",
         {"0 CheckAndFixDependencies", "60 answer Available", "60 DefaultInstance", "60 LogEvent app_open"},
         0},
        {R"({"frame": 0, "sdk": "analytics", "answer": "UnavailableMissing"})",
         {"0 CheckAndFixDependencies", "0 answer UnavailableMissing"},
         1},
    };
    for (const Case& c : cases) {
        test::TempFolder data;  // a first launch each time
        std::vector<std::string> args{"Game", "--frames", "90", "--data", data.path().string()};
        // The option is left out when there is no script, as an empty script file would not be the
        // same as an unscripted run.
        if (!c.script.empty()) {
            args.push_back("--script");
            args.push_back(WriteScript(c.script + "\n").string());
        }
        std::ostringstream out, err;
        ASSERT_EQ(app::RunHeadless(args, out, err), 0) << err.str();
        std::vector<json> lines = Lines(out.str());
        EXPECT_EQ(AnalyticsLines(lines), c.analytics) << c.script;
        int errors = 0;
        for (const std::string& l : LogLines(lines))
            if (l.find("error: [CORVESSA][ERROR] Could not resolve all Firebase dependencies: "
                       "UnavailableMissing") != std::string::npos)
                ++errors;
        EXPECT_EQ(errors, c.errorLines) << c.script;
    }
}

// The rows go from an unknown SDK, through a wrong and a missing answer, to an SDK that is known
// but takes none, and an "answer" on a command of another kind.
TEST_F(HeadlessRunnerTest, AnSdkLineNamesAKnownSdkAndAnAnswerItsOperationAccepts) {
    struct Case {
        const char* line;
        const char* error;
    };
    for (const Case c :
         {Case{R"({"frame": 1, "sdk": "nosuch", "answer": "x"})", "expected one of \"analytics\""},
          Case{R"({"frame": 1, "sdk": "analytics", "answer": "Maybe"})", "expected one of"},
          Case{R"({"frame": 1, "sdk": "analytics"})", "needs \"answer\""},
          Case{R"({"frame": 1, "sdk": "data-processing", "answer": "Ready"})", "takes no scripted answers"},
          Case{R"({"frame": 1, "pause": true, "answer": "x"})", "belong to sdk commands"}}) {
        std::ostringstream out, err;
        EXPECT_EQ(app::RunHeadless({"Game", "--frames", "2", "--data", data_.path().string(), "--script",
                                    WriteScript(std::string(c.line) + "\n").string()},
                                   out, err),
                  HeadlessRunner::kBadInput)
            << c.line;
        EXPECT_NE(err.str().find(c.error), std::string::npos) << err.str();
        EXPECT_NE(err.str().find(":1:"), std::string::npos) << err.str();
    }
}

TEST(HeadlessRunnerJournal, PutsTheFrameFirstAndSurvivesBadText) {
    std::ostringstream out;
    app::HeadlessRunnerJournal journal(out);
    // The first two bytes after "caf" are a valid UTF-8 letter and must stay as they are; 0xff can
    // never occur in UTF-8 and is replaced by U+FFFD, the bytes ef bf bd. Left as it is, it would
    // make the line unreadable as JSON.
    journal.Add(3, {{"text", "caf\xc3\xa9 \xff"}, {"log", "info"}});
    // A payload that is not an object has no keys to stand beside the frame, so it is put under
    // "value".
    journal.Add(4, 17);
    EXPECT_EQ(journal.lineCount(), 2u);
    std::vector<json> lines = Lines(out.str());
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0]["text"], "caf\xc3\xa9 \xef\xbf\xbd");
    EXPECT_EQ(lines[1], json::parse(R"({"frame":4,"value":17})"));
}

}  // namespace
