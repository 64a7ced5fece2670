// The typing step the story panels share: 16-bit text units, one a step, shown as UTF-8.

#include <gtest/gtest.h>

#include "engine/core/log.h"
#include "engine/scene/world.h"
#include "engine/ui/text.h"
#include "game/story/typing.h"
#include "support/spy.h"

namespace game {
namespace {

// A stand-in owner for the pages' log lines.
class PageOwner : public si::Component {
public:
    static constexpr const char* kTypeName = "TestPageOwner";
};

TEST(StoryTyping, PrefixesOfAPageAreShownWithoutAHalfTypedPair) {
    // "a", U+1F600 (two units), "é" (one unit), "b".
    const std::u16string page = u"a\U0001F600\u00E9b";
    ASSERT_EQ(page.size(), 5u);
    const char* expected[] = {"", "a", "a", "a\U0001F600", "a\U0001F600\u00E9", "a\U0001F600\u00E9b"};
    for (size_t n = 0; n <= page.size(); ++n) {
        SCOPED_TRACE(n);
        EXPECT_EQ(utf16_to_utf8(std::u16string_view(page).substr(0, n)), expected[n]);
    }
}

TEST(StoryTyping, BrokenTextBecomesReplacementCharactersNotGarbage) {
    struct Case {
        const char* utf8;
        std::u16string units;
        int bad;
    };
    const Case cases[] = {
        {"plain", u"plain", 0},
        {"\xE2\x82\xAC", u"\u20AC", 0},                       // three-byte form
        {"\xF0\x9F\x98\x80", u"\U0001F600", 0},               // four bytes, two units
        {"a\xFF\x62", u"a\uFFFDb", 1},                        // not a lead byte, then "b"
        {"\xC0\xAF", u"\uFFFD\uFFFD", 2},                     // overlong '/'
        {"\xED\xA0\x80", u"\uFFFD\uFFFD\uFFFD", 3},           // an encoded surrogate
        {"\xE2\x82", u"\uFFFD\uFFFD", 2},                     // cut short at the end
        {"\xF4\x90\x80\x80", u"\uFFFD\uFFFD\uFFFD\uFFFD", 4}  // above U+10FFFF
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.utf8);
        int bad = -1;
        EXPECT_EQ(utf8_to_utf16(c.utf8, &bad), c.units);
        EXPECT_EQ(bad, c.bad);
    }
    // Unpaired surrogates inside a prefix (only possible from a broken page) are not emitted raw.
    EXPECT_EQ(utf16_to_utf8(u"\xDC00x"), "\xEF\xBF\xBDx");
    EXPECT_EQ(utf16_to_utf8(u"\xD800x"), "\xEF\xBF\xBDx");
}

TEST(StoryTyping, EachStepReadsTheLabelAnewAndAPairTakesTwoSteps) {
    si::World w;
    auto& o = w.create_object("Panel");
    auto& owner = o.add_component<PageOwner>();
    auto& label = o.add_component<si::Text>();
    label.set_text("> ");
    TypedPage page("h\U0001F600!", owner, "Story", 0);
    EXPECT_EQ(page.length(), 4u);

    std::vector<std::string> seen;
    while (!page.done()) {
        page.type_next(&label);
        seen.push_back(label.text());
        int bad = -1;
        utf8_to_utf16(label.text(), &bad);
        EXPECT_EQ(bad, 0) << "label holds broken UTF-8 after step " << seen.size();
        if (seen.size() == 2) label.set_text(label.text() + "*");  // someone else writes meanwhile
    }
    const std::vector<std::string> expected = {"> h", "> h", "> h*\U0001F600", "> h*\U0001F600!"};
    EXPECT_EQ(seen, expected);

    // A missing label only uses up the steps.
    TypedPage other("ab", owner, "Story", 1);
    other.type_next(nullptr);
    other.type_next(nullptr);
    EXPECT_TRUE(other.done());
}

TEST(StoryTyping, ABrokenPageIsNamedInAWarning) {
    si::World w;
    auto& o = w.create_object("Canvas");
    auto& owner = w.create_object("Story", &o).add_component<PageOwner>();
    si::LogCapture log;
    TypedPage page("ok\xFF", owner, "Story", 2);
    EXPECT_EQ(page.length(), 3u);
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_EQ(log.lines()[0].level, si::LogLevel::Warning);
    EXPECT_TRUE(log.contains("TestPageOwner on \"Canvas/Story\": page 2 of Story is not valid UTF-8"))
        << log.lines()[0].message;
}

}  // namespace
}  // namespace game
