#pragma once
// A debugging aid: writes a log line (and so a trace line) for every trigger and contact report
// its object gets, e.g. "Zone: trigger enter: Crate". Put it next to a collider in a scene to see
// what the physics reports and when.

#include "engine/scene/fields.h"

namespace si {

class TriggerLogger : public Component {
public:
    static constexpr const char* kTypeName = "TriggerLogger";
    bool log_stay = false;     // stay reports come every step; off unless asked for
    bool log_contacts = true;  // contact enter (and stay when log_stay is on)

    static void describe(TypeBuilder<TriggerLogger>& t);
    void on_trigger_enter(Collider& other) override;
    void on_trigger_stay(Collider& other) override;
    void on_trigger_leave(Collider& other) override;
    void on_contact_enter(const Contact& contact) override;
    void on_contact_stay(const Contact& contact) override;
};

}  // namespace si
