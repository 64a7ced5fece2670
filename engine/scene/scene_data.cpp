/*
 * Reads JSON text into the engine's own Value tree. Text passes json_text_fault first, then the
 * parser, then a recursive conversion whose stack use grows with the nesting of the input. Bad
 * text gives nullopt and, if the caller passed an error pointer, a message that starts with the
 * source.
 */
#include "engine/scene/scene_data.h"

#include <fmt/format.h>

#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "engine/core/json_limits.h"
#include "engine/core/text_file.h"

namespace si {

namespace {
Value to_value(const nlohmann::ordered_json& j) {
    switch (j.type()) {
        case nlohmann::json::value_t::null:
            return Value();
        case nlohmann::json::value_t::boolean:
            return Value(j.get<bool>());
        case nlohmann::json::value_t::number_integer:
        case nlohmann::json::value_t::number_unsigned:
        case nlohmann::json::value_t::number_float:
            // Integers become doubles too, so whole numbers beyond 2^53 can lose digits:
            // 9007199254740993 turns into 9007199254740992.
            return Value(j.get<double>());
        case nlohmann::json::value_t::string:
            return Value(j.get<std::string>());
        case nlohmann::json::value_t::array: {
            Value::Array a;
            a.reserve(j.size());
            for (auto& e : j) a.push_back(to_value(e));
            return Value(std::move(a));
        }
        case nlohmann::json::value_t::object: {
            Value::Object o;
            o.reserve(j.size());
            // ordered_json lists the keys in file order, and this loop keeps that order in the
            // Value.
            for (auto& [k, v] : j.items()) o.emplace_back(k, to_value(v));
            return Value(std::move(o));
        }
        default:
            return Value();
    }
}

}  // namespace

std::optional<Value> parse_json(std::string_view text, std::string_view source, std::string* error) {
    if (auto fault = json_text_fault(text); !fault.empty()) {
        if (error) *error = fmt::format("{}: {}", source, fault);
        return std::nullopt;
    }
    try {
        auto j = nlohmann::ordered_json::parse(text.begin(), text.end());
        return to_value(j);
    } catch (const nlohmann::json::parse_error& e) {
        if (error) {
            std::string what = e.what();
            // nlohmann's text is "[json.exception.parse_error.101] parse error at line 3, column 5: ..."
            auto colon = what.find(": ", what.find("parse error"));
            // Keeps what follows the colon and space in that example. The line is worked out from
            // the byte position instead, which the parser counts from 1, hence the step back by
            // one unless it is 0.
            std::string detail = colon == std::string::npos ? what : what.substr(colon + 2);
            *error = fmt::format("{}: line {}: bad JSON: {}", source,
                                 json_line_of(text, e.byte ? e.byte - 1 : 0), detail);
        }
        return std::nullopt;
    } catch (const nlohmann::json::exception&) {
        // A number too large for a double (1e400) is the one other fault the reader reports.
        if (error) *error = fmt::format("{}: bad JSON: a number out of range", source);
        return std::nullopt;
    }
}

std::optional<Value> read_json_file(const std::filesystem::path& file, std::string* error) {
    auto text = read_text_file(file, error);
    if (!text) return std::nullopt;
    return parse_json(*text, file.string(), error);
}

}  // namespace si
