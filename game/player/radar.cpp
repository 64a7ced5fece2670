#include "game/player/radar.h"

#include "engine/core/log.h"
#include "engine/scene/layers.h"

namespace game {

void Radar::describe(si::TypeBuilder<Radar>& t) {
    t.field("trackedObjects", &Radar::trackedObjects).about("the objects to show");
    t.field("radarTemplate", &Radar::radarTemplate).about("the blip template (used for both blips)");
    t.field("switchDistance", &Radar::switchDistance).about("the radar's range in world units");
    t.field("helpTransform", &Radar::helpTransform)
        .about("a helper object at the radar's centre, used only to aim at a blip");
}

void Radar::on_first_frame() {
    // Fresh lists, replacing those of any earlier radar.
    Shared& lists = shared();
    lists.radarObjects.clear();
    lists.borderObjects.clear();
    if (trackedObjects.empty()) return;
    if (!radarTemplate) {
        si::log_error("Radar on \"{}\": radarTemplate is not set; no blips", object().path());
        return;
    }

    auto make_blip = [&](si::SceneObject& target, const char* name) -> si::SceneObject* {
        si::SceneObject* blip =
            radarTemplate->instantiate(world(), target.transform().position(), si::quat_identity());
        if (!blip) return nullptr;
        blip->set_name(name);
        blip->set_parent(&target, true);
        return blip;
    };

    for (size_t i = 0; i < trackedObjects.size(); ++i) {
        si::SceneObject* target = trackedObjects[i].get();
        if (!target) {
            si::log_error("Radar on \"{}\": trackedObjects[{}] is not set; skipped", object().path(), i);
            continue;
        }
        // Both blips or neither, so that the lists stay paired. A broken template fails for both;
        // its loader has said why.
        si::SceneObject* blip = make_blip(*target, "radar");
        if (!blip) continue;
        lists.radarObjects.emplace_back(blip);
        si::SceneObject* border = make_blip(*target, "invisible");
        if (!border) {
            lists.radarObjects.pop_back();
            world().destroy(*blip);
            continue;
        }
        lists.borderObjects.emplace_back(border);
    }
}

void Radar::on_physics_step() {
    Shared& lists = shared();
    if (lists.radarObjects.empty()) return;

    // Looked up by name every step, as the layer table belongs to the project.
    auto radar_layer = si::layer_from_name("Radar");
    auto invisible_layer = si::layer_from_name("Invisible");
    if (!radar_layer || !invisible_layer) {
        if (!warned_layers_)
            si::log_error("Radar: the layer table has no \"Radar\" or no \"Invisible\" layer");
        warned_layers_ = true;
        return;
    }
    // Only the border blips need the aiming helper; blips in range are shown without it.
    si::SceneObject* help = helpTransform.get();

    const si::Vec3 centre = transform().position();
    for (size_t i = 0; i < lists.radarObjects.size(); ++i) {
        si::SceneObject* blip = lists.radarObjects[i].get();
        si::SceneObject* border = i < lists.borderObjects.size() ? lists.borderObjects[i].get() : nullptr;
        // A blip destroyed without its OnDestroy, or lists that lost their pairing, would show the
        // wrong target: that pair is left alone, with one error line.
        if (!blip || !border) {
            if (!warned_pairing_)
                si::log_error("Radar on \"{}\": blip pair {} is missing a blip; left alone", object().path(),
                              i);
            warned_pairing_ = true;
            continue;
        }
        const si::Vec3 at = blip->transform().position();
        if (si::distance(at, centre) > switchDistance) {
            if (!help) {
                if (!warned_help_)
                    si::log_error("Radar on \"{}\": helpTransform is not set; border blips are not shown",
                                  object().path());
                warned_help_ = true;
                border->set_layer(*invisible_layer);
                blip->set_layer(*invisible_layer);
                continue;
            }
            help->transform().look_at(at);
            border->transform().set_position(centre + switchDistance * help->transform().forward());
            border->set_layer(*radar_layer);
            blip->set_layer(*invisible_layer);
        } else {
            border->set_layer(*invisible_layer);
            blip->set_layer(*radar_layer);
        }
    }
}

}  // namespace game
