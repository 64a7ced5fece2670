/*
 * Looks up and sets object members by a linear search over the stored pairs, which is what keeps
 * them in file order.
 */
#include "engine/core/value.h"

namespace si {

// The pointer leads into this value's own storage, so a later set() that adds a member may
// invalidate it.
const Value* Value::find(std::string_view key) const {
    if (!is_object()) return nullptr;
    for (const auto& [k, v] : as_object())
        if (k == key) return &v;
    return nullptr;
}

void Value::set(std::string key, Value v) {
    if (is_null()) data_ = Object{};
    // An existing key keeps its place and only its value changes. On a value that is neither null
    // nor an object, as_object() throws.
    for (auto& [k, old] : as_object()) {
        if (k == key) {
            old = std::move(v);
            return;
        }
    }
    as_object().emplace_back(std::move(key), std::move(v));
}

const char* Value::kind_name(Kind k) {
    switch (k) {
        case Kind::Null:
            return "null";
        case Kind::Bool:
            return "boolean";
        case Kind::Number:
            return "number";
        case Kind::String:
            return "string";
        case Kind::Array:
            return "array";
        case Kind::Object:
            return "object";
    }
    return "value";
}

}  // namespace si
