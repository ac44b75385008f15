// One card of the cosplay catalogue: a small doll wearing the target outfit,
// the best progress as "n/total" with a fill bar, and one of three overlays
// (complete, locked with its price, unlocked). A tap starts the cosplay, pays
// its diamond price or asks for an advertisement towards it. Cards are pooled
// by the catalogue list, so a card's doll exists only while it is in view.
//
// Prefab (Cosplay/Cosplay, Items/CardTemplate): "Picture/Doll" (DollController),
// "LayComplete", "LayLock" (TxtNumDiamondUnlock, TxtNumAdsNeedWatch), "LayUnlock",
// "TxtProgress", "ProgressBar/Fill" (Image).
#pragma once

#include <string>

#include "engine/ui/Button.h"

namespace engine {
class Image;
class Text;
}  // namespace engine
class DollController;
struct UserCosplayData;

class ItemCosplay : public engine::Button {
public:
    ItemCosplay() : engine::Button("ItemCosplay") {}
    const char* TypeName() const override { return "ItemCosplay"; }

    void Init(int itemId, UserCosplayData* userCosplayData);
    void RefreshUI();
    void ShowHideDoll(bool isShow);
    void OnClickItem();

    int ItemId() const { return _itemId; }
    const std::string& DollData() const { return _dollData; }
    DollController* Doll() const { return dollController; }
    engine::Node* LayComplete() const { return layComplete; }
    engine::Node* LayLock() const { return layLock; }
    engine::Node* LayUnlock() const { return layUnlock; }
    engine::Text* TxtProgress() const { return txtProgress; }
    engine::Text* TxtNumDiamondUnlock() const { return txtNumDiamondUnlock; }
    engine::Text* TxtNumAdsNeedWatch() const { return txtNumAdsNeedWatch; }

    void Bind(engine::PrefabBinder& binder) override;

private:
    void HandleUnlockItemByWatchAds();
    void StartCosplay();

    engine::Node* layComplete = nullptr;
    engine::Node* layLock = nullptr;
    engine::Node* layUnlock = nullptr;
    engine::Text* txtProgress = nullptr;
    engine::Text* txtNumAdsNeedWatch = nullptr;
    engine::Text* txtNumDiamondUnlock = nullptr;
    engine::Image* imgProgress = nullptr;
    DollController* dollController = nullptr;
    int _itemId = -1;
    UserCosplayData* _cosplayData = nullptr;
    std::string _dollData;
};
