/*
 * Plays scenes through the headless runner and turns its text output into JSON lines that tests
 * can query. Play writes the script to a file, runs the runner on the shared data folder and
 * parses what it printed. The free functions below either build scripts for a play or filter the
 * parsed lines, keeping their order.
 */
#include "tests/support/HeadlessRoad.h"

#include <cmath>
#include <sstream>

#include <fmt/format.h>

#include <gtest/gtest.h>

#include "app/headless/HeadlessRunner.h"

namespace test {

using nlohmann::json;

Played HeadlessRoad::Play(const RoadPlay& play) {
    app::RunnerOptions o;
    o.scene = play.scene;
    o.assetsDir = MS_ASSETS_DIR;
    o.dataDir = data_.path();
    o.frames = play.frames;
    o.seed = play.seed;
    if (!play.script.empty()) {
        // The counter gives each scripted play its own file (play0.jsonl, play1.jsonl, ...), so a
        // later script does not overwrite an earlier one.
        o.script = scripts_.path() / ("play" + std::to_string(plays_++) + ".jsonl");
        WriteText(o.script, play.script);
    }
    app::HeadlessRunner runner(o);
    std::ostringstream out, err;
    Played played;
    played.status = runner.Run(out, err);
    played.lines = JournalLines(out.str());
    played.err = err.str();
    return played;
}

std::vector<json> HeadlessRoad::Journal(const RoadPlay& play) {
    Played played = Play(play);
    EXPECT_EQ(played.status, app::HeadlessRunner::kDone) << played.err;
    // The move is needed because `lines` is a member of a local, which a plain return would copy.
    // The status check does not stop the test, so the lines come back even from a failed run.
    return std::move(played.lines);
}

void HeadlessRoad::Save(const std::string& save) const {
    WriteText(data_.path() / "save.json", save);
}

// The extern declaration in the header gives this const external linkage; without it the name
// would be local to this source.
const char* const kStrongBoardSave = R"({"Money": 1000, "MaxLv": 20, "TileList": [
    {"isBullet": true, "BulletLv": 20}, {"isBullet": true, "BulletLv": 20}, {"isBullet": true, "BulletLv": 20},
    {"isBullet": true, "BulletLv": 20}, {"isBullet": true, "BulletLv": 20}, {"isBullet": false, "BulletLv": 0},
    {"isBullet": false, "BulletLv": 0}, {"isBullet": false, "BulletLv": 0}, {"isBullet": false, "BulletLv": 0},
    {"isBullet": false, "BulletLv": 0}]})";

std::string ShotAndRunScript() {
    std::string script = R"({"frame": 20, "tap": "ShotBtn"})"
                         "\n";
    // The doubled braces are fmt's escapes for literal ones. The x depends on the event's own
    // frame, so the press begun at 1051 is released at frame 1200 already at x 240.
    auto pointer = [&script](int frame, const char* phase) {
        const int x = frame < 1200 ? 300 : 240;
        script += fmt::format(R"({{"frame": {}, "pointer": "{}", "x": {}, "y": 480}})"
                              "\n",
                              frame, phase, x);
    };
    // Presses start at 150, then at 301, 451 and so on up to 1951. The first is moved at 225 and
    // lifted at 300, the second runs 301, 375, 450, and each next press comes one frame after a
    // release. The last one is held until 2150.
    for (int down = 150; down <= 1951; down = down == 150 ? 301 : down + 150) {
        pointer(down, "down");
        pointer(down == 150 ? 225 : down + 74, "move");
        pointer(down == 1951 ? 2150 : down == 150 ? 300 : down + 149, "up");
    }
    return script;
}

std::string ScriptAtDt(const std::string& script, double dt) {
    std::string out;
    for (json line : JournalLines(script)) {
        // Frame 20 at a dt of 1/30 s becomes 10, and frame 25 (12.5) rounds up to 13. The small
        // subtraction keeps a whole result that rounding pushed slightly up from becoming the next
        // frame.
        line["frame"] = static_cast<int64_t>(std::ceil(line["frame"].get<double>() / 60.0 / dt - 1e-9));
        out += line.dump() + "\n";
    }
    return out;
}

std::vector<json> JournalLines(const std::string& journal) {
    std::vector<json> lines;
    std::istringstream in(journal);
    // Blank lines are skipped; a line that is not valid JSON makes parse throw.
    for (std::string line; std::getline(in, line);)
        if (!line.empty()) lines.push_back(json::parse(line));
    return lines;
}

std::vector<json> Saves(const std::vector<json>& lines, const std::string& key) {
    std::vector<json> out;
    // The key is tested first because operator[] on a const json must not be given a missing key.
    for (const json& l : lines)
        if (l.contains("save") && l["save"]["key"] == key) out.push_back(l["save"]["value"]);
    return out;
}

std::vector<json> Events(const std::vector<json>& lines, const std::string& name) {
    std::vector<json> out;
    for (const json& l : lines)
        if (l.value("call", "") == "analytics" && l["data"].value("call", "") == "LogEvent" &&
            l["data"].value("name", "") == name)
            out.push_back(l["data"].value("parameters", json::array()));
    return out;
}

std::vector<json> Inspected(const std::vector<json>& lines, const std::string& name) {
    std::vector<json> out;
    for (const json& l : lines)
        if (l.contains("inspect") && l["inspect"]["name"] == name) out.push_back(l["inspect"]);
    return out;
}

std::vector<std::string> Warnings(const std::vector<json>& lines) {
    std::vector<std::string> out;
    for (const json& l : lines)
        if (l.value("log", "") == "warning") out.push_back(l["text"]);
    return out;
}

int SoundPlays(const std::vector<json>& lines, const std::string& name) {
    int n = 0;
    for (const json& l : lines)
        if (l.value("call", "") == "audio" && l["data"].value("play", "") == name) ++n;
    return n;
}

std::vector<int> BoardLevels(const json& record) {
    std::vector<int> out;
    // An empty tile counts as 0 whatever its BulletLv says.
    for (const json& t : record) out.push_back(t["isBullet"].get<bool>() ? t["BulletLv"].get<int>() : 0);
    return out;
}

// Uses EXPECT, so one call reports every fault with its full line; warnings pass.
void ExpectNoFault(const std::vector<json>& lines) {
    for (const json& l : lines) {
        if (!l.contains("log")) continue;
        EXPECT_NE(l["log"], "error") << l.dump();
        EXPECT_NE(l["log"], "exception") << l.dump();
    }
}

}  // namespace test
