/*
 * Ranks UI objects by when they are drawn and reports each fader that does not come before an
 * outcome panel. For each UIController it gathers the faders, then the panels, and compares them
 * pair by pair through draw_rank. It only reads the world; an unset reference or an object outside
 * a canvas drops out without a line.
 */
#include "game/level/outcome_draw_order.h"

#include <fmt/format.h>

#include <optional>
#include <tuple>

#include "engine/scene/world.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "game/level/fade_.h"
#include "game/level/ui_controller.h"

namespace game {

namespace {

// Where an object comes in the UI's drawing: its root canvas's sort order, then that canvas's
// place among the loaded objects, then the object's place in the canvas's depth-first walk.
using DrawRank = std::tuple<int, size_t, int>;

std::optional<DrawRank> draw_rank(const si::World& world, const si::SceneObject& object) {
    const si::SceneObject* root = nullptr;
    // The climb goes on past the first canvas found, so the outermost one wins and nested canvases
    // do not count as roots.
    for (const si::SceneObject* o = &object; o; o = o->parent())
        if (o->get_component<si::Canvas>()) root = o;
    if (!root) return std::nullopt;
    size_t canvas_place = 0;
    for (size_t i = 0; i < world.objects().size(); ++i)
        if (world.objects()[i].get() == root) canvas_place = i;
    int index = 0, found = -1;
    // Numbers a parent before its children and earlier siblings before later ones, so a higher
    // number is drawn later and lies on top.
    auto walk = [&](auto& self, const si::SceneObject& o) -> void {
        if (&o == &object) found = index;
        ++index;
        for (const si::SceneObject* c : o.children()) self(self, *c);
    };
    walk(walk, *root);
    return DrawRank{root->get_component<si::Canvas>()->sort_order, canvas_place, found};
}

}  // namespace

std::vector<std::string> outcome_panel_draw_order_faults(const si::World& world) {
    std::vector<std::string> faults;
    for (const UIController* ui : world.find_components<UIController>(true)) {
        std::vector<std::pair<const si::SceneObject*, std::string>> faders;
        if (const si::Image* image = ui->Fade_Image.get())
            faders.emplace_back(&image->object(), "Fade_Image");
        for (const Fade_* fade : world.find_components<Fade_>(true))
            faders.emplace_back(&fade->object(), "screen fader");
        const std::pair<const si::SceneObject*, const char*> panels[] = {
            {ui->Level_Complete.get(), "Level_Complete"},
            {ui->Level_Fail.get(), "Level_Fail"},
            {ui->LastPanel.get(), "LastPanel"},
        };
        for (auto& [fader, what] : faders) {
            auto fader_rank = draw_rank(world, *fader);
            if (!fader_rank) continue;
            for (auto& [panel, field] : panels) {
                if (!panel) continue;
                auto panel_rank = draw_rank(world, *panel);
                // Tuples compare left to right: in one canvas, a fader ranked (0, 4, 3) passes
                // against a panel at (0, 4, 7), while a fader whose canvas has sort order 10 is
                // reported whatever its place.
                if (!panel_rank || *fader_rank < *panel_rank) continue;
                faults.push_back(fmt::format(
                    "object \"{}\": the {} draws above the outcome panel \"{}\" ({}) and hides it when the "
                    "screen fades to black; put it before the panel among the canvas's children",
                    fader->path(), what, panel->path(), field));
            }
        }
    }
    return faults;
}

}  // namespace game
