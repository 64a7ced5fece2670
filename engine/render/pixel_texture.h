#pragma once
// An image made by code (a water surface's map of the depth below it), held as RGBA bytes, rows
// bottom first. The GL front end uploads it once; change it only before it is first drawn.

#include <cstdint>
#include <vector>

#include "engine/render/texture.h"

namespace si {

class PixelTexture : public Texture {
public:
    PixelTexture(int width, int height);
    uint8_t* pixel(int x, int y) { return &rgba_[(size_t(y) * size_t(width_) + size_t(x)) * 4]; }
    const std::vector<uint8_t>& rgba() const { return rgba_; }

private:
    std::vector<uint8_t> rgba_;
};

}  // namespace si
