#pragma once
// Reading JSON content files into Values, with errors that name the file and the line.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "engine/core/value.h"

namespace si {

[[nodiscard]] std::optional<Value> parse_json(std::string_view text, std::string_view source,
                                              std::string* error);
[[nodiscard]] std::optional<Value> read_json_file(const std::filesystem::path& file, std::string* error);

}  // namespace si
