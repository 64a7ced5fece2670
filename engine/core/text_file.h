#pragma once
// Reading a whole content file, with an error that names it.

#include <filesystem>
#include <optional>
#include <string>

namespace si {

// Content files are small; anything larger is taken for a wrong path rather than read into memory.
inline constexpr long long kMaxTextFileBytes = 64LL << 20;

// The file's bytes; nullopt and "<file>: <why>" when it cannot be opened, is no regular file (a
// device, a FIFO, a folder) or is larger than kMaxTextFileBytes.
[[nodiscard]] std::optional<std::string> read_text_file(const std::filesystem::path& file,
                                                        std::string* error);

}  // namespace si
