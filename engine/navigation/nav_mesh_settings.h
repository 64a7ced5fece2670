#pragma once
// The nav mesh settings of a scene, written once in its data on any object (one per scene).
// The defaults suit a person-sized agent; see NavMeshBuildSettings for what each value means.

#include "engine/navigation/nav_mesh.h"
#include "engine/scene/fields.h"

namespace si {

// The bake settings of a scene, as scene data gives them (the fields of NavMeshBuildSettings).
class NavMeshSettings : public Component, public NavMeshBuildSettings {
public:
    static constexpr const char* kTypeName = "NavMeshSettings";

    static void describe(TypeBuilder<NavMeshSettings>& t);
    void on_enabled() override;  // makes sure navigation runs in this scene

    // The values as bake settings (the loader refuses values out of range).
    NavMeshBuildSettings build_settings() const;
};

}  // namespace si
