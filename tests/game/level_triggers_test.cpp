/*
 * Calls the entry handler of each trigger component directly and checks its two kinds of effect:
 * signals and cause in the level's shared state, and objects or colliders switched on or off. No
 * GameManager object is created, so a raised flag stays up until the test reads it. Tests put a
 * known cause in place first, to tell one that was left alone from one that was rewritten.
 */
#include "game/scripting/level_triggers.h"

#include <gtest/gtest.h>

#include "engine/physics/collider.h"
#include "game/level/game_manager.h"
#include "support/spy.h"

namespace game {
namespace {

// A trigger volume and an object walking into it; the physics report is made by hand so that
// each flag combination is checked on its own.
struct TriggerWorld {
    // The objects below are created from this world in the order of declaration, so it has to stay
    // the first member.
    si::World w;
    si::SceneObject& volume = w.create_object("Volume");
    si::SceneObject& on = w.create_object("On");
    si::SceneObject& off = w.create_object("Off");
    si::SceneObject& visitor = w.create_object("Visitor");
    si::BoxCollider& visitor_collider = visitor.add_component<si::BoxCollider>();
    // One object starts off and the other on, so a switch in either direction is visible.
    TriggerWorld() { on.set_active(false); }
    GameManager::Shared& level() { return GameManager::shared(); }
};

// The inputs come first, then the expected results; switched stands for both object lists
// together.
struct TriggerCase {
    const char* name;
    bool win, lose, destroy;
    const char* visitor_tag;
    bool complete, failed, switched, destroyed;
    const char* cause;
};

// The tag decides whether anything happens. After a match, win is looked at before lose, and the
// lists are switched when neither is set. Destroying the volume is independent of that choice: a
// win with ToDestroy set raises the signal, leaves the lists alone and still removes the volume.
TEST(TriggerSystem, FlagCombinations) {
    const TriggerCase cases[] = {
        {"win", true, false, false, "Player", true, false, false, false, "before"},
        {"win beats lose", true, true, false, "Player", true, false, false, false, "before"},
        {"lose writes its cause first", false, true, false, "Player", false, true, false, false, "Drowned"},
        {"neither switches the lists", false, false, false, "Player", false, false, true, false, "before"},
        {"destroy after a match", false, false, true, "Player", false, false, true, true, "before"},
        {"win with lists does not switch them", true, false, true, "Player", true, false, false, true,
         "before"},
        {"wrong tag does nothing and stays", true, false, true, "Enemy", false, false, false, false,
         "before"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TriggerWorld t;
        auto& trig = t.volume.add_component<TriggerSystem>();
        trig.Tag = "Player";
        trig.WinTrigger = c.win;
        trig.LooseTrigger = c.lose;
        trig.ToDestroy = c.destroy;
        trig.LooseCondition = "Drowned";
        trig.ObjectsToActivate = {si::ObjectRef(&t.on), si::ObjectRef(&t.off)};
        trig.ObjectsToDeactivate = {si::ObjectRef(&t.off)};
        t.level().LevelFailed_Cause = "before";
        t.visitor.set_tag(c.visitor_tag);
        // A reference taken beforehand becomes empty once its object is destroyed, so the last
        // check can ask about the volume without touching the object itself.
        si::ObjectRef volume(&t.volume);
        trig.on_trigger_enter(t.visitor_collider);
        // Gives the world a step to carry out the destruction before the results are read.
        t.w.step(1.0 / 60);
        EXPECT_EQ(t.level().Level_Complete, c.complete);
        EXPECT_EQ(t.level().Level_Failed, c.failed);
        EXPECT_EQ(t.level().LevelFailed_Cause, c.cause);
        EXPECT_EQ(t.on.active_self(), c.switched);
        EXPECT_EQ(t.off.active_self(), !c.switched);  // in both lists: ends switched off
        EXPECT_EQ(!volume, c.destroyed);
    }
}

TEST(CruiseTrigger, ReactsToTheHelicopterByNameWhateverItsTag) {
    TriggerWorld t;
    auto& trig = t.volume.add_component<CruiseTrigger>();
    trig.ObjectsToActivate = {si::ObjectRef(&t.on)};
    trig.ObjectsToDeActivate = {si::ObjectRef(&t.off)};
    // Name and tag are tried crosswise: first the player's tag under the wrong name, which must do
    // nothing, then the right name without a useful tag.
    t.visitor.set_tag("Player");
    trig.on_trigger_enter(t.visitor_collider);
    EXPECT_FALSE(t.on.active_self());
    t.visitor.set_name("Helicopter");
    t.visitor.set_tag("Untagged");
    trig.on_trigger_enter(t.visitor_collider);
    EXPECT_TRUE(t.on.active_self());
    EXPECT_FALSE(t.off.active_self());
}

TEST(TribesTrigger, EveryEntryOfThePlayerFailsTheLevelAndKeepsTheLastCause) {
    TriggerWorld t;
    auto& trig = t.volume.add_component<TribesTrigger>();
    // The trigger has no LooseCondition here, and in that case whatever cause was stored before
    // must survive the failure. The next test covers a trigger with its own text.
    t.level().LevelFailed_Cause = "earlier cause";
    t.visitor.set_tag("Enemy");
    trig.on_trigger_enter(t.visitor_collider);
    EXPECT_FALSE(t.level().Level_Failed);
    t.visitor.set_tag("Player");
    trig.on_trigger_enter(t.visitor_collider);
    EXPECT_TRUE(t.level().Level_Failed);
    EXPECT_EQ(t.level().LevelFailed_Cause, "earlier cause");
    // Lowered by hand, as no level state is there to take it. The second entry must raise it
    // again, so the trigger does not wear out after one use.
    t.level().Level_Failed = false;
    trig.on_trigger_enter(t.visitor_collider);
    EXPECT_TRUE(t.level().Level_Failed);
}

// With a cause of its own the zone's failure never shows an empty panel or an older cause.
TEST(TribesTrigger, ACauseOfItsOwnIsWrittenBeforeTheFlag) {
    TriggerWorld t;
    auto& trig = t.volume.add_component<TribesTrigger>();
    trig.LooseCondition = "You walked into the firelight";
    t.level().LevelFailed_Cause = "earlier cause";
    t.visitor.set_tag("Enemy");
    trig.on_trigger_enter(t.visitor_collider);
    EXPECT_EQ(t.level().LevelFailed_Cause, "earlier cause") << "only the player's entry counts";
    t.visitor.set_tag("Player");
    trig.on_trigger_enter(t.visitor_collider);
    EXPECT_TRUE(t.level().Level_Failed);
    EXPECT_EQ(t.level().LevelFailed_Cause, "You walked into the firelight");
}

TEST(EdgeClimbTriggerActivate, AnyEntryEnablesTheOtherVolume) {
    TriggerWorld t;
    auto& other = t.w.create_object("Edge").add_component<si::BoxCollider>();
    other.is_trigger = true;
    // Disabled first, so that the enabling can be seen. The visitor gets no tag or special name,
    // because this trigger accepts whoever enters.
    other.set_enabled(false);
    auto& trig = t.volume.add_component<EdgeClimbTriggerActivate>();
    trig.triggerToActivate.reset(&other);
    trig.on_trigger_enter(t.visitor_collider);
    EXPECT_TRUE(other.enabled());

    // Without its volume the entry is reported, not a crash.
    trig.triggerToActivate.reset();
    si::LogCapture log;
    trig.on_trigger_enter(t.visitor_collider);
    EXPECT_TRUE(log.contains("EdgeClimbTriggerActivate on \"Volume\": triggerToActivate is not set"));
}

TEST(TriggerSystem, AnUnsetListEntryIsReportedAndTheRestIsSwitched) {
    TriggerWorld t;
    auto& trig = t.volume.add_component<TriggerSystem>();
    trig.Tag = "Player";
    // The first entry is empty and the second valid. The message gives the list's name and the
    // index 0, and the loop must go on to switch the object at index 1.
    trig.ObjectsToActivate = {si::ObjectRef(), si::ObjectRef(&t.on)};
    t.visitor.set_tag("Player");
    si::LogCapture log;
    trig.on_trigger_enter(t.visitor_collider);
    EXPECT_TRUE(t.on.active_self());
    EXPECT_TRUE(log.contains("TriggerSystem on \"Volume\": ObjectsToActivate[0] is not set"));
}

}  // namespace
}  // namespace game
