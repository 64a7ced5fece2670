#pragma once
// The game's persistent integer key-value store: player progress and consent answers live here.
// Keys are never deleted by the game, so the interface offers no way to delete one.

#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace si {

class SettingsStore {
public:
    // Called after every successful set_int (the engine writes each one to its trace).
    using WriteObserver = std::function<void(std::string_view key, int value)>;

    SettingsStore() = default;
    SettingsStore(const SettingsStore&) = delete;
    SettingsStore& operator=(const SettingsStore&) = delete;
    virtual ~SettingsStore() = default;

    // The stored value, or default_value while the key is absent (or its stored value is unusable).
    virtual int get_int(std::string_view key, int default_value) = 0;
    // False when the value could not be stored; the failure is logged as an error.
    virtual bool set_int(std::string_view key, int value) = 0;
    virtual bool has_key(std::string_view key) = 0;
    // Every key with its value, sorted by key (byte order).
    virtual std::vector<std::pair<std::string, int>> list() = 0;

    // Replaces the observer; an empty function removes it.
    void set_on_write(WriteObserver observer) { on_write_ = std::move(observer); }

protected:
    // Implementations call this once a set is stored, never for a failed one.
    void notify_write(std::string_view key, int value) const {
        if (on_write_) on_write_(key, value);
    }

private:
    WriteObserver on_write_;
};

}  // namespace si
