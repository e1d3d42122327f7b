#pragma once

namespace eng {

// Shapes of motion over normalised time, each in the In (slow start), Out (slow end) and InOut forms.
enum class Ease {
    Linear,
    InSine,
    OutSine,
    InOutSine,
    InQuad,
    OutQuad,
    InOutQuad,
    InCubic,
    OutCubic,
    InOutCubic,
    InQuart,
    OutQuart,
    InOutQuart,
    InQuint,
    OutQuint,
    InOutQuint,
    InExpo,
    OutExpo,
    InOutExpo,
    InCirc,
    OutCirc,
    InOutCirc,
    InBack,
    OutBack,
    InOutBack,
    InElastic,
    OutElastic,
    InOutElastic,
    InBounce,
    OutBounce,
    InOutBounce,
};

// How far the Back eases overshoot; InOutBack uses it times 1.525.
inline constexpr float kBackOvershoot = 1.70158f;

// Eased progress at t in [0, 1]: 0 at t = 0 and 1 at t = 1 exactly, for every ease. Back and Elastic
// leave [0, 1] in between. t below 0 (or NaN) counts as 0, above 1 as 1; an unknown ease is Linear.
float Evaluate(Ease ease, float t);

// The ease's name as written above ("OutBack"), for logs and test names.
const char* EaseName(Ease ease);

}  // namespace eng
