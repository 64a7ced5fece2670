#pragma once
// The keyboard keys the game and its scripts can name. Names are the ones written in input
// scripts and in log lines: "W", "Alpha1", "Return", "LeftShift", "F5".

#include <optional>
#include <string_view>

namespace si {

enum class Key {
    None,
    // clang-format off
    A, B, C, D, E, F, G, H, I, J, K, L, M, N, O, P, Q, R, S, T, U, V, W, X, Y, Z,
    Alpha0, Alpha1, Alpha2, Alpha3, Alpha4, Alpha5, Alpha6, Alpha7, Alpha8, Alpha9,
    Return, Escape, Space, Tab, Backspace,
    LeftShift, RightShift, LeftControl, RightControl, LeftAlt,
    UpArrow, DownArrow, LeftArrow, RightArrow,
    F1, F2, F3, F4, F5, F6, F7, F8, F9, F10, F11, F12,
    // clang-format on
};

// Number of Key values, None included; Key(i) for i in [0, kKeyCount) is every key.
inline constexpr int kKeyCount = static_cast<int>(Key::F12) + 1;

// The key's name as listed above ("None" for Key::None; "?" for a value outside the enum).
std::string_view key_name(Key key);
// Names are matched exactly, except that a single lowercase letter ("w") also names its key.
// "None" gives Key::None. Anything else gives nothing.
std::optional<Key> key_from_name(std::string_view name);

}  // namespace si
