/*
 * Drives a World step by step and checks the order in which components get their calls, when
 * destroyed objects really go, and how objects are found, reparented, copied and messaged. Spies
 * append "object.hook" entries to a CallLog, and comparing whole logs checks order and absence as
 * well as presence. The small components defined between the tests add what a test needs beyond
 * that: a single hook, reference fields, named operations, or a destroy from inside a frame call.
 * Tests clear the log after the setup so that only the calls under test remain.
 */
#include "engine/scene/world.h"

#include <gtest/gtest.h>

#include "engine/scene/world_loading.h"
#include "support/spy.h"

namespace si {
namespace {

using test::CallLog;
using test::kFrame;
using test::run_frames;
using test::Spy;

TEST(Lifecycle, CreatedEnabledThenFirstFrameBeforeEveryFrame) {
    World w;
    CallLog log;
    auto& obj = w.create_object("B");
    // Inactive while the Spy is added, so its created and enabled calls wait until log is set. On
    // an active object they run inside add_component, before there is a log to write to.
    obj.set_active(false);
    auto& b = obj.add_component<Spy>();
    b.log = &log;
    obj.set_active(true);
    EXPECT_EQ(log.calls, (std::vector<std::string>{"B.created", "B.enabled"}));
    log.clear();
    w.step(kFrame);
    // No physics entry: one frame of 1/60 s is shorter than the 0.02 s physics step.
    EXPECT_EQ(log.calls, (std::vector<std::string>{"B.first_frame", "B.frame", "B.after_frame"}));
}

TEST(Lifecycle, InactiveObjectIsCreatedOnlyWhenFirstActivated) {
    World w;
    CallLog log;
    auto& obj = w.create_object("Panel");
    obj.set_active(false);
    obj.add_component<Spy>().log = &log;
    run_frames(w, 3);
    EXPECT_TRUE(log.calls.empty());
    obj.set_active(true);
    obj.set_active(false);
    obj.set_active(true);
    // created comes once, at the first activation; switching off and on again only gives disabled
    // and enabled.
    EXPECT_EQ(log.calls, (std::vector<std::string>{"Panel.created", "Panel.enabled", "Panel.disabled",
                                                   "Panel.enabled"}));
}

TEST(Lifecycle, DeactivatingAParentDisablesChildrenAndDestroyCallsDisabledThenDestroyed) {
    World w;
    CallLog log;
    auto& parent = w.create_object("P");
    auto& child = w.create_object("C", &parent);
    parent.add_component<Spy>().log = &log;
    child.add_component<Spy>().log = &log;
    w.step(kFrame);
    log.clear();

    parent.set_active(false);
    EXPECT_FALSE(child.active_in_hierarchy());
    // The child's own flag stays on; it is inactive only through its parent, and so comes back
    // when the parent does.
    EXPECT_TRUE(child.active_self());
    EXPECT_EQ(log.calls, (std::vector<std::string>{"P.disabled", "C.disabled"}));
    parent.set_active(true);
    log.clear();

    ObjectRef ref(&child);
    w.destroy(parent);
    EXPECT_TRUE(ref);  // gone at the end of the frame, not before
    w.step(kFrame);
    EXPECT_FALSE(ref);
    EXPECT_EQ(w.find("P"), nullptr);
    // The frame's calls, then at its end the destroy calls.
    std::vector<std::string> tail(log.calls.end() - 4, log.calls.end());
    // Every disabled call comes before the first destroyed call, and the parent goes before the
    // child in both rounds. Both spies still get their calls in this last frame, hence the look at
    // the last four entries only.
    EXPECT_EQ(tail, (std::vector<std::string>{"P.disabled", "C.disabled", "P.destroyed", "C.destroyed"}));
}

TEST(Lifecycle, DisabledBehaviourGetsNoFrameCallsButKeepsItsObjectActive) {
    World w;
    auto& obj = w.create_object("A");
    auto& s = obj.add_component<Spy>();
    w.step(kFrame);
    s.set_enabled(false);
    run_frames(w, 5);
    EXPECT_EQ(s.frames, 1);
    s.set_enabled(true);
    run_frames(w, 2);
    // 1 frame from before and 2 from after; the 5 frames spent disabled are not made up for.
    EXPECT_EQ(s.frames, 3);
}

TEST(Lifecycle, PhysicsStepsFollowScaledTimeInFixedSteps) {
    World w;
    CallLog log;
    w.create_object("A").add_component<Spy>().log = &log;
    // Counts over the whole log, which is not cleared here, so the expected values are running
    // totals.
    auto count = [&] { return std::count(log.calls.begin(), log.calls.end(), "A.physics"); };
    run_frames(w, 60);  // 1 s of frames: 50 steps of 0.02 s
    EXPECT_EQ(count(), 50);
    w.time().set_time_scale(0);
    run_frames(w, 60);
    EXPECT_EQ(count(), 50);
    w.time().set_time_scale(2);
    run_frames(w, 30);  // 0.5 s unscaled = 1 s scaled
    // The 60 frames at scale 0 leave nothing behind to catch up on: 50 steps from before plus 1 s
    // / 0.02 s = 50 new ones.
    EXPECT_EQ(count(), 100);
}

// Components that have only one of the frame's hooks.
class FrameOnly : public Component {
public:
    static constexpr const char* kTypeName = "TestFrameOnly";
    CallLog* log = nullptr;
    void on_frame() override { log->add(object().name(), "frame"); }
};
class StepOnly : public Component {
public:
    static constexpr const char* kTypeName = "TestStepOnly";
    CallLog* log = nullptr;
    void on_physics_step() override { log->add(object().name(), "physics"); }
};

TEST(Lifecycle, EachPassCallsTheComponentsWithItsHookInTheOrderTheyWentLive) {
    World w;
    CallLog log;
    auto& a = w.create_object("A").add_component<Spy>();
    a.log = &log;
    auto& b = w.create_object("B").add_component<FrameOnly>();
    b.log = &log;
    w.create_object("C").add_component<StepOnly>().log = &log;
    const double one_step = Time::kPhysicsStep;  // one physics step a frame
    w.step(one_step);
    // Drops A's first-frame entry, because this test is about the order within the repeating
    // passes.
    std::erase_if(log.calls, [](const std::string& c) { return c.find("first_frame") != std::string::npos; });
    EXPECT_EQ(log.calls,
              (std::vector<std::string>{"A.physics", "C.physics", "A.frame", "B.frame", "A.after_frame"}));

    // Switched off and on again, a component goes to the end of every pass it has a hook in.
    a.set_enabled(false);
    a.set_enabled(true);
    b.set_enabled(false);
    log.clear();
    w.step(one_step);
    // A now follows C in the physics pass, where it used to lead. B is off and gets no call.
    EXPECT_EQ(log.calls, (std::vector<std::string>{"C.physics", "A.physics", "A.frame", "A.after_frame"}));
    // B went live last, so it now stands behind A in the frame pass. Two steps show that the new
    // order holds from frame to frame.
    b.set_enabled(true);
    log.clear();
    run_frames(w, 2, one_step);
    EXPECT_EQ(log.calls,
              (std::vector<std::string>{"C.physics", "A.physics", "A.frame", "B.frame", "A.after_frame",
                                        "C.physics", "A.physics", "A.frame", "B.frame", "A.after_frame"}));
}

TEST(Lifecycle, ApplicationQuitReachesLiveComponentsOnce) {
    World w;
    CallLog log;
    w.create_object("A").add_component<Spy>().log = &log;
    w.quit();
    w.quit();
    EXPECT_EQ(std::count(log.calls.begin(), log.calls.end(), "A.quit"), 1);
}

TEST(Refs, ComponentAndObjectRefsReadEmptyAfterDestroyAndEmptiesCompareEqual) {
    World w;
    auto& obj = w.create_object("A");
    Ref<Spy> spy(&obj.add_component<Spy>());
    ObjectRef o(&obj);
    // No pass is running, so the object and its Spy are freed right here. The reference obj must
    // not be used afterwards; only the refs may still be asked.
    w.destroy_immediate(obj);
    EXPECT_FALSE(spy);
    EXPECT_EQ(spy.get(), nullptr);
    EXPECT_FALSE(o);
    // A ref whose target has gone equals one that was never set, so callers need not tell the two
    // apart.
    EXPECT_TRUE(o == ObjectRef());
    EXPECT_TRUE(Ref<Spy>() == spy);
}

TEST(Objects, FindByNamePathTagAndComponentSkipsInactive) {
    World w;
    auto& canvas = w.create_object("Canvas");
    auto& btn = w.create_object("Btn_Start", &canvas);
    btn.set_tag("Player");
    btn.add_component<Spy>();
    EXPECT_EQ(w.find("Btn_Start"), &btn);
    EXPECT_EQ(w.find("Canvas/Btn_Start"), &btn);
    // A bare name matches at any depth, while a path must run from parent to child.
    EXPECT_EQ(w.find("Btn_Start/Canvas"), nullptr);
    EXPECT_EQ(w.find_with_tag("Player"), &btn);
    EXPECT_NE(w.find_component<Spy>(), nullptr);
    // Only the canvas is switched off; the button drops out of the searches because an ancestor is
    // inactive.
    canvas.set_active(false);
    EXPECT_EQ(w.find("Btn_Start"), nullptr);
    EXPECT_EQ(w.find_with_tag("Player"), nullptr);
    EXPECT_EQ(w.find_component<Spy>(), nullptr);
    EXPECT_EQ(w.find_including_inactive("Canvas/Btn_Start"), &btn);
}

TEST(Objects, ReparentingKeepsTheWorldPose) {
    World w;
    auto& parent = w.create_object("P");
    parent.transform().set_position({10, 0, 0});
    parent.transform().set_euler_angles_world({0, 90, 0});
    parent.transform().set_local_scale({2, 2, 2});
    auto& child = w.create_object("C");
    child.transform().set_position({10, 0, 5});
    // Recomputes the child's local pose so that its world pose stays what it was.
    child.set_parent(&parent);
    // Yaw 90 turns +Z towards +X: world (0,0,5) from the parent is local -X; scale 2 halves it.
    Vec3 lp = child.transform().local_position();
    EXPECT_NEAR(lp.x, -2.5f, 1e-4);
    EXPECT_NEAR(lp.z, 0.0f, 1e-4);
    Vec3 p = child.transform().position();
    EXPECT_NEAR(p.x, 10.0f, 1e-4);
    EXPECT_NEAR(p.z, 5.0f, 1e-4);
    // The local scale must have become 0.5, as 2 x 0.5 = 1.
    EXPECT_NEAR(child.transform().lossy_scale().x, 1.0f, 1e-4);
    // Without a parent, local and world pose coincide again, which brings z back to 5.
    child.set_parent(nullptr);
    EXPECT_NEAR(child.transform().local_position().z, 5.0f, 1e-4);
    // A cycle is refused.
    child.set_parent(&parent);
    // child already hangs under parent here, so accepting this would close a loop. The call leaves
    // parent at the top level.
    parent.set_parent(&child);
    EXPECT_EQ(parent.parent(), nullptr);
}

class Holder : public Component {
public:
    static constexpr const char* kTypeName = "TestHolder";
    ObjectRef target;
    Ref<Spy> spy;
    ObjectRef outside;
    // The test sets 7, so a copy that missed this field would show up as 3.
    int count = 3;
    // Pairs each field with a name, which lets generic code reach it without knowing the type.
    static void describe(TypeBuilder<Holder>& t) {
        t.field("target", &Holder::target);
        t.field("spy", &Holder::spy);
        t.field("outside", &Holder::outside);
        t.field("count", &Holder::count);
    }
};

TEST(Objects, InstantiateCopiesFieldsAndPointsInnerReferencesIntoTheCopy) {
    World w;
    auto& outside = w.create_object("Outside");
    auto& root = w.create_object("Stone");
    auto& child = w.create_object("Child", &root);
    auto& spy = child.add_component<Spy>();
    auto& h = root.add_component<Holder>();
    h.target = ObjectRef(&child);
    h.spy = Ref<Spy>(&spy);
    h.outside = ObjectRef(&outside);
    h.count = 7;

    SceneObject& copy = w.instantiate(root, Vec3(1, 2, 3), quat_identity());
    // Just the root's name gets the suffix; the child keeps its own.
    EXPECT_EQ(copy.name(), "Stone(Clone)");
    EXPECT_EQ(copy.child(0)->name(), "Child");
    auto* hc = copy.get_component<Holder>();
    ASSERT_NE(hc, nullptr);
    EXPECT_EQ(hc->count, 7);
    // target and spy pointed into the original tree, so the copy's point at the matching parts of
    // the copy. outside lies beyond that tree and is carried over unchanged.
    EXPECT_EQ(hc->target.get(), copy.child(0));
    EXPECT_EQ(hc->spy.get(), copy.child(0)->get_component<Spy>());
    EXPECT_EQ(hc->outside.get(), &outside);
    EXPECT_FLOAT_EQ(copy.transform().position().y, 2.0f);
}

struct Counter : Component {
    static constexpr const char* kTypeName = "TestCounter";
    int hits = 0;
    int last = 0;
    void Hit() { ++hits; }
    // Stores the argument instead of summing, so the test can see exactly what was passed.
    void Add(int n) { last = n; }
    static void describe(TypeBuilder<Counter>& t) {
        // send_message finds an operation by this string, so it must match the names sent in the
        // test.
        t.operation("Hit", &Counter::Hit);
        t.operation("Add", &Counter::Add);
    }
};

TEST(Objects, SendMessageRunsTheOperationOnEveryComponentAndLogsWhenNoneTakesIt) {
    World w;
    auto& o = w.create_object("A");
    auto& a = o.add_component<Counter>();
    auto& b = o.add_component<Counter>();
    o.send_message("Hit");
    o.send_message("Add", Arg(5));
    EXPECT_EQ(a.hits, 1);
    // Both components on the object get the message; it does not stop at the first taker.
    EXPECT_EQ(b.hits, 1);
    EXPECT_EQ(b.last, 5);
    LogCapture cap;
    o.send_message("Nope");
    EXPECT_TRUE(cap.contains("message \"Nope\" sent to \"A\" was taken by no component"));
}

TEST(Objects, DelayedDestroyHappensAfterScaledSeconds) {
    World w;
    auto& o = w.create_object("A");
    ObjectRef ref(&o);
    w.destroy(o, 0.5);
    // 29 frames are 29/60 = 0.483 s, just short of the 0.5 s delay. The 30th reaches it, and the
    // object is gone when that step returns.
    run_frames(w, 29);
    EXPECT_TRUE(ref);
    w.step(kFrame);
    EXPECT_FALSE(ref);
}

// Destroys its own object at once from its frame call, and goes on using itself afterwards, as
// game code does ("destroy, then log what was destroyed").
class SelfDestroyer : public Component {
public:
    static constexpr const char* kTypeName = "TestSelfDestroyer";
    // Off at first, so the test can run one step and clear the first-frame entries before the step
    // that destroys.
    bool armed = false;
    std::string* seen_after = nullptr;  // outside the component: it is gone once the test reads it
    static void describe(TypeBuilder<SelfDestroyer>&) {}
    void on_frame() override {
        if (!armed) return;
        // Runs inside the frame pass, so the object lives until that pass ends and the next line
        // may still use it.
        world().destroy_immediate(object());
        *seen_after = object().name();
    }
};

// Reads, after the frame pass, whether the doomed object is still there.
class Watcher : public Component {
public:
    static constexpr const char* kTypeName = "TestWatcher";
    ObjectRef target;
    // One entry per after-frame pass, true while the target still exists.
    std::vector<bool> seen;
    static void describe(TypeBuilder<Watcher>&) {}
    void on_after_frame() override { seen.push_back(bool(target)); }
};

TEST(Objects, AnImmediateDestroyDuringAPassWaitsForTheEndOfThatPass) {
    World w;
    CallLog log;
    auto& doomed = w.create_object("Doomed");
    // Added before the Spy on the same object, so the destroy is called before the Spy's turn. The
    // "Doomed.frame" entry expected below therefore shows that the pass went on after it.
    auto& self = doomed.add_component<SelfDestroyer>();
    doomed.add_component<Spy>().log = &log;
    auto& watcher = w.create_object("Watcher").add_component<Watcher>();
    watcher.target.reset(&doomed);
    ObjectRef ref(&doomed);
    w.step(kFrame);
    log.clear();
    watcher.seen.clear();

    std::string seen_after;
    self.seen_after = &seen_after;
    self.armed = true;
    w.step(kFrame);
    EXPECT_EQ(seen_after, "Doomed") << "the caller's object outlives its own call";
    // Two frames add up to 2/60 = 0.033 s, past the 0.02 s physics step, so one falls into this
    // frame. It has no bearing on the destroy order and is taken out.
    std::erase(log.calls, "Doomed.physics");
    EXPECT_EQ(log.calls, (std::vector<std::string>{"Doomed.frame", "Doomed.disabled", "Doomed.destroyed"}))
        << "the rest of the pass runs, then the destroy";
    EXPECT_EQ(watcher.seen, std::vector<bool>{false}) << "gone before the after-frame pass";
    EXPECT_FALSE(ref);
    EXPECT_EQ(w.find("Doomed"), nullptr);

    // Outside a pass it is at once.
    auto& other = w.create_object("Other");
    ObjectRef other_ref(&other);
    w.destroy_immediate(other);
    EXPECT_FALSE(other_ref);
}

TEST(Objects, KeptObjectsSurviveUnloadOthersGetTheirCalls) {
    World w;
    CallLog log;
    auto& kept = w.create_object("Ads");
    kept.add_component<Spy>().log = &log;
    w.keep_across_loads(kept);
    w.create_object("Level").add_component<Spy>().log = &log;
    log.clear();
    WorldLoading::unload_scene_objects(w);
    // The kept object's Spy writes to the same log, so the exact match also shows that it got no
    // disabled or destroyed call. The calls are there on return, with no step needed.
    EXPECT_EQ(log.calls, (std::vector<std::string>{"Level.disabled", "Level.destroyed"}));
    EXPECT_NE(w.find("Ads"), nullptr);
}

}  // namespace
}  // namespace si
