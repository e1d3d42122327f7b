#pragma once

namespace eng {

// The feedback patterns a phone can play.
enum class HapticPreset {
    Selection,
    Success,
    Warning,
    Failure,
    LightImpact,
    MediumImpact,
    HeavyImpact,
    RigidImpact,
    SoftImpact
};

// Name of a preset as the journal writes it ("LightImpact", ...).
const char* HapticPresetName(HapticPreset preset);

// Vibration feedback. Headless nothing vibrates: each Play is recorded in the journal
// (channel "haptics", {"haptic": "LightImpact"}); the desktop player ignores it too.
class Haptics {
public:
    // Plays `preset` once. Safe from any thread.
    static void Play(HapticPreset preset);
};

}  // namespace eng
