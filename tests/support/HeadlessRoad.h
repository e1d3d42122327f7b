#pragma once
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "tests/support/TempFolder.h"

namespace test {

// One play of a scene through the headless runner.
struct RoadPlay {
    std::string script = {};  // the script's lines (JSON lines); empty: no script
    int64_t frames = 600;     // frames to step
    uint64_t seed = 0;        // seeds the engine's random numbers
    std::string scene = "Game";
};

// What a play gave: the runner's exit status, the journal's lines and the runner's messages.
struct Played {
    int status = 0;
    std::vector<nlohmann::json> lines;
    std::string err;
};

// Plays the game's authored scenes (the build's assets) through the headless runner, every play on this
// road's own data folder, so a later play sees what an earlier one saved.
class HeadlessRoad {
public:
    Played Play(const RoadPlay& play);
    // Plays and expects the run to finish; the journal's lines.
    std::vector<nlohmann::json> Journal(const RoadPlay& play);
    // Writes the save a play starts from (the JSON of the save file).
    void Save(const std::string& save) const;
    const std::filesystem::path& data() const { return data_.path(); }

private:
    TempFolder data_;
    TempFolder scripts_;
    int plays_ = 0;
};

// Saved progress whose shot captures guns: five level-20 bullets, one a column (each breaks through its
// column's blocks), and money to spare. A shot that captures guns ends only in the run.
extern const char* const kStrongBoardSave;
// From that save with seed 7: the shot at frame 20 and the run after it, steered to its end (the end
// panel stands by frame 2200). A finger is held down from frame 150, lifted and pressed again every 150
// frames, at x 300 and from frame 1200 on at x 240 (seed 7's track), and lifted for good at 2150.
std::string ShotAndRunScript();

// The script, written for frames of 1/60 s, for frames of `dt` seconds: each line's "frame": N becomes
// the frame that a "time" of N / 60 s maps to at that frame length.
std::string ScriptAtDt(const std::string& script, double dt);

// A journal's text, one JSON object a line.
std::vector<nlohmann::json> JournalLines(const std::string& journal);

// What a journal shows, in order:
// the values saved under `key`;
std::vector<nlohmann::json> Saves(const std::vector<nlohmann::json>& lines, const std::string& key);
// the parameter lists of the analytics events named `name`;
std::vector<nlohmann::json> Events(const std::vector<nlohmann::json>& lines, const std::string& name);
// the inspections of the object named `name`;
std::vector<nlohmann::json> Inspected(const std::vector<nlohmann::json>& lines, const std::string& name);
// the texts of the warnings logged;
std::vector<std::string> Warnings(const std::vector<nlohmann::json>& lines);
// how often the sound `name` was played.
int SoundPlays(const std::vector<nlohmann::json>& lines, const std::string& name);
// The levels of a saved board record (0: an empty tile).
std::vector<int> BoardLevels(const nlohmann::json& record);
// Fails the test on every error or exception logged.
void ExpectNoFault(const std::vector<nlohmann::json>& lines);

}  // namespace test
