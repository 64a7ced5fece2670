#pragma once
// Checking one content file the way the loader would, without running it: the validator's check
// and the check of every scene a replaced build list names.

#include <filesystem>
#include <string>
#include <vector>

namespace si::app {

// Faults of one scene, template or build list file, each naming file, object and field; empty when
// it is sound. Other content (input scripts, clips) is checked where it is used.
std::vector<std::string> content_faults(const std::filesystem::path& file, const std::string& assets_dir);

}  // namespace si::app
