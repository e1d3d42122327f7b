#pragma once
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include <glm/vec2.hpp>
#include <nlohmann/json.hpp>

#include "app/runner/HeadlessRunnerScript.h"
#include "engine/world/Engine.h"

namespace app {

// Plays an input script on an engine, frame by frame, for the headless runner and the desktop player
// alike. Before each frame's step the caller runs ApplyDue with that frame's number:
//   - pointer, reachability, pause and focus commands go to the caller's `apply`;
//   - "tap" presses at the named object's screen position at its frame and releases there at the next;
//   - "drag" presses on one object at its frame, moves in F equal steps over the next F frames and
//     releases on the other object in the last of them (both positions taken at the press);
//   - "inspect" writes one journal line about an object ("active", "position", and what it shows:
//     "text", "sprite", "fill", "color") or about the clocks ("@time").
// Taps and drags reach `apply` as the pointer commands they stand for (down, move, up), so they are
// delivered the same way as written ones. Each played command is journaled ({"input": ...}; an
// inspection as {"inspect": ...}).
//
// Names: "NAME#k" is the k-th object named exactly NAME in scene order (Engine::ForEachObject), counting
// from 0. Taps and drags count the objects active in the hierarchy only (pooled copies put away do not
// count); inspections count every object, active or not. A name that finds no such object, or one that
// is not on screen, is a ScriptError naming the script line.
class ScriptPlayer {
public:
    using Apply = std::function<void(const ScriptCommand&)>;
    using Journal = std::function<void(const nlohmann::json& entry)>;

    explicit ScriptPlayer(const HeadlessRunnerScript& script);

    // Plays everything due at `frame`: first the steps of taps and drags under way, then the
    // commands of frames up to `frame` in script order. Throws ScriptError (see above).
    void ApplyDue(eng::Engine& engine, int64_t frame, const Apply& apply, const Journal& journal);

    // Whether commands or steps remain after the last ApplyDue.
    bool HasPending() const { return next_ < script_.commands().size() || !steps_.empty(); }
    // The script line of the first command not yet played, or 0 when every command was played.
    size_t NextLine() const;
    // Commands not yet played.
    size_t Remaining() const { return script_.commands().size() - next_; }

    // The screen position (pixels, origin bottom-left) a tap on `object` presses: the centre of a UI
    // element's screen rect, else the centre of its collider's bounds (or its position) through the
    // main camera. Nothing when it lies behind the camera or off the screen.
    static std::optional<glm::vec2> ScreenPositionOf(eng::GameObject& object);
    // The k-th object of that name in scene order (active ones only when `activeOnly`), or null.
    static eng::GameObject* FindNamed(const eng::Engine& engine, const ScriptTarget& target, bool activeOnly);
    // The inspection of one object (without "line" and "name").
    static nlohmann::json Inspect(eng::GameObject& object);
    // The inspection of the clocks.
    static nlohmann::json InspectTime(eng::Engine& engine);

private:
    struct Step {
        int64_t frame;
        ScriptCommand pointer;  // a pointer command standing for part of a tap or drag
    };
    void Play(eng::Engine& engine, const ScriptCommand& cmd, int64_t frame, const Apply& apply,
              const Journal& journal);
    glm::vec2 PositionFor(eng::Engine& engine, const ScriptCommand& cmd, const ScriptTarget& target) const;
    static ScriptCommand PointerAt(const ScriptCommand& from, ScriptCommand::Pointer phase, glm::vec2 p);

    const HeadlessRunnerScript& script_;
    size_t next_ = 0;
    std::vector<Step> steps_;  // in frame order
};

}  // namespace app
