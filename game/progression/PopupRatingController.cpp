/*
 * Offers two outcomes for the rating prompt and closes it after either. A handler goes on only if
 * IsAllowClick agrees, then plays the button sound and ends in HideThenInterstitial. The five-star
 * handler also stores the rated flag and, between sound and closing, opens the link that StoreLink
 * builds from the package id in the SDK settings.
 */
#include "game/progression/PopupRatingController.h"

#include <cctype>

#include "engine/core/Log.h"
#include "engine/core/RunContext.h"
#include "engine/platform/Platform.h"
#include "engine/resources/Prefab.h"
#include "engine/ui/Button.h"
#include "game/data/UserData.h"
#include "game/shell/GameManager.h"
#include "game/shell/SFXManager.h"
#include "sdk/MediationManager.h"
#include "sdk/NB_Settings.h"

namespace {

constexpr const char* kTag = "Rating";

}  // namespace

void PopupRatingController::Bind(engine::PrefabBinder& binder) {
    Popup::Bind(binder);
    engine::Button* button = nullptr;
    if (binder.Bind(this, "Panel/BtnRateFiveStars", button))
        button->AddListener([this] { OnClickBtnRateFiveStars(); });
    if (binder.Bind(this, "Panel/BtnRateOneToFourStars", button))
        button->AddListener([this] { OnClickBtnRateOneToFourStars(); });
    for (int star = 1; star <= 5; ++star) {
        // A star that cannot be bound is skipped, and the remaining ones are still wired.
        if (!binder.Bind(this, "Panel/Stars/Star" + std::to_string(star), button))
            continue;
        if (star == 5)
            button->AddListener([this] { OnClickBtnRateFiveStars(); });
        else
            button->AddListener([this] { OnClickBtnRateOneToFourStars(); });
    }
}

std::string PopupRatingController::StoreLink(const std::string& packageId) {
    // The empty test has to come first, since front() and back() are undefined on an empty string.
    // "com.abc.game" passes here, ".abc" and "abc." do not.
    if (packageId.empty() || packageId.front() == '.' || packageId.back() == '.')
        return "";
    // The unsigned type keeps bytes above 127 from turning negative, which std::isalnum does not
    // accept.
    for (unsigned char c : packageId) {
        if (!std::isalnum(c) && c != '_' && c != '.')
            return "";
    }
#ifdef __ANDROID__
    return "market://details?id=" + packageId;
#else
    return "https://play.google.com/store/apps/details?id=" + packageId;
#endif
}

void PopupRatingController::OnClickBtnRateFiveStars() {
    if (!IsAllowClick())
        return;
    if (SFXManager* sfx = SFXManager::Instance())
        sfx->PlaySound(Configs::SOUND_INDEX::BUTTON);
    if (UserData* user = UserData::Instance())
        user->SetIsRated(true);
    engine::RunContext& run = engine::RunContext::Current();
    const std::string packageId = NimbrelSDK::NB_Settings::Load(run.resources).packageId;
    const std::string link = StoreLink(packageId);
    engine::Platform* platform = run.platform;
    if (link.empty())
        LOG_ERROR(kTag, "package id '%s' is no package name; no store page opened", packageId.c_str());
    else if (platform)
        platform->OpenURL(link);
    HideThenInterstitial();
}

void PopupRatingController::OnClickBtnRateOneToFourStars() {
    if (!IsAllowClick())
        return;
    if (SFXManager* sfx = SFXManager::Instance())
        sfx->PlaySound(Configs::SOUND_INDEX::BUTTON);
    HideThenInterstitial();
}

void PopupRatingController::HideThenInterstitial() {
    // The callback captures nothing from the popup and looks up both singletons when it runs.
    // Without a mediation manager the ready flag passed on is false, yet ShowLoadingAdsInter is
    // still called.
    OnClickHide([] {
        GameManager* manager = GameManager::Instance();
        NimbrelSDK::MediationManager* ads = NimbrelSDK::MediationManager::Instance();
        if (manager)
            manager->ShowLoadingAdsInter(ads && ads->IsInterstitialReady(), nullptr);
    });
}
