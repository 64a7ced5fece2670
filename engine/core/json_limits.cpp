/*
 * Scans JSON text once before parsing and reports the first nesting excess it meets as a message
 * with a line number. Brackets are only counted, not matched, so malformed JSON can still come
 * back with no fault.
 */
#include "engine/core/json_limits.h"

#include <fmt/format.h>

namespace si {

int json_line_of(std::string_view text, size_t byte) {
    int line = 1;
    for (size_t i = 0; i < byte && i < text.size(); ++i) line += text[i] == '\n';
    return line;
}

std::string json_text_fault(std::string_view text) {
    int depth = 0;
    bool in_string = false;
    for (size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (c == '\0') return fmt::format("line {}: bad JSON: a NUL byte", json_line_of(text, i));
        if (in_string) {
            if (c == '\\')
                ++i;
            else if (c == '"')
                in_string = false;
            continue;
        }
        if (c == '"')
            in_string = true;
        else if (c == '[' || c == '{') {
            // An opener at depth 256 makes 257 and is refused.
            if (++depth > kMaxJsonDepth)
                return fmt::format("line {}: bad JSON: nested more than {} levels deep",
                                   json_line_of(text, i), kMaxJsonDepth);
        } else if (c == ']' || c == '}') {
            --depth;
        }
    }
    return {};
}

}  // namespace si
