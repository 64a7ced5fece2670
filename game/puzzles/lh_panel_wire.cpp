/*
 * Switches the wire's glow to the warning colour and sets isIntersecting when a collider carrying
 * the other wires' tag enters, and undoes both when one leaves.
 */
#include "game/puzzles/lh_panel_wire.h"

#include "engine/render/renderer.h"

namespace game {

void LHPanelWire::describe(si::TypeBuilder<LHPanelWire>& t) {
    t.field("panelWireTag", &LHPanelWire::panelWireTag).about("tag of the other wires' trigger volumes");
    t.field("wrongWireColor", &LHPanelWire::wrongWireColor).about("glow while crossing");
}

void LHPanelWire::on_first_frame() {
    // Saved before a crossing overwrites the emission colour, since on_trigger_leave has no other
    // record of the normal glow to put back.
    if (auto* r = get_component<si::Renderer>()) defaultWireColor = r->material().get_color("_Emission");
}

void LHPanelWire::on_trigger_enter(si::Collider& other) {
    if (other.object().tag() != panelWireTag) return;
    if (auto* r = get_component<si::Renderer>()) r->material().set_color("_Emission", wrongWireColor);
    isIntersecting = true;
}

void LHPanelWire::on_trigger_leave(si::Collider& other) {
    if (other.object().tag() != panelWireTag) return;
    if (auto* r = get_component<si::Renderer>()) r->material().set_color("_Emission", defaultWireColor);
    isIntersecting = false;
}

}  // namespace game
