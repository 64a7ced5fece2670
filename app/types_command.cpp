/*
 * Turns the component type registry into one JSON array and prints it either as that JSON or as
 * indented text. run_types registers the game's types, describe_type builds one object per type,
 * and print_text reads those same objects back, so both outputs carry the same facts. The keys
 * written in describe_type are therefore a contract with print_text: renaming or dropping one
 * breaks the text output too. Registration has to come before the registry is walked, and a World
 * has to be alive while the defaults are read.
 */
#include "app/types_command.h"

#include <fmt/format.h>

#include <cstdio>
#include <memory>
#include <nlohmann/json.hpp>

#include "engine/core/log.h"
#include "engine/scene/component.h"
#include "engine/scene/fields.h"
#include "engine/scene/world.h"
#include "game/game_types.h"

namespace si::app {

namespace {

using Json = nlohmann::ordered_json;

Json to_json(const Value& v) {
    switch (v.kind()) {
        case Value::Kind::Null:
            return nullptr;
        case Value::Kind::Bool:
            return v.as_bool();
        case Value::Kind::Number: {
            double d = v.as_number();
            // A whole number goes out as an integer, so 3.0 prints as 3; 0.5 becomes 0 in the
            // cast, compares unequal and stays a double.
            if (d == double(int64_t(d))) return int64_t(d);
            return d;
        }
        case Value::Kind::String:
            return v.as_string();
        case Value::Kind::Array: {
            Json a = Json::array();
            for (const Value& e : v.as_array()) a.push_back(to_json(e));
            return a;
        }
        case Value::Kind::Object: {
            Json o = Json::object();
            for (const auto& [k, e] : v.as_object()) o[k] = to_json(e);
            return o;
        }
    }
    return nullptr;
}

// Joins the limits that are set: an open low of 0 with a closed high of 1 gives "above 0, at most
// 1". A rule with none gives an empty string, which print_text takes as nothing to show.
std::string rule_text(const FieldRule& r) {
    std::string out;
    auto add = [&](const std::string& part) { out += (out.empty() ? "" : ", ") + part; };
    if (r.low) add(fmt::format("{} {}", r.low_open ? "above" : "at least", *r.low));
    if (r.high) add(fmt::format("{} {}", r.high_open ? "below" : "at most", *r.high));
    if (r.whole_number) add("whole");
    if (r.not_empty) add("not empty");
    return out;
}

Json describe_type(const TypeInfo& t) {
    // Defaults are read from a fresh component (abstract types have none to read).
    std::unique_ptr<Component> fresh = t.create ? t.create() : nullptr;
    Json fields = Json::array();
    for (const FieldInfo& f : t.fields) {
        Json j;
        j["name"] = f.name;
        j["type"] = f.type_name ? f.type_name() : "";
        // The field's own writer reads the value, so it must be handed the concrete type, hence
        // the cast. An abstract type or a field without a writer gets null.
        j["default"] = fresh && f.write ? to_json(f.write(t.cast_to_self(fresh.get()))) : Json();
        // Whether is_set exists is what marks a field as required; it is not called here.
        j["required"] = bool(f.is_set);
        j["constraint"] = rule_text(f.rule);
        j["description"] = f.description;
        fields.push_back(j);
    }
    auto calls = [](const auto& list) {
        Json a = Json::array();
        for (const auto& c : list)
            a.push_back({{"name", c.name}, {"arg", arg_kind_name(c.arg)}, {"description", c.description}});
        return a;
    };
    Json bases = Json::array();
    // A base that the registry does not know is left out of the list.
    for (auto b : t.bases)
        if (const TypeInfo* bi = TypeRegistry::global().find(b)) bases.push_back(bi->name);
    // The JSON library makes an object of this list because each element is a pair that starts
    // with a string.
    return {{"name", t.name},
            {"abstract", !t.create},
            {"bases", bases},
            {"fields", fields},
            {"operations", calls(t.operations)},
            {"routines", calls(t.routines)}};
}

void print_text(const Json& types) {
    for (const Json& t : types) {
        std::printf("%s%s\n", t["name"].get<std::string>().c_str(),
                    t["abstract"].get<bool>() ? " (abstract)" : "");
        for (const Json& f : t["fields"]) {
            // dump() keeps the quotes of a string default, so an empty string shows as "" and
            // differs from null.
            std::string line = fmt::format("  {}: {} = {}", f["name"].get<std::string>(),
                                           f["type"].get<std::string>(), f["default"].dump());
            if (f["required"].get<bool>()) line += " (required)";
            if (!f["constraint"].get<std::string>().empty())
                line += " [" + f["constraint"].get<std::string>() + "]";
            if (!f["description"].get<std::string>().empty())
                line += " - " + f["description"].get<std::string>();
            std::printf("%s\n", line.c_str());
        }
        for (const char* kind : {"operations", "routines"})
            for (const Json& c : t[kind]) {
                std::string line = fmt::format("  {} {}({})", kind[0] == 'o' ? "operation" : "routine",
                                               c["name"].get<std::string>(),
                                               c["arg"] == "none" ? "" : c["arg"].get<std::string>());
                if (!c["description"].get<std::string>().empty())
                    line += " - " + c["description"].get<std::string>();
                std::printf("%s\n", line.c_str());
            }
    }
}

}  // namespace

int run_types(bool json) {
    game::register_game_types();
    current_log().set_echo(false);
    // Some components read the running world when made; a quiet one stands by for the defaults.
    World scratch;
    Json types = Json::array();
    for (const TypeInfo* t : TypeRegistry::global().all()) types.push_back(describe_type(*t));
    if (json)
        std::printf("%s\n", types.dump(2).c_str());
    else
        print_text(types);
    return 0;
}

}  // namespace si::app
