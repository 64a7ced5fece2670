#pragma once
// Settings kept in memory only: for tests, and for runs that must leave nothing on disk.

#include <map>

#include "engine/settings/settings.h"

namespace si {

class MemorySettings final : public SettingsStore {
public:
    int get_int(std::string_view key, int default_value) override;
    bool set_int(std::string_view key, int value) override;
    bool has_key(std::string_view key) override;
    std::vector<std::pair<std::string, int>> list() override;

private:
    std::map<std::string, int, std::less<>> values_;
};

}  // namespace si
