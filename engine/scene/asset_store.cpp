#include "engine/scene/asset_store.h"

#include <fmt/format.h>

namespace si {

namespace fs = std::filesystem;

std::optional<fs::path> AssetStore::resolve(std::string_view path, std::string* error) const {
    fs::path p = fs::path(path).lexically_normal();
    // Judged on the path as written: links placed inside the folder by whoever installed the
    // content are theirs to make, but scene data must not name anything outside it.
    if (path.empty() || p.is_absolute() || p.has_root_name() || p.has_root_directory() ||
        *p.begin() == "..") {
        if (error) *error = fmt::format("{}: outside the assets folder", path);
        return std::nullopt;
    }
    return root_.empty() ? p : root_ / p;
}

}  // namespace si
