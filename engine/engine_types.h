#pragma once

namespace si {
// Describes every component type of the engine to the type registry. Safe to call more than once.
void register_engine_types();
}  // namespace si
