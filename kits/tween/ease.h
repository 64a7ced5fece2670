#pragma once
// Easing curves for the tween kit: f(0) = 0, f(1) = 1; OutBack overshoots a little before settling.

#include "engine/scene/fields.h"

namespace si {

enum class Ease { Linear, EaseIn, EaseOut, EaseInOut, OutBack };
SI_ENUM_NAMES(Ease, "Linear", "EaseIn", "EaseOut", "EaseInOut", "OutBack")

// t is clamped to [0, 1].
float ease_value(Ease ease, float t);

}  // namespace si
