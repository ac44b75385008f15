// The outside user-consent service: it learns whether this player must be
// asked (an information update), shows its form when an answer is needed and
// says afterwards whether ads may be requested. Completions run on the main
// thread, never before the call returns. An empty error string means success.
#pragma once

#include <functional>
#include <string>

namespace NimbrelSDK {

struct ConsentRequestParameters {
    bool tagForUnderAgeOfConsent = false;
};

class ConsentService {
public:
    using Done = std::function<void(const std::string& error)>;
    virtual ~ConsentService() = default;

    virtual void RequestConsentInfoUpdate(const ConsentRequestParameters& parameters, Done done) = 0;
    // Shows the form when an answer is required; `done` when it is dismissed, or at once when none is.
    virtual void LoadAndShowConsentFormIfRequired(Done done) = 0;
    // Shows the form whatever was answered before, so the player can change the answer.
    virtual void ShowPrivacyOptionsForm(Done done) = 0;
    virtual bool CanRequestAds() const = 0;
};

}  // namespace NimbrelSDK
