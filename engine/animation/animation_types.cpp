/*
 * Adds the three animation component types to the global type registry, one add call for each.
 */
#include "engine/animation/animation_types.h"

#include "engine/animation/animation.h"
#include "engine/animation/animator.h"
#include "engine/animation/object_switch.h"

namespace si {

void register_animation_types() {
    auto& r = TypeRegistry::global();
    r.add<Animation>();
    r.add<Animator>();
    r.add<ObjectSwitch>();
}

}  // namespace si
