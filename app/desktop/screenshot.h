#pragma once
// Saving what the window shows: the back buffer, read before the swap, as a PNG.

#include <filesystem>
#include <string>

namespace si::desktop {

// Reads the default framebuffer (width x height pixels) and writes it to file, top row first.
// False with the reason in *error.
bool save_screenshot(const std::filesystem::path& file, int width, int height, std::string* error);

}  // namespace si::desktop
