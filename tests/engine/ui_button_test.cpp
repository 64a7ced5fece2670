/*
 * Checks buttons from the scene text that binds them to the clicks that reach them: operations and
 * their arguments, faults found at load, pointer and touch input, clicks by object name, and the
 * click sound. Handlers and listeners note each call as a string, so comparing one list checks
 * order, arguments and count together. Types have to be registered before a scene text names them,
 * which the fixtures do through a member built ahead of the test body. Tests that call click()
 * look at the result at once, while pointer and touch events are fed to the world's input and take
 * a step of the world before anything is checked.
 */
#include <gtest/gtest.h>

#include "engine/audio/audio_source.h"
#include "engine/audio/audio_system.h"
#include "engine/audio/audio_types.h"
#include "engine/input/input.h"
#include "engine/scene/scene_text.h"
#include "engine/scene/world.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/click.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_system.h"
#include "engine/ui/ui_types.h"
#include "support/spy.h"

namespace si {
namespace {

using test::kFrame;
using test::run_frames;

// Publishes one operation of every argument kind, and a routine, and notes each call.
class Receiver : public Component {
public:
    // The name scene texts use for this component; button_scene spells it out, so the two must
    // change together.
    static constexpr const char* kTypeName = "TestUiReceiver";
    std::vector<std::string> calls;

    // The strings are what a binding's "operation" is matched against. The method's parameter
    // decides what "arg" may hold: the fault cases below expect 1.5 to be refused for Level and
    // "yes" for Toggle.
    static void describe(TypeBuilder<Receiver>& t) {
        t.operation("Btn_Start", &Receiver::Btn_Start);
        t.operation("Level", &Receiver::Level);
        t.operation("Speed", &Receiver::Speed);
        t.operation("Say", &Receiver::Say);
        t.operation("Toggle", &Receiver::Toggle);
        t.operation("Show", &Receiver::Show);
        t.routine("Blink", &Receiver::Blink);
    }
    void Btn_Start() { calls.push_back("Btn_Start"); }
    void Level(int i) { calls.push_back(fmt::format("Level({})", i)); }
    void Speed(float f) { calls.push_back(fmt::format("Speed({})", f)); }
    void Say(std::string s) { calls.push_back(fmt::format("Say({})", s)); }
    void Toggle(bool b) { calls.push_back(fmt::format("Toggle({})", b)); }
    // Notes the full path, not the name, so that the test of a copied panel can tell the copy's
    // handler from the original's.
    void Show(SceneObject* o) { calls.push_back(fmt::format("Show({})", o ? o->path() : "null")); }
    // The co_return makes this a coroutine although it waits for nothing. The binding test expects
    // "Blink" right after click() with no frame run, so the routine's body has to start within the
    // click.
    Routine Blink() {
        calls.push_back("Blink");
        co_return;
    }
};

// Registers in its constructor, so a fixture needs no more than a member of this type. Each test
// builds its own, so several tests in one process add the same types again and the registry has to
// accept that.
struct ButtonTypesRegistered {
    ButtonTypesRegistered() {
        register_ui_types();
        TypeRegistry::global().add<Receiver>();
        TypeRegistry::global().add<test::Spy>();
    }
};

// A scene with a button whose on_click is the given JSON array.
std::string button_scene(const std::string& on_click) {
    // The array is pasted in as raw text, so a caller can pass a faulty binding unchanged. Target
    // comes after the button in the text, which makes each reference to it a forward one. It holds
    // two receivers with a Spy between them, to show that a call reaches both and passes over a
    // component without the operation.
    return R"({"objects": [
        {"name": "Canvas", "components": [{"type": "Canvas"}], "children": [
            {"name": "Btn", "components": [{"type": "Image"}, {"type": "Button", "on_click": )" +
           on_click + R"(}]},
            {"name": "Overlay", "components": [{"type": "Image"}]}]},
        {"name": "Target", "components": [{"type": "TestUiReceiver"}, {"type": "TestSpy"}, {"type": "TestUiReceiver"}]}
    ]})";
}

// ----- bindings -----

struct UiButtonBindings : ::testing::Test {
    ButtonTypesRegistered reg;
};

TEST_F(UiButtonBindings, RunInOrderWithTheirArgumentsOnEveryComponentThatHasTheOperation) {
    World w;
    auto errors = load_scene_text(w, button_scene(R"([
        {"target": "Target", "operation": "Btn_Start"},
        {"target": "Target", "operation": "Level", "arg": 3},
        {"target": "Target", "operation": "Speed", "arg": 0.5},
        {"target": "Target", "operation": "Say", "arg": "hi"},
        {"target": "Target", "operation": "Toggle", "arg": true},
        {"target": "Target", "operation": "Show", "arg": "Canvas/Overlay"},
        {"target": "Target", "operation": "Blink"}])"),
                                  "ui_test.json")
                      .errors;
    // The streamed part is evaluated just when the assertion fails, so errors[0] is not touched
    // while the list is empty. The same holds for the log line at the end of this test.
    ASSERT_TRUE(errors.empty()) << errors[0];
    Button* btn = w.find("Canvas/Btn")->get_component<Button>();
    ASSERT_NE(btn, nullptr);
    // Starts after the load, so the log holds what the click itself reports.
    LogCapture log;
    EXPECT_TRUE(btn->click());
    const std::vector<std::string> want{
        "Btn_Start", "Level(3)", "Speed(0.5)", "Say(hi)", "Toggle(true)", "Show(Canvas/Overlay)", "Blink"};
    // Both receivers must get all seven calls in binding order. Since each keeps its own list, the
    // order between the two receivers is not checked.
    auto receivers = w.find("Target")->get_components<Receiver>();
    ASSERT_EQ(receivers.size(), 2u);
    EXPECT_EQ(receivers[0]->calls, want);
    EXPECT_EQ(receivers[1]->calls, want);
    EXPECT_TRUE(log.lines().empty()) << log.lines()[0].message;  // the Spy without them is no fault
}

TEST_F(UiButtonBindings, ABindingWithoutATakerIsAWarningNamingButtonTargetAndOperationAndTheRestStillRun) {
    World w;
    auto& canvas = w.create_object("Canvas");
    canvas.add_component<Canvas>();
    auto& btn = w.create_object("Btn", &canvas).add_component<Button>();
    auto& target = w.create_object("Target");
    auto& r = target.add_component<Receiver>();
    // Bindings pushed in code do not pass through the scene loader, which would refuse an unknown
    // operation, so this one comes to light at the click.
    btn.on_click.push_back({ObjectRef(&target), "Btn_Nope", {}});
    btn.on_click.push_back({ObjectRef(&target), "Level", Arg(7)});
    int listened = 0;
    btn.add_listener([&] { ++listened; });

    LogCapture log;
    // True means that the button took the click, not that each binding found a taker: the first
    // one fails here, and the second and the listener still run.
    EXPECT_TRUE(btn.click());
    EXPECT_TRUE(
        log.contains(R"(button "Canvas/Btn": no component on "Target" has the operation "Btn_Nope")"));
    EXPECT_EQ(r.calls, (std::vector<std::string>{"Level(7)"}));
    EXPECT_EQ(listened, 1);

    // A target destroyed since is reported too.
    w.destroy_immediate(target);
    // The bindings still refer to the destroyed target, and r went with it, so from here on the
    // log is what can be checked.
    log.clear();
    EXPECT_TRUE(btn.click());
    EXPECT_TRUE(log.contains(R"(button "Canvas/Btn": the target of "Btn_Nope" is gone)"));
}

// Each obstacle is removed before the next is set up, so every refusal has a single cause. The
// last click shows that no refusal sticks, and the count of 1 that the refused clicks did not
// reach the listener.
TEST_F(UiButtonBindings, DoNothingWhenTheButtonIsNotInteractableDisabledOrInactive) {
    World w;
    auto& btn_obj = w.create_object("Btn");
    auto& btn = btn_obj.add_component<Button>();
    int clicks = 0;
    btn.add_listener([&] { ++clicks; });
    btn.interactable = false;
    EXPECT_FALSE(btn.click());
    btn.interactable = true;
    btn.set_enabled(false);
    EXPECT_FALSE(btn.click());
    btn.set_enabled(true);
    btn_obj.set_active(false);
    EXPECT_FALSE(btn.click());
    btn_obj.set_active(true);
    EXPECT_TRUE(btn.click());
    EXPECT_EQ(clicks, 1);
}

TEST_F(UiButtonBindings, FollowTheCopyWhenTheButtonIsInstantiated) {
    World w;
    auto errors = load_scene_text(w, R"({"objects": [{"name": "Panel", "children": [
        {"name": "Btn", "components": [{"type": "Button", "on_click": [
            {"target": "Panel/Handler", "operation": "Show", "arg": "Panel/Handler"}]}]},
        {"name": "Handler", "components": [{"type": "TestUiReceiver"}]}]}]})",
                                  "ui_test.json")
                      .errors;
    ASSERT_TRUE(errors.empty()) << errors[0];
    // References that point inside the copied tree must be turned to the copy, both the target and
    // the object argument. Had the argument kept pointing at the original, the note would read
    // Show(Panel/Handler) instead.
    SceneObject& copy = w.instantiate(*w.find("Panel"));
    copy.get_component_in_children<Button>()->click();
    EXPECT_EQ(copy.find_child("Handler")->get_component<Receiver>()->calls,
              (std::vector<std::string>{"Show(Panel(Clone)/Handler)"}));
    EXPECT_TRUE(w.find("Panel/Handler")->get_component<Receiver>()->calls.empty());
}

// One faulty on_click array and a fragment of the message it must produce. The name becomes part
// of the test's name, so it has to be unique and made of letters, digits and underscores.
struct BindingFault {
    const char* name;
    const char* on_click;
    const char* message;
};

class UiButtonBindingFaults : public ::testing::TestWithParam<BindingFault> {
protected:
    ButtonTypesRegistered reg;
};

TEST_P(UiButtonBindingFaults, AreFoundWhenTheSceneLoads) {
    World w;
    auto errors = load_scene_text(w, button_scene(GetParam().on_click), "ui_test.json").errors;
    // Exactly one error, although Target carries two receivers: a fault belongs to the binding and
    // is not repeated per component. The [0] in the expected prefix is the binding's index in the
    // array.
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("object \"Canvas/Btn\": component Button: field \"on_click\": [0]: "),
              std::string::npos)
        << errors[0];
    EXPECT_NE(errors[0].find(GetParam().message), std::string::npos) << errors[0];
    EXPECT_EQ(w.find("Canvas"), nullptr);  // the scene is refused whole
}

// The lambda at the end names each case after its row, giving for example
// UiLoad/UiButtonBindingFaults.AreFoundWhenTheSceneLoads/MissingTarget instead of a bare number.
INSTANTIATE_TEST_SUITE_P(
    UiLoad, UiButtonBindingFaults,
    ::testing::Values(
        BindingFault{"MissingOperation", R"([{"target": "Target", "operation": "Btn_Nope"}])",
                     R"(no component on "Target" has the operation "Btn_Nope")"},
        BindingFault{"MissingTarget", R"([{"target": "Ghost", "operation": "Btn_Start"}])",
                     R"("target": reference to nothing: no object "Ghost")"},
        BindingFault{"NoOperationName", R"([{"target": "Target"}])", R"("operation": expected the name)"},
        BindingFault{"UnknownKey", R"([{"target": "Target", "operation": "Btn_Start", "args": 1}])",
                     R"(unknown key "args")"},
        BindingFault{"ArgumentForNoArgumentOperation",
                     R"([{"target": "Target", "operation": "Btn_Start", "arg": 1}])",
                     R"(the operation "Btn_Start" takes no argument, got number)"},
        BindingFault{"MissingArgument", R"([{"target": "Target", "operation": "Level"}])",
                     R"(the operation "Level" takes an int argument)"},
        BindingFault{"FractionForInt", R"([{"target": "Target", "operation": "Level", "arg": 1.5}])",
                     R"(the operation "Level" takes a whole number, got 1.5)"},
        BindingFault{"StringForBool", R"([{"target": "Target", "operation": "Toggle", "arg": "yes"}])",
                     R"(the operation "Toggle" takes a boolean, got string)"},
        BindingFault{"ObjectArgumentToNothing",
                     R"([{"target": "Target", "operation": "Show", "arg": "Nope"}])",
                     R"("arg": reference to nothing: no object "Nope")"},
        BindingFault{"NotARecord", R"(["Target.Btn_Start"])", "expected a binding"}),
    [](const auto& info) { return std::string(info.param.name); });

// ----- pointer and touch -----

// Btn_A (100..300 x 100..200) and Btn_B (250..450 x 150..250) overlap; B is the later sibling.
struct UiHitTest : ::testing::Test {
    // Members are built in the order they are declared, so the types are registered before the
    // world exists.
    ButtonTypesRegistered reg;
    World w;
    Button* a = nullptr;
    Button* b = nullptr;
    SceneObject* overlay = nullptr;
    std::vector<std::string> clicks;

    void SetUp() override {
        w.input().set_screen_size(1920, 1080);
        auto& canvas = w.create_object("Canvas");
        canvas.add_component<Canvas>();
        a = &make_button(canvas, "Btn_A", {100, 100}, {300, 200});
        b = &make_button(canvas, "Btn_B", {250, 150}, {450, 250});
        // Created after both buttons, which puts it on top of them as the last sibling. It stays
        // inactive until a case switches it on.
        overlay = &w.create_object("Overlay", &canvas);
        overlay->add_component<Image>();  // fills the canvas
        overlay->set_active(false);
    }
    Button& make_button(SceneObject& parent, const char* name, Vec2 lo, Vec2 hi) {
        auto& o = w.create_object(name, &parent);
        auto& rt = o.add_component<RectTransform>();
        // With both anchors at the same corner the rectangle does not stretch with its parent: the
        // offsets are its corners measured from there, and the pointer positions in the tests use
        // the same numbers.
        rt.anchor_min = rt.anchor_max = {0, 0};
        rt.offset_min = lo;
        rt.offset_max = hi;
        o.add_component<Image>();
        auto& btn = o.add_component<Button>();
        // Captures the pointer, not the text, so the name must outlive the button; the callers
        // pass string literals.
        btn.add_listener([this, name] { clicks.push_back(name); });
        return btn;
    }
    // Places the pointer before the button goes down, so the press counts at this point, then runs
    // a frame. A press followed by release() therefore spans two frames.
    void press(Vec2 at) {
        w.input().pointer_position(at);
        w.input().pointer_button(0, true);
        w.step(kFrame);
    }
    // The move and the release fall in the same frame, so the release has to be judged at the new
    // position and not where the pointer was a frame ago.
    void release(Vec2 at) {
        w.input().pointer_position(at);
        w.input().pointer_button(0, false);
        w.step(kFrame);
    }
};

// Rows fill the fields by position. The last field comes after those with defaults, so a row that
// expects a click has to spell out all of them.
struct HitCase {
    const char* name;
    Vec2 down;
    Vec2 up;
    bool overlay_on = false;
    bool overlay_raycast = true;
    bool b_interactable = true;
    const char* clicked;  // "" for none
};

TEST_F(UiHitTest, APressGoesToTheTopmostTargetAndClicksWhenReleasedOverTheSameButton) {
    // The point (275, 175) lies in both rectangles, so it shows which button wins. At (300, 120) x
    // equals A's right edge, which counts as outside, and y is below B's 150, so nothing is hit. A
    // button that is not interactable still takes the press: at (275, 175) a disabled B leaves A
    // unclicked, while at (150, 120), away from B, A works as usual.
    const HitCase cases[] = {
        {"OnlyA", {150, 120}, {160, 130}, false, true, true, "Btn_A"},
        {"OverlapGoesToTheLaterSibling", {275, 175}, {275, 175}, false, true, true, "Btn_B"},
        {"ReleasedOutside", {150, 120}, {600, 600}, false, true, true, ""},
        {"ReleasedOverAnotherButton", {150, 120}, {400, 240}, false, true, true, ""},
        {"PressedOutsideReleasedOver", {600, 600}, {150, 120}, false, true, true, ""},
        {"RightEdgeIsOutside", {300, 120}, {300, 120}, false, true, true, ""},
        {"OverlayCoversEverything", {150, 120}, {150, 120}, true, true, true, ""},
        {"OverlayWithoutRaycastLetsThrough", {150, 120}, {150, 120}, true, false, true, "Btn_A"},
        {"NotInteractableIsNotClicked", {400, 240}, {400, 240}, false, true, false, ""},
        {"NotInteractableSwallowsWhatIsBelow", {275, 175}, {275, 175}, false, true, false, ""},
        {"NotInteractableLeavesTheRestAlone", {150, 120}, {150, 120}, false, true, false, "Btn_A"},
    };
    // All rows share one world, so each sets all three switches again and empties the list. Each
    // press is paired with a release, so no row starts with a button held.
    for (const HitCase& c : cases) {
        clicks.clear();
        overlay->set_active(c.overlay_on);
        overlay->get_component<Image>()->raycast_target = c.overlay_raycast;
        b->interactable = c.b_interactable;
        press(c.down);
        release(c.up);
        std::vector<std::string> want;
        if (*c.clicked) want.push_back(c.clicked);
        EXPECT_EQ(clicks, want) << c.name;
    }
}

TEST_F(UiHitTest, PressAndReleaseInOneFrameClickAndLabelsDoNotBlock) {
    // The button's own label, made a raycast target, counts as the button.
    auto& label = w.create_object("Label", &a->object());
    // The press lands on the label, which has no button of its own, and must be passed up to the
    // button on its parent.
    auto& text = label.add_component<Text>();  // fills the button, drawn above it
    text.set_text("Start");
    text.raycast_target = true;
    // A label of default settings over the whole canvas lets presses through.
    w.create_object("Caption", a->object().parent()).add_component<Text>().set_text("Chapter 1");
    w.input().pointer_position({150, 120});
    w.input().pointer_button(0, true);
    // Down and up arrive before a single step. Looking just at whether the button is held when the
    // frame runs would miss the click, so both changes have to be kept.
    w.input().pointer_button(0, false);
    w.step(kFrame);
    EXPECT_EQ(clicks, (std::vector<std::string>{"Btn_A"}));
}

TEST_F(UiHitTest, TouchesClickLikeThePointerEachFingerOnItsOwn) {
    // Two fingers go down in one frame, each on its own button, and both buttons must show as
    // pressed at once.
    w.input().touch_event(1, TouchPhase::Began, {150, 120});
    w.input().touch_event(2, TouchPhase::Began, {400, 240});
    w.step(kFrame);
    EXPECT_TRUE(a->pressed());
    EXPECT_TRUE(b->pressed());
    // Finger 2 lifts over B in the same frame in which finger 1 slides off A: the first must click
    // and the second must not disturb it.
    w.input().touch_event(2, TouchPhase::Ended, {400, 240});
    w.input().touch_event(1, TouchPhase::Moved, {600, 600});
    w.step(kFrame);
    w.input().touch_event(1, TouchPhase::Ended, {600, 600});  // slid off: no click
    w.step(kFrame);
    w.step(kFrame);
    EXPECT_EQ(clicks, (std::vector<std::string>{"Btn_B"}));
    EXPECT_FALSE(a->pressed());
}

TEST_F(UiHitTest, HoverAndPressedFlagsFollowThePointer) {
    w.input().pointer_position({150, 120});
    w.step(kFrame);
    EXPECT_TRUE(a->hovered());
    EXPECT_EQ(a->state(), ButtonState::Highlighted);
    EXPECT_EQ(b->state(), ButtonState::Normal);
    w.input().pointer_button(0, true);
    w.step(kFrame);
    EXPECT_EQ(a->state(), ButtonState::Pressed);
    // This point lies in B alone. Hover moves to B while the press stays with A, so the two flags
    // are true on different buttons.
    w.input().pointer_position({400, 240});
    w.step(kFrame);
    EXPECT_FALSE(a->hovered());
    EXPECT_TRUE(a->pressed());  // held since it went down on A
    EXPECT_TRUE(b->hovered());
    w.input().pointer_button(0, false);
    // The release comes over B but the press began on A, so neither is clicked, and A is let go
    // all the same.
    w.step(kFrame);
    EXPECT_FALSE(a->pressed());
    EXPECT_TRUE(clicks.empty());
}

TEST_F(UiHitTest, ACanvasWithAHigherSortOrderIsOnTopWhateverItsCreationOrder) {
    auto& top = w.create_object("Top");
    top.add_component<Canvas>().sort_order = 1;
    Button& cover = make_button(top, "Cover", {0, 0}, {1000, 1000});
    // A later canvas with a lower order goes below both.
    auto& bottom = w.create_object("Bottom");
    bottom.add_component<Canvas>().sort_order = -1;
    make_button(bottom, "Under", {0, 0}, {1000, 1000});

    press({150, 120});
    release({150, 120});
    // Changed between presses, so the order has to be taken anew for each. The cover now lies
    // below both other canvases, and the same point reaches Btn_A.
    top.get_component<Canvas>()->sort_order = -2;
    press({150, 120});
    release({150, 120});
    // The lowest canvas gets the press once what lies above this point is inactive: Cover and
    // Btn_A are switched off, and Btn_B does not reach (150, 120).
    bottom.get_component<Canvas>()->sort_order = -3;
    cover.object().set_active(false);
    a->object().set_active(false);
    press({150, 120});
    release({150, 120});
    EXPECT_EQ(clicks, (std::vector<std::string>{"Cover", "Btn_A", "Under"}));
}

// ----- clicking by name -----

struct ClickCase {
    const char* target;
    const char* why;  // "" when the click goes through
    const char* clicked;
};

TEST(UiClickObject, ClicksByPathOrUniqueNameAndOtherwiseSaysWhy) {
    // This test uses no fixture, so it registers the types itself.
    register_ui_types();
    World w;
    std::vector<std::string> clicks;
    auto& canvas = w.create_object("Canvas");
    canvas.add_component<Canvas>();
    // The return type is spelled out because a lambda's deduced type drops the reference, and
    // callers change the button through the result. The listener notes the path, since two of the
    // buttons share a name.
    auto button = [&](SceneObject* parent, const char* name) -> Button& {
        auto& b = w.create_object(name, parent).add_component<Button>();
        b.add_listener([&clicks, &b] { clicks.push_back(b.object().path()); });
        return b;
    };
    button(&canvas, "Btn_Start");
    // Inactive objects must still be found by name, or the reason would be that there is no such
    // object.
    button(&canvas, "Btn_Hidden").object().set_active(false);
    button(&canvas, "Locked").interactable = false;
    button(&canvas, "Off").set_enabled(false);
    button(&canvas, "Dup");
    // A root's path is just its name, so "Dup" is also this button's full path. It is refused all
    // the same because two objects bear the name, while "Canvas/Dup" picks out the other.
    button(nullptr, "Dup");
    w.create_object("Label", &canvas).add_component<Text>();

    // The buttons have no image and no frame is run: a click by name goes straight to the button
    // and does not depend on what lies at a point of the screen.
    const ClickCase cases[] = {
        {"Canvas/Btn_Start", "", "Canvas/Btn_Start"},
        {"Btn_Start", "", "Canvas/Btn_Start"},
        {"Canvas/Dup", "", "Canvas/Dup"},
        {"Ghost", R"(no object "Ghost")", ""},
        {"Canvas/Ghost", R"(no object "Canvas/Ghost")", ""},
        {"Dup", R"(the name "Dup" is not unique (2 objects))", ""},
        {"Canvas/Btn_Hidden", R"("Canvas/Btn_Hidden" is inactive)", ""},
        {"Btn_Hidden", R"("Btn_Hidden" is inactive)", ""},
        {"Label", R"("Label" has no button)", ""},
        {"Locked", R"("Locked" is not interactable)", ""},
        {"Off", R"(the button of "Off" is switched off)", ""},
    };
    for (const ClickCase& c : cases) {
        clicks.clear();
        // A fresh string per row, so a reason left by the row before cannot pass for this one's.
        std::string why;
        bool ok = click_object(w, c.target, &why);
        // An empty reason in the row means that the click must succeed; the text is compared just
        // for refusals.
        EXPECT_EQ(ok, *c.why == 0) << c.target;
        if (!ok) {
            EXPECT_EQ(why, c.why) << c.target;
        }
        std::vector<std::string> want;
        if (*c.clicked) want.push_back(c.clicked);
        EXPECT_EQ(clicks, want) << c.target;
    }
    EXPECT_FALSE(click_object(w, "Ghost", nullptr));  // the reason is optional
}

// ----- click sounds -----

TEST_F(UiButtonBindings, AClickSoundsOnceThroughTheCanvasSourceAndARefusedClickIsSilent) {
    // The fixture registers the interface types but not the audio ones, and the scene below names
    // both.
    register_audio_types();
    World w;
    auto errors = load_scene_text(w, R"({"objects": [
        {"name": "Canvas", "components": [{"type": "Canvas"},
            {"type": "AudioSource", "play_on_awake": false, "ignore_time_scale": true},
            {"type": "ButtonClickSound", "clip": "tone:880hz:0.05s", "volume": 0.5}], "children": [
            {"name": "Panel", "children": [{"name": "Btn", "components": [{"type": "Image"}, {"type": "Button"}]}]}]},
        {"name": "Elsewhere", "components": [{"type": "Button"}]}]})",
                                  "ui_test.json")
                      .errors;
    ASSERT_TRUE(errors.empty()) << errors[0];
    auto& audio = w.system<AudioSystem>();
    // The button sits two levels below the canvas that holds the source and the click sound, so
    // the sound has to be found through its ancestors and not just on its parent.
    auto* btn = w.find("Canvas/Panel/Btn")->get_component<Button>();
    w.time().set_time_scale(0);  // a pause screen: the click still sounds
    ASSERT_TRUE(btn->click());
    // One click must start exactly one voice. Its volume of 0.5 comes from the click sound
    // component and its length from the 0.05s in the clip's name; a rate of 1 shows that the
    // stopped time scale does not slow it.
    ASSERT_EQ(audio.voices().size(), 1u);
    EXPECT_FLOAT_EQ(audio.voices()[0].volume, 0.5f);
    EXPECT_FLOAT_EQ(audio.voices()[0].rate, 1.0f);
    EXPECT_DOUBLE_EQ(audio.voices()[0].clip->length(), 0.05);
    run_frames(w, 4);  // 0.067 s of real time: over
    EXPECT_TRUE(audio.voices().empty());

    btn->interactable = false;
    EXPECT_FALSE(btn->click());
    // Asserted to be accepted, so the silence comes from the button standing outside the canvas
    // and not from a refusal. The voices were empty before both clicks, so anything found now
    // would be theirs.
    ASSERT_TRUE(w.find("Elsewhere")->get_component<Button>()->click());
    EXPECT_TRUE(audio.voices().empty()) << "a refused click and a button outside the canvas are silent";
}

}  // namespace
}  // namespace si
