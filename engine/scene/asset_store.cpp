#include "engine/scene/asset_store.h"

namespace si {

std::filesystem::path AssetStore::resolve(std::string_view path) const {
    std::filesystem::path p(path);
    if (p.is_absolute() || root_.empty()) return p;
    return root_ / p;
}

}  // namespace si
