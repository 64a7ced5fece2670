/*
 * Builds a document in a throwaway world while adoption is held, lets the caller look at the
 * result, and hands back the collected faults.
 */
#include "engine/scene/scene_dry_build.h"

#include "engine/scene/scene_builder.h"
#include "engine/scene/world.h"
#include "engine/scene/world_loading.h"

namespace si {

std::vector<std::string> dry_build(const Value& doc, const std::string& source, const std::string& assets_dir,
                                   const std::function<void(World&, std::vector<std::string>&)>& inspect) {
    WorldOptions wo;
    wo.assets_dir = assets_dir;
    World scratch(wo);
    WorldLoading::hold_adoption(scratch);
    SceneBuilder b(scratch, source);
    // Accepted or refused, what the content holds is the builder's list of faults.
    if (doc.find("objects")) {
        (void)b.build_scene(doc);
    } else if (const Value* object = doc.find("object")) {
        (void)b.build_object(*object, nullptr);
    }
    auto faults = b.errors();
    if (inspect) inspect(scratch, faults);
    // Discarding first leaves adopt_held with nothing from this document to adopt, so none of its
    // objects comes to life.
    b.discard();
    WorldLoading::adopt_held(scratch);
    return faults;
}

}  // namespace si
