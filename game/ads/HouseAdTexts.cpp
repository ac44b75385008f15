#include "game/ads/HouseAdTexts.h"

#include <memory>
#include <string>

#include "game/shell/LanguageEvent.h"
#include "game/shell/Localization.h"
#include "sdk/services/HouseAdsService.h"

namespace HouseAdTexts {

NimbrelSDK::HouseAdsLayer::Texts Current() {
    NimbrelSDK::HouseAdsLayer::Texts texts;
    // Without the table (a tool's scene) the layer's own English stands.
    if (!Localization::Existing())
        return texts;
    texts.sponsored = Localization::Str(SPONSORED);
    texts.play = Localization::Str(PLAY);
    texts.playNow = Localization::Str(PLAY_NOW);
    texts.tagline = Localization::Str(TAGLINE);
    texts.look = Localization::Str(LOOK);
    texts.newLook = Localization::Str(NEW_LOOK);
    texts.rewardIn = Localization::Str(REWARD_IN);
    texts.rewardInOne = Localization::Str(REWARD_IN_ONE);
    texts.rewardEarned = Localization::Str(REWARD_EARNED);
    for (int look = 1; look <= NimbrelSDK::HouseAdsService::LOOK_COUNT; ++look)
        texts.lookNames.push_back(Localization::Str(LOOK_NAME_PREFIX + std::to_string(look)));
    return texts;
}

void Connect(NimbrelSDK::HouseAdsLayer& layer) {
    layer.SetTextSource(&Current);
    if (!LanguageEvent::Existing())
        return;
    // The hub outlives no scene, but the layer may go first: the listener checks it is still there.
    std::weak_ptr<void> life = layer.LifeToken();
    NimbrelSDK::HouseAdsLayer* target = &layer;
    LanguageEvent::StartListening(Localization::CHANGE_LANG, target, [target, life] {
        if (!life.expired())
            target->RefreshTexts();
    });
}

}  // namespace HouseAdTexts
