/*
 * Turns UTF-8 pages into steps that each take one UTF-16 unit, and holds the helpers the story
 * panels share for labels, object lists and fault reports. A TypedPage converts its text once,
 * when built; callers then alternate type_next with their own waits until done. Invalid bytes are
 * replaced and counted rather than ending the conversion. What has been shown is kept only in the
 * label, which each step reads, extends and writes back.
 */
#include "game/story/typing.h"

#include "engine/core/log.h"
#include "engine/scene/scene_object.h"
#include "engine/ui/text.h"

namespace game {

namespace {

constexpr char32_t kReplacement = 0xFFFD;

void put_utf16(std::u16string& out, char32_t cp) {
    if (cp < 0x10000) {
        out.push_back(char16_t(cp));
    } else {
        // What remains fits in 20 bits, ten for each half: U+1F600 leaves 0xF600, which gives
        // 0xD83D and 0xDE00.
        cp -= 0x10000;
        out.push_back(char16_t(0xD800 + (cp >> 10)));
        out.push_back(char16_t(0xDC00 + (cp & 0x3FF)));
    }
}

// The first byte carries the length and the top bits, each later byte six more: U+20AC becomes E2
// 82 AC. The code point must already be valid, as nothing is checked here.
void put_utf8(std::string& out, char32_t cp) {
    if (cp < 0x80) {
        out.push_back(char(cp));
    } else if (cp < 0x800) {
        out.push_back(char(0xC0 | (cp >> 6)));
        out.push_back(char(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
        out.push_back(char(0xE0 | (cp >> 12)));
        out.push_back(char(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(char(0x80 | (cp & 0x3F)));
    } else {
        out.push_back(char(0xF0 | (cp >> 18)));
        out.push_back(char(0x80 | ((cp >> 12) & 0x3F)));
        out.push_back(char(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(char(0x80 | (cp & 0x3F)));
    }
}

bool is_high(char16_t u) {
    return u >= 0xD800 && u <= 0xDBFF;
}
bool is_low(char16_t u) {
    return u >= 0xDC00 && u <= 0xDFFF;
}

// Decodes one sequence at s[i]; returns its length, or 0 when s[i] does not start a valid one.
size_t decode_utf8(std::string_view s, size_t i, char32_t& cp) {
    const auto b0 = uint8_t(s[i]);
    size_t len;
    char32_t min;
    if (b0 < 0x80) {
        cp = b0;
        return 1;
    } else if ((b0 & 0xE0) == 0xC0) {
        len = 2, min = 0x80, cp = b0 & 0x1F;
    } else if ((b0 & 0xF0) == 0xE0) {
        len = 3, min = 0x800, cp = b0 & 0x0F;
    } else if ((b0 & 0xF8) == 0xF0) {
        len = 4, min = 0x10000, cp = b0 & 0x07;
    } else {
        return 0;
    }
    // A sequence cut short by the end of the text is refused before its missing bytes are read.
    if (i + len > s.size()) return 0;
    for (size_t k = 1; k < len; ++k) {
        const auto b = uint8_t(s[i + k]);
        if ((b & 0xC0) != 0x80) return 0;
        cp = (cp << 6) | (b & 0x3F);
    }
    // Refuses code points written longer than needed, those above U+10FFFF and lone surrogate
    // values. C1 81, for example, decodes to 0x41, below the minimum of 0x80 for two bytes.
    if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0;
    return len;
}

}  // namespace

std::u16string utf8_to_utf16(std::string_view utf8, int* bad_bytes) {
    std::u16string out;
    // Enough for any input: a sequence yields no more units than it has bytes, and an invalid byte
    // yields one.
    out.reserve(utf8.size());
    int bad = 0;
    for (size_t i = 0; i < utf8.size();) {
        char32_t cp = 0;
        size_t len = decode_utf8(utf8, i, cp);
        if (len == 0) {
            ++bad;
            cp = kReplacement;
            // Only the offending byte is skipped, so decoding picks up at the next one: E2 82
            // followed by "A" gives two replacements and then the "A", with bad at 2.
            len = 1;
        }
        put_utf16(out, cp);
        i += len;
    }
    if (bad_bytes) *bad_bytes = bad;
    return out;
}

std::string utf16_to_utf8(std::u16string_view units) {
    std::string out;
    out.reserve(units.size());
    for (size_t i = 0; i < units.size(); ++i) {
        const char16_t u = units[i];
        if (is_high(u)) {
            if (i + 1 == units.size()) break;  // its pair is the next unit still to come
            if (is_low(units[i + 1])) {
                put_utf8(out, 0x10000 + ((char32_t(u) - 0xD800) << 10) + (char32_t(units[i + 1]) - 0xDC00));
                // Steps over the low half, which would otherwise be met again and replaced as a
                // stray.
                ++i;
                continue;
            }
            put_utf8(out, kReplacement);
        } else if (is_low(u)) {
            put_utf8(out, kReplacement);
        } else {
            put_utf8(out, u);
        }
    }
    return out;
}

TypedPage::TypedPage(std::string_view page, const si::Component& owner, std::string_view field, int index) {
    int bad = 0;
    // The page is converted into storage of its own, so the caller's string is not needed once the
    // constructor returns.
    units_ = utf8_to_utf16(page, &bad);
    if (bad > 0)
        si::log_warning("{}: page {} of {} is not valid UTF-8 ({} bad byte{}); each is typed as U+FFFD",
                        describe_owner(owner), index, field, bad, bad == 1 ? "" : "s");
}

void TypedPage::type_next(si::Text* label) {
    if (done()) return;
    // Advances even without a label, so that a caller looping until done still finishes.
    const size_t i = next_++;
    if (!label) return;
    std::string text = label->text();
    if (is_high(units_[i]) && i + 1 < units_.size() && is_low(units_[i + 1])) {
        // The first half of a pair: nothing can be shown yet, the label keeps what it has.
        label->set_text(std::move(text));
        return;
    }
    // The second half of a pair brings the whole character with it. "a" followed by U+1F600 takes
    // three steps: the "a", no visible change, then the character.
    if (is_low(units_[i]) && i > 0 && is_high(units_[i - 1])) {
        text += utf16_to_utf8(std::u16string_view(units_).substr(i - 1, 2));
    } else {
        text += utf16_to_utf8(std::u16string_view(units_).substr(i, 1));
    }
    label->set_text(std::move(text));
}

void append_to_label(si::Text* label, std::string_view tail) {
    if (label) label->set_text(label->text() + std::string(tail));
}

void clear_label(si::Text* label) {
    if (label) label->set_text("");
}

void set_list_active(const std::vector<si::ObjectRef>& list, bool active, const si::Component& owner,
                     std::string_view field, EmptyEntry empty) {
    // Any value other than Fault is passed on as Allowed.
    set_all_active(list, active, owner, field, empty == EmptyEntry::Fault ? Unset::Fault : Unset::Allowed);
}

// Returns false every time, so a check can report and fail in a single expression.
bool report_unset(const si::Component& owner, std::string_view field) {
    si::log_error("{}: {} is not set", describe_owner(owner), field);
    return false;
}

bool page_at(int index, const std::vector<std::string>& story, const si::Component& owner) {
    // A negative index is refused as well, because callers go on to index the list directly.
    if (index >= 0 && index < int(story.size())) return true;
    si::log_error("{}: PlayText has no page at CurrentIndex {} ({} page{}); nothing typed",
                  describe_owner(owner), index, story.size(), story.size() == 1 ? "" : "s");
    return false;
}

}  // namespace game
