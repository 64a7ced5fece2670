#pragma once
// Builds content into a world of its own to find its faults, without running it: no object of it
// is created, enabled or started, and all of it goes away again. For checking content files.

#include <functional>
#include <string>
#include <vector>

#include "engine/core/value.h"

namespace si {

class World;

// `doc` is a scene document {"objects": [...]} or a template {"object": {...}}; `source` names it
// in the faults. `inspect`, when given, looks at what was built (faults or not) before it goes away
// and may add faults of its own. The builder's faults come first, each naming source, object path
// and field; empty when the content is sound.
std::vector<std::string> dry_build(
    const Value& doc, const std::string& source, const std::string& assets_dir,
    const std::function<void(World&, std::vector<std::string>&)>& inspect = {});

}  // namespace si
