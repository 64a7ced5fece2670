#pragma once
// Small steps the menu components share.

#include <string_view>

#include "engine/scene/fields.h"

namespace game {

// Toggles the tween kit's panel on the object held in `field` of `who`. A missing object or a
// missing panel is a fault of the scene data: a warning naming the component and the field,
// and nothing else happens.
void toggle_tween(const si::Component& who, const si::ObjectRef& target, std::string_view field);

// Activates or deactivates the object held in `field`, with the same warning when it is empty.
void set_active(const si::Component& who, const si::ObjectRef& target, std::string_view field, bool active);

// Whether the build list has a scene for level number `level` (its build index). A level whose
// scene is not there yet is shown locked, as "Coming soon".
bool level_scene_exists(int level);

// Locks a level entry whose scene is missing: its button cannot be pressed and its label (the
// entry's "Label" text) gets a second line, "Coming soon".
void show_coming_soon(si::SceneObject& entry);

// Opens a configured link of `who` (http or https only; the application refuses anything else).
void open_link(const si::Component& who, const std::string& url, std::string_view field);

}  // namespace game
