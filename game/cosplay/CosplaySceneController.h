// The cosplay catalogue, a full-screen panel over the home screen: every
// cosplay of the remote list as a card in a scrolling grid (only the cards in
// view exist, so only the dolls on screen are drawn), the diamond balance with
// its free-diamond button, and the way back home.
//
// Prefab (Cosplay/Cosplay): "Items" (GalleryList; its CardTemplate is an
// ItemCosplay, each card named "Card<cosplay id>"), "TxtGem", "BtnFreeDiamond",
// "BtnClose".
#pragma once

#include "game/data/Singleton.h"

namespace engine {
class Text;
}
class GalleryList;
class ItemCosplay;

class CosplaySceneController : public Singleton<CosplaySceneController> {
public:
    const char* TypeName() const override { return "CosplaySceneController"; }

    // Shows or hides the panel; the home doll is dressed again either way.
    void Show(bool isShow);
    // Lists every cosplay from the top; nothing before the cosplay progress has loaded.
    void Init();
    void OnClickBtnFreeDiamond();
    void OnClickClose();
    // The diamond balance, whole.
    void ShowGem();

    GalleryList* Items() const { return _contentHolder; }
    // The card showing cosplay index `itemId`, or null when it is out of view.
    ItemCosplay* CardAt(int itemId) const;

    void Bind(engine::PrefabBinder& binder) override;
    void Start() override;

private:
    GalleryList* _contentHolder = nullptr;
    engine::Text* _txtGem = nullptr;
    bool _subscribed = false;
};
