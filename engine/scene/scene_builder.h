#pragma once
// Builds scene objects from scene data. Objects are made with their lifecycle held back, so a
// scene with faults can be refused whole: every fault is collected with the file, the object path
// and the field, and nothing of the refused scene stays in the world.

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/value.h"

namespace si {

class SceneObject;
class World;

class SceneBuilder {
public:
    // No scene needs more; a load that would make more (templates placing one another many times
    // over) is refused instead of filling memory.
    static constexpr size_t kMaxObjectsPerLoad = 50000;

    SceneBuilder(World& world, std::string source);
    ~SceneBuilder();

    // A scene document {"name": ..., "objects": [...]}. The caller holds adoption
    // (WorldLoading::hold_adoption) and either adopts or discards what was built.
    [[nodiscard]] bool build_scene(const Value& doc);
    // One object description (a template's "object"); its root is returned, or nullptr on faults.
    [[nodiscard]] SceneObject* build_object(const Value& object, SceneObject* parent);

    const std::vector<std::string>& errors() const { return errors_; }
    const std::vector<SceneObject*>& roots() const { return roots_; }
    // Removes everything this builder made (only before adoption).
    void discard();

private:
    struct Scope;
    struct PendingComponent;
    SceneObject* create(const Value& v, SceneObject* parent, Scope& scope, const std::string& path,
                        int depth);
    void read_fields();
    void fault(const std::string& path, const std::string& what);

    World& world_;
    std::string source_;
    std::vector<std::string> errors_;
    std::vector<SceneObject*> roots_;
    std::vector<std::unique_ptr<Scope>> scopes_;
    std::vector<PendingComponent> pending_;
    std::vector<std::string> template_chain_;  // the template files being expanded, outermost first
    size_t objects_made_ = 0;
    bool over_object_limit_ = false;
};

}  // namespace si
