#include "engine/animation/Animator.h"

#include <algorithm>
#include <cmath>

#include <fmt/format.h>

#include "engine/assets/Assets.h"
#include "engine/core/Log.h"
#include "engine/data/Data.h"
#include "engine/data/Fields.h"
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
    return "?";
}

// Keys of `value` (an object) must be among `known`.
void OnlyKeys(const nlohmann::json& value, std::initializer_list<std::string_view> known, LoadContext& ctx) {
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
    if (!obj.contains(key)) ctx.Fail("missing");
    std::string s;
    Codec<std::string>{}.Read(obj[key], s, ctx);
    if (s.empty()) ctx.Fail("cannot be empty");
    return s;
}

}  // namespace

// ---------------------------------------------------------------------------------------------------
// AnimatorController

AnimatorController::~AnimatorController() = default;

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
                OnlyKeys(js, {"name", "length", "loop", "speed", "events"}, ctx);
                AnimatorStateDef s;
                s.name = RequiredName(js, "name", ctx);
                s.nameHash = Animator::StringToHash(s.name);
                s.fullPathHash = Animator::StringToHash("Base Layer." + s.name);
                for (const auto& other : c->states_)
                    if (other.nameHash == s.nameHash) {
                        auto k = ctx.Key("name");
                        ctx.Fail(other.name == s.name ? "state " + QuotePrefix(s.name) + " is listed twice"
                                                      : "state names " + QuotePrefix(other.name) + " and " +
                                                            QuotePrefix(s.name) + " hash alike; rename one");
                    }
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
                    if (s.speed < 0) ctx.Fail("a speed cannot be negative");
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
                    std::stable_sort(s.events.begin(), s.events.end(),
                                     [](const auto& a, const auto& b) { return a.time < b.time; });
                }
                c->states_.push_back(std::move(s));
            }
        }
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
                for (const auto& other : c->parameters_)
                    if (other.nameHash == p.nameHash) {
                        auto k = ctx.Key("name");
                        ctx.Fail("parameter " + QuotePrefix(p.name) + " is listed twice (or hashes like " +
                                 QuotePrefix(other.name) + ")");
                    }
                {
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
                if (jt.contains("from")) {
                    std::string from = RequiredName(jt, "from", ctx);
                    auto fk = ctx.Key("from");
                    t.from = stateIndex(from);
                }
                {
                    std::string trigger = RequiredName(jt, "trigger", ctx);
                    auto tk = ctx.Key("trigger");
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
                c->transitions_.push_back(t);
            }
        }
    } catch (const DataError& e) {
        error = e.what();
        return nullptr;
    }
    return c;
}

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

bool AnimatorStateInfo::IsName(std::string_view name) const {
    const int h = Animator::StringToHash(name);
    return h == shortNameHash || h == fullPathHash;
}

// ---------------------------------------------------------------------------------------------------
// Animator

Animator::~Animator() {
    if (slot_ >= 0)
        if (Engine* e = Engine::Current())
            if (auto* sys = e->FindService<AnimatorSystem>()) sys->Remove(*this);
}

void Animator::Warn(std::string_view what) const {
    Log::Warning(fmt::format("Animator on '{}': {}", gameObject().Name(), what));
}

bool Animator::EnsureBound() const {
    if (!runtimeAnimatorController) return false;
    if (stale_ || bound_ != runtimeAnimatorController) const_cast<Animator*>(this)->Rebind();
    return state_ >= 0;
}

void Animator::Rebind() {
    stale_ = false;
    bound_ = runtimeAnimatorController;
    params_.clear();
    state_ = -1;
    if (!bound_) return;
    for (const auto& p : bound_->parameters())
        params_.push_back({p.defaultBool, p.defaultFloat, p.defaultInt});
    // A controller made in code may have no states: then nothing plays.
    if (!bound_->states().empty()) EnterState(bound_->defaultState(), 0);
}

void Animator::EnterState(int index, float normalizedTime) {
    const AnimatorStateDef& s = bound_->states()[static_cast<size_t>(index)];
    state_ = index;
    if (!(normalizedTime >= 0)) normalizedTime = 0;
    normalizedTime = std::min(normalizedTime, 1e6f);
    position_ = static_cast<double>(normalizedTime) * s.length;
    fresh_ = true;
    ++generation_;
    EvaluateTransitions();
}

void Animator::EvaluateTransitions() {
    // Each step consumes a trigger, so this ends after at most one step per parameter.
    for (size_t guard = 0; guard <= params_.size(); ++guard) {
        const AnimatorTransitionDef* taken = nullptr;
        for (const auto& t : bound_->transitions())
            if ((t.from < 0 || t.from == state_) && params_[static_cast<size_t>(t.trigger)].b) {
                taken = &t;
                break;
            }
        if (!taken) return;
        params_[static_cast<size_t>(taken->trigger)].b = false;
        state_ = taken->to;
        position_ = 0;
        fresh_ = true;
        ++generation_;
    }
}

int Animator::Param(int hash, AnimatorParameterType type, std::string_view name) const {
    // Names are formatted only for a warning: the calls that succeed allocate nothing.
    auto label = [&] { return name.empty() ? fmt::format("#{}", hash) : std::string(name); };
    if (!runtimeAnimatorController) {
        Warn(fmt::format("no controller, so parameter '{}' cannot be used", label()));
        return -1;
    }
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
    if (layer != -1 && layer != 0) {
        Warn(fmt::format("layer {} does not exist (there is one layer, 0)", layer));
        return;
    }
    if (!runtimeAnimatorController) {
        Warn("no controller to play");
        return;
    }
    EnsureBound();
    const int index = bound_->FindState(stateHash);
    if (index < 0) {
        Warn(fmt::format("no state with hash {}", stateHash));
        return;
    }
    EnterState(index, normalizedTime);
}

void Animator::Play(std::string_view stateName, int layer, float normalizedTime) {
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
    if (!EnsureBound()) return info;
    const AnimatorStateDef& s = bound_->states()[static_cast<size_t>(state_)];
    info.shortNameHash = s.nameHash;
    info.fullPathHash = s.fullPathHash;
    info.length = s.length;
    info.loop = s.loop;
    info.speed = s.speed;
    info.normalizedTime = s.length > 0 ? static_cast<float>(position_ / s.length) : 0.0f;
    return info;
}

bool Animator::HasState(int layer, int stateHash) const {
    return layer == 0 && runtimeAnimatorController && runtimeAnimatorController->FindState(stateHash) >= 0;
}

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

void Animator::ResetTrigger(std::string_view name) {
    const int p = Param(StringToHash(name), AnimatorParameterType::Trigger, name);
    if (p >= 0) params_[static_cast<size_t>(p)].b = false;
}

void Animator::ResetTrigger(int hash) {
    const int p = Param(hash, AnimatorParameterType::Trigger, {});
    if (p >= 0) params_[static_cast<size_t>(p)].b = false;
}

bool Animator::IsTriggerSet(std::string_view name) const {
    const int p = Param(StringToHash(name), AnimatorParameterType::Trigger, name);
    return p >= 0 && params_[static_cast<size_t>(p)].b;
}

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

float Animator::GetFloat(std::string_view name) const {
    const int p = Param(StringToHash(name), AnimatorParameterType::Float, name);
    return p >= 0 ? params_[static_cast<size_t>(p)].f : 0.0f;
}

int Animator::GetInteger(std::string_view name) const {
    const int p = Param(StringToHash(name), AnimatorParameterType::Int, name);
    return p >= 0 ? params_[static_cast<size_t>(p)].i : 0;
}

void Animator::Advance(float seconds) {
    if (!EnsureBound()) return;
    const AnimatorStateDef& s = bound_->states()[static_cast<size_t>(state_)];
    double step = static_cast<double>(seconds) * static_cast<double>(speed) * static_cast<double>(s.speed);
    if (!(step >= 0) || !std::isfinite(step)) step = 0;
    const double from = position_;
    position_ += step;
    const bool includeStart = fresh_;
    fresh_ = false;
    FireEvents(from, position_, includeStart);
}

void Animator::FireEvents(double from, double to, bool includeStart) {
    const AnimatorStateDef& s = bound_->states()[static_cast<size_t>(state_)];
    if (s.events.empty()) return;
    const uint32_t generation = generation_;
    const double length = s.length;
    // Whether an event at `at` (position in the state) lies in this pass.
    auto inPass = [&](double at) {
        const bool afterStart = includeStart ? at >= from - kEventEpsilon : at > from + kEventEpsilon;
        return afterStart && at <= to + kEventEpsilon;
    };
    if (!s.loop || length <= 0) {
        for (const auto& e : s.events) {
            if (!inPass(e.time)) continue;
            if (!Deliver(s, e) || generation != generation_) return;
        }
        return;
    }
    double first = std::floor((from - kEventEpsilon) / length);
    const double last = std::floor((to + kEventEpsilon) / length);
    if (first < 0) first = 0;
    if (last - first >= kMaxLoopsPerStep) first = last - (kMaxLoopsPerStep - 1);
    for (double cycle = first; cycle <= last; cycle += 1) {
        for (const auto& e : s.events) {
            const double at = cycle * length + e.time;
            if (!inPass(at)) continue;
            if (!Deliver(s, e) || generation != generation_) return;
        }
    }
}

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
        if (!self || !isActiveAndEnabled() || bound_ != hold) return false;
    }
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

void Animator::OnDisable() {
    stale_ = true;
    if (Engine* e = Engine::Current())
        if (auto* sys = e->FindService<AnimatorSystem>()) sys->Remove(*this);
}

// ---------------------------------------------------------------------------------------------------
// AnimatorSystem

AnimatorSystem::AnimatorSystem(Engine& engine) : engine_(engine) {
    list_.reserve(64);
    engine.AddPhaseHandler(Engine::Phase::Tweens, [this] { Tick(); });
}

size_t AnimatorSystem::ActiveCount() const {
    return static_cast<size_t>(
        std::count_if(list_.begin(), list_.end(), [](Animator* a) { return a != nullptr; }));
}

void AnimatorSystem::Add(Animator& animator) {
    if (animator.slot_ >= 0) return;
    animator.slot_ = static_cast<int>(list_.size());
    list_.push_back(&animator);
}

void AnimatorSystem::Remove(Animator& animator) {
    if (animator.slot_ < 0) return;
    list_[static_cast<size_t>(animator.slot_)] = nullptr;
    animator.slot_ = -1;
    holes_ = true;
}

void AnimatorSystem::Tick() {
    const TimeState& time = engine_.time();
    const size_t n = list_.size();
    for (size_t i = 0; i < n; ++i) {
        Animator* a = list_[i];
        if (!a) continue;
        const float dt = a->useUnscaledTime ? time.unscaledDeltaTime : time.deltaTime;
        engine_.Guard("Animator", [&] { a->Advance(dt); });
    }
    if (!holes_) return;
    size_t w = 0;
    for (Animator* a : list_)
        if (a) {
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
            return AnimatorController::FromJson(doc, error);
        });
    RegisterKind<Animator>("Animator", {
                                           Field("controller", &Animator::runtimeAnimatorController),
                                           Field("speed", &Animator::speed),
                                           Field("useUnscaledTime", &Animator::useUnscaledTime),
                                       });
}

}  // namespace eng
