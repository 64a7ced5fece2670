#pragma once
// Describing a component type once:
//
//   void Mover::describe(TypeBuilder<Mover>& t) {
//       t.field("speed", &Mover::speed);          // editor-set field (default: the member's initialiser)
//       t.field("laps", &Mover::laps, at_least(1)); // with the constraint its value must meet
//       t.required("path", &Mover::path);         // a reference the scene data must set
//       t.field("target", &Mover::target);        // ObjectRef or Ref<SomeComponent>
//       t.operation("Go", &Mover::Go);            // no argument, or one int/float/string/bool/object
//       t.routine("Patrol", &Mover::Patrol);      // Routine Patrol() or Routine Patrol(int)
//   }
//   TypeRegistry::global().add<Mover>();
//
// A field, operation or routine carries a one-line description for the type reference
// (`silent-isle types`); every registered one must have one:
//       t.field("speed", &Mover::speed).about("metres per second along the path");
//
// Field values are decoded by FieldCodec<T>; add a specialisation for a new field type. A codec has
//   read(T&, const Value&, LoadContext&) -> error text, remap(T&, const CloneMap&),
//   write(const T&) -> Value (the value as scene data would give it; inspections and defaults),
//   type_name() -> "float", "list of string", ... (the type reference).

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include "engine/core/value.h"
#include "engine/math/math.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/type_info.h"

namespace si {

std::string expected(const char* what, const Value& got);

template <typename T, typename = void>
struct FieldCodec;  // read, remap, write, type_name: see above

// Where an object or a component lives, for written references: its path, or null when empty.
Value object_path_value(const SceneObject* object);

// Enums are named in scene data: SI_ENUM_NAMES(MyEnum, "First", "Second") next to the enum
// (values 0, 1, ... in that order). The index of a name is taken too; other numbers are refused.
#define SI_ENUM_NAMES(E, ...)                                  \
    [[maybe_unused]] inline constexpr auto si_enum_names(E*) { \
        return std::to_array<std::string_view>({__VA_ARGS__}); \
    }

template <typename E>
concept NamedEnum = std::is_enum_v<E> && requires(E* e) {
    si_enum_names(e);
};

// An enumeration whose numbers go past its names (a number with no enumerator of its own):
// SI_ENUM_NUMBERS(MyEnum, 10) takes the numbers 0 to 9.
#define SI_ENUM_NUMBERS(E, count)                                       \
    [[maybe_unused]] inline constexpr size_t si_enum_number_count(E*) { \
        return count;                                                   \
    }

template <typename E>
constexpr size_t enum_number_count() {
    if constexpr (requires(E * e) { si_enum_number_count(e); })
        return si_enum_number_count(static_cast<E*>(nullptr));
    else
        return si_enum_names(static_cast<E*>(nullptr)).size();
}

template <typename E>
std::string_view enum_name(E value) {
    if constexpr (NamedEnum<E>) {
        auto names = si_enum_names(static_cast<E*>(nullptr));
        auto i = size_t(value);
        if (i < names.size()) return names[i];
    }
    return "?";
}

template <>
struct FieldCodec<bool> {
    static std::string read(bool& out, const Value& v, LoadContext&) {
        if (!v.is_bool()) return expected("boolean", v);
        out = v.as_bool();
        return {};
    }
    static void remap(bool&, const CloneMap&) {}
    static Value write(bool b) { return Value(b); }
    static std::string type_name() { return "bool"; }
};

// Numbers outside what the member can hold are refused: converting them would be undefined.
std::string number_fits(double d, double lowest, double highest, bool integral);

template <typename N>
struct FieldCodec<N, std::enable_if_t<std::is_arithmetic_v<N> && !std::is_same_v<N, bool>>> {
    static std::string read(N& out, const Value& v, LoadContext&) {
        if (!v.is_number()) return expected("number", v);
        double d = v.as_number();
        if (auto err = number_fits(d, double(std::numeric_limits<N>::lowest()),
                                   double(std::numeric_limits<N>::max()), std::is_integral_v<N>);
            !err.empty())
            return err;
        out = N(d);
        return {};
    }
    static void remap(N&, const CloneMap&) {}
    static Value write(N n) { return Value(double(n)); }
    static std::string type_name() { return std::is_integral_v<N> ? "int" : "float"; }
};

// An enum field is written by name; a number is taken only when it is the index of a name.
template <typename E>
struct FieldCodec<E, std::enable_if_t<std::is_enum_v<E>>> {
    static_assert(NamedEnum<E>, "an enum field needs SI_ENUM_NAMES next to its enum");
    static std::string read(E& out, const Value& v, LoadContext&) {
        auto names = si_enum_names(static_cast<E*>(nullptr));
        std::string list;
        for (auto n : names) list += fmt::format("{}\"{}\"", list.empty() ? "" : ", ", n);
        if (v.is_number()) {
            double d = v.as_number();
            constexpr size_t count = enum_number_count<E>();
            if (!(d >= 0 && d < double(count)) || d != std::floor(d))
                return fmt::format("{} is not one of the values 0 to {} ({})", d, count - 1, list);
            out = E(int(d));
            return {};
        }
        if (v.is_string()) {
            for (size_t i = 0; i < names.size(); ++i)
                if (names[i] == v.as_string()) {
                    out = E(i);
                    return {};
                }
            return fmt::format("unknown value \"{}\" (one of {})", v.as_string(), list);
        }
        return expected("enum name or number", v);
    }
    static void remap(E&, const CloneMap&) {}
    static Value write(E e) {
        auto names = si_enum_names(static_cast<E*>(nullptr));
        auto i = size_t(e);
        return i < names.size() ? Value(std::string(names[i])) : Value(double(i));
    }
    static std::string type_name() {
        std::string list;
        for (auto n : si_enum_names(static_cast<E*>(nullptr)))
            list += fmt::format("{}{}", list.empty() ? "" : " / ", n);
        return list;
    }
};

template <>
struct FieldCodec<std::string> {
    static std::string read(std::string& out, const Value& v, LoadContext&) {
        if (!v.is_string()) return expected("string", v);
        out = v.as_string();
        return {};
    }
    static void remap(std::string&, const CloneMap&) {}
    static Value write(const std::string& text) { return Value(text); }
    static std::string type_name() { return "string"; }
};

std::string read_floats(float* out, int n, const Value& v);  // [x, y, ...] of exactly n numbers
Value write_floats(const float* in, int n);

template <>
struct FieldCodec<Vec2> {
    static std::string read(Vec2& out, const Value& v, LoadContext&) { return read_floats(&out.x, 2, v); }
    static void remap(Vec2&, const CloneMap&) {}
    static Value write(const Vec2& v) { return write_floats(&v.x, 2); }
    static std::string type_name() { return "vector of 2 numbers"; }
};
template <>
struct FieldCodec<Vec3> {
    static std::string read(Vec3& out, const Value& v, LoadContext&) { return read_floats(&out.x, 3, v); }
    static void remap(Vec3&, const CloneMap&) {}
    static Value write(const Vec3& v) { return write_floats(&v.x, 3); }
    static std::string type_name() { return "vector of 3 numbers"; }
};
template <>
struct FieldCodec<Vec4> {
    static std::string read(Vec4& out, const Value& v, LoadContext&) { return read_floats(&out.x, 4, v); }
    static void remap(Vec4&, const CloneMap&) {}
    static Value write(const Vec4& v) { return write_floats(&v.x, 4); }
    static std::string type_name() { return "vector of 4 numbers"; }
};
// Rotations are written as Euler angles in degrees.
template <>
struct FieldCodec<Quat> {
    static std::string read(Quat& out, const Value& v, LoadContext&);
    static void remap(Quat&, const CloneMap&) {}
    static Value write(const Quat& q);
    static std::string type_name() { return "rotation (Euler angles in degrees)"; }
};
// Colours: [r, g, b], [r, g, b, a] (0 to 1) or "#RRGGBB" / "#RRGGBBAA".
template <>
struct FieldCodec<Color> {
    static std::string read(Color& out, const Value& v, LoadContext&);
    static void remap(Color&, const CloneMap&) {}
    static Value write(const Color& c) { return write_floats(&c.r, 4); }
    static std::string type_name() { return "colour"; }
};

// A path to an object in the same scene or template, or null.
template <>
struct FieldCodec<ObjectRef> {
    static std::string read(ObjectRef& out, const Value& v, LoadContext& ctx);
    static void remap(ObjectRef& r, const CloneMap& m) { r.reset(m.map(r.get())); }
    static Value write(const ObjectRef& r) { return object_path_value(r.get()); }
    static std::string type_name() { return "object"; }
};

// A component reference is written as the path of the object that carries it.
template <typename T>
struct FieldCodec<Ref<T>, std::enable_if_t<std::is_base_of_v<Component, T>>> {
    static std::string read(Ref<T>& out, const Value& v, LoadContext& ctx) {
        ObjectRef obj;
        if (auto err = FieldCodec<ObjectRef>::read(obj, v, ctx); !err.empty()) return err;
        if (!obj) {
            out.reset();
            return {};
        }
        T* c = obj->template get_component<T>();
        if (!c) return fmt::format("object \"{}\" has no {} component", v.as_string(), type_label<T>());
        out.reset(c);
        return {};
    }
    static void remap(Ref<T>& r, const CloneMap& m) { r.reset(m.map(r.get())); }
    static Value write(const Ref<T>& r) { return object_path_value(r ? &r->object() : nullptr); }
    static std::string type_name() { return fmt::format("{} (the object that carries it)", type_label<T>()); }
    template <typename U>
    static std::string type_label() {
        auto* info = TypeRegistry::global().find(std::type_index(typeid(U)));
        return info ? info->name : "such";
    }
};

template <typename T>
struct FieldCodec<std::vector<T>> {
    static std::string read(std::vector<T>& out, const Value& v, LoadContext& ctx) {
        if (!v.is_array()) return expected("array", v);
        std::vector<T> items(v.as_array().size());
        for (size_t i = 0; i < items.size(); ++i) {
            if (auto err = FieldCodec<T>::read(items[i], v.as_array()[i], ctx); !err.empty())
                return fmt::format("[{}]: {}", i, err);
        }
        out = std::move(items);
        return {};
    }
    static void remap(std::vector<T>& items, const CloneMap& m) {
        for (auto& item : items) FieldCodec<T>::remap(item, m);
    }
    static Value write(const std::vector<T>& items) {
        Value::Array a;
        for (const auto& item : items) a.push_back(FieldCodec<T>::write(item));
        return Value(std::move(a));
    }
    static std::string type_name() { return "list of " + FieldCodec<T>::type_name(); }
};

// Plain records (a struct of fields inside a component) describe themselves like components:
//   struct Entry { std::string key; int value = 0;
//                  static void describe(RecordBuilder<Entry>& r) { r.field("key", &Entry::key); ... } };
template <typename S>
class RecordBuilder;

template <typename S>
concept DescribedRecord = requires(RecordBuilder<S>& b) {
    S::describe(b);
};

template <typename S>
struct RecordInfo {
    std::vector<FieldInfo> fields;
    static const RecordInfo& get();
};

std::string read_fields(void* owner, const std::vector<FieldInfo>& fields, const Value& v, LoadContext& ctx,
                        const char* what);
Value write_fields(const void* owner, const std::vector<FieldInfo>& fields);
std::string record_type_name(const std::vector<FieldInfo>& fields);

template <typename S>
struct FieldCodec<S, std::enable_if_t<DescribedRecord<S>>> {
    static std::string read(S& out, const Value& v, LoadContext& ctx) {
        return read_fields(&out, RecordInfo<S>::get().fields, v, ctx, "record");
    }
    static void remap(S& s, const CloneMap& m) {
        for (auto& f : RecordInfo<S>::get().fields) f.copy(&s, &s, m);
    }
    static Value write(const S& s) { return write_fields(&s, RecordInfo<S>::get().fields); }
    static std::string type_name() { return record_type_name(RecordInfo<S>::get().fields); }
};

template <typename T>
constexpr bool field_codec_exists = requires(T& t, const Value& v, LoadContext& c) {
    FieldCodec<T>::read(t, v, c);
};

template <typename Owner, typename T>
FieldInfo make_field(std::string name, T Owner::*member, FieldRule rule = {}) {
    static_assert(field_codec_exists<T>, "no FieldCodec for this field type");
    FieldInfo f;
    f.name = std::move(name);
    f.rule = rule;
    f.read = [member, rule](void* owner, const Value& v, LoadContext& ctx) {
        if (!rule.empty())
            if (auto err = rule.check(v); !err.empty()) return err;
        return FieldCodec<T>::read(static_cast<Owner*>(owner)->*member, v, ctx);
    };
    f.copy = [member](void* dst, const void* src, const CloneMap& m) {
        auto& d = static_cast<Owner*>(dst)->*member;
        if (dst != src) d = static_cast<const Owner*>(src)->*member;
        FieldCodec<T>::remap(d, m);
    };
    f.write = [member](const void* owner) {
        return FieldCodec<T>::write(static_cast<const Owner*>(owner)->*member);
    };
    f.type_name = [] { return FieldCodec<T>::type_name(); };
    return f;
}

template <typename S>
class RecordBuilder {
public:
    template <typename T>
    RecordBuilder& field(std::string name, T S::*member, FieldRule rule = {}) {
        fields.push_back(make_field<S, T>(std::move(name), member, rule));
        return *this;
    }
    // The one-line description of the field added last.
    RecordBuilder& about(std::string text) {
        if (!fields.empty()) fields.back().description = std::move(text);
        return *this;
    }
    std::vector<FieldInfo> fields;
};

template <typename S>
const RecordInfo<S>& RecordInfo<S>::get() {
    static const RecordInfo info = [] {
        RecordBuilder<S> b;
        S::describe(b);
        RecordInfo r;
        r.fields = std::move(b.fields);
        return r;
    }();
    return info;
}

// Arguments of operations and routines.
template <typename A>
constexpr ArgKind arg_kind_for() {
    using D = std::decay_t<A>;
    if constexpr (std::is_same_v<D, bool>)
        return ArgKind::Bool;
    else if constexpr (std::is_integral_v<D> || std::is_enum_v<D>)
        return ArgKind::Int;
    else if constexpr (std::is_floating_point_v<D>)
        return ArgKind::Float;
    else if constexpr (std::is_same_v<D, std::string> || std::is_same_v<D, std::string_view>)
        return ArgKind::String;
    else if constexpr (std::is_same_v<D, SceneObject*> || std::is_same_v<D, ObjectRef>)
        return ArgKind::Object;
    else
        static_assert(sizeof(A) == 0,
                      "operations take no argument or one int, float, string, bool or object");
}

template <typename A>
std::decay_t<A> arg_as(const Arg& a) {
    using D = std::decay_t<A>;
    if constexpr (std::is_same_v<D, bool>)
        return std::holds_alternative<bool>(a) ? std::get<bool>(a) : false;
    else if constexpr (std::is_integral_v<D> || std::is_enum_v<D>) {
        if (auto* i = std::get_if<int>(&a)) return D(*i);
        // A float argument for a whole-number parameter: cut towards zero, held inside int's range
        // (an out-of-range conversion would be undefined).
        if (auto* f = std::get_if<float>(&a))
            return std::isnan(*f) ? D{}
                                  : D(int(std::clamp(double(*f), double(INT32_MIN), double(INT32_MAX))));
        return D{};
    } else if constexpr (std::is_floating_point_v<D>) {
        if (auto* f = std::get_if<float>(&a)) return D(*f);
        if (auto* i = std::get_if<int>(&a)) return D(*i);
        return D{};
    } else if constexpr (std::is_same_v<D, std::string> || std::is_same_v<D, std::string_view>) {
        static const std::string empty;
        return std::holds_alternative<std::string>(a) ? D(std::get<std::string>(a)) : D(empty);
    } else if constexpr (std::is_same_v<D, SceneObject*>) {
        return std::holds_alternative<ObjectRef>(a) ? std::get<ObjectRef>(a).get() : nullptr;
    } else if constexpr (std::is_same_v<D, ObjectRef>) {
        return std::holds_alternative<ObjectRef>(a) ? std::get<ObjectRef>(a) : ObjectRef();
    }
}

template <typename T>
class TypeBuilder {
public:
    explicit TypeBuilder(TypeInfo& info) : info_(info) {}

    template <typename F>
    TypeBuilder& field(std::string name, F T::*member, FieldRule rule = {}) {
        info_.fields.push_back(make_field<T, F>(std::move(name), member, rule));
        last_ = Added::Field;
        return *this;
    }

    // A field that the component inherits from a plain (non-component) base struct.
    template <typename F, typename B>
    requires(std::is_base_of_v<B, T> && !std::is_same_v<B, T> &&
             !std::is_base_of_v<Component, B>) TypeBuilder& field(std::string name, F B::*member,
                                                                  FieldRule rule = {}) {
        return field(std::move(name), static_cast<F T::*>(member), rule);
    }

    // A reference the component cannot work without: a scene or template that leaves it empty is
    // refused at load with the object path and the field, instead of failing when first used.
    template <typename F>
    TypeBuilder& required(std::string name, F T::*member) {
        FieldInfo f = make_field<T, F>(std::move(name), member);
        f.is_set = [member](const void* owner) { return bool(static_cast<const T*>(owner)->*member); };
        info_.fields.push_back(std::move(f));
        last_ = Added::Field;
        return *this;
    }

    // The one-line description of the field, operation or routine added last.
    TypeBuilder& about(std::string text) {
        switch (last_) {
            case Added::Field:
                info_.fields.back().description = std::move(text);
                break;
            case Added::Operation:
                info_.operations.back().description = std::move(text);
                break;
            case Added::Routine:
                info_.routines.back().description = std::move(text);
                break;
            case Added::Nothing:
                break;
        }
        return *this;
    }

    // An operation of the class rather than of one component (the level state's): a message sent
    // to any object carrying the component runs it.
    TypeBuilder& operation(std::string name, void (*fn)()) {
        info_.operations.push_back(
            {std::move(name), ArgKind::None, [fn](Component&, const Arg&) { fn(); }, ""});
        last_ = Added::Operation;
        return *this;
    }
    template <typename A>
    TypeBuilder& operation(std::string name, void (*fn)(A)) {
        info_.operations.push_back(
            {std::move(name), arg_kind_for<A>(), [fn](Component&, const Arg& a) { fn(arg_as<A>(a)); }, ""});
        last_ = Added::Operation;
        return *this;
    }

    template <typename C>
    TypeBuilder& operation(std::string name, void (C::*fn)()) {
        info_.operations.push_back({std::move(name), ArgKind::None,
                                    [fn](Component& c, const Arg&) { (static_cast<T&>(c).*fn)(); }, ""});
        last_ = Added::Operation;
        return *this;
    }
    template <typename C, typename A>
    TypeBuilder& operation(std::string name, void (C::*fn)(A)) {
        info_.operations.push_back(
            {std::move(name), arg_kind_for<A>(),
             [fn](Component& c, const Arg& a) { (static_cast<T&>(c).*fn)(arg_as<A>(a)); }, ""});
        last_ = Added::Operation;
        return *this;
    }

    template <typename C>
    TypeBuilder& routine(std::string name, Routine (C::*fn)()) {
        info_.routines.push_back({std::move(name), ArgKind::None,
                                  [fn](Component& c, const Arg&) { return (static_cast<T&>(c).*fn)(); }, ""});
        last_ = Added::Routine;
        return *this;
    }
    template <typename C, typename A>
    TypeBuilder& routine(std::string name, Routine (C::*fn)(A)) {
        info_.routines.push_back(
            {std::move(name), arg_kind_for<A>(),
             [fn](Component& c, const Arg& a) { return (static_cast<T&>(c).*fn)(arg_as<A>(a)); }, ""});
        last_ = Added::Routine;
        return *this;
    }

    // Takes every field, operation and routine of a described base type.
    template <typename B>
    TypeBuilder& inherit() {
        static_assert(std::is_base_of_v<B, T>);
        const TypeInfo& base = TypeRegistry::global().of<B>();
        // Field accessors take the owner as the type that described them: convert T* to B*.
        for (const FieldInfo& f : base.fields) {
            FieldInfo g = f;
            g.read = [r = f.read](void* owner, const Value& v, LoadContext& ctx) {
                return r(static_cast<B*>(static_cast<T*>(owner)), v, ctx);
            };
            g.copy = [c = f.copy](void* dst, const void* src, const CloneMap& m) {
                c(static_cast<B*>(static_cast<T*>(dst)), static_cast<const B*>(static_cast<const T*>(src)),
                  m);
            };
            g.write = [w = f.write](const void* owner) {
                return w(static_cast<const B*>(static_cast<const T*>(owner)));
            };
            if (f.is_set)
                g.is_set = [s = f.is_set](const void* owner) {
                    return s(static_cast<const B*>(static_cast<const T*>(owner)));
                };
            info_.fields.push_back(std::move(g));
        }
        info_.operations.insert(info_.operations.end(), base.operations.begin(), base.operations.end());
        info_.routines.insert(info_.routines.end(), base.routines.begin(), base.routines.end());
        info_.bases.push_back(base.type);
        info_.bases.insert(info_.bases.end(), base.bases.begin(), base.bases.end());
        last_ = Added::Nothing;
        return *this;
    }

private:
    TypeInfo& info_;
    enum class Added { Nothing, Field, Operation, Routine };
    Added last_ = Added::Nothing;  // what about() describes
};

template <typename T>
uint32_t overridden_hooks() {
    uint32_t h = 0;
    if (!std::is_same_v<decltype(&T::on_frame), decltype(&Component::on_frame)>) h |= kHookFrame;
    if (!std::is_same_v<decltype(&T::on_physics_step), decltype(&Component::on_physics_step)>)
        h |= kHookPhysicsStep;
    if (!std::is_same_v<decltype(&T::on_after_frame), decltype(&Component::on_after_frame)>)
        h |= kHookAfterFrame;
    if (!std::is_same_v<decltype(&T::on_gui), decltype(&Component::on_gui)>) h |= kHookGui;
    if (!std::is_same_v<decltype(&T::on_first_frame), decltype(&Component::on_first_frame)>)
        h |= kHookFirstFrame;
    return h;
}

// Component types name themselves: static constexpr const char* kTypeName = "Mover";
template <typename T>
const TypeInfo& TypeRegistry::add() {
    if (auto* existing = find(std::type_index(typeid(T)))) return *existing;
    auto info = std::make_unique<TypeInfo>();
    info->name = T::kTypeName;
    info->type = typeid(T);
    if constexpr (!std::is_abstract_v<T>) info->create = [] { return std::make_unique<T>(); };
    info->cast_to_self = [](Component* c) -> void* { return static_cast<T*>(c); };
    info->hooks = overridden_hooks<T>();
    TypeBuilder<T> b(*info);
    if constexpr (requires { T::describe(b); }) T::describe(b);
    TypeInfo& ref = *info;
    insert(std::move(info));
    return ref;
}

template <typename T>
const TypeInfo& TypeRegistry::of() const {
    const TypeInfo* t = find(std::type_index(typeid(T)));
    if (!t) t = &const_cast<TypeRegistry*>(this)->add<T>();
    return *t;
}

}  // namespace si
