#pragma once
// The one description of a component type: its editor-set fields, named operations and routines.
// Scene loading, template copies, messages sent by name, UI buttons, animation events and the
// validator all read it; nothing keeps a second list of fields.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <typeindex>
#include <unordered_map>
#include <variant>
#include <vector>

#include "engine/core/ref.h"
#include "engine/core/value.h"
#include "engine/scene/field_rule.h"
#include "engine/scene/routine.h"

namespace si {

class Component;
class SceneObject;
class AssetStore;

// The one optional argument of an operation, routine or message.
enum class ArgKind { None, Int, Float, String, Bool, Object };
using Arg = std::variant<std::monostate, int, float, std::string, bool, Ref<SceneObject>>;
const char* arg_kind_name(ArgKind k);
ArgKind arg_kind_of(const Arg& a);

// Resolves what field values point at while a scene or template is read.
class LoadContext {
public:
    virtual ~LoadContext() = default;
    // An object path inside the scene or template being read ("Canvas/Btn_Start"); nullptr if none.
    virtual SceneObject* resolve_object(std::string_view path) = 0;
    virtual AssetStore& assets() = 0;
};

// Where the copies of a template's objects and components are, so references inside it follow.
struct CloneMap {
    std::unordered_map<const void*, void*> targets;  // original object or component -> its copy
    template <typename T>
    T* map(T* original) const {
        auto it = targets.find(static_cast<const void*>(original));
        return it == targets.end() ? original : static_cast<T*>(it->second);
    }
};

struct FieldInfo {
    std::string name;
    // "float", "list of string", "Image (the object that carries it)"; asked when needed, since a
    // referenced type may be registered after the one that names it.
    std::function<std::string()> type_name;
    // Returns an error text ("expected number, got string"); empty when the value was taken.
    std::function<std::string(void* owner, const Value& v, LoadContext& ctx)> read;
    std::function<void(void* dst, const void* src, const CloneMap& map)> copy;
    // The value as scene data would give it (object references as paths), for inspections.
    std::function<Value(const void* owner)> write;
    // One line for the type reference; empty where nobody wrote one.
    std::string description;
    // Set for a reference the scene data must fill: the loader refuses the scene when it is empty.
    std::function<bool(const void* owner)> is_set;
    // The range, whole-number or non-empty constraint the value in the scene data must meet.
    FieldRule rule;
};

struct OperationInfo {
    std::string name;
    ArgKind arg = ArgKind::None;
    std::function<void(Component&, const Arg&)> invoke;
    // One line for the type reference: what sending it does.
    std::string description;
};

struct RoutineInfo {
    std::string name;
    ArgKind arg = ArgKind::None;
    std::function<Routine(Component&, const Arg&)> make;
    // One line for the type reference: what the routine does while it runs.
    std::string description;
};

// Which lifecycle calls a type overrides; the world calls only those.
enum Hook : uint32_t {
    kHookFrame = 1 << 0,
    kHookPhysicsStep = 1 << 1,
    kHookAfterFrame = 1 << 2,
    kHookGui = 1 << 3,
    kHookFirstFrame = 1 << 4,
};

struct TypeInfo {
    std::string name;
    std::type_index type = typeid(void);
    std::function<std::unique_ptr<Component>()> create;
    std::function<void*(Component*)> cast_to_self;  // Component* -> T* as void*
    uint32_t hooks = 0;
    std::vector<FieldInfo> fields;
    std::vector<OperationInfo> operations;
    std::vector<RoutineInfo> routines;
    std::vector<std::type_index> bases;  // described component types this one derives from

    const FieldInfo* field(std::string_view n) const;
    const OperationInfo* operation(std::string_view n) const;
    const RoutineInfo* routine(std::string_view n) const;
};

class TypeRegistry {
public:
    // Types are code: one registry for the process, filled before the first world runs.
    static TypeRegistry& global();

    template <typename T>
    const TypeInfo& add();
    const TypeInfo* find(std::string_view name) const;
    const TypeInfo* find(std::type_index t) const;
    template <typename T>
    const TypeInfo& of() const;
    std::vector<const TypeInfo*> all() const;

private:
    void insert(std::unique_ptr<TypeInfo> info);
    std::vector<std::unique_ptr<TypeInfo>> types_;
    std::unordered_map<std::string, TypeInfo*> by_name_;
    std::unordered_map<std::type_index, TypeInfo*> by_type_;
};

}  // namespace si
