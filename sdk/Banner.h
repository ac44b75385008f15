// The mediation banner: loaded once the first loading screen is done, then
// shown, or hidden in favour of the collapsible banner when "show_collap_ad"
// is on. Load failures retry with the interstitials' back-off.
#pragma once

#include "sdk/services/AdsService.h"

namespace NimbrelSDK {

class Banner {
public:
    void Init(AdsService& ads, BannerPosition position);
    void Update(float unscaledDeltaTime);
    bool IsInit() const { return _isInit; }
    void ShowBanner(bool isEnable);
    int RetryAttempt() const { return _retryAttempt; }
    bool IsWaitingForLoading() const { return _waitingForLoading; }

private:
    void LoadAndPlace();
    void Load();

    BannerPosition _position = BannerPosition::Bottom;
    bool _isInit = false;
    bool _waitingForLoading = false;
    int _retryAttempt = 0;
    float _retryIn = -1;
};

}  // namespace NimbrelSDK
