#pragma once
// Internal to the engine: how scene loading builds objects into a world with their lifecycle held
// back and swaps one scene for another. The scene builder, the scene manager and templates use
// these; game code loads scenes through the scene manager, tests through load_scene_text
// (scene_text.h).

#include "engine/scene/world.h"

namespace si {

struct WorldLoading {
    // Objects made while adoption is held back get their created/enabled calls together, in
    // order, when the last hold is let go by adopt_held.
    static void hold_adoption(World& w) { w.hold_adoption(); }
    static void adopt_held(World& w) { w.adopt_held(); }
    // Removes objects that were built but never adopted (a refused scene), with no calls at all.
    static void discard_unadopted(World& w, SceneObject& root) { w.discard_unadopted(root); }
    // Every object that is not kept across loads goes away.
    static void unload_scene_objects(World& w) { w.unload_scene_objects(); }
    // The systems hear that a scene has loaded (navigation bakes its mesh then).
    static void notify_scene_loaded(World& w) { w.notify_scene_loaded(); }
};

}  // namespace si
