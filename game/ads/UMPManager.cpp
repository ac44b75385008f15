/*
 * Asks for the player's consent once and starts the ad and tracking services only when the outcome
 * allows it. RunConsentStep leads through OnInfoUpdated and, unless the update failed,
 * OnFormDismissed; both ways end in Finish. ChangeConsent is a separate way in that can only add a
 * start of the services. The replies arrive through callbacks that hold a life token, because the
 * manager may be gone by then.
 */
#include "game/ads/UMPManager.h"

#include "engine/core/Log.h"
#include "engine/scene/Scene.h"
#include "game/ads/ConsentForm.h"
#include "game/data/UserData.h"
#include "game/shell/LoadingUI.h"
#include "sdk/AppOpenAdManager.h"
#include "sdk/FirebaseManager.h"
#include "sdk/MediationManager.h"
#include "sdk/SDKManager.h"
#include "sdk/services/LocalConsentService.h"
#include "sdk/services/Services.h"

namespace {

constexpr const char* kTag = "Consent";

ConsentForm* FormInScene() {
    engine::App* app = engine::RunContext::Current().app;
    return app ? engine::FindInTree<ConsentForm>(app->GetScene().Root()) : nullptr;
}

}  // namespace

// The presenter captures nothing and looks the form up at each request, so it does not depend on
// which scene is loaded now. It returns false when there is no form or the form is already open.
UMPManager::UMPManager() {
    // The local consent service shows the game's own form.
    NimbrelSDK::LocalConsentService::SetFormPresenter([](std::function<void(bool)> answered) {
        ConsentForm* form = FormInScene();
        return form && form->Show(std::move(answered));
    });
}

// The presenter is held by the service, not by the instance, so it has to be cleared separately;
// the next manager's constructor sets it again.
void UMPManager::ResetForTesting() {
    Singleton<UMPManager>::ResetForTesting();
    NimbrelSDK::LocalConsentService::SetFormPresenter(nullptr);
}

void UMPManager::RunConsentStep() {
    if (_stepRun)
        return;
    // Set before the request, so a second call while the reply is pending does nothing either.
    _stepRun = true;
    std::weak_ptr<void> life = LifeToken();
    NimbrelSDK::ConsentRequestParameters parameters;
    parameters.tagForUnderAgeOfConsent = false;
    NimbrelSDK::Services::Consent().RequestConsentInfoUpdate(parameters,
                                                             [this, life](const std::string& error) {
                                                                 if (!life.expired())
                                                                     OnInfoUpdated(error);
                                                             });
}

void UMPManager::OnInfoUpdated(const std::string& error) {
    if (!error.empty()) {
        LOG_WARN(kTag, "consent information could not be updated (%s): the services start", error.c_str());
        // The outcome counts as known even though the player was not asked: from here on
        // ChangeConsent may start services itself.
        _outcomeKnown = true;
        StartServices();
        Finish();
        return;
    }
    if (LoadingUI* loading = LoadingUI::Instance())
        loading->SetIsStart(false);
    std::weak_ptr<void> life = LifeToken();
    NimbrelSDK::Services::Consent().LoadAndShowConsentFormIfRequired(
        [this, life](const std::string& formError) {
            if (!life.expired())
                OnFormDismissed(formError);
        });
}

// Three outcomes: a form error starts nothing, even if an earlier answer would allow ads; without
// an error CanRequestAds decides. Finish runs in all three, so the user data does not depend on
// the answer.
void UMPManager::OnFormDismissed(const std::string& formError) {
    _outcomeKnown = true;
    if (LoadingUI* loading = LoadingUI::Instance())
        loading->DecreaseTimeLoading(LOADING_AFTER_FORM_SECONDS, true);
    if (!formError.empty())
        LOG_WARN(kTag, "the consent form failed (%s): no ad or tracking service starts", formError.c_str());
    else if (NimbrelSDK::Services::Consent().CanRequestAds())
        StartServices();
    else
        LOG_INFO(kTag, "ads may not be requested: no ad or tracking service starts");
    Finish();
}

// A form error skips the services but still runs done; only a manager that no longer exists drops
// it. Finish is not called here, so the user data is not initialised a second time.
void UMPManager::ChangeConsent(std::function<void()> done) {
    std::weak_ptr<void> life = LifeToken();
    NimbrelSDK::Services::Consent().ShowPrivacyOptionsForm([this, life, done](const std::string& formError) {
        if (life.expired())
            return;
        // Before the start-up outcome the consent step itself decides.
        if (formError.empty() && _outcomeKnown && NimbrelSDK::Services::Consent().CanRequestAds())
            StartServices();
        if (done)
            done();
    });
}

void UMPManager::StartServices() {
    if (_servicesStarted)
        return;
    // The consent step and ChangeConsent can both get here; the flag lets the first one through
    // and stays set, so a later refusal does not undo the start.
    _servicesStarted = true;
    if (auto* sdk = NimbrelSDK::SDKManager::Instance())
        sdk->StartServices();
    if (auto* firebase = NimbrelSDK::FirebaseManager::Instance())
        firebase->Init();
    if (auto* mediation = NimbrelSDK::MediationManager::Instance())
        mediation->Init();
    if (auto* appOpen = NimbrelSDK::AppOpenAdManager::Instance())
        appOpen->Init();
}

void UMPManager::Finish() {
    if (UserData* user = UserData::Instance())
        user->Init();
}
