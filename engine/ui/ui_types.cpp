/*
 * Adds the UI component types, the click sound included, to the global type registry in one call;
 * the order matters where one type's description builds on another's.
 */
#include "engine/ui/ui_types.h"

#include "engine/scene/fields.h"
#include "engine/ui/button.h"
#include "engine/ui/button_click_sound.h"
#include "engine/ui/canvas.h"
#include "engine/ui/graphic.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"

namespace si {

void register_ui_types() {
    TypeRegistry& r = TypeRegistry::global();
    r.add<Canvas>();
    r.add<RectTransform>();
    r.add<Graphic>();  // before the types that inherit its fields
    r.add<Image>();
    r.add<Text>();
    r.add<Button>();
    r.add<ButtonClickSound>();
}

}  // namespace si
