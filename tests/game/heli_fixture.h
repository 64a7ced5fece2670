#pragma once
// The real helicopter template in a small world with no ground, stepped one physics step a frame.

#include <gtest/gtest.h>

#include "engine/core/trace.h"
#include "engine/input/input.h"
#include "engine/physics/physics_body.h"
#include "engine/scene/asset_store.h"
#include "engine/scene/object_template.h"
#include "engine/scene/world.h"
#include "game/game_types.h"
#include "game/vehicles/simple_heli_controller.h"
#include "game/vehicles/simple_heli_propeller.h"
#include "kits/touch/on_screen_stick.h"

namespace game::test {

inline constexpr double kStep = 0.02;  // one frame, one physics step

struct HeliWorld {
    si::Trace trace;
    si::World world{[this] {
        register_game_types();
        si::WorldOptions o;
        o.assets_dir = SI_ASSETS_DIR;
        o.trace = &trace;
        return o;
    }()};
    si::SceneObject& heli;
    simpleHeliController& ctl;
    si::PhysicsBody& body;

    // flying: the body is dynamic and not held, as after the first climb input.
    explicit HeliWorld(si::Vec3 at = {0, 20, 0}, bool flying = true)
        : heli(copy()),
          ctl(*heli.get_component<simpleHeliController>()),
          body(*heli.get_component<si::PhysicsBody>()) {
        heli.set_name("Helicopter");  // as the scenes name their copy
        heli.transform().set_position(at);
        if (flying) {
            body.is_kinematic = false;
            ctl.initStateFlag = false;
        }
    }

    si::SceneObject& copy() {
        std::string err;
        si::TemplateRef t = world.assets().get<si::ObjectTemplate>("templates/helicopter.json", &err);
        EXPECT_TRUE(t) << err;
        si::SceneObject* o = t ? t->instantiate(world) : nullptr;
        EXPECT_NE(o, nullptr);
        return o ? *o : world.create_object("missing");
    }

    void steps(int n) {
        for (int i = 0; i < n; ++i) world.step(kStep);
    }
    void hold(si::Key k, bool down = true) { world.input().key_event(k, down); }

    simpleHeliPropeller& rotor(const char* name) {
        return *heli.find_child(name)->get_component<simpleHeliPropeller>();
    }
    si::OnScreenStick& stick(const char* name) {
        return *heli.find_child(std::string("Controls/") + name)->get_component<si::OnScreenStick>();
    }
    si::Vec3 position() const { return heli.transform().position(); }
    float yaw() const { return heli.transform().euler_angles_world().y; }
};

}  // namespace game::test
