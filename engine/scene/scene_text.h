#pragma once
// A scene built from scene data given as text, into the running world beside what is loaded, as
// the scene manager builds a scene file: the whole scene or, on any fault, nothing of it. For
// tests and tools that build small scenes from data.

#include <string>
#include <string_view>
#include <vector>

namespace si {

class World;

struct [[nodiscard]] SceneTextResult {
    // Each fault names the source, the object path and the field; empty when the scene loaded.
    std::vector<std::string> errors;
    bool ok() const { return errors.empty(); }
};

// `text` is a scene document {"objects": [...]}; `source` names it in the faults. When it is
// accepted its objects get their created/enabled calls and the systems hear that a scene loaded.
[[nodiscard]] SceneTextResult load_scene_text(World& world, std::string_view text,
                                              std::string source = "scene.json");

}  // namespace si
