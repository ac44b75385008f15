// The cover that says an ad is coming: it takes the banners down, waits a
// second, asks for the interstitial, and when that closes (or cannot show)
// runs the caller's continuation and goes away. The banners are not put back:
// the next screen that wants one asks for it. The continuation runs exactly
// once, whatever happens to the ad.
#pragma once

#include <functional>

#include "engine/scene/Node.h"
#include "engine/tween/Sequence.h"

class LoadingAdsInter : public engine::Node {
public:
    static constexpr float WAIT_SECONDS = 1.0f;

    LoadingAdsInter() : engine::Node("LoadingAdsInter") {}
    const char* TypeName() const override { return "LoadingAdsInter"; }

    void ShowLoadingAdsInter(std::function<void()> callback);
    bool IsWaiting() const { return _seq.IsActive(); }

private:
    engine::Sequence _seq;
};
