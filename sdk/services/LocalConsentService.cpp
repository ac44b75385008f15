/*
 * Settles a consent request from a preset or the stored answer, and otherwise shows the game's
 * form and stores the reply. Both public form calls end in ShowForm. Completions are posted to the
 * main thread rather than run inside the call, and one service object has at most one form open.
 */
#include "sdk/services/LocalConsentService.h"

#include "engine/core/MainThread.h"
#include "engine/core/RunContext.h"
#include "engine/storage/Prefs.h"
#include "sdk/NB_Config.h"
#include "sdk/NB_Utils.h"

namespace NimbrelSDK {
namespace {

void Later(ConsentService::Done done, std::string error) {
    engine::MainThread::Post([done = std::move(done), error = std::move(error)] {
        if (done)
            done(error);
    });
}

// Without a preference store the answer is dropped, so StoredAnswer keeps reading None.
void Store(LocalConsentService::Answer answer) {
    if (engine::Prefs* prefs = engine::RunContext::Current().prefs)
        prefs->SetInt(NB_Config::CONSENT_STATUS, static_cast<int>(answer));
}

}  // namespace

void LocalConsentService::SetFormPresenter(Presenter presenter) {
    _presenter = std::move(presenter);
}

LocalConsentService::LocalConsentService(std::string preset) : _preset(std::move(preset)) {}

LocalConsentService::Answer LocalConsentService::StoredAnswer() {
    engine::Prefs* prefs = engine::RunContext::Current().prefs;
    const int stored = prefs ? prefs->GetInt(NB_Config::CONSENT_STATUS, 0) : 0;
    if (stored == static_cast<int>(Answer::Accepted))
        return Answer::Accepted;
    if (stored == static_cast<int>(Answer::Declined))
        return Answer::Declined;
    return Answer::None;
}

void LocalConsentService::RequestConsentInfoUpdate(const ConsentRequestParameters& parameters, Done done) {
    // Everything the local service knows is on the device; the age tag only shapes a remote form.
    NB_Utils::Log(std::string("consent information updated (under age of consent: ") +
                  (parameters.tagForUnderAgeOfConsent ? "yes" : "no") + ")");
    Later(std::move(done), "");
}

void LocalConsentService::LoadAndShowConsentFormIfRequired(Done done) {
    if (StoredAnswer() != Answer::None) {
        Later(std::move(done), "");
        return;
    }
    ShowForm(std::move(done));
}

// Skips the stored-answer check, so a player who has already answered can change the answer.
void LocalConsentService::ShowPrivacyOptionsForm(Done done) {
    ShowForm(std::move(done));
}

void LocalConsentService::ShowForm(Done done) {
    if (_preset == "accept" || _preset == "decline") {
        Store(_preset == "accept" ? Answer::Accepted : Answer::Declined);
        Later(std::move(done), "");
        return;
    }
    if (_formOpen) {
        Later(std::move(done), "the consent form is already open");
        return;
    }
    std::weak_ptr<int> life = _life;
    // The form may outlive the service: `life` guards the one member touched, while storing the
    // answer and posting `done` need no object. `done` is copied because the failure path below
    // still uses it.
    auto answered = [this, life, done](bool accepted) {
        if (!life.expired())
            _formOpen = false;
        Store(accepted ? Answer::Accepted : Answer::Declined);
        NB_Utils::Log(accepted ? "consent given" : "consent declined");
        Later(done, "");
    };
    // Set before the presenter runs, as it may answer within the call; set afterwards, the flag
    // would stay true and later requests would be refused.
    _formOpen = true;
    if (!_presenter || !_presenter(answered)) {
        _formOpen = false;
        Later(std::move(done), "the consent form cannot be shown");
    }
}

}  // namespace NimbrelSDK
