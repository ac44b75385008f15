// The consent step, first thing at every start (GameManager's first frame):
//   1. ask the consent service for an update (the player is not marked as under
//      the age of consent);
//   2. update failed: start the services (tracking and remote configuration,
//      ad mediation, app-open ads, in that order), then UserData::Init;
//   3. otherwise freeze the loading bar and show the consent form when an
//      answer is needed; once it is dismissed (or at once when none is needed)
//      the loading cover runs 10 more seconds, a form error starts nothing,
//      else the services start when ads may be requested; UserData::Init in
//      every case.
// Until the outcome is known no ad is requested and nothing is tracked beyond
// the names queued in memory. After a refusal nothing starts; the game plays
// without ads (rewarded offers answer "no ad") and without tracking.
//
// The settings popup reopens the form (ChangeConsent): an answer that now
// allows ads starts what has not started yet; a withdrawal is stored and holds
// from the next start.
#pragma once

#include <functional>

#include "game/data/Singleton.h"

class UMPManager : public Singleton<UMPManager> {
public:
    static constexpr float LOADING_AFTER_FORM_SECONDS = 10.0f;

    UMPManager();
    const char* TypeName() const override { return "UMPManager"; }

    // Once a run; later calls do nothing.
    void RunConsentStep();
    // The form again, whatever was answered; `done` runs once it is dismissed.
    void ChangeConsent(std::function<void()> done = nullptr);
    // The consent step has its outcome.
    bool IsOutcomeKnown() const { return _outcomeKnown; }
    bool ServicesStarted() const { return _servicesStarted; }

    // Between test cases.
    static void ResetForTesting();

private:
    void OnInfoUpdated(const std::string& error);
    void OnFormDismissed(const std::string& formError);
    void StartServices();
    void Finish();

    bool _stepRun = false;
    bool _outcomeKnown = false;
    bool _servicesStarted = false;
};
