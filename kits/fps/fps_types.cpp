/*
 * Registers the component types of the first-person kit with the global type registry, the one
 * list to extend when the kit gains a component.
 */
#include "kits/fps/fps_types.h"

#include "kits/fps/fps_breakable.h"
#include "kits/fps/fps_footsteps.h"
#include "kits/fps/fps_health_pickup.h"
#include "kits/fps/fps_hit_messages.h"
#include "kits/fps/fps_npc.h"
#include "kits/fps/fps_player.h"
#include "kits/fps/fps_stone_thrower.h"
#include "kits/fps/fps_stone_trail.h"
#include "kits/fps/fps_walker.h"

namespace si {

void register_fps_types() {
    auto& r = TypeRegistry::global();
    r.add<FpsPlayer>();
    r.add<FpsWalker>();
    // FpsWalker looks for this component on a trigger's object to tell water from other triggers.
    r.add<WaterVolume>();
    r.add<FpsNpc>();
    r.add<FpsBreakable>();
    r.add<FpsHealthPickup>();
    r.add<FpsHitMessages>();
    r.add<FpsStoneThrower>();
    r.add<FpsStone>();
    r.add<FpsStoneTrail>();
    r.add<FpsFootsteps>();
    r.add<FootstepSurface>();
}

}  // namespace si
