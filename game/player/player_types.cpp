#include "game/player/player_types.h"

#include "engine/scene/fields.h"
#include "game/player/gui_manager.h"
#include "game/player/mini_camera.h"
#include "game/player/radar.h"

namespace game {

void register_radar_types() {
    auto& r = si::TypeRegistry::global();
    r.add<Radar>();
    r.add<miniCameraScript>();
    r.add<GUIManager>();
}

}  // namespace game
