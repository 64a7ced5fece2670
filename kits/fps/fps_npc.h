#pragma once
// A patrolling non-player character. It walks its waypoints in order, round and round, on the
// navigation agent of its object while walk_on_patrol is set, and stops and stands while
// stand_watch is set (level data pauses it this way and lets it go again). Whatever it is doing,
// it strikes the player (damage_per_strike, at most once per strike_interval) while he is within
// attack_range and in view: inside its field of view and with a clear line from its eyes to him.
// An attack range of 0 means it never strikes (a hiding place takes its reach away so).
//
// The player is `target` when set, else the object tagged "Player" that carries FpsPlayer.

#include <vector>

#include "engine/scene/fields.h"

namespace si {

class FpsPlayer;

class FpsNpc : public Component {
public:
    static constexpr const char* kTypeName = "FpsNpc";

    std::vector<ObjectRef> waypoints;
    bool walk_on_patrol = true;
    bool stand_watch = false;
    float attack_range = 2;  // metres from the NPC to the player; 0: never strikes
    float damage_per_strike = 10;
    float strike_interval = 1.5f;  // scaled seconds between two strikes
    float field_of_view = 120;     // degrees, the whole cone; 360 sees all round
    float eye_height = 1.6f;       // above the object's position
    float arrive_distance = 0.5f;  // a waypoint this near counts as reached
    ObjectRef target;

    static void describe(TypeBuilder<FpsNpc>& t);

    // The waypoint it is walking to (an index into waypoints).
    int current_waypoint() const { return current_; }
    bool patrolling() const { return patrolling_; }
    // Whether the player is within attack_range and in view now.
    bool can_strike(const FpsPlayer& player) const;
    int strikes() const { return strikes_; }

    void on_created() override;
    void on_frame() override;
    void on_disabled() override;

private:
    FpsPlayer* player();
    void patrol();
    void halt();
    void strike(FpsPlayer& player);

    int current_ = 0;
    bool patrolling_ = false;
    bool heading_set_ = false;  // the agent has a path to the current waypoint
    bool warned_no_agent_ = false;
    bool warned_unreachable_ = false;
    int strikes_ = 0;
    double last_strike_ = -1e9;
    Ref<FpsPlayer> found_;
};

}  // namespace si
