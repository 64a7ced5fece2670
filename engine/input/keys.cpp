/*
 * Maps keys to their names and back through one table, kKeys, which is indexed by the enum's
 * value. key_name reads its row directly; key_from_name searches the rows, after a shortcut for
 * single lowercase letters. Both count on the table following the enum, which is checked at
 * compile time.
 */
#include "engine/input/keys.h"

#include <array>
#include <utility>

namespace si {

namespace {

struct KeyEntry {
    Key key;
    std::string_view name;
};

// Written as pairs so that the check below catches a table that drifts from the enum's order.
// clang-format off
constexpr std::array<KeyEntry, kKeyCount> kKeys{{
    {Key::None, "None"},
    {Key::A, "A"}, {Key::B, "B"}, {Key::C, "C"}, {Key::D, "D"}, {Key::E, "E"}, {Key::F, "F"},
    {Key::G, "G"}, {Key::H, "H"}, {Key::I, "I"}, {Key::J, "J"}, {Key::K, "K"}, {Key::L, "L"},
    {Key::M, "M"}, {Key::N, "N"}, {Key::O, "O"}, {Key::P, "P"}, {Key::Q, "Q"}, {Key::R, "R"},
    {Key::S, "S"}, {Key::T, "T"}, {Key::U, "U"}, {Key::V, "V"}, {Key::W, "W"}, {Key::X, "X"},
    {Key::Y, "Y"}, {Key::Z, "Z"},
    {Key::Alpha0, "Alpha0"}, {Key::Alpha1, "Alpha1"}, {Key::Alpha2, "Alpha2"},
    {Key::Alpha3, "Alpha3"}, {Key::Alpha4, "Alpha4"}, {Key::Alpha5, "Alpha5"},
    {Key::Alpha6, "Alpha6"}, {Key::Alpha7, "Alpha7"}, {Key::Alpha8, "Alpha8"},
    {Key::Alpha9, "Alpha9"},
    {Key::Return, "Return"}, {Key::Escape, "Escape"}, {Key::Space, "Space"}, {Key::Tab, "Tab"},
    {Key::Backspace, "Backspace"},
    {Key::LeftShift, "LeftShift"}, {Key::RightShift, "RightShift"},
    {Key::LeftControl, "LeftControl"}, {Key::RightControl, "RightControl"},
    {Key::LeftAlt, "LeftAlt"},
    {Key::UpArrow, "UpArrow"}, {Key::DownArrow, "DownArrow"}, {Key::LeftArrow, "LeftArrow"},
    {Key::RightArrow, "RightArrow"},
    {Key::F1, "F1"}, {Key::F2, "F2"}, {Key::F3, "F3"}, {Key::F4, "F4"}, {Key::F5, "F5"},
    {Key::F6, "F6"}, {Key::F7, "F7"}, {Key::F8, "F8"}, {Key::F9, "F9"}, {Key::F10, "F10"},
    {Key::F11, "F11"}, {Key::F12, "F12"},
}};
// clang-format on

constexpr bool table_in_enum_order() {
    // A row out of place has the wrong key for its index, and a row left out leaves a
    // value-initialised one at the end with an empty name, so either stops the build.
    for (int i = 0; i < kKeyCount; ++i)
        if (kKeys[i].key != static_cast<Key>(i) || kKeys[i].name.empty()) return false;
    return true;
}
static_assert(table_in_enum_order(), "kKeys must list every Key once, in enum order");

}  // namespace

std::string_view key_name(Key key) {
    // The range check covers a Key cast from a number outside the table.
    int i = static_cast<int>(key);
    return i >= 0 && i < kKeyCount ? kKeys[i].name : std::string_view("?");
}

std::optional<Key> key_from_name(std::string_view name) {
    // "c" gives A + 2, which is C; this needs A to Z to be consecutive in the enum, as the table
    // check ensures. Other names must match exactly, so "space" is not found.
    if (name.size() == 1 && name[0] >= 'a' && name[0] <= 'z')
        return static_cast<Key>(static_cast<int>(Key::A) + (name[0] - 'a'));
    for (const auto& entry : kKeys)
        if (entry.name == name) return entry.key;
    return std::nullopt;
}

}  // namespace si
