/*
 * Answers lookups on described component types: the kind of value an argument holds, the field,
 * operation or routine with a given name, and the type behind a name or a C++ type. A TypeInfo
 * walks its own vectors, while the registry owns the descriptions and keeps two maps into them. A
 * search by name or type that finds nothing returns nullptr.
 */
#include "engine/scene/type_info.h"

#include <algorithm>
#include <cassert>

namespace si {

const char* arg_kind_name(ArgKind k) {
    switch (k) {
        case ArgKind::None:
            return "none";
        case ArgKind::Int:
            return "int";
        case ArgKind::Float:
            return "float";
        case ArgKind::String:
            return "string";
        case ArgKind::Bool:
            return "bool";
        case ArgKind::Object:
            return "object";
    }
    return "none";
}

// The cases are positions in Arg's list of alternatives: 0, the empty std::monostate, falls to
// None, and 4 is bool. Reordering Arg changes the answers without a compile error.
ArgKind arg_kind_of(const Arg& a) {
    switch (a.index()) {
        case 1:
            return ArgKind::Int;
        case 2:
            return ArgKind::Float;
        case 3:
            return ArgKind::String;
        case 4:
            return ArgKind::Bool;
        case 5:
            return ArgKind::Object;
        default:
            return ArgKind::None;
    }
}

const FieldInfo* TypeInfo::field(std::string_view n) const {
    for (auto& f : fields)
        if (f.name == n) return &f;
    return nullptr;
}
const OperationInfo* TypeInfo::operation(std::string_view n) const {
    for (auto& o : operations)
        if (o.name == n) return &o;
    return nullptr;
}
const RoutineInfo* TypeInfo::routine(std::string_view n) const {
    for (auto& r : routines)
        if (r.name == n) return &r;
    return nullptr;
}

TypeRegistry& TypeRegistry::global() {
    static TypeRegistry registry;
    return registry;
}

// The maps are filled before the move, which leaves info empty. Their plain pointers survive
// growth of types_, since only the unique_ptr moves.
void TypeRegistry::insert(std::unique_ptr<TypeInfo> info) {
    assert(!by_name_.count(info->name) && "two component types share a name");
    by_name_[info->name] = info.get();
    by_type_[info->type] = info.get();
    types_.push_back(std::move(info));
}

const TypeInfo* TypeRegistry::find(std::string_view name) const {
    auto it = by_name_.find(std::string(name));
    return it == by_name_.end() ? nullptr : it->second;
}

const TypeInfo* TypeRegistry::find(std::type_index t) const {
    auto it = by_type_.find(t);
    return it == by_type_.end() ? nullptr : it->second;
}

std::vector<const TypeInfo*> TypeRegistry::all() const {
    std::vector<const TypeInfo*> out;
    for (auto& t : types_) out.push_back(t.get());
    std::sort(out.begin(), out.end(), [](auto* a, auto* b) { return a->name < b->name; });
    return out;
}

}  // namespace si
