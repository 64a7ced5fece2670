/*
 * Flattens the UI into a list of draw items by walking it twice. The first walk maps images to the
 * buttons that show their state through them; the second emits one item per enabled graphic and
 * looks each image up in that map. Items own copies of their strings, but object points into the
 * scene.
 */
#include "engine/ui/ui_draw.h"

#include <unordered_map>

#include "engine/scene/world.h"
#include "engine/ui/ui_layout.h"

namespace si {

std::vector<UiDrawItem> collect_ui(World& world) {
    std::vector<UiDrawItem> items;
    // A button shows its state through its image, which need not be on the button's object.
    std::unordered_map<const Image*, const Button*> button_of;
    // This needs its own walk because a button may come later than its image. emplace keeps the
    // first entry, so the earlier of two buttons sharing an image supplies the state.
    walk_ui(world, [&](const SceneObject& o, const UiPlacement&) {
        for (Button* b : o.get_components<Button>())
            if (b->active_and_enabled())
                if (const Image* img = b->image()) button_of.emplace(img, b);
    });
    walk_ui(world, [&](const SceneObject& o, const UiPlacement& place) {
        for (Graphic* g : o.get_components<Graphic>()) {
            if (!g->active_and_enabled()) continue;
            UiDrawItem item;
            item.kind = g->draw_kind();
            item.rect = place.screen();
            item.color = g->drawn_color();
            item.object = &o;
            if (auto* img = dynamic_cast<const Image*>(g)) {
                item.fill_amount = img->fill_amount();
                item.sprite = img->sprite;
                if (auto it = button_of.find(img); it != button_of.end()) {
                    item.is_button = true;
                    item.button_state = it->second->state();
                }
            } else if (auto* txt = dynamic_cast<const Text*>(g)) {
                item.text = txt->text();
                item.font_size = place.font_pixels(float(txt->font_size));
                item.alignment = txt->alignment;
                item.font = txt->font;
            }
            items.push_back(std::move(item));
        }
    });
    return items;
}

}  // namespace si
