/*
 * Hides whichever banner is in use, shows this node and queues a wait followed by the interstitial
 * request on one sequence. With no mediation instance the continuation is run directly.
 */
#include "game/ads/LoadingAdsInter.h"

#include "engine/tween/Tweens.h"
#include "sdk/AdMobBanner.h"
#include "sdk/MediationManager.h"
#include "sdk/NB_Data.h"

void LoadingAdsInter::ShowLoadingAdsInter(std::function<void()> callback) {
    if (NimbrelSDK::NB_Data::GetBoolData("show_collap_ad")) {
        if (auto* banner = NimbrelSDK::AdMobBanner::Instance())
            banner->Hide();
    } else if (auto* mediation = NimbrelSDK::MediationManager::Instance()) {
        mediation->ShowBanner(false);
    }
    SetActive(true);
    _seq.Kill();
    std::weak_ptr<void> life = LifeToken();
    _seq = engine::Sequence::Create();
    _seq.AppendInterval(WAIT_SECONDS);
    _seq.AppendCallback([this, life, callback = std::move(callback)] {
        // The continuation runs first and may destroy this node, for instance by changing scene,
        // so the life token is tested afterwards and this is touched only if it still holds.
        auto done = [this, life, callback](bool) {
            if (callback)
                callback();
            if (!life.expired())
                SetActive(false);
        };
        auto* mediation = NimbrelSDK::MediationManager::Instance();
        if (mediation)
            mediation->ShowInterstitials(false, done);
        else
            done(false);
    });
    _seq.SetTarget(this).SetUpdate(true);
}
