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

namespace app {

// One scripted command of a headless run.
struct ScriptCommand {
    enum class Kind { Pointer, Reachability, Pause, Focus };
    enum class Pointer { Down, Move, Up };

    Kind kind = Kind::Pointer;
    int64_t frame = 0;  // applied just before this frame's step (0: after the scene loads)
    size_t line = 0;    // line in the script file
    Pointer pointer = Pointer::Down;
    glm::vec2 position{0.0f};  // screen position of a pointer command
    eng::NetworkReachability reachability = eng::NetworkReachability::ReachableViaLocalAreaNetwork;
    bool on = false;  // pause: paused; focus: focused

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

private:
    std::vector<ScriptCommand> commands_;
};

}  // namespace app
