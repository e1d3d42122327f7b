#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <glm/vec4.hpp>
#include <nlohmann/json.hpp>

#include "engine/assets/Asset.h"
#include "engine/core/Ref.h"
#include "engine/world/Component.h"
#include "engine/world/Engine.h"

// State animation: a controller names states (length, loop, keyframed curves, timed events),
// parameters and trigger transitions; an Animator plays one state at a time on game time (or real
// time), samples the state's curves onto its object and its children, and delivers the state's events
// to the components of its object.
namespace eng {

class Animator;

// What a curve drives on its object.
enum class AnimatedProperty {
    LocalPosition,     // the Transform's local position (3 values)
    LocalEulerAngles,  // the Transform's local rotation, Euler degrees (3 values)
    LocalScale,        // the Transform's local scale (3 values, or 1 for all three axes)
    Color,             // the colour of the object's first ColorTarget (3 values keep its alpha, or 4)
    Alpha,             // that colour's alpha only (1 value)
    Active,            // the object's active flag (true or false; on from 0.5 up)
};

// How a curve runs between two keys. The active flag always holds each key until the next.
enum class CurveInterpolation { Linear, Smooth, Constant };

// One key of a curve: a time in the state (seconds) and 1, 3 or 4 values.
struct AnimationKey {
    float time = 0;
    glm::vec4 value{0.0f};
    int size = 0;  // how many values the key gives
};

// A keyframed curve over one property of the object at `path` below the animator's object ("" for
// the object itself, "Child/Grandchild" for a descendant, by name, first match).
struct AnimationCurveDef {
    std::string path;
    AnimatedProperty property = AnimatedProperty::LocalScale;
    CurveInterpolation interpolation = CurveInterpolation::Linear;
    std::vector<AnimationKey> keys;  // at least one, in time order, each within the state's length

    // The value at `time` seconds: the first key's before it, the last key's after the last.
    glm::vec4 Sample(float time) const;
};

// An event placed at `time` seconds into a state.
struct AnimationEventDef {
    float time = 0;
    std::string function;  // the name receivers dispatch on
    std::string stringParameter;
    float floatParameter = 0;
    int intParameter = 0;
};

struct AnimatorStateDef {
    std::string name;
    int nameHash = 0;      // StringToHash(name)
    int fullPathHash = 0;  // StringToHash("Base Layer." + name)
    float length = 0;      // seconds (0: a still state)
    bool loop = false;
    float speed = 1;                        // multiplies the animator's speed
    std::vector<AnimationCurveDef> curves;  // sampled at the state's time each frame
    std::vector<AnimationEventDef> events;  // sorted by time, each within [0, length]
};

enum class AnimatorParameterType { Trigger, Bool, Float, Int };

struct AnimatorParameterDef {
    std::string name;
    int nameHash = 0;
    AnimatorParameterType type = AnimatorParameterType::Trigger;
    bool defaultBool = false;
    float defaultFloat = 0;
    int defaultInt = 0;
};

// When trigger `trigger` is set while the current state is `from` (any state when -1), the animator
// consumes the trigger and plays `to` from its start.
struct AnimatorTransitionDef {
    int from = -1;    // state index, or -1 for any state
    int trigger = 0;  // parameter index (a trigger)
    int to = 0;       // state index
};

// A controller asset (extension ".controller.json"):
//   {"states": [{"name": "FadeIn", "length": 0.5, "loop": false, "speed": 1 (optional),
//                "curves": [{"path": "Fade", "property": "alpha", "interpolation": "linear",
//                            "keys": [{"time": 0, "value": 1}, {"time": 0.5, "value": 0}]}],
//                "events": [{"time": 0.25, "function": "OnHalf", "string": "x", "float": 0, "int": 0}]}],
//    "defaultState": "FadeIn" (optional: the first state),
//    "parameters": [{"name": "Pressed", "type": "trigger" | "bool" | "float" | "int", "default": ...}],
//    "transitions": [{"from": "Idle" (optional: any state), "trigger": "Pressed", "to": "Press"}]}
// Curve properties: "localPosition", "localEulerAngles", "localScale", "color", "alpha", "active";
// interpolations: "linear" (default), "smooth" (eased in and out), "constant". Key values: a number,
// true/false (the active flag), an array of 3 or 4 numbers, or a colour "#RRGGBB[AA]".
// Unknown keys, repeated names, events or keys outside their state, keys out of time order, values
// that do not fit their property and transitions naming unknown states or non-trigger parameters are
// load errors naming the key.
class AnimatorController final : public Asset {
public:
    ~AnimatorController() override;

    // Reads a controller document; null with `error` set when it is malformed.
    static std::shared_ptr<AnimatorController> FromJson(const nlohmann::json& doc, std::string& error);

    const std::vector<AnimatorStateDef>& states() const { return states_; }
    const std::vector<AnimatorParameterDef>& parameters() const { return parameters_; }
    const std::vector<AnimatorTransitionDef>& transitions() const { return transitions_; }
    int defaultState() const { return defaultState_; }
    // Index of the state whose short or full-path hash is `hash`, or -1.
    int FindState(int hash) const;
    // Index of the parameter whose name hashes to `hash`, or -1.
    int FindParameter(int hash) const;

private:
    std::vector<AnimatorStateDef> states_;
    std::vector<AnimatorParameterDef> parameters_;
    std::vector<AnimatorTransitionDef> transitions_;
    int defaultState_ = 0;
};

// What an event receiver is told besides the function name.
struct AnimationEventArgs {
    std::string_view stringParameter;
    float floatParameter = 0;
    int intParameter = 0;
    float time = 0;  // the event's time in its state, seconds
    std::string_view stateName;
    int stateHash = 0;
    Animator* animator = nullptr;  // valid for the call only
};

// Implemented by components that take animation events. Every component on the animating object
// that implements it receives every event of the playing state and picks by `function`.
class AnimationEventReceiver {
public:
    virtual ~AnimationEventReceiver() = default;
    // Called at the event's time, on the main thread, during the animator pass of the frame.
    virtual void OnAnimationEvent(std::string_view function, const AnimationEventArgs& args) = 0;
};

// The state of the single layer now.
struct AnimatorStateInfo {
    int shortNameHash = 0;
    int fullPathHash = 0;
    // Time in the state divided by its length: the integer part counts completed passes (a non-looping
    // state goes on past 1 while it holds its last pose). 0 for a state of length 0.
    float normalizedTime = 0;
    float length = 0;
    float speed = 1;
    bool loop = false;
    // Whether `name` is this state's short name or full path ("Base Layer.Name").
    bool IsName(std::string_view name) const;
};

// Plays the states of its controller on one layer. Advanced once a frame by the animator service
// (see AnimatorSystem) by the game delta (or the real delta with
// useUnscaledTime), times `speed` and the state's speed. Becoming enabled starts over: parameters take
// their defaults and the default state plays from its start (calls made after it was last disabled,
// such as a Play from another component's OnEnable in the same activation, start over first and stand).
// Events fire once per pass over their time, every loop of a looping state, however large the step (up to
// kMaxLoopsPerStep loops at once).
// Curves: after each advance the playing state's curves are sampled at its time (wrapped by its length
// when it loops, held at its end when it does not) and written to their objects; the objects are
// looked up when a state begins, and a curve whose object (or colour target) is missing or gone writes
// nothing. A state that does not loop writes its last pose once more after its end and then leaves the
// properties to others. Properties that the playing state has no curve for are left as they are.
class Animator : public Component {
public:
    std::shared_ptr<AnimatorController> runtimeAnimatorController;
    float speed = 1;               // negative or NaN counts as 0
    bool useUnscaledTime = false;  // advance on real time (animation during a paused game)

    // Loops of one state whose events are delivered in one step at most; older ones are skipped.
    static constexpr int kMaxLoopsPerStep = 64;

    ~Animator() override;

    // FNV-1a over the bytes of `name`, as a signed 32-bit int: fixed, the same on every run and
    // platform ("" hashes to -2128831035, i.e. 0x811C9DC5).
    static constexpr int StringToHash(std::string_view name) {
        uint32_t h = 2166136261u;
        for (char c : name) {
            h ^= static_cast<uint8_t>(c);
            h *= 16777619u;
        }
        return static_cast<int>(h);
    }

    // Plays the state with short or full-path hash `stateHash` from `normalizedTime` (0..1 of its
    // length, later passes allowed). `layer` is -1 or 0 (the one layer). An unknown state logs a
    // warning and changes nothing.
    void Play(int stateHash, int layer = -1, float normalizedTime = 0);
    void Play(std::string_view stateName, int layer = -1, float normalizedTime = 0);

    // Short-name hash of the playing state; 0 without a controller.
    int GetCurrentStateHash() const;
    // The playing state of `layer` (0); an empty info for other layers or without a controller.
    AnimatorStateInfo GetCurrentAnimatorStateInfo(int layer) const;
    // Whether the controller has a state with that hash on `layer` (0).
    bool HasState(int layer, int stateHash) const;

    // Sets a trigger. A transition from the playing state (or any state) on it plays its target at once
    // and consumes it; with none, it stays set until a state it leads from plays or ResetTrigger.
    // An unknown parameter, or one of another type, logs a warning.
    void SetTrigger(std::string_view name);
    void SetTrigger(int hash);
    void ResetTrigger(std::string_view name);
    void ResetTrigger(int hash);
    // Whether the trigger is set and waiting.
    bool IsTriggerSet(std::string_view name) const;
    // Typed parameters: kept for game code to read back (transitions follow triggers only). A wrong
    // name or type logs a warning; a getter then answers false / 0.
    void SetBool(std::string_view name, bool value);
    void SetFloat(std::string_view name, float value);
    void SetInteger(std::string_view name, int value);
    bool GetBool(std::string_view name) const;
    float GetFloat(std::string_view name) const;
    int GetInteger(std::string_view name) const;

    // Advances the playing state by `seconds` of animation time (before `speed`) and delivers the
    // events passed. The animator service calls it each frame; tests may call it directly.
    void Advance(float seconds);

    // Starts over when needed and joins the animator service; OnDisable leaves it.
    void OnEnable() override;
    void OnDisable() override;

private:
    friend class AnimatorSystem;
    struct ParamValue {
        bool b = false;
        float f = 0;
        int i = 0;
    };

    // Binds the controller when it changed or the animator starts over; false without a controller.
    bool EnsureBound() const;
    void Rebind();
    void EnterState(int index, float normalizedTime);
    void EvaluateTransitions();
    int Param(int hash, AnimatorParameterType type, std::string_view name) const;  // index or -1 (warned)
    void FireEvents(double from, double to, bool includeStart);
    // Looks up the objects of the playing state's curves.
    void BindCurves();
    // Writes the playing state's curves at its current time; false when a write ended the animator.
    bool ApplyCurves();
    bool Deliver(const AnimatorStateDef& state, const AnimationEventDef& event);
    void Warn(std::string_view what) const;

    struct CurveBinding {
        Ref<GameObject> object;  // empty when the path found nothing
        Ref<Component> color;    // its first ColorTarget, for colour and alpha curves
    };

    std::shared_ptr<AnimatorController> bound_;
    std::vector<ParamValue> params_;
    std::vector<CurveBinding> bindings_;  // per curve of the playing state; capacity kept
    uint32_t boundGeneration_ = 0;        // the state entry bindings_ belong to (0: none)
    bool poseHeld_ = false;               // a finished state that does not loop has written its end
    int state_ = -1;
    double position_ = 0;      // seconds into the state since it began (not wrapped)
    bool fresh_ = false;       // the next pass includes its start time
    uint32_t generation_ = 0;  // changes with every state entry, so a pass knows it was cut short
    bool warnedNoReceiver_ = false;
    bool stale_ = true;  // starts over (defaults, default state) at the next use or enable
    int slot_ = -1;      // in the animator service's list
};

// The per-engine animator service: the list of enabled animators, advanced once a frame in the Tweens
// phase (after Update and routines, before LateUpdate); animators enabled during a pass wait for the
// next frame. Reached with engine.Service<AnimatorSystem>().
class AnimatorSystem final : public EngineService {
public:
    explicit AnimatorSystem(Engine& engine);

    // Number of animators advanced each frame.
    size_t ActiveCount() const;

    // Puts an animator on the list (its OnEnable does); adding twice does nothing.
    void Add(Animator& animator);
    // Takes it off (its OnDisable and destructor do); safe during a pass.
    void Remove(Animator& animator);

private:
    void Tick();

    Engine& engine_;
    std::vector<Animator*> list_;
    bool holes_ = false;
};

// Registers the kinds of this file (asset kind ".controller.json"; component "Animator").
// Idempotent; run by RegisterEngineKinds.
void RegisterAnimatorKinds();

}  // namespace eng
