#pragma once
// The one look of every canvas: how an image is drawn follows its role on screen.
//
//  - Button (an image that shows a button's state): rounded corners, a soft drop shadow, a faint
//    light band along its top; lighter with a warm outline under the pointer, darker and pressed
//    into its shadow while held, greyed and faded when it cannot be pressed.
//  - Panel (an image with UI children that does not fill the screen): rounded corners, a wide soft
//    drop shadow and a fine light rim.
//  - Plain (anything else: full-screen backdrops and faders, bars, pictures): as the scene says.
//
// The scene's colour stays the fill colour, so scene data keeps choosing colours; the theme adds
// the shape. Icons are drawn from geometry for the sprite names "icon:pause", "icon:sound",
// "icon:sound_off" and "icon:back", in the image's colour, inside its rectangle.
//
// Positions are ImGui points; `unit` is points per pixel of a 1080-line screen, so shapes keep
// their proportions at any window size.

#include <imgui.h>

#include <string_view>

#include "engine/math/math.h"
#include "engine/ui/button.h"
#include "engine/ui/ui_draw.h"

namespace si::desktop::theme {

enum class Role { Plain, Panel, Button };

// screen: the window's drawable pixels.
Role role_of(const UiDrawItem& item, Vec2 screen);

// The fill of a button in a state.
Color button_fill(Color base, ButtonState state);

void draw_panel(ImDrawList& list, ImVec2 a, ImVec2 b, Color fill, float unit);
void draw_button(ImDrawList& list, ImVec2 a, ImVec2 b, Color base, ButtonState state, float unit);

bool is_icon(std::string_view sprite);
// False (and nothing drawn) for an icon name the theme does not know.
bool draw_icon(ImDrawList& list, std::string_view sprite, ImVec2 a, ImVec2 b, Color color);

ImU32 to_imgui(Color c);

}  // namespace si::desktop::theme
