/*
 * Reads a script of JSON lines into commands sorted by frame, and turns a command back into JSON.
 * Load checks and opens the file and passes the stream to Parse, which skips blank and '#' lines
 * and hands the others to ParseLine. ParseLine settles the frame first, then finds the single
 * command key, then checks that command's own members, partly through LineReader. A fault in the
 * script throws ScriptError, so a caller never receives a partly read script.
 */
#include "app/runner/HeadlessRunnerScript.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <limits>

#include <fmt/format.h>

#include "engine/core/JsonRead.h"

namespace app {
namespace {

using nlohmann::json;

// Beyond this a frame number means nothing for a run (and a time converted to frames cannot overflow).
constexpr double kMaxFrame = 1e15;

// A script value in a message: as written, a long string cut to a prefix, an array or object by its
// size (never walked: a value can be hundreds of levels deep).
std::string Show(const json& v) {
    // The length is in bytes, so the cut can fall inside a UTF-8 character. The replace handler
    // then writes a replacement character where a strict dump would throw.
    if (v.is_string() && v.get_ref<const std::string&>().size() > eng::kQuoteMax)
        return json(v.get_ref<const std::string&>().substr(0, eng::kQuoteMax))
                   .dump(-1, ' ', false, json::error_handler_t::replace) +
               "...";
    if (v.is_structured()) return eng::JsonPreview(v);
    return v.dump(-1, ' ', false, json::error_handler_t::replace);
}

// A key in a message, cut to a prefix.
std::string ShowKey(const std::string& key) {
    // Going through a JSON string gives the key the same quotes, escapes and cut as a value.
    return Show(json(key));
}

const char* PointerName(ScriptCommand::Pointer p) {
    switch (p) {
        case ScriptCommand::Pointer::Down: return "down";
        case ScriptCommand::Pointer::Move: return "move";
        case ScriptCommand::Pointer::Up: return "up";
    }
    return "down";
}

const char* ReachabilityName(eng::NetworkReachability r) {
    switch (r) {
        case eng::NetworkReachability::NotReachable: return "none";
        case eng::NetworkReachability::ReachableViaCarrierDataNetwork: return "carrier";
        case eng::NetworkReachability::ReachableViaLocalAreaNetwork: return "wifi";
    }
    return "wifi";
}

// Checks members of one line's object and reports a fault with that line's position. It keeps a
// reference to the file name, so the string must outlive the reader.
class LineReader {
public:
    LineReader(const std::string& file, size_t line) : file_(file), line_(line) {}
    [[noreturn]] void Fail(const std::string& reason) const { throw ScriptError(file_, line_, reason); }

    // The key must be present: at() would otherwise throw the JSON library's own exception, not a
    // ScriptError. Target has the same precondition, while Coordinate and Frames look for their
    // keys themselves.
    bool Bool(const json& obj, const char* key) const {
        const json& v = obj.at(key);
        if (!v.is_boolean()) Fail(fmt::format("\"{}\": expected true or false, got {}", key, Show(v)));
        return v.get<bool>();
    }
    float Coordinate(const json& obj, const char* key) const {
        auto it = obj.find(key);
        if (it == obj.end()) Fail(fmt::format("a pointer command needs \"{}\"", key));
        if (!it->is_number()) Fail(fmt::format("\"{}\": expected a number, got {}", key, Show(*it)));
        double d = it->get<double>();
        // The range is checked while the value is still a double, so the cast below cannot
        // overflow a float. It can still round, since a float holds whole numbers exactly only up
        // to 16777216.
        if (!std::isfinite(d) || std::abs(d) > 1e9)
            Fail(fmt::format("\"{}\": {} is out of range", key, Show(*it)));
        return static_cast<float>(d);
    }

    // "Tile#3" gives name "Tile", index 3 and text "Tile#3". "Tile" leaves the index at 0, and
    // "Tile#" or "A#b" stay whole as names because no digits end them.
    ScriptTarget Target(const json& obj, const char* key, bool timeAllowed) const {
        const json& v = obj.at(key);
        if (!v.is_string() || v.get<std::string>().empty())
            Fail(fmt::format("\"{}\": expected an object name such as \"AddBullet\" or \"Tile#3\", got {}",
                             key, Show(v)));
        ScriptTarget t;
        t.name = v.get<std::string>();
        t.text = t.name;
        if (t.name == "@time") {
            if (!timeAllowed) Fail(fmt::format("\"{}\": \"@time\" can only be inspected", key));
            return t;
        }
        // "NAME#k": the digits after the last '#'. A name may hold '#' itself when no digits follow.
        if (size_t hash = t.name.rfind('#');
            hash != std::string::npos && hash + 1 < t.name.size() &&
            t.name.find_first_not_of("0123456789", hash + 1) == std::string::npos) {
            const std::string digits = t.name.substr(hash + 1);
            // Refuses "#3", which would otherwise leave an empty name once the suffix is erased.
            if (hash == 0) Fail(fmt::format("\"{}\": {} has no name before '#'", key, Show(v)));
            // Six digits at most keep std::stoul from overflowing. Leading zeros count, so
            // "Tile#0000001" is refused although its value is 1.
            if (digits.size() > 6) Fail(fmt::format("\"{}\": the index of {} is out of range", key, Show(v)));
            t.index = std::stoul(digits);
            t.name.erase(hash);
        }
        return t;
    }
    int64_t Frames(const json& obj) const {
        auto it = obj.find("frames");
        if (it == obj.end()) Fail("a drag needs \"frames\" (frames of movement, 1 or more)");
        // Only a non-negative integer parses as unsigned, so -5 and 20.0 are both refused before
        // the range is looked at.
        if (!it->is_number_unsigned() || it->get<uint64_t>() < 1 || it->get<uint64_t>() > 100000)
            Fail("\"frames\": expected frames of movement (1 to 100000), got " + Show(*it));
        return it->get<int64_t>();
    }

private:
    const std::string& file_;
    size_t line_;
};

// Builds one command from one line. `dt` is the length of a frame in seconds and must be above
// zero, because a "time" is divided by it.
ScriptCommand ParseLine(const std::string& text, const std::string& file, size_t line, double dt) {
    LineReader r(file, line);
    eng::JsonReadError error;
    std::optional<json> parsed = eng::ParseJson(text, error, {eng::kJsonMaxDepth, kScriptMaxBytes});
    if (!parsed)
        r.Fail("invalid JSON: " + error.reason +
               (error.keyPath.empty() ? "" : " (at \"" + error.keyPath + "\")"));
    const json& obj = *parsed;
    if (!obj.is_object()) r.Fail("expected an object such as {\"frame\": 10, \"pause\": true}");

    ScriptCommand cmd;
    cmd.line = line;
    const bool hasFrame = obj.contains("frame"), hasTime = obj.contains("time");
    // Equal flags mean both keys or neither, and `hasFrame` then tells which of the two messages
    // fits.
    if (hasFrame == hasTime)
        r.Fail(hasFrame ? "give \"frame\" or \"time\", not both" : "missing \"frame\" or \"time\"");
    if (hasFrame) {
        const json& v = obj.at("frame");
        // Non-negative integers parse as unsigned; negative ones as signed.
        const bool ok = v.is_number_unsigned() && v.get<uint64_t>() <= static_cast<uint64_t>(kMaxFrame);
        if (!ok) r.Fail("\"frame\": expected a frame number (an integer, 0 or more), got " + Show(v));
        cmd.frame = v.get<int64_t>();
    } else {
        const json& v = obj.at("time");
        double t = v.is_number() ? v.get<double>() : -1;
        if (!v.is_number() || !std::isfinite(t) || t < 0)
            r.Fail("\"time\": expected a time in seconds (0 or more), got " + Show(v));
        // Rounds up to the first frame that reaches the time: 0.05 s at a dt of 0.02 is 2.5
        // frames, so frame 3. Taking off 1e-9 keeps a quotient that division left a hair above 3
        // from becoming 4. Time 0 comes out as frame 0.
        double frames = std::ceil(t / dt - 1e-9);
        // Must come before the cast, since converting a double too large for int64_t is undefined.
        // It also stops an infinite quotient.
        if (frames > kMaxFrame) r.Fail("\"time\": " + Show(v) + " is out of range");
        cmd.frame = static_cast<int64_t>(std::max(0.0, frames));
    }

    std::string name;  // the command's key
    // Members that only accompany a command are passed over here and judged below, once the
    // command is known. The object iterates in key order, so the message about two commands names
    // them alphabetically, not as the line wrote them.
    for (const auto& item : obj.items()) {
        const std::string& key = item.key();
        if (key == "frame" || key == "time" || key == "x" || key == "y" || key == "to" || key == "frames" ||
            key == "call" || key == "answer")
            continue;
        // The last branch of the chain below takes whatever remains as "focus", so a key added to
        // this list needs its own branch there too.
        if (key != "pointer" && key != "internet" && key != "reachability" && key != "pause" &&
            key != "focus" && key != "tap" && key != "drag" && key != "inspect" && key != "sdk" &&
            key != "ads")
            r.Fail("unknown key " + ShowKey(key));
        if (!name.empty()) r.Fail(fmt::format("one command per line (found \"{}\" and \"{}\")", name, key));
        name = key;
    }
    if (name.empty())
        r.Fail(
            "missing a command (pointer, tap, drag, inspect, internet, reachability, pause, focus, sdk or "
            "ads)");
    // These three checks need the final `name`: a tap with an "x" is refused here instead of
    // having the member silently ignored.
    if (name != "pointer" && (obj.contains("x") || obj.contains("y")))
        r.Fail("\"x\" and \"y\" belong to pointer commands");
    if (name != "drag" && (obj.contains("to") || obj.contains("frames")))
        r.Fail("\"to\" and \"frames\" belong to drag commands");
    if (name != "sdk" && (obj.contains("call") || obj.contains("answer")))
        r.Fail("\"call\" and \"answer\" belong to sdk commands");

    if (name == "sdk") {
        cmd.kind = ScriptCommand::Kind::Answer;
        const json& v = obj.at("sdk");
        std::optional<svc::Sdk> sdk = v.is_string() ? svc::SdkFromName(v.get<std::string>()) : std::nullopt;
        if (!sdk) {
            std::string known;
            // Casting the index to Sdk relies on the enum's values running from 0 without gaps.
            for (size_t i = 0; i < svc::kSdkCount; ++i)
                known += fmt::format("{}\"{}\"", known.empty() ? "" : ", ",
                                     svc::SdkName(static_cast<svc::Sdk>(i)));
            r.Fail(fmt::format("\"sdk\": expected one of {}, got {}", known, Show(v)));
        }
        cmd.sdk = *sdk;
        if (obj.contains("call")) {
            const json& c = obj.at("call");
            if (!c.is_string()) r.Fail("\"call\": expected an operation's name, got " + Show(c));
            cmd.call = c.get<std::string>();
        } else {
            // Storing the default name here means the answer check, ToJson and playback all work
            // with an explicit operation.
            cmd.call = std::string(svc::StandIns::DefaultCall(cmd.sdk));
        }
        // Tests presence only, so an "answer" of null goes on to CheckAnswer.
        if (!obj.contains("answer")) r.Fail("an sdk command needs \"answer\"");
        cmd.answer = obj.at("answer");
        // An empty string means the answer is accepted. Checking during parsing ties a bad answer
        // to its line before any command is played.
        if (std::string why = svc::StandIns::CheckAnswer(cmd.sdk, cmd.call, cmd.answer); !why.empty())
            r.Fail(why);
        return cmd;
    }

    if (name == "ads") {
        cmd.kind = ScriptCommand::Kind::Ads;
        const json& v = obj.at("ads");
        // ApplyAdsCommand compares against these same spellings and does nothing for others, so a
        // name added here needs a branch there.
        static constexpr const char* kOperations[] = {"Start", "ShowInterstitial", "ShowRewarded",
                                                      "ShowBanner", "HideBanner"};
        std::string known;
        // The loop runs to the end even after a match, because it also builds the list of names
        // for the error message.
        for (const char* op : kOperations) {
            if (v.is_string() && v.get<std::string>() == op) cmd.ads = op;
            known += fmt::format("{}\"{}\"", known.empty() ? "" : ", ", op);
        }
        if (cmd.ads.empty()) r.Fail(fmt::format("\"ads\": expected one of {}, got {}", known, v.dump()));
        return cmd;
    }

    if (name == "pointer") {
        cmd.kind = ScriptCommand::Kind::Pointer;
        const json& v = obj.at("pointer");
        // A value that is not a string becomes "", which matches no phase and so ends in the error
        // below.
        std::string phase = v.is_string() ? v.get<std::string>() : "";
        if (phase == "down")
            cmd.pointer = ScriptCommand::Pointer::Down;
        else if (phase == "move")
            cmd.pointer = ScriptCommand::Pointer::Move;
        else if (phase == "up")
            cmd.pointer = ScriptCommand::Pointer::Up;
        else
            r.Fail("\"pointer\": expected \"down\", \"move\" or \"up\", got " + Show(v));
        // Braces evaluate from left to right, so when both coordinates are missing the message
        // names "x".
        cmd.position = {r.Coordinate(obj, "x"), r.Coordinate(obj, "y")};
    } else if (name == "tap") {
        cmd.kind = ScriptCommand::Kind::Tap;
        cmd.target = r.Target(obj, "tap", false);
    } else if (name == "drag") {
        cmd.kind = ScriptCommand::Kind::Drag;
        cmd.target = r.Target(obj, "drag", false);
        if (!obj.contains("to")) r.Fail("a drag needs \"to\" (the object it ends on)");
        cmd.to = r.Target(obj, "to", false);
        cmd.dragFrames = r.Frames(obj);
    } else if (name == "inspect") {
        cmd.kind = ScriptCommand::Kind::Inspect;
        cmd.target = r.Target(obj, "inspect", true);
    } else if (name == "internet") {
        // "internet" has no kind of its own: false is stored as NotReachable, and ToJson later
        // writes it as "reachability": "none".
        cmd.kind = ScriptCommand::Kind::Reachability;
        cmd.reachability = r.Bool(obj, "internet") ? eng::NetworkReachability::ReachableViaLocalAreaNetwork
                                                   : eng::NetworkReachability::NotReachable;
    } else if (name == "reachability") {
        cmd.kind = ScriptCommand::Kind::Reachability;
        const json& v = obj.at("reachability");
        std::string s = v.is_string() ? v.get<std::string>() : "";
        if (s == "none")
            cmd.reachability = eng::NetworkReachability::NotReachable;
        else if (s == "carrier")
            cmd.reachability = eng::NetworkReachability::ReachableViaCarrierDataNetwork;
        else if (s == "wifi")
            cmd.reachability = eng::NetworkReachability::ReachableViaLocalAreaNetwork;
        else
            r.Fail("\"reachability\": expected \"none\", \"carrier\" or \"wifi\", got " + Show(v));
    } else if (name == "pause") {
        cmd.kind = ScriptCommand::Kind::Pause;
        cmd.on = r.Bool(obj, "pause");
    } else {
        // Only "focus" can get here, since the key loop refused unknown names and the other
        // commands have branches above.
        cmd.kind = ScriptCommand::Kind::Focus;
        cmd.on = r.Bool(obj, "focus");
    }
    return cmd;
}

}  // namespace

// The frame is not among the members, as HeadlessRunnerJournal::Add takes it separately. Targets
// are written from `text`, not `name`, so "Tile#3" keeps its index.
json ScriptCommand::ToJson() const {
    json j;
    j["line"] = line;
    switch (kind) {
        case Kind::Pointer:
            j["pointer"] = PointerName(pointer);
            j["x"] = position.x;
            j["y"] = position.y;
            break;
        case Kind::Reachability: j["reachability"] = ReachabilityName(reachability); break;
        case Kind::Pause: j["pause"] = on; break;
        case Kind::Focus: j["focus"] = on; break;
        case Kind::Tap: j["tap"] = target.text; break;
        case Kind::Drag:
            j["drag"] = target.text;
            j["to"] = to.text;
            j["frames"] = dragFrames;
            break;
        case Kind::Inspect: j["inspect"] = target.text; break;
        case Kind::Answer:
            j["sdk"] = svc::SdkName(sdk);
            j["call"] = call;
            j["answer"] = answer;
            break;
        case Kind::Ads: j["ads"] = ads; break;
    }
    return j;
}

ScriptError::ScriptError(std::string file, size_t line, std::string reason)
    : std::runtime_error(line ? fmt::format("{}:{}: {}", file, line, reason)
                              : fmt::format("{}: {}", file, reason)),
      line_(line) {}

// Reads to the end of the stream, counting skipped lines too, so the numbers in errors match the
// file.
HeadlessRunnerScript HeadlessRunnerScript::Parse(std::istream& in, const std::string& file, double dt) {
    HeadlessRunnerScript script;
    script.file_ = file;
    std::string text;
    size_t line = 0;
    size_t bytes = 0;
    while (std::getline(in, text)) {
        ++line;
        // The extra 1 stands for the newline that getline removes, and the last line is charged
        // for it even when it has none. Comments and blank lines use up the limit as well.
        bytes += text.size() + 1;
        if (bytes > kScriptMaxBytes)
            throw ScriptError(file, line, fmt::format("the script is longer than {} bytes", kScriptMaxBytes));
        // Load opens the file in binary mode, so a Windows line end leaves its '\r' here.
        if (!text.empty() && text.back() == '\r') text.pop_back();
        size_t first = text.find_first_not_of(" \t");
        // Spaces or tabs may come before the '#'.
        if (first == std::string::npos || text[first] == '#') continue;
        // Tested before the push, so a script of exactly kScriptMaxCommands commands is accepted.
        if (script.commands_.size() >= kScriptMaxCommands)
            throw ScriptError(file, line,
                              fmt::format("the script holds more than {} commands", kScriptMaxCommands));
        script.commands_.push_back(ParseLine(text, file, line, dt));
    }
    // getline ends the loop in the same way at the end of the input and on a read error. Without
    // this test a failed read would pass for a shorter script.
    if (in.bad()) throw ScriptError(file, 0, "the script could not be read");
    // The sort must be stable to keep script order within a frame: lines for frames 20, 5 and 5
    // come out as the two 5s in their written order, then 20.
    std::stable_sort(script.commands_.begin(), script.commands_.end(),
                     [](const ScriptCommand& a, const ScriptCommand& b) { return a.frame < b.frame; });
    return script;
}

HeadlessRunnerScript HeadlessRunnerScript::Load(const std::filesystem::path& path, double dt) {
    const std::string file = path.generic_string();
    std::error_code ec;
    // With an error_code the test returns false instead of throwing, so a path that cannot be
    // examined is reported like a missing one, and so is a directory.
    if (!std::filesystem::is_regular_file(path, ec)) throw ScriptError(file, 0, "no such script file");
    std::ifstream in(path, std::ios::binary);
    if (!in) throw ScriptError(file, 0, "the script could not be opened");
    return Parse(in, file, dt);
}

}  // namespace app
