#pragma once
// What an editor-set field's value must satisfy beyond its type, written next to the field:
//
//   t.field("cell_size", &NavMeshSettings::cell_size, above(0));
//   t.field("request_fill", &AdNetworkSettings::request_fill, between(0, 1));
//   t.field("region_min_size", &NavMeshSettings::region_min_size, at_least(0).whole());
//   t.field("placements", &AdNetworkSettings::placements, non_empty());
//
// The loader (and so the validator) checks the value in the scene data against it and refuses the
// scene with the file, object and field; components never check these values again. Ranges apply to
// a number, or to every number of an array ([x, y, z], a list of numbers).

#include <optional>
#include <string>

namespace si {

class Value;

struct FieldRule {
    std::optional<double> low, high;
    bool low_open = false, high_open = false;  // "above" / "below" rather than "at least" / "at most"
    bool whole_number = false;
    bool not_empty = false;  // strings and lists

    FieldRule& at_least(double v) { return low = v, low_open = false, *this; }
    FieldRule& above(double v) { return low = v, low_open = true, *this; }
    FieldRule& at_most(double v) { return high = v, high_open = false, *this; }
    FieldRule& below(double v) { return high = v, high_open = true, *this; }
    FieldRule& whole() { return whole_number = true, *this; }
    FieldRule& non_empty() { return not_empty = true, *this; }

    bool empty() const { return !low && !high && !whole_number && !not_empty; }
    // "" when `v` satisfies the rule, else why not ("5 is outside 0 to 1").
    std::string check(const Value& v) const;
    std::string check_number(double d) const;
};

inline FieldRule at_least(double v) {
    return FieldRule().at_least(v);
}
inline FieldRule above(double v) {
    return FieldRule().above(v);
}
inline FieldRule at_most(double v) {
    return FieldRule().at_most(v);
}
inline FieldRule below(double v) {
    return FieldRule().below(v);
}
inline FieldRule between(double lo, double hi) {
    return FieldRule().at_least(lo).at_most(hi);
}
inline FieldRule whole() {
    return FieldRule().whole();
}
inline FieldRule non_empty() {
    return FieldRule().non_empty();
}

}  // namespace si
