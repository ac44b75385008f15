/*
 * Wraps the button sound and the collapsible banner request, each of which does nothing when its
 * manager has no instance.
 */
#include "game/gallery/GalleryUi.h"

#include "game/data/Configs.h"
#include "game/shell/SFXManager.h"
#include "sdk/AdMobBanner.h"

namespace GalleryUi {

void ButtonSound() {
    if (SFXManager* sfx = SFXManager::Instance())
        sfx->PlaySound(Configs::SOUND_INDEX::BUTTON);
}

void LoadCollapsibleBanner() {
    if (auto* banner = NimbrelSDK::AdMobBanner::Instance())
        banner->LoadAd(NimbrelSDK::BANNER_TYPE::COLLAPSIBLE, false);
}

}  // namespace GalleryUi
