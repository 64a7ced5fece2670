#include "engine/ui/image.h"

namespace si {

void Image::describe(TypeBuilder<Image>& t) {
    t.inherit<Graphic>();
    t.field("sprite", &Image::sprite);
    t.field("fill_amount", &Image::fill_amount_);
}

}  // namespace si
