#pragma once
// Content files (templates, clips, materials, ...) loaded once per path and shared.
// An asset type T provides:
//   static std::shared_ptr<T> load_asset(const std::filesystem::path& file, AssetStore& store,
//                                        std::string* error);

#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <typeindex>

namespace si {

class AssetStore {
public:
    explicit AssetStore(std::filesystem::path root) : root_(std::move(root)) {}

    const std::filesystem::path& root() const { return root_; }
    // A path relative to the content folder, as the file it names. Scene data is outside input:
    // absolute paths and paths that lead out of the folder by ".." are refused with
    // "<path>: outside the assets folder".
    std::optional<std::filesystem::path> resolve(std::string_view path, std::string* error = nullptr) const;

    template <typename T>
    std::shared_ptr<const T> get(std::string_view path, std::string* error) {
        auto key = std::make_pair(std::type_index(typeid(T)), std::string(path));
        if (auto it = cache_.find(key); it != cache_.end())
            return std::static_pointer_cast<const T>(it->second);
        auto file = resolve(path, error);
        if (!file) return nullptr;
        std::shared_ptr<T> loaded = T::load_asset(*file, *this, error);
        if (loaded) cache_[key] = loaded;
        return loaded;
    }

private:
    std::filesystem::path root_;
    std::map<std::pair<std::type_index, std::string>, std::shared_ptr<const void>> cache_;
};

}  // namespace si
