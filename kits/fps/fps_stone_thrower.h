#pragma once
// Throwing stones. FpsStoneThrower sits on the player: on its key (F unless set), the input button
// "Throw" or its operation "Throw" (what a HUD button binds) it makes a copy of the stone template
// in front of the camera and sends it flying along the view, at most once per cooldown. The copy
// must carry a physics body; a stone template is tagged "Stone" so that what it hits can tell.
//
// FpsStone sits on each stone (added to a copy that lacks it): a stone that has lain still for
// rest_seconds is removed, and so is one that never comes to rest (fell off the world) after
// max_lifetime.

#include <string>

#include "engine/input/keys.h"
#include "engine/scene/fields.h"
#include "engine/scene/object_template.h"

namespace si {

class PhysicsBody;

class FpsStoneThrower : public Component {
public:
    static constexpr const char* kTypeName = "FpsStoneThrower";

    TemplateRef stone_template;
    ObjectRef camera;             // where throws start and point; the own object when empty
    float throw_speed = 15;       // metres per second along the view
    float spawn_distance = 0.8f;  // ahead of the camera, clear of the player's own capsule
    float cooldown = 0.5f;        // scaled seconds between two throws
    std::string throw_key = "F";

    static void describe(TypeBuilder<FpsStoneThrower>& t);

    // Throws now unless cooling down, dead or without a usable template. Returns the stone.
    SceneObject* throw_stone();
    void Throw() { throw_stone(); }
    bool cooling_down() const;

    void on_created() override;
    void on_frame() override;

private:
    Key key_ = Key::F;
    double last_throw_ = -1e9;
    bool warned_tag_ = false;
};

class FpsStone : public Component {
public:
    static constexpr const char* kTypeName = "FpsStone";

    float rest_speed = 0.1f;  // slower than this (metres per second) counts as lying still
    float rest_seconds = 3;
    float max_lifetime = 30;  // 0: no limit
    // Half the stone's size across (metres), set by the thrower: a step longer than this is looked
    // ahead along, so that the stone cannot pass through a thin collider. 0: no look-ahead.
    float sweep_radius = 0;

    static void describe(TypeBuilder<FpsStone>& t);

    float resting_for() const { return resting_; }

    void on_physics_step() override;

private:
    void sweep(PhysicsBody& body, float dt);
    float resting_ = 0;
    float age_ = 0;
    bool removing_ = false;
};

}  // namespace si
