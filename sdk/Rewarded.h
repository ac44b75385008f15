// Rewarded videos (the service loads them). A request answers its callback
// with false (no ad, failed to show, closed without reward yet) and with true
// once the reward notice comes; true ends the request, so a second reward
// notice for the same showing pays nothing, and a reward notice arriving
// after the close still pays once.
#pragma once

#include <functional>

namespace NimbrelSDK {

class AdsService;

class Rewarded {
public:
    void Init(AdsService& ads);
    bool IsInit() const { return _isInit; }
    void ShowRewarded(std::function<void(bool)> callback);
    bool HasPendingCallback() const { return static_cast<bool>(_callBack); }

private:
    void CallBack(bool result);

    std::function<void(bool)> _callBack;
    bool _isInit = false;
};

}  // namespace NimbrelSDK
