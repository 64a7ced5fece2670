#pragma once

namespace game {
// Describes the radar, the mini-map camera and the mini-map's drawing to the type registry. Safe
// to call more than once.
void register_radar_types();
// Describes hiding and crouch, the breath timer, the follow cameras, wall vision, throwables and
// breakables. Safe to call more than once.
void register_player_types();
}  // namespace game
