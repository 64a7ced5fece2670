#pragma once

namespace si {
// Describes the first-person kit's component types to the type registry. Safe to call more than once.
void register_fps_types();
}  // namespace si
