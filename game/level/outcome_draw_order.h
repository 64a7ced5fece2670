#pragma once
// A scene-data check: the level's full-screen faders (UIController's Fade_Image and every Fade_
// screen) must draw below the outcome panels. GameManager fades Fade_Image to opaque black before
// the complete or failed panel comes up; drawn above the panel it hides it, buttons and all.

#include <string>
#include <vector>

namespace si {
class World;
}

namespace game {

// One line per fader drawn above an outcome panel, naming both; empty when the order is sound.
// Inactive objects count: the panels are switched off until the level ends.
std::vector<std::string> outcome_panel_draw_order_faults(const si::World& world);

}  // namespace game
