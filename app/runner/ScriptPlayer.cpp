/*
 * Turns due script commands into pointer commands and journal entries against the live scene.
 * ApplyDue is the entry point for each frame: it sends out the due entries of steps_, then
 * advances next_ through the script and hands each due command to Play. Play looks names up at
 * that moment, journals, applies a press at once and leaves the moves and release in steps_ for
 * later calls. The cursor never goes back, so one player plays its script once and expects frame
 * numbers that do not decrease.
 */
#include "app/runner/ScriptPlayer.h"

#include <algorithm>
#include <cmath>

#include <fmt/format.h>

#include "engine/physics/Collider.h"
#include "engine/platform/Screen.h"
#include "engine/render/Camera.h"
#include "engine/render/Renderers.h"
#include "engine/render/Text3D.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UIGraphics.h"

namespace app {
namespace {

using nlohmann::json;

json ColorJson(const eng::Color& c) {
    return json::array({c.r, c.g, c.b, c.a});
}

}  // namespace

// Only a reference to the script is kept, so the script must outlive the player.
ScriptPlayer::ScriptPlayer(const HeadlessRunnerScript& script) : script_(script) {}

size_t ScriptPlayer::NextLine() const {
    return next_ < script_.commands().size() ? script_.commands()[next_].line : 0;
}

eng::GameObject* ScriptPlayer::FindNamed(const eng::Engine& engine, const ScriptTarget& target,
                                         bool activeOnly) {
    eng::GameObject* found = nullptr;
    size_t seen = 0;
    engine.ForEachObject([&](eng::GameObject& go) {
        if (found || go.Name() != target.name || (activeOnly && !go.activeInHierarchy())) return;
        // The count advances only for objects that passed the test above. For index 2, the first
        // two matches compare 0 and 1 and are passed over, and the third is taken. The visit still
        // runs to the end, but found makes the remaining calls return at once.
        if (seen++ == target.index) found = &go;
    });
    return found;
}

std::optional<glm::vec2> ScriptPlayer::ScreenPositionOf(eng::GameObject& object) {
    glm::vec2 p;
    auto* rt = object.GetComponent<eng::RectTransform>();
    // A RectTransform without a canvas has no screen rect to use here, so such an object is placed
    // through the camera like any other.
    if (rt && rt->canvas()) {
        p = rt->GetScreenRect().center();
    } else {
        eng::Camera* camera = eng::Camera::main();
        if (!camera) return std::nullopt;
        glm::vec3 world = object.transform().position();
        // The collider's centre is preferred because an object's own position may lie away from
        // the volume a press has to hit.
        if (auto* collider = object.GetComponent<eng::Collider>()) world = collider->bounds().center();
        const glm::vec3 s = camera->WorldToScreenPoint(world);
        // Written as a negated comparison so that a NaN depth is refused along with zero and
        // negative ones.
        if (!(s.z > 0.0f)) return std::nullopt;
        p = {s.x, s.y};
    }
    // The edges count as on screen: x equal to the width still passes. The finite test stops
    // infinities and NaN from reaching the pointer commands.
    const bool onScreen = std::isfinite(p.x) && std::isfinite(p.y) && p.x >= 0 && p.y >= 0 &&
                          p.x <= static_cast<float>(eng::Screen::width()) &&
                          p.y <= static_cast<float>(eng::Screen::height());
    if (!onScreen) return std::nullopt;
    return p;
}

json ScriptPlayer::Inspect(eng::GameObject& object) {
    json j;
    j["active"] = object.activeInHierarchy();
    const glm::vec3 p = object.transform().position();
    j["position"] = json::array({p.x, p.y, p.z});
    // What the object shows, from its own components in order; the first of each wins.
    auto put = [&j](const char* key, json value) {
        // An object with an Image followed by a Text therefore reports the Image's color and the
        // Text's text.
        if (!j.contains(key)) j[key] = std::move(value);
    };
    for (const auto& c : object.components()) {
        if (auto* image = dynamic_cast<eng::Image*>(c.get())) {
            const auto& sprite = image->activeSprite();
            // A missing sprite is written as null, which still claims the key, so a later
            // component cannot fill it in.
            put("sprite", sprite ? json(sprite->Name()) : json(nullptr));
            put("fill", image->fillAmount());
            put("color", ColorJson(image->color));
        } else if (auto* text = dynamic_cast<eng::Text*>(c.get())) {
            put("text", text->text);
            put("color", ColorJson(text->color));
        } else if (auto* text3d = dynamic_cast<eng::Text3D*>(c.get())) {
            put("text", text3d->text);
            put("color", ColorJson(text3d->color));
        } else if (auto* sr = dynamic_cast<eng::SpriteRenderer*>(c.get())) {
            put("sprite", sr->sprite ? json(sr->sprite->Name()) : json(nullptr));
            put("color", ColorJson(sr->color));
        } else if (auto* mr = dynamic_cast<eng::MeshRenderer*>(c.get())) {
            // Without a material nothing is put, and the color stays open for a later component.
            if (auto material = mr->material()) put("color", ColorJson(material->color));
        } else if (auto* button = dynamic_cast<eng::Button*>(c.get())) {
            put("interactable", button->interactable);
        }
    }
    return j;
}

json ScriptPlayer::InspectTime(eng::Engine& engine) {
    const eng::TimeState& t = engine.time();
    return {{"time", t.time},           {"unscaledTime", t.unscaledTime},
            {"deltaTime", t.deltaTime}, {"unscaledDeltaTime", t.unscaledDeltaTime},
            {"timeScale", t.timeScale}, {"frameCount", t.frameCount}};
}

ScriptCommand ScriptPlayer::PointerAt(const ScriptCommand& from, ScriptCommand::Pointer phase, glm::vec2 p) {
    ScriptCommand c;
    c.kind = ScriptCommand::Kind::Pointer;
    // Frame and line stay those of the script command, even for a step delivered later; the
    // delivery time is held in Step::frame alone.
    c.frame = from.frame;
    c.line = from.line;
    c.pointer = phase;
    c.position = p;
    return c;
}

glm::vec2 ScriptPlayer::PositionFor(eng::Engine& engine, const ScriptCommand& cmd,
                                    const ScriptTarget& target) const {
    eng::GameObject* go = FindNamed(engine, target, true);
    if (!go) {
        // This second search only picks the message. With three active copies and one inactive,
        // index 3 fails among the active ones but exists among all, so the error says that no
        // active object has the name.
        const bool inactive = FindNamed(engine, target, false) != nullptr;
        throw ScriptError(script_.file(), cmd.line,
                          inactive ? fmt::format("\"{}\": no active object of that name", target.text)
                                   : fmt::format("\"{}\": no object of that name", target.text));
    }
    std::optional<glm::vec2> p = ScreenPositionOf(*go);
    if (!p)
        throw ScriptError(script_.file(), cmd.line, fmt::format("\"{}\" is not on the screen", target.text));
    return *p;
}

void ScriptPlayer::Play(eng::Engine& engine, const ScriptCommand& cmd, int64_t frame, const Apply& apply,
                        const Journal& journal) {
    using Pointer = ScriptCommand::Pointer;
    switch (cmd.kind) {
        case ScriptCommand::Kind::Tap: {
            // The position is resolved first, so a name that fails throws before anything is
            // journaled or pressed.
            const glm::vec2 p = PositionFor(engine, cmd, cmd.target);
            json in = cmd.ToJson();
            in["x"] = p.x;
            in["y"] = p.y;
            journal({{"input", in}});
            apply(PointerAt(cmd, Pointer::Down, p));
            steps_.push_back({frame + 1, PointerAt(cmd, Pointer::Up, p)});
            break;
        }
        case ScriptCommand::Kind::Drag: {
            // Both ends are resolved before the press, so a missing destination cannot leave the
            // pointer held down.
            const glm::vec2 a = PositionFor(engine, cmd, cmd.target);
            const glm::vec2 b = PositionFor(engine, cmd, cmd.to);
            json in = cmd.ToJson();
            in["x"] = a.x;
            in["y"] = a.y;
            in["toX"] = b.x;
            in["toY"] = b.y;
            journal({{"input", in}});
            apply(PointerAt(cmd, Pointer::Down, a));
            // With dragFrames 4 at frame 10, moves are planned for frames 11 to 14 at 1/4, 1/2,
            // 3/4 and the whole of the way. The release is also planned for frame 14, queued after
            // the last move so that it follows it.
            for (int64_t i = 1; i <= cmd.dragFrames; ++i) {
                const float t = static_cast<float>(i) / static_cast<float>(cmd.dragFrames);
                steps_.push_back({frame + i, PointerAt(cmd, Pointer::Move, a + (b - a) * t)});
            }
            steps_.push_back({frame + cmd.dragFrames, PointerAt(cmd, Pointer::Up, b)});
            break;
        }
        case ScriptCommand::Kind::Inspect: {
            json j;
            // This name is taken by the clocks, so an object called "@time" cannot be inspected.
            if (cmd.target.name == "@time") {
                j = InspectTime(engine);
            } else {
                eng::GameObject* go = FindNamed(engine, cmd.target, false);
                if (!go)
                    throw ScriptError(script_.file(), cmd.line,
                                      fmt::format("\"{}\": no object of that name", cmd.target.text));
                j = Inspect(*go);
            }
            json line = {{"line", cmd.line}, {"name", cmd.target.text}};
            line.update(j);
            journal({{"inspect", line}});
            break;
        }
        default:
            journal({{"input", cmd.ToJson()}});
            apply(cmd);
            break;
    }
}

void ScriptPlayer::ApplyDue(eng::Engine& engine, int64_t frame, const Apply& apply, const Journal& journal) {
    // Steps first, in the order they were planned (a tap's release before a later tap's press).
    size_t done = 0;
    // The loop stops at the first step of a later frame, which is why steps_ has to be in frame
    // order. Steps of frames the caller skipped are overdue and go out now.
    for (; done < steps_.size() && steps_[done].frame <= frame; ++done) apply(steps_[done].pointer);
    steps_.erase(steps_.begin(), steps_.begin() + static_cast<std::ptrdiff_t>(done));

    const auto& commands = script_.commands();
    for (; next_ < commands.size() && commands[next_].frame <= frame;) {
        // The cursor moves before the command is played, so a command that throws counts as
        // played: it is not tried again, and NextLine names the one after it.
        const ScriptCommand& cmd = commands[next_++];
        Play(engine, cmd, frame, apply, journal);
    }
    // Gestures can overlap: a ten-frame drag from frame 5 queues steps up to 15, then a tap at 6
    // appends a release for 7, which must move ahead of them. The sort has to be stable, or a
    // drag's last move and its release, due in the same frame, could change places.
    std::stable_sort(steps_.begin(), steps_.end(),
                     [](const Step& a, const Step& b) { return a.frame < b.frame; });
}

}  // namespace app
