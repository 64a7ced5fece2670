#pragma once
// The typing step every story panel shares: one 16-bit text unit, then 0.05 s of scaled time.
//
// A page is held as UTF-16 so that a character outside the basic plane takes two steps, as it
// does for the reader counting letters. The label holds UTF-8: while only the first half of a
// surrogate pair has been typed the label is written back unchanged, and the whole character
// appears with the second half. A panel's routine types a page like this:
//
//   TypedPage page(Story[i], *this, "Story", i);
//   while (!page.done()) {
//       page.type_next(txt.get());
//       co_await si::wait_seconds(kTypingStep);
//   }

#include <string>
#include <string_view>
#include <vector>

#include "engine/scene/fields.h"
#include "game/level/object_lists.h"

namespace si {
class Text;
}

namespace game {

inline constexpr double kTypingStep = 0.05;

// UTF-8 to UTF-16. Each byte that does not start a valid sequence (including encoded surrogates
// and overlong forms) becomes U+FFFD; `bad_bytes`, when given, counts them.
std::u16string utf8_to_utf16(std::string_view utf8, int* bad_bytes = nullptr);

// UTF-16 to UTF-8. A high surrogate at the very end is left out (its pair has not been typed
// yet); any other unpaired surrogate becomes U+FFFD.
std::string utf16_to_utf8(std::u16string_view units);

class TypedPage {
public:
    // `owner`, `field` and `index` only name the page in the warning about bad UTF-8.
    TypedPage(std::string_view page, const si::Component& owner, std::string_view field, int index);

    size_t length() const { return units_.size(); }  // typing steps
    size_t typed() const { return next_; }
    bool done() const { return next_ >= units_.size(); }

    // One step: reads the label's current text, appends the next unit, writes it back. A missing
    // label (a scene fault reported by the panel) only uses up the step.
    void type_next(si::Text* label);

private:
    std::u16string units_;
    size_t next_ = 0;
};

// Appends `tail` to whatever the label holds now (the line break of the opening story).
void append_to_label(si::Text* label, std::string_view tail);
void clear_label(si::Text* label);

// "Instructions on \"Canvas/Story\"", for log lines.

// Whether a list entry may be empty: skipped quietly, or skipped with an error line.
enum class EmptyEntry { Skip, Fault };
void set_list_active(const std::vector<si::ObjectRef>& list, bool active, const si::Component& owner,
                     std::string_view field, EmptyEntry empty);

// True when `ref` is set; otherwise an error line naming the component and field.
template <typename R>
bool require_field(const R& ref, const si::Component& owner, std::string_view field);

bool report_unset(const si::Component& owner, std::string_view field);

template <typename R>
bool require_field(const R& ref, const si::Component& owner, std::string_view field) {
    return ref ? true : report_unset(owner, field);
}

// PlayText can also be started by a message; with no page at `index` (say, after the last page)
// it must not read past the list: false, with an error line naming the panel.
bool page_at(int index, const std::vector<std::string>& story, const si::Component& owner);

}  // namespace game
