/*
 * Reads the back buffer into memory, turns the rows over and writes them as a PNG; the GL read
 * framebuffer, read buffer and pack alignment stay changed afterwards.
 */
#include "app/desktop/screenshot.h"

#include <epoxy/gl.h>
#include <stb_image_write.h>

#include <cstring>
#include <vector>

namespace si::desktop {

bool save_screenshot(const std::filesystem::path& file, int width, int height, std::string* error) {
    if (width <= 0 || height <= 0) {
        if (error) *error = "the window has no size";
        return false;
    }
    std::vector<unsigned char> pixels(size_t(width) * size_t(height) * 3);
    while (glGetError() != GL_NO_ERROR) {
    }  // errors of earlier calls are not this read's
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    glReadBuffer(GL_BACK);
    // By default GL pads rows to four bytes: at width 5 a row holds 15 bytes but would take 16,
    // and the read would run past the end of pixels.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width, height, GL_RGB, GL_UNSIGNED_BYTE, pixels.data());
    if (GLenum e = glGetError(); e != GL_NO_ERROR) {
        if (error) *error = "reading the frame failed (GL error " + std::to_string(e) + ")";
        return false;
    }
    // GL's first row is the bottom one; a PNG starts at the top.
    const size_t row = size_t(width) * 3;
    std::vector<unsigned char> flipped(pixels.size());
    // Output row 0 takes GL row height - 1, and the last output row takes GL row 0.
    for (int y = 0; y < height; ++y)
        std::memcpy(&flipped[size_t(y) * row], &pixels[size_t(height - 1 - y) * row], row);
    if (!stbi_write_png(file.c_str(), width, height, 3, flipped.data(), int(row))) {
        if (error) *error = file.string() + ": cannot write the PNG file";
        return false;
    }
    return true;
}

}  // namespace si::desktop
