// Input-script events that act on the game rather than feed input: a message sent by name and an
// inspection. What the reader takes, and the faults it names.

#include <gtest/gtest.h>

#include "engine/input/input_script.h"

namespace si {
namespace {

// Both 0.5 events must stay in file order for the indices below to hold. Each std::get also checks
// the event's kind, since it throws if the variant holds another one.
TEST(InputScriptSendAndInspect, AreReadWithTheirMessageArgumentAndPath) {
    std::string error;
    auto script = InputScript::parse(R"([
        {"at": 0.5, "send": "GameManager", "message": "ReturnFromLock", "arg": true},
        {"at": 0.5, "send": "Canvas/Menu", "message": "LevelLoader", "arg": [1, "a"], "comment": "kept as given"},
        {"at": 0.6, "send": "Canvas", "message": "Btn_Restart"},
        {"at": 0.7, "inspect": "Canvas/Btn_Start"}])",
                                     "input.json", &error);
    // A fatal check, because script is dereferenced right after it.
    ASSERT_TRUE(script) << error;
    const auto& ev = script->events();
    ASSERT_EQ(ev.size(), 4u);
    const auto& lock = std::get<SendEv>(ev[0].what);
    EXPECT_EQ(lock.path, "GameManager");
    EXPECT_EQ(lock.message, "ReturnFromLock");
    ASSERT_TRUE(lock.arg);
    // The type is tested first, so an argument of another type fails the expectation without
    // as_bool being called on it.
    EXPECT_TRUE(lock.arg->is_bool() && lock.arg->as_bool());
    // The argument is checked against the message when it is sent, so any JSON value is taken here.
    const auto& list = std::get<SendEv>(ev[1].what);
    ASSERT_TRUE(list.arg && list.arg->is_array());
    EXPECT_EQ(list.arg->as_array().size(), 2u);
    // With no "arg" in the event the field stays empty, which keeps "no argument" distinct from
    // one that was given.
    EXPECT_FALSE(std::get<SendEv>(ev[2].what).arg);
    EXPECT_EQ(std::get<InspectEv>(ev[3].what).path, "Canvas/Btn_Start");
}

TEST(InputScriptSendAndInspect, FaultsNameTheEventAndWhatIsWrong) {
    struct Case {
        const char* text;
        const char* error;
    };
    // Each text has one fault. "args" shows that a near miss of an optional field is refused, not
    // ignored, and the click case that "arg" is not accepted for every kind. Where both kinds
    // appear, the message names "send" before "inspect" though the text has them the other way
    // round, so the order is the reader's own.
    const Case cases[] = {
        {R"([{"at": 0, "send": "GameManager"}])", R"(input.json: event 0: missing "message")"},
        {R"([{"at": 0, "send": "", "message": "Go"}])",
         R"(input.json: event 0: "send" must be the object path to send to, got "")"},
        {R"([{"at": 0, "send": 3, "message": "Go"}])",
         R"(input.json: event 0: "send" must be the object path to send to, got 3)"},
        {R"([{"at": 0, "send": "A", "message": ""}])",
         R"(input.json: event 0: "message" must be the name of a message, got "")"},
        {R"([{"at": 0, "send": "A", "message": "Go", "args": 1}])",
         R"(input.json: event 0: unexpected field "args" in this "send" event)"},
        {R"([{"at": 0, "inspect": ["A"]}])",
         R"(input.json: event 0: "inspect" must be the path of an object, got ["A"])"},
        {R"([{"at": 0, "inspect": "A", "message": "Go"}])",
         R"(input.json: event 0: unexpected field "message" in this "inspect" event)"},
        {R"([{"at": 0, "inspect": "A", "send": "B", "message": "Go"}])",
         R"(input.json: event 0: more than one event kind: "send" and "inspect")"},
        {R"([{"at": 0, "click": "A", "arg": 1}])",
         R"(input.json: event 0: unexpected field "arg" in this "click" event)"},
    };
    for (const Case& c : cases) {
        // A new string for each case, so a message left by the one before cannot satisfy the
        // comparison.
        std::string error;
        EXPECT_FALSE(InputScript::parse(c.text, "input.json", &error)) << c.text;
        EXPECT_EQ(error, c.error) << c.text;
    }
}

}  // namespace
}  // namespace si
