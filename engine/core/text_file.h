#pragma once
// Reading a whole content file, with an error that names it.

#include <filesystem>
#include <optional>
#include <string>

namespace si {

// The file's bytes; nullopt and "<file>: cannot read the file" when it cannot be opened.
std::optional<std::string> read_text_file(const std::filesystem::path& file, std::string* error);

}  // namespace si
