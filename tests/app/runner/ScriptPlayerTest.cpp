// Named script commands (tap, drag, inspect) played by the headless runner on a small fixture scene:
// a camera, four tiles with colliders (the second inactive), one far behind the camera, and a screen
// with a button, a label and an inactive image.
#include "app/runner/ScriptPlayer.h"

#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "app/headless/HeadlessRunner.h"
#include "engine/ui/Button.h"
#include "engine/ui/EventSystem.h"
#include "tests/support/TempFolder.h"

namespace {

using app::HeadlessRunner;
using nlohmann::json;
namespace fs = std::filesystem;

// Plays small scripts through the headless runner and checks how named commands become pointer
// input, journal lines or error messages. The fixture writes a script to a temporary folder and
// builds runner options from it. Running them yields a JSON-lines journal and an error text, which
// the helpers parse and filter. Where the received events matter, probes and a button listener
// append to one shared log, so the expected vectors also fix the order between objects. That
// hookup must be registered before the run starts, because it is installed from the observer at
// frame 0.
const fs::path kRunnerAssets = fs::path(MS_TEST_FIXTURES_DIR) / "data" / "runner";

// Records the pointer events its object receives as "<frame> <tile> <event>".
class PointerProbe final : public eng::Component,
                           public eng::IPointerDownHandler,
                           public eng::IPointerUpHandler,
                           public eng::IPointerClickHandler,
                           public eng::IBeginDragHandler,
                           public eng::IDragHandler,
                           public eng::IEndDragHandler {
public:
    // Borrowed from the fixture, and dereferenced without a check, so it has to be set before the
    // first pointer event arrives.
    std::vector<std::string>* log = nullptr;
    int id = 0;
    void OnPointerDown(eng::PointerEventData&) override { Add("down"); }
    void OnPointerUp(eng::PointerEventData&) override { Add("up"); }
    void OnPointerClick(eng::PointerEventData&) override { Add("click"); }
    void OnBeginDrag(eng::PointerEventData&) override { Add("begin"); }
    void OnDrag(eng::PointerEventData&) override { Add("drag"); }
    void OnEndDrag(eng::PointerEventData&) override { Add("end"); }

private:
    void Add(const char* what) {
        // The number is the engine's frame count while the event is handled. A tap scripted for
        // frame 10 therefore logs "10 tile2 down", and its release one frame later logs "11 tile2
        // up".
        log->push_back(std::to_string(eng::Time::frameCount()) + " tile" + std::to_string(id) + " " + what);
    }
};

// Parses the journal as one JSON value per line. A malformed line throws and fails the test, while
// an empty journal gives an empty vector.
std::vector<json> Lines(const std::string& journal) {
    std::vector<json> out;
    std::istringstream in(journal);
    std::string line;
    while (std::getline(in, line)) out.push_back(json::parse(line));
    return out;
}

// Keeps whole lines in journal order, not just the member under the key, so a caller can still
// read the "frame" beside it.
std::vector<json> With(const std::vector<json>& lines, const std::string& key) {
    std::vector<json> out;
    for (const json& l : lines)
        if (l.contains(key)) out.push_back(l);
    return out;
}

class ScriptPlayerTest : public ::testing::Test {
protected:
    // The default of 40 frames leaves room for the latest command used here, the inspection at
    // frame 30, and for the release that follows a tap by one frame.
    app::RunnerOptions Options(const std::string& script, int64_t frames = 40) {
        app::RunnerOptions o;
        o.scene = "Board";
        o.assetsDir = kRunnerAssets;
        o.dataDir = data_.path();
        o.frames = frames;
        o.script = scripts_.path() / "input.jsonl";
        test::WriteText(o.script, script);
        return o;
    }
    // Gives every tile a probe (numbered by scene order, inactive ones included) and the button a
    // listener, once the scene has loaded.
    void Watch(HeadlessRunner& runner) {
        runner.SetFrameObserver([this](eng::Engine& e, int64_t f) {
            // Installs the probes and the listener once. Without this guard a further set would be
            // added on later frames and the events would be logged repeatedly.
            if (f != 0) return;
            int id = 0;
            e.ForEachObject([&](eng::GameObject& go) {
                if (go.Name() != "Tile") return;
                auto* p = go.AddComponent<PointerProbe>();
                p->log = &events_;
                // Numbers count inactive tiles, so they differ from the index a tap uses: with the
                // second tile inactive, a tap on "Tile#1" reaches the probe numbered 2.
                p->id = id++;
            });
            e.Find("Go")->GetComponent<eng::Button>()->onClick.AddListener(
                [this] { events_.push_back(std::to_string(eng::Time::frameCount()) + " Go click"); });
        });
    }

    test::TempFolder data_;
    test::TempFolder scripts_;
    // Shared by the probes and the button listener through pointers into the fixture. The runner
    // is a local of the test body, so it is destroyed before this log.
    std::vector<std::string> events_;
};

TEST_F(ScriptPlayerTest, TapPressesAndReleasesOnTheNamedActiveObject) {
    app::RunnerOptions o = Options(
        "{\"frame\": 5, \"tap\": \"Go\"}\n"
        "{\"frame\": 10, \"tap\": \"Tile#1\"}\n"  // the second active tile: the third in the scene
        "{\"frame\": 11, \"tap\": \"Tile\"}\n");  // released at 12
    HeadlessRunner runner(o);
    Watch(runner);
    std::ostringstream out, err;
    ASSERT_EQ(runner.Run(out, err), HeadlessRunner::kDone) << err.str();
    // The button reacts on release, hence frame 6 for a tap at frame 5. At frame 11 the second
    // tap's release is delivered before the third tap's press, so two taps on neighbouring frames
    // do not merge into one gesture.
    EXPECT_EQ(events_,
              (std::vector<std::string>{"6 Go click", "10 tile2 down", "11 tile2 up", "11 tile2 click",
                                        "11 tile0 down", "12 tile0 up", "12 tile0 click"}));

    // A tap is journalled once, at the frame of its press; the release on the next frame adds no
    // input line. Three taps therefore give three lines.
    const std::vector<json> inputs = With(Lines(out.str()), "input");
    ASSERT_EQ(inputs.size(), 3u);
    EXPECT_EQ(inputs[0]["frame"], 5);
    EXPECT_EQ(inputs[0]["input"]["tap"], "Go");
    EXPECT_EQ(inputs[0]["input"]["line"], 1);
    // The button's rect: 200 x 100, bottom-centred 40 pixels up a 540 x 960 screen.
    EXPECT_FLOAT_EQ(inputs[0]["input"]["x"].get<float>(), 270.0f);
    // Heights count from the bottom edge: 40 pixels of margin plus half of the 100 pixel height
    // gives 90.
    EXPECT_FLOAT_EQ(inputs[0]["input"]["y"].get<float>(), 90.0f);
    // The middle tile sits on the camera's axis: the middle of the screen.
    EXPECT_EQ(inputs[1]["input"]["tap"], "Tile#1");
    EXPECT_NEAR(inputs[1]["input"]["x"].get<float>(), 270.0f, 0.01f);
    EXPECT_NEAR(inputs[1]["input"]["y"].get<float>(), 480.0f, 0.01f);
}

TEST_F(ScriptPlayerTest, DragPressesOnOneMovesOverItsFramesAndReleasesOnTheOther) {
    app::RunnerOptions o =
        Options("{\"frame\": 10, \"drag\": \"Tile\", \"to\": \"Tile#2\", \"frames\": 4}\n");
    HeadlessRunner runner(o);
    std::vector<app::ScriptCommand> pointer;
    // The hook sees the single pointer commands a drag is broken into, which the journal's one
    // input line for the drag does not show.
    runner.SetPointerHook([&](const app::ScriptCommand& c) { pointer.push_back(c); });
    std::vector<int64_t> frames;
    runner.SetFrameObserver([&](eng::Engine& e, int64_t) { frames.push_back(e.time().frameCount); });
    std::ostringstream out, err;
    ASSERT_EQ(runner.Run(out, err), HeadlessRunner::kDone) << err.str();

    // Stops here on a wrong count, since the checks below index up to the sixth command.
    ASSERT_EQ(pointer.size(), 6u);  // down, four moves, up
    using P = app::ScriptCommand::Pointer;
    const std::vector<P> phases = {P::Down, P::Move, P::Move, P::Move, P::Move, P::Up};
    for (size_t i = 0; i < pointer.size(); ++i) EXPECT_EQ(pointer[i].pointer, phases[i]) << i;
    const glm::vec2 a = pointer[0].position, b = pointer[5].position;
    EXPECT_LT(a.x, 270.0f);
    EXPECT_GT(b.x, 270.0f);
    EXPECT_NEAR(a.x + b.x, 540.0f, 0.01f) << "the outer tiles lie mirrored about the middle";
    // Movement is linear over the four moves: the second one, at index 2, has covered 2/4 of the
    // way.
    EXPECT_NEAR(pointer[2].position.x, a.x + (b.x - a.x) * 0.5f, 0.01f);
    EXPECT_EQ(pointer[4].position, b) << "the last move reaches the other object";

    json input = With(Lines(out.str()), "input").at(0)["input"];
    EXPECT_EQ(input["drag"], "Tile");
    EXPECT_EQ(input["to"], "Tile#2");
    EXPECT_EQ(input["frames"], 4);
    EXPECT_FLOAT_EQ(input["toX"].get<float>(), b.x);
}

TEST_F(ScriptPlayerTest, DraggedColliderFollowsFromTheFirstMoveAndEndsOverTheOther) {
    app::RunnerOptions o =
        Options("{\"frame\": 10, \"drag\": \"Tile\", \"to\": \"Tile#2\", \"frames\": 3}\n");
    HeadlessRunner runner(o);
    Watch(runner);
    std::ostringstream out, err;
    ASSERT_EQ(runner.Run(out, err), HeadlessRunner::kDone) << err.str();
    // Three moves fall on frames 11 to 13, and the release shares frame 13 with the last move. The
    // events stay with the pressed tile though the pointer ends over another one. The first move
    // raises both begin and drag, and the release gives up and then end, with no click.
    EXPECT_EQ(events_,
              (std::vector<std::string>{"10 tile0 down", "11 tile0 begin", "11 tile0 drag", "12 tile0 drag",
                                        "13 tile0 drag", "13 tile0 up", "13 tile0 end"}));
}

TEST_F(ScriptPlayerTest, InspectWritesWhatAnObjectShowsAndTheClocks) {
    app::RunnerOptions o = Options(
        "{\"frame\": 3, \"inspect\": \"Label\"}\n"
        "{\"frame\": 3, \"inspect\": \"Hidden\"}\n"
        "{\"frame\": 3, \"inspect\": \"Tile#1\"}\n"  // inspections count inactive objects too
        "{\"frame\": 30, \"inspect\": \"@time\"}\n");
    std::ostringstream out, err;
    ASSERT_EQ(HeadlessRunner(o).Run(out, err), HeadlessRunner::kDone) << err.str();
    const std::vector<json> lines = Lines(out.str());
    const std::vector<json> seen = With(lines, "inspect");
    ASSERT_EQ(seen.size(), 4u);
    EXPECT_TRUE(With(lines, "input").empty()) << "an inspection is its own line";

    const json& label = seen[0]["inspect"];
    EXPECT_EQ(seen[0]["frame"], 3);
    EXPECT_EQ(label["line"], 1);
    EXPECT_EQ(label["name"], "Label");
    EXPECT_EQ(label["active"], true);
    EXPECT_EQ(label["text"], "HELLO");
    EXPECT_EQ(label["color"], json::parse("[1.0, 1.0, 1.0, 1.0]"));
    EXPECT_EQ(label["position"].size(), 3u);

    const json& hidden = seen[1]["inspect"];
    EXPECT_EQ(hidden["active"], false);
    EXPECT_EQ(hidden["sprite"], nullptr);
    EXPECT_EQ(hidden["fill"], 0.25);
    EXPECT_EQ(hidden["color"], json::parse("[1.0, 0.0, 0.0, 0.5]"));

    // Index 1 is the inactive second tile here, whereas the same name in a tap means the second
    // active one.
    const json& tile = seen[2]["inspect"];
    EXPECT_EQ(tile["active"], false);
    EXPECT_EQ(tile["position"], json::parse("[0.0, 5.0, 0.0]"));

    const json& time = seen[3]["inspect"];
    EXPECT_EQ(time["name"], "@time");
    EXPECT_EQ(time["frameCount"], 29) << "commands are played before their frame's step";
    // At 60 steps a second, 29 completed steps have passed when the command for frame 30 is
    // played.
    EXPECT_NEAR(time["time"].get<double>(), 29.0 / 60.0, 1e-9);
    EXPECT_NEAR(time["unscaledTime"].get<double>(), 29.0 / 60.0, 1e-9);
    EXPECT_EQ(time["timeScale"], 1.0);
}

TEST_F(ScriptPlayerTest, ANameThatFindsNothingIsAScriptErrorNamingItsLine) {
    struct Case {
        const char* line;
        const char* message;
    };
    // Taps and inspections count differently. Three of the four tiles are active, so a tap's last
    // valid index is 2 and "Tile#3" fails, while an inspection also accepts 3 and fails at
    // "Tile#4". A name that exists but is inactive gets its own message, distinct from an unknown
    // name.
    const Case cases[] = {
        {R"({"frame": 2, "tap": "Nope"})", "\"Nope\": no object of that name"},
        {R"({"frame": 2, "tap": "Hidden"})", "\"Hidden\": no active object of that name"},
        {R"({"frame": 2, "tap": "Tile#3"})", "\"Tile#3\": no active object of that name"},
        {R"({"frame": 2, "inspect": "Tile#4"})", "\"Tile#4\": no object of that name"},
        {R"({"frame": 2, "tap": "Far"})", "\"Far\" is not on the screen"},
        {R"({"frame": 2, "drag": "Tile", "to": "Gone", "frames": 3})", "\"Gone\": no object of that name"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        // A valid command comes first, so the reported line number has to be 2 and the run has
        // journalled something before it fails.
        app::RunnerOptions o = Options(std::string("{\"frame\": 1, \"inspect\": \"Go\"}\n") + c.line + "\n");
        std::ostringstream out, err;
        EXPECT_EQ(HeadlessRunner(o).Run(out, err), HeadlessRunner::kBadInput);
        const std::string expected = "headless: " + o.script.generic_string() + ":2: " + c.message + "\n";
        EXPECT_EQ(err.str(), expected);
        const std::vector<json> lines = Lines(out.str());
        ASSERT_FALSE(lines.empty());
        // The failure ends the journal at the frame of the bad command, although 40 frames were
        // requested.
        EXPECT_EQ(lines.back()["frame"], 2);
        EXPECT_NE(lines.back().value("scriptError", "").find(c.message), std::string::npos);
    }
}

TEST_F(ScriptPlayerTest, BadNamedCommandsAreRejectedWhenTheScriptIsRead) {
    struct Case {
        const char* line;
        const char* message;
    };
    // These faults can be told from the text of the line alone, without a scene: wrong types or
    // ranges, fields of another command kind, missing drag fields, and two commands on one line.
    const Case cases[] = {
        {R"({"frame": 1, "tap": 3})",
         "\"tap\": expected an object name such as \"AddBullet\" or \"Tile#3\", got 3"},
        {R"({"frame": 1, "tap": ""})", "\"tap\": expected an object name"},
        {R"({"frame": 1, "tap": "#2"})", "\"tap\": \"#2\" has no name before '#'"},
        {R"({"frame": 1, "tap": "Tile#99999999"})", "the index of \"Tile#99999999\" is out of range"},
        {R"({"frame": 1, "tap": "@time"})", "\"tap\": \"@time\" can only be inspected"},
        {R"({"frame": 1, "tap": "Go", "to": "Tile"})", "\"to\" and \"frames\" belong to drag commands"},
        {R"({"frame": 1, "tap": "Go", "x": 1})", "\"x\" and \"y\" belong to pointer commands"},
        {R"({"frame": 1, "drag": "Tile", "frames": 3})", "a drag needs \"to\""},
        {R"({"frame": 1, "drag": "Tile", "to": "Tile#2"})", "a drag needs \"frames\""},
        {R"({"frame": 1, "drag": "Tile", "to": "Tile#2", "frames": 0})",
         "\"frames\": expected frames of movement (1 to 100000), got 0"},
        {R"({"frame": 1, "drag": "Tile", "to": "@time", "frames": 2})",
         "\"to\": \"@time\" can only be inspected"},
        {R"({"frame": 1, "inspect": "Go", "tap": "Go"})", "one command per line"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        app::RunnerOptions o = Options(std::string(c.line) + "\n");
        std::ostringstream out, err;
        EXPECT_EQ(HeadlessRunner(o).Run(out, err), HeadlessRunner::kBadInput);
        const std::string prefix = "headless: " + o.script.generic_string() + ":1: ";
        EXPECT_EQ(err.str().rfind(prefix, 0), 0u) << err.str();
        // Searched for as a part, because some table entries hold just a piece of the message; the
        // file and line prefix is checked separately above.
        EXPECT_NE(err.str().find(c.message), std::string::npos) << err.str();
        // An empty journal shows that the script was rejected before any frame was played, unlike
        // a name that fails during the run.
        EXPECT_EQ(out.str(), "");
    }
    // A '#' without digits after it is part of the name.
    std::istringstream in("{\"frame\": 1, \"tap\": \"No#one\"}\n{\"frame\": 1, \"tap\": \"Tile#12\"}\n");
    app::HeadlessRunnerScript script = app::HeadlessRunnerScript::Parse(in, "s", 1.0 / 60);
    EXPECT_EQ(script.commands()[0].target.name, "No#one");
    // A name without an index means the first match, index 0.
    EXPECT_EQ(script.commands()[0].target.index, 0u);
    EXPECT_EQ(script.commands()[1].target.name, "Tile");
    EXPECT_EQ(script.commands()[1].target.index, 12u);
    // The spelling from the script is kept next to the split name and index.
    EXPECT_EQ(script.commands()[1].target.text, "Tile#12");
}

}  // namespace
