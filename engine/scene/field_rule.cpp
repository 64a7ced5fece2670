/*
 * Tests a scene value against a rule and returns the reason it fails, or an empty string when it
 * passes. The kind of value decides which flags apply, and numbers, alone or in an array, share
 * one range test.
 */
#include "engine/scene/field_rule.h"

#include <fmt/format.h>

#include <cmath>

#include "engine/core/value.h"

namespace si {

std::string FieldRule::check_number(double d) const {
    if (whole_number && d != std::floor(d)) return fmt::format("{} is not a whole number", d);
    // A bound that is not set passes. With above(0) the value 0 fails, while at_least(0) accepts
    // it.
    bool low_ok = !low || (low_open ? d > *low : d >= *low);
    bool high_ok = !high || (high_open ? d < *high : d <= *high);
    if (low_ok && high_ok) return {};
    if (low && high) {
        if (!low_open && !high_open) return fmt::format("{} is outside {} to {}", d, *low, *high);
        return fmt::format("{} is not {} {} and {} {}", d, low_open ? "above" : "at least", *low,
                           high_open ? "below" : "at most", *high);
    }
    if (low) return fmt::format("{} is {} {}", d, low_open ? "not above" : "below", *low);
    return fmt::format("{} is {} {}", d, high_open ? "not below" : "above", *high);
}

std::string FieldRule::check(const Value& v) const {
    if (v.is_number()) return check_number(v.as_number());
    if (v.is_string()) return not_empty && v.as_string().empty() ? "must not be empty" : "";
    if (v.is_array()) {
        if (not_empty && v.as_array().empty()) return "must not be empty";
        for (size_t i = 0; i < v.as_array().size(); ++i)
            if (const Value& e = v.as_array()[i]; e.is_number())
                if (auto err = check_number(e.as_number()); !err.empty())
                    return fmt::format("[{}]: {}", i, err);
    }
    // Other kinds pass here: the field's read runs the codec after the rule, and the codec refuses
    // a wrong type.
    return {};
}

}  // namespace si
