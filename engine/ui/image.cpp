/*
 * Holds the fill setter, which reports real changes to the trace, and the image's scene fields.
 */
#include "engine/ui/image.h"

#include "engine/core/trace.h"
#include "engine/scene/world.h"

namespace si {

void Image::set_fill_amount(float amount) {
    // Both values are compared after clamping, so setting 1.5 on a full image records no event.
    const float before = fill_amount();
    fill_amount_ = clamped(amount);
    if (fill_amount_ == before) return;
    if (Trace* t = world().trace()) t->event("fill", {{"path", object().path()}, {"value", fill_amount_}});
}

void Image::describe(TypeBuilder<Image>& t) {
    t.inherit<Graphic>();
    t.field("sprite", &Image::sprite)
        .about(
            "a sprite of assets/sprites/ by name, or a drawn icon: icon:pause, icon:sound, icon:sound_off, "
            "icon:back; empty draws the plain colour");
    // Binds the member directly, bypassing the setter; the getter clamps on reading for that
    // reason.
    t.field("fill_amount", &Image::fill_amount_)
        .about("how much of the image is drawn, 0 to 1 (a loading or health bar)");
}

}  // namespace si
