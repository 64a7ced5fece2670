/*
 * Drives the consent question from two stored flags: kShowConsent, where 0 means still open, and
 * kSetConsent, where 1 means agreed. The first frame either shows the dialog or passes the stored
 * answer to AdsManager. Each answering button closes the dialog, stores its result, calls
 * Initialize and sets the time scale back to 1. A third flag, kComingFromOtherScene, makes one
 * start skip both the dialog and Initialize.
 */
#include "game/ads/consent_script.h"

#include "engine/app/application.h"
#include "engine/core/log.h"
#include "engine/scene/world.h"
#include "engine/settings/settings.h"
#include "game/ads/ads_manager.h"
#include "game/level/progress.h"

namespace game {

namespace {
// Goes through the current world because the static showConsent has no component to ask.
si::SettingsStore& store() {
    return si::World::current().settings();
}
}  // namespace

void ConsentScript::describe(si::TypeBuilder<ConsentScript>& t) {
    t.field("PrivacyPolicy", &ConsentScript::PrivacyPolicy)
        .about("the configured privacy-policy link, opened by `openPrivacyPolicy`");
    t.field("dialog", &ConsentScript::dialog)
        .about("the dialog panel with the Yes, No, Decline and privacy-policy buttons");
    t.operation("Yes", &ConsentScript::Yes)
        .about("closes the dialog, stores consent (not asked again) and starts the ads with it");
    t.operation("No", &ConsentScript::No)
        .about("closes the dialog, stores no consent (not asked again) and starts the ads without it");
    t.operation("Decline", &ConsentScript::Decline)
        .about("closes the dialog and starts the ads without consent; the dialog comes again next run");
    t.operation("openPrivacyPolicy", &ConsentScript::openPrivacyPolicy)
        .about("opens PrivacyPolicy; the dialog stays up but is not shown at later starts");
    t.operation("ShowConsentDialog", &ConsentScript::ShowConsentDialog).about("shows the dialog again");
}

// A key never written reads as 0, so a fresh store counts as open.
bool ConsentScript::showConsent() {
    return store().get_int(kShowConsent, 0) == 0;
}

// A missing dialog only logs a warning, so the callers still store the answer and start the ads.
void ConsentScript::set_dialog(bool active) {
    if (dialog)
        dialog->set_active(active);
    else
        si::log_warning("ConsentScript on \"{}\": dialog is not set", object().path());
}

void ConsentScript::on_first_frame() {
    world().time().set_time_scale(showConsent() ? 0 : 1);
    if (store().get_int(kComingFromOtherScene, 0) == 0) {
        set_dialog(showConsent());
        if (!showConsent()) {
            // If the player only opened the privacy policy last time, kShowConsent is 1 and an
            // unwritten kSetConsent reads 0, so consent is false.
            bool consent = store().get_int(kSetConsent, 0) == 1;
            AdsManager::Instance().Initialize(consent);
            si::log_info(consent ? "Consent Given as True" : "Consent Given as False");
        }
        si::log_info("Initailizing start called...");
    }
    // Used up after the test above: a 1 skips this start only, and the next one reads 0.
    if (store().get_int(kComingFromOtherScene, 0) == 1) store().set_int(kComingFromOtherScene, 0);
}

void ConsentScript::Yes() {
    set_dialog(false);
    store().set_int(kShowConsent, 1);
    store().set_int(kSetConsent, 1);
    AdsManager::Instance().Initialize(true);
    world().time().set_time_scale(1);
    si::log_info("Consent: Yes pressed Consent Given {}", store().get_int(kSetConsent, 0));
}

void ConsentScript::No() {
    set_dialog(false);
    store().set_int(kShowConsent, 1);
    store().set_int(kSetConsent, 0);
    si::log_info("Consent: No pressed Consent Given {}", store().get_int(kSetConsent, 0));
    world().time().set_time_scale(1);
    AdsManager::Instance().Initialize(false);
}

void ConsentScript::Decline() {
    // Refuses like No, but the question is asked again at the next start.
    set_dialog(false);
    store().set_int(kSetConsent, 0);
    si::log_info("Consent: Decline pressed Consent Given {}", store().get_int(kSetConsent, 0));
    AdsManager::Instance().Initialize(false);
    world().time().set_time_scale(1);
}

void ConsentScript::openPrivacyPolicy() {
    // The dialog stays up and waits for an answer, but will not be shown at later starts.
    store().set_int(kShowConsent, 1);
    if (PrivacyPolicy.empty())
        si::log_warning("ConsentScript on \"{}\": PrivacyPolicy is empty; no link to open", object().path());
    else
        world().app().open_url(PrivacyPolicy);
}

// Leaves the time scale and the stored flags alone; a new answer overwrites the old one.
void ConsentScript::ShowConsentDialog() {
    set_dialog(true);
}

// Stored settings can outlast the run; a leftover 1 would make the next start skip the dialog and
// Initialize.
void ConsentScript::on_application_quit() {
    if (store().get_int(kComingFromOtherScene, 0) == 1) store().set_int(kComingFromOtherScene, 0);
}

}  // namespace game
