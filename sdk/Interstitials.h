// Interstitials: loaded on start and after every close, retried with back-off
// (2, 4, 8, 16, 32, then 64 seconds) after failures, shown only when
// "ads_interval" seconds have passed since initialisation or the last close.
#pragma once

#include <functional>

namespace NimbrelSDK {

class AdsService;

// Seconds before the next load after `attempt` consecutive failures: 2^min(attempt, 6).
float RetryDelaySeconds(int attempt);

class Interstitials {
public:
    void Init(AdsService& ads);
    // Scaled frame time feeds the interval; real time the retry wait.
    void Update(float deltaTime, float unscaledDeltaTime);

    bool IsInit() const { return _isInit; }
    bool IsInterstitialReady() const;
    bool IsLoaded() const;
    void ShowInterstitial(bool isResume, std::function<void(bool)> callback);

    int RetryAttempt() const { return _retryAttempt; }
    float TimeInter() const { return _timeInter; }
    // Seconds until the pending retry load; negative when none waits.
    float RetryIn() const { return _retryIn; }

private:
    void OnReady();
    void OnLoadFailed();
    void OnOpened();
    void OnClosed();
    void OnShowFailed();
    void CallBack(bool result);
    void RequestLoad();

    int _retryAttempt = 0;
    float _timeInter = 0;
    float _retryIn = -1;
    std::function<void(bool)> _callBack;
    bool _isInit = false;
};

}  // namespace NimbrelSDK
