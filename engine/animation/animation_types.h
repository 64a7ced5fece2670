#pragma once

namespace si {
// Describes the animation components (Animation, Animator, ObjectSwitch) to the type registry.
void register_animation_types();
}  // namespace si
