#pragma once
// Activation and lifetime steps: each reacts only to its own object being enabled or disabled, and
// to time. They switch objects after a delay or around their own object's life, destroy or hide
// their own object, move another object to where they stand, and keep the radar's blip lists and
// the enemy bookkeeping in step when their object goes away. All waits are in scaled time.
//
// Disabling includes destruction and the unloading of the scene, so the "disabled" steps run then
// too.

#include <vector>

#include "engine/scene/fields.h"

namespace game {

// When enabled: after `Time` s switches `ObjectToActivate` on (if set) and its own object off.
class AutoDeactivate : public si::Component {
public:
    static constexpr const char* kTypeName = "AutoDeactivate";

    float Time = 0;                  // seconds
    si::ObjectRef ObjectToActivate;  // may be unset

    static void describe(si::TypeBuilder<AutoDeactivate>& t);
    void on_enabled() override;

    si::Routine Deactivate();
};

// When enabled: after `Time` s switches its lists (unset entries skipped) and, with
// `Deactivate_This`, its own object off.
class AutoObject : public si::Component {
public:
    static constexpr const char* kTypeName = "AutoObject";

    float Time = 0;  // seconds
    std::vector<si::ObjectRef> ObjectToActivate;
    std::vector<si::ObjectRef> ObjectToDeActivate;
    bool Deactivate_This = false;

    static void describe(si::TypeBuilder<AutoObject>& t);
    void on_enabled() override;

    si::Routine Deactivate();
};

// When enabled: destroys its own object 3 s later, unless it is disabled first.
class Destroy_OnEnable : public si::Component {
public:
    static constexpr const char* kTypeName = "Destroy_OnEnable";

    static constexpr double kLifeSeconds = 3;

    static void describe(si::TypeBuilder<Destroy_OnEnable>& t);
    void on_enabled() override;

    si::Routine Wait_To_Disable();
};

// Switches lists when its object is enabled and when it is disabled. The enable lists must be
// fully set; unset entries of the disable lists are skipped (their targets may already be gone).
class Enable_Disable : public si::Component {
public:
    static constexpr const char* kTypeName = "Enable_Disable";

    std::vector<si::ObjectRef> Activate_On_Enable;
    std::vector<si::ObjectRef> Deactivate_On_Enable;
    std::vector<si::ObjectRef> Activate_On_Disable;
    std::vector<si::ObjectRef> Deactivate_On_Disable;

    static void describe(si::TypeBuilder<Enable_Disable>& t);
    void on_enabled() override;
    void on_disabled() override;
};

// When enabled: switches every one of `Items` off, then `ObjectToActivate` (if set) on, so an
// object that is in both ends active.
class ObjectActivater : public si::Component {
public:
    static constexpr const char* kTypeName = "ObjectActivater";

    std::vector<si::ObjectRef> Items;
    si::ObjectRef ObjectToActivate;  // may be unset

    static void describe(si::TypeBuilder<ObjectActivater>& t);
    void on_enabled() override;
};

// On the radar's blip template: when the blip is disabled (its target switched off or gone), it
// takes itself out of the radar's lists.
class OnDestroy : public si::Component {
public:
    static constexpr const char* kTypeName = "OnDestroy";

    void on_disabled() override;
};

// Next to an OnEnemyDead: disabling the object counts as that enemy's death; supplies still
// standing when their scene unloads count nothing.
class SuppliesDiasable : public si::Component {
public:
    static constexpr const char* kTypeName = "SuppliesDiasable";

    void on_disabled() override;
};

// When disabled: moves `Looking` to its own world position (rotation unchanged).
class Get_Position : public si::Component {
public:
    static constexpr const char* kTypeName = "Get_Position";

    si::ObjectRef Looking;

    static void describe(si::TypeBuilder<Get_Position>& t);
    void on_disabled() override;
};

// A marker: when enabled (or asked by Player_Pos) moves `Player` to its own world position and
// switches itself off, so it acts once per enabling.
class Positions_Offset : public si::Component {
public:
    static constexpr const char* kTypeName = "Positions_Offset";

    si::ObjectRef Player;

    static void describe(si::TypeBuilder<Positions_Offset>& t);
    void on_enabled() override;

    void Player_Pos();
};

}  // namespace game
