/*
 * Hands the component classes of this group to the global type registry one by one; a class added
 * to the group needs its own line here to be registered along with them.
 */
#include "game/scripting/scripting_types.h"

#include "engine/scene/fields.h"
#include "game/scripting/activation.h"
#include "game/scripting/cut_scene.h"
#include "game/scripting/cut_scene_animation.h"

namespace game {

void register_scripting_types() {
    auto& r = si::TypeRegistry::global();
    r.add<CutSceneActivater>();
    r.add<CutSceneAnim>();
    r.add<CutSceneAnimator>();
    r.add<CutSceneAnimEvent>();
    r.add<CutSceneFade>();
    r.add<CutSceneStopAnim>();
    r.add<AnimDelay>();
    r.add<animSpeed>();
    r.add<AutoDeactivate>();
    r.add<AutoObject>();
    r.add<Destroy_OnEnable>();
    r.add<Enable_Disable>();
    r.add<ObjectActivater>();
    r.add<OnDestroy>();
    r.add<SuppliesDiasable>();
    r.add<Get_Position>();
    r.add<Positions_Offset>();
}

}  // namespace game
