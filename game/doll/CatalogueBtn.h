// One category tab of the play screen: the type's icon and a highlight while
// it is the open tab. A click opens its item list, through the interstitial
// gate once the player has chosen items since the last tab change. A long
// press pins the tab's type (mix and reset leave it as it is) or unpins it;
// the pin badge shows while it is pinned.
//
// Prefab (CatalogueBtn): children Border, Icon (Image), Pin (the badge); prop
// longPress (seconds).
#pragma once

#include "engine/ui/Button.h"
#include "game/data/Configs.h"

namespace engine {
class Image;
}
class GamePlay;

class CatalogueBtn : public engine::Button {
public:
    // Tab clicks before the first saved avatar that send the numbered action event.
    static constexpr int MAX_ACTION_EVENTS = 20;
    static constexpr const char* PINNED_NOTICE = "pin_on";
    static constexpr const char* UNPINNED_NOTICE = "pin_off";

    explicit CatalogueBtn(std::string name = "CatalogueBtn");
    const char* TypeName() const override { return "CatalogueBtn"; }

    void Init(Configs::ITEM_TYPE type, GamePlay* gameplay);
    void UpdateImageCatalouge();
    void MoveOn(bool isOn);
    void OnClickCatalogueBtn();
    // Opens the tab unless it is open already or the buy panel is up.
    void HandleChangeCatalouge();
    Configs::ITEM_TYPE GetCatalougeItemType() const { return _type; }
    // Only the four backdrop tabs ever hide.
    void CheckHideCatalouge(bool isShow);
    bool IsHighlighted() const;
    // Pins or unpins the type, stores it and tells the player.
    void OnLongPressCatalogue();
    // Shows the pin badge when the type is pinned.
    void ShowPin();

    void Bind(engine::PrefabBinder& binder) override;

private:
    engine::Node* _border = nullptr;
    engine::Node* _pinBadge = nullptr;
    engine::Image* imgCatalouge = nullptr;
    Configs::ITEM_TYPE _type = Configs::ITEM_TYPE::SKIN;
    GamePlay* _gameplay = nullptr;
    bool _canShowAdsInter = false;
};
