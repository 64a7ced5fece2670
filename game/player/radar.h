#pragma once
// The radar of the HUD's mini-map. Every tracked object gets two blips made from one template, both
// children of the object: the true blip "radar" and the border blip "invisible". Every physics
// step the radar shows the true blip when the object is within `switchDistance` of the radar, and
// otherwise pins the border blip to the edge of that range in the object's direction. The mini-map
// camera sees the layer "Radar" and not "Invisible": which blip shows is a matter of layers (both
// are in the engine's layer table; the camera's mask, the blip template and its look are level data).

#include <vector>

#include "engine/scene/fields.h"
#include "engine/scene/object_template.h"
#include "engine/scene/world.h"

namespace game {

class Radar : public si::Component {
public:
    static constexpr const char* kTypeName = "Radar";

    // Editor-set fields, in declared order (the two process-wide lists sit between them).
    std::vector<si::ObjectRef> trackedObjects;
    si::TemplateRef radarTemplate;
    float switchDistance = 0;     // world units
    si::ObjectRef helpTransform;  // stands at the radar's centre; turned to aim at a blip

    // The blip lists, process-wide: entry i of both belongs to the same tracked object. The blip
    // template's OnDestroy takes a disabled blip out of whichever list holds it.
    struct Shared : si::WorldSystem {
        explicit Shared(si::World&) {}
        std::vector<si::ObjectRef> radarObjects;
        std::vector<si::ObjectRef> borderObjects;
    };
    static Shared& shared() { return si::World::current().system<Shared>(); }

    static void describe(si::TypeBuilder<Radar>& t);
    void on_first_frame() override;
    void on_physics_step() override;

private:
    bool warned_help_ = false;
    bool warned_pairing_ = false;
    bool warned_layers_ = false;
};

}  // namespace game
