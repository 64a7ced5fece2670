#pragma once

namespace si {
// Describes every component type of the kits to the type registry. Safe to call more than once.
void register_kit_types();
}  // namespace si
