#pragma once
// Checks made on JSON text before the JSON library reads it. The library recurses once per
// nesting level (and so do our readers), and it stops at a NUL byte as if the text ended there:
// a damaged or hostile file must be refused with a message instead.

#include <string>
#include <string_view>

namespace si {

// Deeper than any scene, template or script needs (an object in a scene is two levels).
inline constexpr int kMaxJsonDepth = 256;

// "" when the text may be parsed; else "line N: ..." (nesting deeper than kMaxJsonDepth, or a NUL byte).
std::string json_text_fault(std::string_view text);

// The line (from 1) of a byte offset, for messages.
int json_line_of(std::string_view text, size_t byte);

}  // namespace si
