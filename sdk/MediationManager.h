// The ad-mediation facade. For now it carries the loading flags the boot flow
// and the app-open layer share; the interstitial, rewarded and banner formats
// join it when the mediation layer is initialised. Until then no interstitial
// is ever ready, so screen changes proceed at once.
#pragma once

#include "sdk/NB_Singleton.h"

namespace NimbrelSDK {

class MediationManager : public NB_Singleton<MediationManager> {
public:
    const char* TypeName() const override { return "MediationManager"; }

    // Set when the first loading screen has finished or been declared complete.
    static inline bool IsLoadingComplete = false;
    // Preference "isNewUserAOA" (default true): the player is still in the first run.
    static bool IsNewUserAOA();
    static void SetIsNewUserAOA(bool value);

    // An interstitial is loaded and the minimum interval has passed (never, without the ad formats).
    bool IsInterstitialReady() const { return false; }
    // An interstitial is loaded, whatever the interval (never, without the ad formats).
    bool IsInterstitialResumeReady() const { return false; }

    // Between test cases.
    static void ResetForTesting();
};

}  // namespace NimbrelSDK
