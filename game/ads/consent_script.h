#pragma once
// Asks the player once whether adverts may be personalised, keeps the answer in stored settings
// and starts the ad manager with it: at once when the answer is already stored, otherwise when
// a button of the dialog is pressed. While the question is open scaled time stands still.

#include <string>

#include "engine/scene/fields.h"

namespace game {

class ConsentScript : public si::Component {
public:
    static constexpr const char* kTypeName = "ConsentScript";

    // Editor-set fields, in declared order.
    std::string PrivacyPolicy;  // the configured privacy-policy link (http or https)
    si::ObjectRef dialog;       // the panel with the Yes, No, Decline and privacy-policy buttons

    // True while the question is still open ("showConsent" is 0).
    static bool showConsent();

    static void describe(si::TypeBuilder<ConsentScript>& t);
    void on_first_frame() override;
    void on_application_quit() override;

    void Yes();
    void No();
    void Decline();
    void openPrivacyPolicy();
    void ShowConsentDialog();

private:
    void set_dialog(bool active);
};

}  // namespace game
