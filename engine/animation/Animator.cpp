/*
 * Loads state-machine controllers from JSON and plays them on game objects. FromJson checks a
 * document and turns it into states, parameters and transitions linked by index, so playback can
 * index without checks. On each tick AnimatorSystem advances the listed animators: the position
 * moves, the events it passed are delivered, then the curves are sampled and written. Playing a
 * state or setting a trigger changes the same state, position and generation fields; a new
 * generation number tells a pass in progress that its state was replaced and its curve bindings
 * are old. Callbacks may swap the controller or end the animator, so state is checked again after
 * them.
 */
#include "engine/animation/Animator.h"

#include <algorithm>
#include <cmath>

#include <fmt/format.h>

#include "engine/assets/Assets.h"
#include "engine/core/Log.h"
#include "engine/data/Data.h"
#include "engine/data/Fields.h"
#include "engine/render/ColorTarget.h"
#include "engine/render/Renderers.h"

namespace eng {
namespace {

// Frame deltas summed in floats land a few ulps short of an authored time; an event due "now" must
// not slip a frame.
constexpr double kEventEpsilon = 1e-6;

const char* TypeLabel(AnimatorParameterType t) {
    switch (t) {
        case AnimatorParameterType::Trigger: return "trigger";
        case AnimatorParameterType::Bool: return "bool";
        case AnimatorParameterType::Float: return "float";
        case AnimatorParameterType::Int: return "int";
    }
    // Reached only by a value outside the enum. The switch has no default, so a compiler can warn
    // when a type is added without a label.
    return "?";
}

// Keys of `value` (an object) must be among `known`.
void OnlyKeys(const nlohmann::json& value, std::initializer_list<std::string_view> known, LoadContext& ctx) {
    // Fail does not return: it throws the DataError that FromJson catches, so code after a check
    // may rely on what was checked.
    if (!value.is_object()) ctx.Fail("expected an object, got " + detail::Describe(value));
    for (const auto& [key, v] : value.items()) {
        if (std::find(known.begin(), known.end(), key) == known.end()) {
            auto scope = ctx.Key(key);
            ctx.Fail("unknown key");
        }
    }
}

std::string RequiredName(const nlohmann::json& obj, const char* key, LoadContext& ctx) {
    auto scope = ctx.Key(key);
    // Tested before indexing, because operator[] on a const json object with a missing key is
    // undefined behaviour.
    if (!obj.contains(key)) ctx.Fail("missing");
    std::string s;
    Codec<std::string>{}.Read(obj[key], s, ctx);
    if (s.empty()) ctx.Fail("cannot be empty");
    return s;
}

// The values of a key: a number, true/false, an array of 3 or 4 numbers, or a colour string.
void ReadKeyValue(AnimationKey& key, const nlohmann::json& j, LoadContext& ctx) {
    // Every kind of value is stored as a vec4, with size telling how many components were given.
    // Sample can then blend all properties alike, and CheckCurves can judge the shape by size
    // alone; true becomes 1 in x.
    if (j.is_boolean()) {
        key.value = glm::vec4(j.get<bool>() ? 1.0f : 0.0f, 0, 0, 0);
        key.size = 1;
    } else if (j.is_number()) {
        key.value = glm::vec4(detail::ReadFloat(j, ctx), 0, 0, 0);
        key.size = 1;
    } else if (j.is_string()) {
        // A colour string counts as four components, so a curve that uses one writes alpha too and
        // cannot be mixed with [r, g, b] keys.
        Color c;
        ColorCodec{}.Read(j, c, ctx);
        key.value = c;
        key.size = 4;
    } else if (j.is_array() && (j.size() == 3 || j.size() == 4)) {
        // An array of three leaves w unwritten, so the vector is zeroed first.
        key.value = glm::vec4(0.0f);
        detail::ReadFloats(j, ctx, &key.value[0], j.size());
        key.size = static_cast<int>(j.size());
    } else {
        ctx.Fail("expected a number, true or false, an array of 3 or 4 numbers or a colour, got " +
                 detail::Describe(j));
    }
}

// Describes a curve's JSON fields. The value entry needs its own reader because one JSON key fills
// two members, value and size.
RecordCodec<AnimationCurveDef> CurveCodec() {
    RecordCodec<AnimationKey> key = Record<AnimationKey>(
        {Member("time", &AnimationKey::time),
         {"value", ReadKeyValue,
          [](const AnimationKey& src, AnimationKey& dst, const CloneMap&) { dst = src; }}});
    return Record<AnimationCurveDef>(
        {Member("path", &AnimationCurveDef::path),
         Member("property", &AnimationCurveDef::property,
                EnumCodec<AnimatedProperty>{{{"localPosition", AnimatedProperty::LocalPosition},
                                             {"localEulerAngles", AnimatedProperty::LocalEulerAngles},
                                             {"localScale", AnimatedProperty::LocalScale},
                                             {"color", AnimatedProperty::Color},
                                             {"alpha", AnimatedProperty::Alpha},
                                             {"active", AnimatedProperty::Active}}}),
         Member("interpolation", &AnimationCurveDef::interpolation,
                EnumCodec<CurveInterpolation>{{{"linear", CurveInterpolation::Linear},
                                               {"smooth", CurveInterpolation::Smooth},
                                               {"constant", CurveInterpolation::Constant}}}),
         Member("keys", &AnimationCurveDef::keys, ListOf(std::move(key)))});
}

// Checks a state's curves once read: keys present, in time order, within the state, and values that
// fit their property (a uniform scale is widened to three axes).
void CheckCurves(AnimatorStateDef& s, LoadContext& ctx) {
    for (size_t i = 0; i < s.curves.size(); ++i) {
        auto at = ctx.Index(i);
        AnimationCurveDef& c = s.curves[i];
        // An empty path stands for the animator's own object, as BindCurves resolves it, so only a
        // non-empty one has a form to check.
        if (!c.path.empty() && !IsValidObjectPath(c.path)) {
            auto k = ctx.Key("path");
            ctx.Fail("bad object path '" + c.path + "' (expected names separated by '/')");
        }
        auto k = ctx.Key("keys");
        if (c.keys.empty()) ctx.Fail("a curve needs at least one key");
        for (size_t n = 0; n < c.keys.size(); ++n) {
            auto kn = ctx.Index(n);
            AnimationKey& key = c.keys[n];
            if (key.time < 0 || key.time > s.length) {
                auto t = ctx.Key("time");
                ctx.Fail(fmt::format("time {} lies outside the state's length {}", key.time, s.length));
            }
            // Equal times are accepted and make a jump: with keys at 0, 1, 1 and 2, Sample at
            // exactly 1 passes over both keys at 1 as segment ends and returns the second one's
            // value.
            if (n > 0 && key.time < c.keys[n - 1].time) {
                auto t = ctx.Key("time");
                ctx.Fail(
                    fmt::format("time {} comes before the previous key's {}", key.time, c.keys[n - 1].time));
            }
            auto v = ctx.Key("value");
            // A size of 0 means ReadKeyValue never ran, because the key had no value entry.
            if (key.size == 0) ctx.Fail("missing");
            switch (c.property) {
                case AnimatedProperty::LocalPosition:
                case AnimatedProperty::LocalEulerAngles:
                    if (key.size != 3) ctx.Fail("expected [x, y, z]");
                    break;
                case AnimatedProperty::LocalScale:
                    if (key.size == 1) {
                        // A single 2 becomes (2, 2, 2, 0), so ApplyCurves can pass the first three
                        // components on without a special case.
                        key.value = glm::vec4(glm::vec3(key.value.x), 0.0f);
                        key.size = 3;
                    }
                    if (key.size != 3) ctx.Fail("expected [x, y, z] or one number for all three");
                    break;
                case AnimatedProperty::Color:
                    if (key.size < 3) ctx.Fail("expected a colour: [r, g, b], [r, g, b, a] or \"#RRGGBB\"");
                    // ApplyCurves looks at the first key alone to decide whether the curve writes
                    // alpha. In a mixed curve a three-number key would bring in its padding 0 as
                    // alpha.
                    if (key.size != c.keys.front().size)
                        ctx.Fail("every key of a colour curve gives alpha, or none does");
                    break;
                case AnimatedProperty::Alpha:
                case AnimatedProperty::Active:
                    if (key.size != 1) ctx.Fail("expected one value");
                    break;
            }
        }
    }
}

}  // namespace

// ---------------------------------------------------------------------------------------------------
// AnimationCurveDef

glm::vec4 AnimationCurveDef::Sample(float time) const {
    // Finds the segment by a linear walk. Times before the first key or after the last return that
    // key's value, and a curve without keys gives zeros.
    if (keys.empty()) return glm::vec4(0.0f);
    // Written as a negation so that a NaN time also returns the first key instead of falling
    // through the comparisons below.
    if (!(time > keys.front().time)) return keys.front().value;
    for (size_t i = 1; i < keys.size(); ++i) {
        const AnimationKey& b = keys[i];
        if (!(time < b.time)) continue;
        const AnimationKey& a = keys[i - 1];
        // Active is held at the earlier key under every interpolation: a blended flag would switch
        // partway between keys, where it crosses the 0.5 test in ApplyCurves.
        if (interpolation == CurveInterpolation::Constant || property == AnimatedProperty::Active)
            return a.value;
        float u = (time - a.time) / (b.time - a.time);  // b.time > time >= a.time
        // Smoothstep, with zero slope at both keys: u = 0.25 becomes 0.0625 * 2.5 = 0.15625, and
        // 0.5 stays 0.5.
        if (interpolation == CurveInterpolation::Smooth) u = u * u * (3.0f - 2.0f * u);
        // Components are blended separately, Euler angles included, so halfway from 350 to 10
        // degrees is 180, not 0.
        return a.value + (b.value - a.value) * u;
    }
    return keys.back().value;
}

// ---------------------------------------------------------------------------------------------------
// AnimatorController

AnimatorController::~AnimatorController() = default;

// Builds the controller in dependency order: states first, then the default state, then
// parameters, then transitions, which refer to both states and parameters. A DataError at any
// point drops the half-built controller and returns null with the message in `error`.
std::shared_ptr<AnimatorController> AnimatorController::FromJson(const nlohmann::json& doc,
                                                                 std::string& error) {
    auto c = std::make_shared<AnimatorController>();
    LoadContext ctx;
    try {
        OnlyKeys(doc, {"states", "defaultState", "parameters", "transitions"}, ctx);
        {
            auto scope = ctx.Key("states");
            if (!doc.contains("states")) ctx.Fail("missing");
            const auto& states = doc["states"];
            if (!states.is_array() || states.empty()) ctx.Fail("expected a non-empty array of states");
            for (size_t i = 0; i < states.size(); ++i) {
                auto at = ctx.Index(i);
                const auto& js = states[i];
                OnlyKeys(js, {"name", "length", "loop", "speed", "curves", "events"}, ctx);
                AnimatorStateDef s;
                s.name = RequiredName(js, "name", ctx);
                s.nameHash = Animator::StringToHash(s.name);
                // The second hash lets callers address a state by its layer-qualified name as
                // well; FindState and IsName accept either.
                s.fullPathHash = Animator::StringToHash("Base Layer." + s.name);
                // Lookups compare hashes only and stop at the first match, so a second state with
                // the same hash could not be reached. Different names that collide are therefore
                // refused along with repeated ones.
                for (const auto& other : c->states_)
                    if (other.nameHash == s.nameHash) {
                        auto k = ctx.Key("name");
                        ctx.Fail(other.name == s.name ? "state " + QuotePrefix(s.name) + " is listed twice"
                                                      : "state names " + QuotePrefix(other.name) + " and " +
                                                            QuotePrefix(s.name) + " hash alike; rename one");
                    }
                // Read before curves and events because their times are checked against it. The
                // order of keys in the file does not matter, since each is looked up by name.
                if (js.contains("length")) {
                    auto k = ctx.Key("length");
                    Codec<float>{}.Read(js["length"], s.length, ctx);
                    if (s.length < 0) ctx.Fail("a length cannot be negative");
                }
                if (js.contains("loop")) {
                    auto k = ctx.Key("loop");
                    Codec<bool>{}.Read(js["loop"], s.loop, ctx);
                }
                if (js.contains("speed")) {
                    auto k = ctx.Key("speed");
                    Codec<float>{}.Read(js["speed"], s.speed, ctx);
                    // Playback only moves forward. Zero is allowed and holds the state at its
                    // position.
                    if (s.speed < 0) ctx.Fail("a speed cannot be negative");
                }
                if (js.contains("curves")) {
                    auto k = ctx.Key("curves");
                    ListOf(CurveCodec()).Read(js["curves"], s.curves, ctx);
                    CheckCurves(s, ctx);
                }
                if (js.contains("events")) {
                    auto k = ctx.Key("events");
                    const auto& events = js["events"];
                    if (!events.is_array()) ctx.Fail("expected an array, got " + detail::Describe(events));
                    for (size_t e = 0; e < events.size(); ++e) {
                        auto ek = ctx.Index(e);
                        const auto& je = events[e];
                        OnlyKeys(je, {"time", "function", "string", "float", "int"}, ctx);
                        AnimationEventDef ev;
                        ev.function = RequiredName(je, "function", ctx);
                        {
                            auto tk = ctx.Key("time");
                            if (!je.contains("time")) ctx.Fail("missing");
                            Codec<float>{}.Read(je["time"], ev.time, ctx);
                            if (ev.time < 0 || ev.time > s.length)
                                ctx.Fail(fmt::format("time {} lies outside the state's length {}", ev.time,
                                                     s.length));
                        }
                        if (je.contains("string")) {
                            auto sk = ctx.Key("string");
                            Codec<std::string>{}.Read(je["string"], ev.stringParameter, ctx);
                        }
                        if (je.contains("float")) {
                            auto fk = ctx.Key("float");
                            Codec<float>{}.Read(je["float"], ev.floatParameter, ctx);
                        }
                        if (je.contains("int")) {
                            auto ik = ctx.Key("int");
                            Codec<int>{}.Read(je["int"], ev.intParameter, ctx);
                        }
                        s.events.push_back(std::move(ev));
                    }
                    // FireEvents walks this list in order, so it must be sorted by time. The
                    // stable sort keeps the file's order for events that share a time.
                    std::stable_sort(s.events.begin(), s.events.end(),
                                     [](const auto& a, const auto& b) { return a.time < b.time; });
                }
                c->states_.push_back(std::move(s));
            }
        }
        // Turns a state name into its index. It compares the short hash only, so the file names
        // states without the layer prefix. No return follows the failure because Fail throws.
        auto stateIndex = [&](const std::string& name) {
            const int h = Animator::StringToHash(name);
            for (size_t i = 0; i < c->states_.size(); ++i)
                if (c->states_[i].nameHash == h) return static_cast<int>(i);
            ctx.Fail("no state is named " + QuotePrefix(name));
        };
        if (doc.contains("defaultState"))
            c->defaultState_ = stateIndex(RequiredName(doc, "defaultState", ctx));
        if (doc.contains("parameters")) {
            auto scope = ctx.Key("parameters");
            const auto& params = doc["parameters"];
            if (!params.is_array()) ctx.Fail("expected an array, got " + detail::Describe(params));
            for (size_t i = 0; i < params.size(); ++i) {
                auto at = ctx.Index(i);
                const auto& jp = params[i];
                OnlyKeys(jp, {"name", "type", "default"}, ctx);
                AnimatorParameterDef p;
                p.name = RequiredName(jp, "name", ctx);
                p.nameHash = Animator::StringToHash(p.name);
                // Parameters are looked up by hash alone, like states, so a collision is refused
                // here too.
                for (const auto& other : c->parameters_)
                    if (other.nameHash == p.nameHash) {
                        auto k = ctx.Key("name");
                        ctx.Fail("parameter " + QuotePrefix(p.name) + " is listed twice (or hashes like " +
                                 QuotePrefix(other.name) + ")");
                    }
                {
                    // The type comes before the default because it selects which of the default
                    // fields is read.
                    auto tk = ctx.Key("type");
                    if (!jp.contains("type")) ctx.Fail("missing");
                    EnumCodec<AnimatorParameterType> types{{{"trigger", AnimatorParameterType::Trigger},
                                                            {"bool", AnimatorParameterType::Bool},
                                                            {"float", AnimatorParameterType::Float},
                                                            {"int", AnimatorParameterType::Int}}};
                    types.Read(jp["type"], p.type, ctx);
                }
                if (jp.contains("default")) {
                    auto dk = ctx.Key("default");
                    switch (p.type) {
                        // Needs no break: Fail throws, so control cannot run on into the bool
                        // case.
                        case AnimatorParameterType::Trigger: ctx.Fail("a trigger has no default");
                        case AnimatorParameterType::Bool:
                            Codec<bool>{}.Read(jp["default"], p.defaultBool, ctx);
                            break;
                        case AnimatorParameterType::Float:
                            Codec<float>{}.Read(jp["default"], p.defaultFloat, ctx);
                            break;
                        case AnimatorParameterType::Int:
                            Codec<int>{}.Read(jp["default"], p.defaultInt, ctx);
                            break;
                    }
                }
                c->parameters_.push_back(std::move(p));
            }
        }
        if (doc.contains("transitions")) {
            auto scope = ctx.Key("transitions");
            const auto& transitions = doc["transitions"];
            if (!transitions.is_array()) ctx.Fail("expected an array, got " + detail::Describe(transitions));
            for (size_t i = 0; i < transitions.size(); ++i) {
                auto at = ctx.Index(i);
                const auto& jt = transitions[i];
                OnlyKeys(jt, {"from", "trigger", "to"}, ctx);
                AnimatorTransitionDef t;
                // A transition without this entry keeps the field's initial value;
                // EvaluateTransitions takes a negative index as matching whichever state is
                // current.
                if (jt.contains("from")) {
                    std::string from = RequiredName(jt, "from", ctx);
                    auto fk = ctx.Key("from");
                    t.from = stateIndex(from);
                }
                {
                    std::string trigger = RequiredName(jt, "trigger", ctx);
                    auto tk = ctx.Key("trigger");
                    // The transition stores an index, so evaluating it needs no lookup. These
                    // checks guarantee that the index points at an existing parameter of trigger
                    // type.
                    const int p = c->FindParameter(Animator::StringToHash(trigger));
                    if (p < 0) ctx.Fail("no parameter is named " + QuotePrefix(trigger));
                    if (c->parameters_[p].type != AnimatorParameterType::Trigger)
                        ctx.Fail("parameter " + QuotePrefix(trigger) + " is a " +
                                 TypeLabel(c->parameters_[p].type) + ", not a trigger");
                    t.trigger = p;
                }
                {
                    std::string to = RequiredName(jt, "to", ctx);
                    auto k = ctx.Key("to");
                    t.to = stateIndex(to);
                }
                // File order is kept and matters: EvaluateTransitions takes the first transition
                // that matches.
                c->transitions_.push_back(t);
            }
        }
    } catch (const DataError& e) {
        error = e.what();
        return nullptr;
    }
    return c;
}

// Accepts the short or the layer-qualified hash and returns -1 when neither matches.
int AnimatorController::FindState(int hash) const {
    for (size_t i = 0; i < states_.size(); ++i)
        if (states_[i].nameHash == hash || states_[i].fullPathHash == hash) return static_cast<int>(i);
    return -1;
}

int AnimatorController::FindParameter(int hash) const {
    for (size_t i = 0; i < parameters_.size(); ++i)
        if (parameters_[i].nameHash == hash) return static_cast<int>(i);
    return -1;
}

// Compares hashes, not text, so both the plain name and the one with the layer prefix match.
bool AnimatorStateInfo::IsName(std::string_view name) const {
    const int h = Animator::StringToHash(name);
    return h == shortNameHash || h == fullPathHash;
}

// ---------------------------------------------------------------------------------------------------
// Animator

Animator::~Animator() {
    // A slot of -1 means the animator is not in the system's list. The engine or the service may
    // be absent by the time an animator is destroyed, so both are asked for in forms that can
    // return null.
    if (slot_ >= 0)
        if (Engine* e = Engine::Current())
            if (auto* sys = e->FindService<AnimatorSystem>()) sys->Remove(*this);
}

void Animator::Warn(std::string_view what) const {
    Log::Warning(fmt::format("Animator on '{}': {}", gameObject().Name(), what));
}

// Gate for code that needs a current state. Binding is lazy: it happens here when the animator was
// disabled since the last bind or the controller field was changed, which is why const queries
// reach a const_cast. With the field empty the old binding is left alone, so putting the same
// controller back resumes where it was, unless the animator was disabled meanwhile.
bool Animator::EnsureBound() const {
    if (!runtimeAnimatorController) return false;
    if (stale_ || bound_ != runtimeAnimatorController) const_cast<Animator*>(this)->Rebind();
    return state_ >= 0;
}

// Starts over: parameters return to their defaults and the default state is entered at its
// beginning. Whatever was played or set before is lost.
void Animator::Rebind() {
    stale_ = false;
    bound_ = runtimeAnimatorController;
    params_.clear();
    state_ = -1;
    if (!bound_) return;
    // Filled in the controller's order, so one index serves both lists. This must come before
    // EnterState, which reads triggers through these slots.
    for (const auto& p : bound_->parameters())
        params_.push_back({p.defaultBool, p.defaultFloat, p.defaultInt});
    // A controller made in code may have no states: then nothing plays.
    if (!bound_->states().empty()) EnterState(bound_->defaultState(), 0);
}

void Animator::EnterState(int index, float normalizedTime) {
    const AnimatorStateDef& s = bound_->states()[static_cast<size_t>(index)];
    state_ = index;
    // The negated test turns NaN into 0 along with negative values; the cap on the next line keeps
    // infinity out of the position.
    if (!(normalizedTime >= 0)) normalizedTime = 0;
    normalizedTime = std::min(normalizedTime, 1e6f);
    position_ = static_cast<double>(normalizedTime) * s.length;
    fresh_ = true;
    // Raised even when the same state is played again, so an event or curve pass in progress
    // notices the restart and the curves are bound anew.
    ++generation_;
    EvaluateTransitions();
}

void Animator::EvaluateTransitions() {
    // Each step consumes a trigger, so this ends after at most one step per parameter.
    for (size_t guard = 0; guard <= params_.size(); ++guard) {
        const AnimatorTransitionDef* taken = nullptr;
        // The first match in list order wins. A trigger that no transition from the current state
        // uses stays set, and can fire later when a state that uses it is entered.
        for (const auto& t : bound_->transitions())
            if ((t.from < 0 || t.from == state_) && params_[static_cast<size_t>(t.trigger)].b) {
                taken = &t;
                break;
            }
        if (!taken) return;
        // Cleared before looking again, so one trigger drives one transition: with A to B and B to
        // A on the same trigger, setting it in A stops in B.
        params_[static_cast<size_t>(taken->trigger)].b = false;
        state_ = taken->to;
        position_ = 0;
        fresh_ = true;
        ++generation_;
    }
}

// Common gate of the parameter accessors: gives the index into params_, or -1 after a warning when
// there is no controller, the parameter is unknown or its type differs.
int Animator::Param(int hash, AnimatorParameterType type, std::string_view name) const {
    // Names are formatted only for a warning: the calls that succeed allocate nothing.
    auto label = [&] { return name.empty() ? fmt::format("#{}", hash) : std::string(name); };
    if (!runtimeAnimatorController) {
        Warn(fmt::format("no controller, so parameter '{}' cannot be used", label()));
        return -1;
    }
    // The result is ignored because a controller without states still has usable parameters. The
    // call itself is needed: it fills params_, which callers index with the value returned here.
    EnsureBound();
    const int p = bound_->FindParameter(hash);
    if (p < 0) {
        Warn(fmt::format("parameter '{}' does not exist", label()));
        return -1;
    }
    const AnimatorParameterType actual = bound_->parameters()[static_cast<size_t>(p)].type;
    if (actual != type) {
        Warn(fmt::format("parameter '{}' is a {}, not a {}", label(), TypeLabel(actual), TypeLabel(type)));
        return -1;
    }
    return p;
}

void Animator::Play(int stateHash, int layer, float normalizedTime) {
    // Both -1 and 0 select the single layer.
    if (layer != -1 && layer != 0) {
        Warn(fmt::format("layer {} does not exist (there is one layer, 0)", layer));
        return;
    }
    if (!runtimeAnimatorController) {
        Warn("no controller to play");
        return;
    }
    // Bound before the state is entered: a rebind still pending would run on the next Advance and
    // put the default state over the one played.
    EnsureBound();
    const int index = bound_->FindState(stateHash);
    if (index < 0) {
        Warn(fmt::format("no state with hash {}", stateHash));
        return;
    }
    EnterState(index, normalizedTime);
}

void Animator::Play(std::string_view stateName, int layer, float normalizedTime) {
    // Looked up here first so the warning can show the name; the overload taking a hash could
    // report only a number.
    if (runtimeAnimatorController && runtimeAnimatorController->FindState(StringToHash(stateName)) < 0) {
        Warn(fmt::format("no state named '{}'", stateName));
        return;
    }
    Play(StringToHash(stateName), layer, normalizedTime);
}

int Animator::GetCurrentStateHash() const {
    return GetCurrentAnimatorStateInfo(0).shortNameHash;
}

AnimatorStateInfo Animator::GetCurrentAnimatorStateInfo(int layer) const {
    AnimatorStateInfo info;
    if (layer != 0 || !runtimeAnimatorController) return info;
    // A query can itself bind the controller, so asking before the first tick already reports the
    // default state, or the one its triggers led to.
    if (!EnsureBound()) return info;
    const AnimatorStateDef& s = bound_->states()[static_cast<size_t>(state_)];
    info.shortNameHash = s.nameHash;
    info.fullPathHash = s.fullPathHash;
    info.length = s.length;
    info.loop = s.loop;
    info.speed = s.speed;
    // The position is neither wrapped nor stopped at the end, so this keeps growing: 5 s into a 2
    // s state gives 2.5 whether it loops or not. A state of length 0 reports 0.
    info.normalizedTime = s.length > 0 ? static_cast<float>(position_ / s.length) : 0.0f;
    return info;
}

// Asks the controller directly, so unlike the state queries it binds nothing.
bool Animator::HasState(int layer, int stateHash) const {
    return layer == 0 && runtimeAnimatorController && runtimeAnimatorController->FindState(stateHash) >= 0;
}

// Transitions are followed immediately, so a state query right after this call sees the new state.
// That state's events and curves wait for the next Advance.
void Animator::SetTrigger(std::string_view name) {
    const int p = Param(StringToHash(name), AnimatorParameterType::Trigger, name);
    if (p < 0) return;
    params_[static_cast<size_t>(p)].b = true;
    EvaluateTransitions();
}

void Animator::SetTrigger(int hash) {
    const int p = Param(hash, AnimatorParameterType::Trigger, {});
    if (p < 0) return;
    params_[static_cast<size_t>(p)].b = true;
    EvaluateTransitions();
}

// Withdraws a trigger that is still waiting. One that a transition has already consumed is past
// recall, and the state stays as it is.
void Animator::ResetTrigger(std::string_view name) {
    const int p = Param(StringToHash(name), AnimatorParameterType::Trigger, name);
    if (p >= 0) params_[static_cast<size_t>(p)].b = false;
}

void Animator::ResetTrigger(int hash) {
    const int p = Param(hash, AnimatorParameterType::Trigger, {});
    if (p >= 0) params_[static_cast<size_t>(p)].b = false;
}

// True only while the trigger waits; once a transition has taken it, this returns false.
bool Animator::IsTriggerSet(std::string_view name) const {
    const int p = Param(StringToHash(name), AnimatorParameterType::Trigger, name);
    return p >= 0 && params_[static_cast<size_t>(p)].b;
}

// Transitions depend on triggers alone, so changing a bool, float or integer needs no evaluation.
void Animator::SetBool(std::string_view name, bool value) {
    const int p = Param(StringToHash(name), AnimatorParameterType::Bool, name);
    if (p >= 0) params_[static_cast<size_t>(p)].b = value;
}

void Animator::SetFloat(std::string_view name, float value) {
    const int p = Param(StringToHash(name), AnimatorParameterType::Float, name);
    if (p >= 0) params_[static_cast<size_t>(p)].f = value;
}

void Animator::SetInteger(std::string_view name, int value) {
    const int p = Param(StringToHash(name), AnimatorParameterType::Int, name);
    if (p >= 0) params_[static_cast<size_t>(p)].i = value;
}

bool Animator::GetBool(std::string_view name) const {
    const int p = Param(StringToHash(name), AnimatorParameterType::Bool, name);
    return p >= 0 && params_[static_cast<size_t>(p)].b;
}

// A failed lookup warns and returns 0, which the caller cannot tell from a stored 0; GetBool and
// GetInteger behave alike with false and 0.
float Animator::GetFloat(std::string_view name) const {
    const int p = Param(StringToHash(name), AnimatorParameterType::Float, name);
    return p >= 0 ? params_[static_cast<size_t>(p)].f : 0.0f;
}

int Animator::GetInteger(std::string_view name) const {
    const int p = Param(StringToHash(name), AnimatorParameterType::Int, name);
    return p >= 0 ? params_[static_cast<size_t>(p)].i : 0;
}

// One frame of playback. The position is moved before events fire, so receivers see the new time
// and a state they play keeps the position it was given.
void Animator::Advance(float seconds) {
    if (!EnsureBound()) return;
    const AnimatorStateDef& s = bound_->states()[static_cast<size_t>(state_)];
    // The animator's speed and the state's speed multiply: 0.1 s at 3 and 0.5 moves the position
    // by 0.15 s.
    double step = static_cast<double>(seconds) * static_cast<double>(speed) * static_cast<double>(s.speed);
    // The negated test catches NaN as well as negative steps. A step of 0 does not end the frame:
    // start events still fire and the pose is still written.
    if (!(step >= 0) || !std::isfinite(step)) step = 0;
    const double from = position_;
    position_ += step;
    const bool includeStart = fresh_;
    // Cleared before the events go out. A receiver that plays a state sets it again, and clearing
    // it afterwards would lose that state's events at time 0.
    fresh_ = false;
    Ref<Animator> self(this);
    FireEvents(from, position_, includeStart);
    // An event may have played another state (its curves are written instead), swapped the
    // controller or ended the animator.
    if (!self || stale_ || !bound_ || bound_ != runtimeAnimatorController || state_ < 0) return;
    ApplyCurves();
}

// Resolves curve paths to objects once per state entry, so frames need no search. Objects added or
// renamed later are not noticed until a state is entered again.
void Animator::BindCurves() {
    boundGeneration_ = generation_;
    poseHeld_ = false;
    bindings_.clear();
    const AnimatorStateDef& s = bound_->states()[static_cast<size_t>(state_)];
    for (const AnimationCurveDef& c : s.curves) {
        CurveBinding b;
        Transform* t = c.path.empty() ? &transform() : transform().Find(c.path);
        if (t) {
            b.object = &t->gameObject();
            // Color and alpha go to the first component on the object that implements ColorTarget.
            if (c.property == AnimatedProperty::Color || c.property == AnimatedProperty::Alpha)
                for (const auto& comp : t->gameObject().components())
                    if (dynamic_cast<ColorTarget*>(comp.get())) {
                        b.color = comp.get();
                        break;
                    }
        }
        // Pushed even when the path was not found, since ApplyCurves pairs curves and bindings by
        // index; an empty binding is skipped there.
        bindings_.push_back(b);
    }
}

// Writes the pose at the current position. Returns false when a callback run by an active-flag
// change replaced the state or controller, or disabled or ended the animator, and true otherwise.
bool Animator::ApplyCurves() {
    if (bound_->states()[static_cast<size_t>(state_)].curves.empty()) return true;
    // Held: writing the active flag runs callbacks, which may swap the controller out.
    const std::shared_ptr<AnimatorController> hold = bound_;
    const AnimatorStateDef& s = hold->states()[static_cast<size_t>(state_)];
    if (boundGeneration_ != generation_) BindCurves();
    const bool ended = !s.loop && position_ >= s.length;
    // A state that does not loop has its final pose written once and then left alone, so other
    // code can move those objects afterwards. BindCurves clears the flag on the next state entry.
    if (ended && poseHeld_) return true;
    double t = position_;
    if (s.loop && s.length > 0)
        t = std::fmod(t, static_cast<double>(s.length));
    else
        t = std::min(t, static_cast<double>(s.length));
    const uint32_t generation = generation_;
    Ref<Animator> self(this);
    for (size_t i = 0; i < s.curves.size() && i < bindings_.size(); ++i) {
        const AnimationCurveDef& c = s.curves[i];
        GameObject* go = bindings_[i].object.Get();
        // An object that is gone or was never found costs only its own curve; the others are still
        // written.
        if (!go) continue;
        const glm::vec4 v = c.Sample(static_cast<float>(t));
        Transform& tr = go->transform();
        switch (c.property) {
            case AnimatedProperty::LocalPosition: tr.SetLocalPosition(glm::vec3(v)); break;
            case AnimatedProperty::LocalEulerAngles: tr.SetLocalEulerAngles(glm::vec3(v)); break;
            case AnimatedProperty::LocalScale: tr.SetLocalScale(glm::vec3(v)); break;
            case AnimatedProperty::Color:
            case AnimatedProperty::Alpha: {
                auto* target = dynamic_cast<ColorTarget*>(bindings_[i].color.Get());
                if (!target) break;
                // Starts from the current colour so that what the curve leaves out survives: an
                // alpha curve keeps red, green and blue, and a three-number colour keeps alpha.
                Color color = target->targetColor();
                if (c.property == AnimatedProperty::Alpha)
                    color.a = v.x;
                else if (c.keys.front().size == 4)
                    color = v;
                else
                    color = Color(v.r, v.g, v.b, color.a);
                target->SetTargetColor(color);
                break;
            }
            case AnimatedProperty::Active: {
                const bool on = v.x >= 0.5f;
                // Only a real change goes through SetActive, so a curve that holds its value does
                // not touch the flag on every frame.
                if (go->activeSelf() == on) break;
                go->SetActive(on);
                // `self` is tested first because the other tests read members of an animator that
                // may be gone. The remaining curves are dropped, since they belong to a state or
                // controller no longer playing, or to an animator now switched off.
                if (!self || generation != generation_ || bound_ != hold || !isActiveAndEnabled())
                    return false;
                break;
            }
        }
    }
    if (ended) poseHeld_ = true;
    return true;
}

// Delivers, in time order, the events between two positions of the current state, and stops as
// soon as a delivery changes the state.
void Animator::FireEvents(double from, double to, bool includeStart) {
    const AnimatorStateDef& s = bound_->states()[static_cast<size_t>(state_)];
    if (s.events.empty()) return;
    const uint32_t generation = generation_;
    const double length = s.length;
    // Whether an event at `at` (position in the state) lies in this pass.
    auto inPass = [&](double at) {
        // The start of a pass is left out unless the state is fresh, so an event on a frame
        // boundary fires once: at 1.0 it belongs to the pass from 0.5 to 1.0 and not to the one
        // from 1.0 to 1.5. The tolerance keeps this true when the boundary is really 0.9999999.
        const bool afterStart = includeStart ? at >= from - kEventEpsilon : at > from + kEventEpsilon;
        return afterStart && at <= to + kEventEpsilon;
    };
    // A looping state of length 0 is handled here as well, which keeps the divisions below from
    // dividing by zero.
    if (!s.loop || length <= 0) {
        for (const auto& e : s.events) {
            if (!inPass(e.time)) continue;
            if (!Deliver(s, e) || generation != generation_) return;
        }
        return;
    }
    // Finds the cycles the pass touches. With length 2, going from 1.5 to 4.5 covers cycles 0 to
    // 2, and an event at 0.5 fires at 2.5 and 4.5; its 0.5 in cycle 0 was before the pass.
    double first = std::floor((from - kEventEpsilon) / length);
    const double last = std::floor((to + kEventEpsilon) / length);
    // From position 0 the tolerance makes floor give -1, and there is no cycle before the first.
    if (first < 0) first = 0;
    // After a very long step only the last kMaxLoopsPerStep cycles are walked and the events of
    // earlier ones are dropped, which bounds the work of a single frame.
    if (last - first >= kMaxLoopsPerStep) first = last - (kMaxLoopsPerStep - 1);
    for (double cycle = first; cycle <= last; cycle += 1) {
        for (const auto& e : s.events) {
            const double at = cycle * length + e.time;
            if (!inPass(at)) continue;
            if (!Deliver(s, e) || generation != generation_) return;
        }
    }
}

// Offers one event to each receiver on the animator's own object. False tells FireEvents to stop,
// because the animator is gone or inactive or its controller was swapped.
bool Animator::Deliver(const AnimatorStateDef& state, const AnimationEventDef& event) {
    AnimationEventArgs args;
    args.stringParameter = event.stringParameter;
    args.floatParameter = event.floatParameter;
    args.intParameter = event.intParameter;
    args.time = event.time;
    args.stateName = state.name;
    args.stateHash = state.nameHash;
    args.animator = this;
    // Hold the controller: a receiver may swap it out while the event is being delivered.
    std::shared_ptr<AnimatorController> hold = bound_;
    Ref<Animator> self(this);
    GameObject& go = gameObject();
    Engine& engine = Engine::Get();
    bool received = false;
    // By index: components added by a receiver are appended (and receive too); none go before the flush.
    for (size_t i = 0; i < go.components().size(); ++i) {
        auto* receiver = dynamic_cast<AnimationEventReceiver*>(go.components()[i].get());
        if (!receiver) continue;
        received = true;
        engine.Guard("animation event", [&] { receiver->OnAnimationEvent(event.function, args); });
        // A receiver that merely plays another state does not cut off the receivers after it;
        // FireEvents sees the new generation once they have all had this event.
        if (!self || !isActiveAndEnabled() || bound_ != hold) return false;
    }
    // Warned once per animator; a looping state would otherwise repeat the message in every cycle.
    if (!received && !warnedNoReceiver_) {
        warnedNoReceiver_ = true;
        Warn(fmt::format("animation event '{}' of state '{}' has no receiver", event.function, state.name));
    }
    return true;
}

void Animator::OnEnable() {
    // Calls made since the animator went away (another component's OnEnable on this activation, say)
    // have already started over and stand.
    if (stale_) Rebind();
    Engine::Get().Service<AnimatorSystem>().Add(*this);
}

// Marks the binding stale, so the next enable or the next call that needs it starts over with
// default parameters and the default state.
void Animator::OnDisable() {
    stale_ = true;
    if (Engine* e = Engine::Current())
        if (auto* sys = e->FindService<AnimatorSystem>()) sys->Remove(*this);
}

// ---------------------------------------------------------------------------------------------------
// AnimatorSystem

AnimatorSystem::AnimatorSystem(Engine& engine) : engine_(engine) {
    list_.reserve(64);
    // The handler captures this object, so the system must stay at its address for as long as the
    // engine can run that phase.
    engine.AddPhaseHandler(Engine::Phase::Tweens, [this] { Tick(); });
}

// Removed animators leave null entries until the next tick packs the list, so its size alone would
// count too many.
size_t AnimatorSystem::ActiveCount() const {
    return static_cast<size_t>(
        std::count_if(list_.begin(), list_.end(), [](Animator* a) { return a != nullptr; }));
}

// Adding twice is harmless, as a slot of 0 or more means the animator is already listed.
void AnimatorSystem::Add(Animator& animator) {
    if (animator.slot_ >= 0) return;
    animator.slot_ = static_cast<int>(list_.size());
    list_.push_back(&animator);
}

void AnimatorSystem::Remove(Animator& animator) {
    if (animator.slot_ < 0) return;
    // The entry is emptied rather than erased because a callback may remove an animator while Tick
    // is walking the list; shifting the entries would make the walk skip one.
    list_[static_cast<size_t>(animator.slot_)] = nullptr;
    animator.slot_ = -1;
    holes_ = true;
}

void AnimatorSystem::Tick() {
    const TimeState& time = engine_.time();
    // The count is fixed before the walk, so animators enabled by a callback join at the end and
    // first advance on the next tick.
    const size_t n = list_.size();
    for (size_t i = 0; i < n; ++i) {
        // Read from the list on every turn: a callback may have emptied this entry, or grown the
        // list and moved its storage.
        Animator* a = list_[i];
        if (!a) continue;
        const float dt = a->useUnscaledTime ? time.unscaledDeltaTime : time.deltaTime;
        engine_.Guard("Animator", [&] { a->Advance(dt); });
    }
    if (!holes_) return;
    size_t w = 0;
    for (Animator* a : list_)
        if (a) {
            // Packs the list in order: [A, null, C] becomes [A, C] and C's slot goes from 2 to 1.
            // Slots must change along with the entries, or a later Remove would empty another
            // animator's place.
            a->slot_ = static_cast<int>(w);
            list_[w++] = a;
        }
    list_.resize(w);
    holes_ = false;
}

// ---------------------------------------------------------------------------------------------------
// Registration

void RegisterAnimatorKinds() {
    Assets::RegisterKind<AnimatorController>(
        ".controller.json", [](const AssetFile& file, std::string& error) -> std::shared_ptr<Object> {
            // Throws DataError naming the file; the asset store reports it.
            const nlohmann::json doc = ReadDataFile(file.path);
            // Faults in the controller's content come back as null with the message in `error`,
            // unlike a file that cannot be read.
            return AnimatorController::FromJson(doc, error);
        });
    RegisterKind<Animator>("Animator", {
                                           Field("controller", &Animator::runtimeAnimatorController),
                                           Field("speed", &Animator::speed),
                                           Field("useUnscaledTime", &Animator::useUnscaledTime),
                                       });
}

}  // namespace eng
