#include "game/player/gui_manager.h"

#include "engine/input/input.h"
#include "engine/render/texture.h"
#include "engine/scene/world.h"
#include "engine/ui/gui.h"

namespace game {

void GUIManager::describe(si::TypeBuilder<GUIManager>& t) {
    t.field("MiniMapTexture", &GUIManager::MiniMapTexture)
        .about("the mini-map camera's target texture, drawn on the HUD");
    t.field("MiniMapMaterial", &GUIManager::MiniMapMaterial).about("the material it is drawn with");
    t.field("offset", &GUIManager::offset).about("not used by any operation");
}

si::Rect GUIManager::mini_map_rect(float screen_width, float screen_height) {
    return {0.8f * screen_width, 0.05f * screen_height, 0.18f * screen_width, 0.28f * screen_height};
}

void GUIManager::on_gui() {
    si::Gui& gui = si::Gui::current();
    const si::Input& in = world().input();
    const si::Rect rect = mini_map_rect(float(in.screen_width()), float(in.screen_height()));
    // The GUI warns once itself when the texture is missing. The map is part of the HUD: the
    // level's panels (start, story, pause, outcome) are drawn over it.
    if (gui.event_type() == si::GuiEventType::Repaint)
        gui.draw_texture(rect, MiniMapTexture, MiniMapMaterial.get(), si::GuiLayer::BelowCanvases);
}

}  // namespace game
