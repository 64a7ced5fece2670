#include "engine/core/text_file.h"

#include <fmt/format.h>

#include <fstream>
#include <sstream>

namespace si {

std::optional<std::string> read_text_file(const std::filesystem::path& file, std::string* error) {
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        if (error) *error = fmt::format("{}: cannot read the file", file.string());
        return std::nullopt;
    }
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

}  // namespace si
