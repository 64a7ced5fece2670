/*
 * Turns scene data values into field values and back, for the codecs too long to sit in the
 * header. Readers return an empty string on success or an error text, and each caller puts its own
 * key or index in front, so a nested failure reads like a path. Component and record fields are
 * reached through FieldInfo accessors that take an untyped owner pointer.
 */
#include "engine/scene/fields.h"

#include <cctype>
#include <cmath>
#include <limits>

namespace si {

std::string expected(const char* what, const Value& got) {
    return fmt::format("expected {}, got {}", what, got.kind_name());
}

std::string number_fits(double d, double lowest, double highest, bool integral) {
    if (integral && d != std::floor(d)) return fmt::format("expected a whole number, got {}", d);
    if (d < lowest || d > highest)
        return fmt::format("{} is out of range (the field holds {} to {})", d, lowest, highest);
    return {};
}

// Elements are stored as they are read, so a failure at the third leaves the first two already
// changed. Callers pass the address of a first member, which relies on the members being
// consecutive floats.
std::string read_floats(float* out, int n, const Value& v) {
    if (!v.is_array() || int(v.as_array().size()) != n)
        return fmt::format("expected an array of {} numbers", n);
    for (int i = 0; i < n; ++i) {
        if (!v.as_array()[i].is_number()) return fmt::format("expected an array of {} numbers", n);
        double d = v.as_array()[i].as_number();
        // Checked before narrowing: 1e39 is a valid double but too large for a float.
        if (auto err = number_fits(d, std::numeric_limits<float>::lowest(), std::numeric_limits<float>::max(),
                                   false);
            !err.empty())
            return fmt::format("[{}]: {}", i, err);
        out[i] = float(d);
    }
    return {};
}

Value write_floats(const float* in, int n) {
    Value::Array a;
    for (int i = 0; i < n; ++i) a.push_back(Value(double(in[i])));
    return Value(std::move(a));
}

Value object_path_value(const SceneObject* object) {
    return object ? Value(object->path()) : Value();
}

Value FieldCodec<Quat>::write(const Quat& q) {
    Vec3 e = euler_angles(q);
    return write_floats(&e.x, 3);
}

Value write_fields(const void* owner, const std::vector<FieldInfo>& fields) {
    Value::Object o;
    // A field with no writer still appears, as null.
    for (const FieldInfo& f : fields) o.emplace_back(f.name, f.write ? f.write(owner) : Value());
    return Value(std::move(o));
}

std::string record_type_name(const std::vector<FieldInfo>& fields) {
    std::string parts;
    for (const FieldInfo& f : fields)
        parts +=
            fmt::format("{}{}: {}", parts.empty() ? "" : ", ", f.name, f.type_name ? f.type_name() : "?");
    return fmt::format("record {{{}}}", parts);
}

std::string FieldCodec<Quat>::read(Quat& out, const Value& v, LoadContext&) {
    Vec3 e;
    if (auto err = read_floats(&e.x, 3, v); !err.empty()) return err + " (Euler angles in degrees)";
    out = euler(e);
    return {};
}

std::string FieldCodec<Color>::read(Color& out, const Value& v, LoadContext&) {
    if (v.is_string()) {
        const std::string& s = v.as_string();
        // Both digits are tested because stoi throws when nothing parses and stops quietly at a
        // bad second digit, reading "1g" as 1. The result -1 marks a bad pair.
        auto hex = [&](size_t i) -> int {
            int hi = std::isxdigit(s[i]) ? std::stoi(s.substr(i, 2), nullptr, 16) : -1;
            return std::isxdigit(s[i + 1]) ? hi : -1;
        };
        // The length test comes first so that hex never indexes past the end. "#FF0000" gives 255,
        // 0, 0 and, with no alpha pair, 255, stored as 1, 0, 0, 1.
        if ((s.size() == 7 || s.size() == 9) && s[0] == '#') {
            int c[4] = {hex(1), hex(3), hex(5), s.size() == 9 ? hex(7) : 255};
            if (c[0] >= 0 && c[1] >= 0 && c[2] >= 0 && c[3] >= 0) {
                out = Color{c[0] / 255.f, c[1] / 255.f, c[2] / 255.f, c[3] / 255.f};
                return {};
            }
        }
        return fmt::format("expected a colour \"#RRGGBB\" or \"#RRGGBBAA\", got \"{}\"", s);
    }
    if (v.is_array() && v.as_array().size() == 3) {
        float f[3];
        if (auto err = read_floats(f, 3, v); !err.empty()) return err;
        out = Color{f[0], f[1], f[2], 1};
        return {};
    }
    // Everything else must be four numbers. The error from read_floats is replaced because it
    // would not mention the three-number form.
    float f[4];
    if (auto err = read_floats(f, 4, v); !err.empty()) return "expected a colour [r, g, b] or [r, g, b, a]";
    out = Color{f[0], f[1], f[2], f[3]};
    return {};
}

std::string FieldCodec<ObjectRef>::read(ObjectRef& out, const Value& v, LoadContext& ctx) {
    if (v.is_null()) {
        out.reset();
        return {};
    }
    if (!v.is_string()) return expected("an object path (string) or null", v);
    SceneObject* o = ctx.resolve_object(v.as_string());
    // A path that resolves to nothing is an error, not an empty reference, and leaves the field as
    // it was.
    if (!o) return fmt::format("reference to nothing: no object \"{}\"", v.as_string());
    out.reset(o);
    return {};
}

std::string read_fields(void* owner, const std::vector<FieldInfo>& fields, const Value& v, LoadContext& ctx,
                        const char* what) {
    if (!v.is_object()) return expected(what, v);
    // The data drives the loop, so fields it leaves out keep their current values. Fields read
    // before an error stay changed.
    for (auto& [key, value] : v.as_object()) {
        const FieldInfo* f = nullptr;
        for (auto& fi : fields)
            if (fi.name == key) f = &fi;
        if (!f) return fmt::format("unknown field \"{}\"", key);
        // Prefixing the key at each level builds messages such as "entries: [2]: value: expected a
        // whole number, got 1.5".
        if (auto err = f->read(owner, value, ctx); !err.empty()) return fmt::format("{}: {}", key, err);
    }
    return {};
}

}  // namespace si
