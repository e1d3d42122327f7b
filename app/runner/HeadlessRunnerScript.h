#pragma once
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <istream>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include <glm/vec2.hpp>
#include <nlohmann/json.hpp>

#include "engine/world/Engine.h"
#include "services/StandIns.h"

namespace app {

// An object named in a script: "NAME" or "NAME#k" (k counts from 0; "NAME" is "NAME#0"), or "@time".
struct ScriptTarget {
    std::string name;
    size_t index = 0;
    std::string text;  // as the script wrote it
};

// One scripted command of a headless run.
struct ScriptCommand {
    enum class Kind { Pointer, Reachability, Pause, Focus, Tap, Drag, Inspect, Answer, Ads };
    enum class Pointer { Down, Move, Up };

    Kind kind = Kind::Pointer;
    int64_t frame = 0;  // applied just before this frame's step (0: after the scene loads)
    size_t line = 0;    // line in the script file
    Pointer pointer = Pointer::Down;
    glm::vec2 position{0.0f};  // screen position of a pointer command
    eng::NetworkReachability reachability = eng::NetworkReachability::ReachableViaLocalAreaNetwork;
    bool on = false;                     // pause: paused; focus: focused
    ScriptTarget target;                 // tap, drag (where it starts), inspect
    ScriptTarget to;                     // drag: where it ends
    int64_t dragFrames = 0;              // drag: frames of movement (1 or more)
    svc::Sdk sdk = svc::Sdk::Analytics;  // answer: the outside SDK,
    std::string call;                    // its operation
    nlohmann::json answer;               // and the answer scripted for it
    std::string ads;                     // ads: the facade operation ("Initialize", "ShowInterstitial", ...)

    // The command as the journal shows it, e.g. {"line":3,"pointer":"down","x":270,"y":480}.
    nlohmann::json ToJson() const;
};

// A fault in a script: the file, the line (0 when the file itself is the problem) and the reason.
// what() is "<file>:<line>: <reason>".
class ScriptError : public std::runtime_error {
public:
    ScriptError(std::string file, size_t line, std::string reason);
    size_t line() const { return line_; }

private:
    size_t line_;
};

// An input script: JSON lines, each with "frame": N (an integer, 0 or more) or "time": S (real seconds,
// 0 or more) and one command:
//   {"frame": 10, "pointer": "down", "x": 270, "y": 480}    (also "move" and "up"; x and y required)
//   {"time": 2.0, "internet": false}                        (true: wifi, false: none)
//   {"time": 2.5, "reachability": "carrier"}                ("none", "carrier" or "wifi")
//   {"frame": 300, "pause": true}    {"frame": 320, "focus": false}
//   {"frame": 30, "tap": "AddBullet"}      (press at N, release at N + 1, at the object's screen position)
//   {"frame": 40, "drag": "Tile#0", "to": "Tile#6", "frames": 20}   (press at N on one, move over
//                                          frames N + 1 .. N + F, release at N + F on the other)
//   {"frame": 50, "inspect": "MoneyText"}  {"frame": 50, "inspect": "@time"}   (one journal line)
//   {"time": 1.0, "sdk": "analytics", "answer": "UnavailableMissing"}   (an outside SDK's answer)
//   {"frame": 5, "sdk": "review", "call": "LaunchReviewFlow", "answer": "LaunchFailed"}
//   {"time": 0.5, "ads": "Start"}    (the SDK's ads facade: "Start" does what the SDK's start-up does
//                                     for ads once the mediation SDK is ready (the ad-unit tables and
//                                     levels from the retention days when nothing built them yet, then
//                                     PrepareManager and Initialize with every format); "ShowInterstitial",
//                                     "ShowRewarded" (its reward writes a log line), "ShowBanner",
//                                     "HideBanner")
// An sdk line scripts the answer of an outside SDK's operation ("call"; its main one when left out),
// checked against what that operation accepts (see services/StandIns.h). The headless runner holds each
// operation its script answers from the start, so that operation's calls wait for the line's frame.
// Names are resolved when the command is played (see ScriptPlayer): "NAME#k" is the k-th object of that
// name in scene order, counting from 0.
// Blank lines and lines starting with '#' are skipped. A time maps to the first frame whose real time
// reaches it (ceil(time / dt)); commands of one frame keep their script order. A line is read with the
// engine's JSON bounds (depth, no repeated key); a script is at most kScriptMaxBytes long and holds at
// most kScriptMaxCommands commands.
inline constexpr size_t kScriptMaxBytes = size_t{64} << 20;
inline constexpr size_t kScriptMaxCommands = 1'000'000;

class HeadlessRunnerScript {
public:
    // Parses a script; `file` names it in errors. Throws ScriptError.
    static HeadlessRunnerScript Parse(std::istream& in, const std::string& file, double dt);
    // Reads and parses the script file at `path`. Throws ScriptError (a missing file too).
    static HeadlessRunnerScript Load(const std::filesystem::path& path, double dt);

    // The commands, ordered by frame.
    const std::vector<ScriptCommand>& commands() const { return commands_; }
    // The file name errors give.
    const std::string& file() const { return file_; }

private:
    std::vector<ScriptCommand> commands_;
    std::string file_;
};

}  // namespace app
