#pragma once

namespace si {
// Describes Canvas, RectTransform, Graphic, Image, Text and Button to the type registry.
// Safe to call more than once.
void register_ui_types();
}  // namespace si
