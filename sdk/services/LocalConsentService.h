// Consent kept on the device. The answer (NB_Config::CONSENT_STATUS: 0 none
// yet, 1 accepted, 2 declined) lives in the preference store; the form is the
// game's own, shown through the presenter the game installs. Without a
// presenter the form cannot show, which reports as a form error. A run may
// give its answer up front (`--consent accept|decline`): the form then
// answers itself the moment it would show, and the answer is stored as the
// player's.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "sdk/services/ConsentService.h"

namespace NimbrelSDK {

class LocalConsentService : public ConsentService {
public:
    enum class Answer { None = 0, Accepted = 1, Declined = 2 };
    // Shows the form and calls back once with the player's answer (true: accepted); false when it
    // cannot be shown.
    using Presenter = std::function<bool(std::function<void(bool accepted)> answered)>;
    static void SetFormPresenter(Presenter presenter);

    // `preset`: "accept", "decline", or empty to ask the player.
    explicit LocalConsentService(std::string preset = "");

    void RequestConsentInfoUpdate(const ConsentRequestParameters& parameters, Done done) override;
    void LoadAndShowConsentFormIfRequired(Done done) override;
    void ShowPrivacyOptionsForm(Done done) override;
    bool CanRequestAds() const override { return StoredAnswer() == Answer::Accepted; }

    // The stored answer; a stored value that is none of the three reads as None (asked again).
    static Answer StoredAnswer();

private:
    void ShowForm(Done done);

    std::string _preset;
    bool _formOpen = false;
    std::shared_ptr<int> _life = std::make_shared<int>(0);
    static inline Presenter _presenter;
};

}  // namespace NimbrelSDK
