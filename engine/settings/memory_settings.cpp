/*
 * Answers the settings calls from a sorted map, so a value lasts as long as the object and a set
 * cannot fail short of running out of memory.
 */
#include "engine/settings/memory_settings.h"

namespace si {

int MemorySettings::get_int(std::string_view key, int default_value) {
    auto it = values_.find(key);
    return it == values_.end() ? default_value : it->second;
}

bool MemorySettings::set_int(std::string_view key, int value) {
    auto it = values_.find(key);
    if (it == values_.end()) {
        values_.emplace(std::string(key), value);
    } else {
        it->second = value;
    }
    notify_write(key, value);
    return true;
}

bool MemorySettings::has_key(std::string_view key) {
    return values_.contains(key);
}

std::vector<std::pair<std::string, int>> MemorySettings::list() {
    // The map's order is already the byte order that list() promises.
    return {values_.begin(), values_.end()};
}

}  // namespace si
