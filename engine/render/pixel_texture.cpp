/*
 * Allocates the image as zeroed bytes, four a pixel, each side clamped to 1..4096.
 */
#include "engine/render/pixel_texture.h"

#include <algorithm>

namespace si {

PixelTexture::PixelTexture(int width, int height) {
    width_ = std::clamp(width, 1, 4096);
    height_ = std::clamp(height, 1, 4096);
    rgba_.assign(size_t(width_) * size_t(height_) * 4, 0);
}

}  // namespace si
