/*
 * Fills the cosplay catalogue and keeps its diamond text current. Bind hands the grid a callback
 * that turns an index into a UserCosplayData entry and gives it to the card, so Init has to set
 * only the card count, scroll up and refresh. The grid's index is the cosplay index used by
 * GetCosplayByIndex and CardAt. Start subscribes ShowGem to the gem event, and Init calls it
 * directly for the first value.
 */
#include "game/cosplay/CosplaySceneController.h"

#include <cmath>
#include <string>

#include "engine/resources/Prefab.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "game/cosplay/ItemCosplay.h"
#include "game/data/CosplayData.h"
#include "game/data/EventManager.h"
#include "game/data/UserData.h"
#include "game/gallery/GalleryList.h"
#include "game/gallery/GalleryUi.h"
#include "game/shell/Home.h"
#include "game/shell/UIManager.h"

void CosplaySceneController::Bind(engine::PrefabBinder& binder) {
    binder.Bind(this, "Items", _contentHolder);
    binder.Bind(this, "TxtGem", _txtGem);
    engine::Button* button = nullptr;
    if (binder.Bind(this, "BtnClose", button))
        button->AddListener([this] { OnClickClose(); });
    // The same local serves both buttons, so the result of Bind decides, not the pointer, which
    // may still hold the close button.
    if (binder.Bind(this, "BtnFreeDiamond", button))
        button->AddListener([this] { OnClickBtnFreeDiamond(); });
    if (_contentHolder)
        _contentHolder->bindCard = [](engine::Node* card, int index) {
            auto* item = dynamic_cast<ItemCosplay*>(card);
            UserData* user = UserData::Instance();
            UserCosplayData* entry =
                user && user->cosplayData ? user->cosplayData->GetCosplayByIndex(index) : nullptr;
            if (!item || !entry)
                return;
            // Named for the cosplay, so a script or test finds the same card whatever the order.
            item->SetName("Card" + std::to_string(entry->cosplayId));
            item->Init(index, entry);
            item->ShowHideDoll(true);
        };
}

void CosplaySceneController::Start() {
    if (_subscribed)
        return;
    _subscribed = true;
    if (EventManager* events = EventManager::Instance())
        events->_updateGem.push_back([this, life = LifeToken()] {
            // The listener stays in the event list when this panel is gone; the expired token
            // keeps it from touching a dead object.
            if (!life.expired())
                ShowGem();
        });
}

void CosplaySceneController::Show(bool isShow) {
    SetActive(isShow);
    if (Home* home = Home::Exists() ? Home::Instance() : nullptr)
        home->SetDoll();
}

void CosplaySceneController::Init() {
    if (_contentHolder) {
        UserData* user = UserData::Instance();
        _contentHolder->SetCardCount(user && user->cosplayData ? user->cosplayData->GetDataCount() : 0);
        _contentHolder->ScrollToTop();
        _contentHolder->Refresh();
    }
    ShowGem();
}

ItemCosplay* CosplaySceneController::CardAt(int itemId) const {
    return _contentHolder ? dynamic_cast<ItemCosplay*>(_contentHolder->CardAt(itemId)) : nullptr;
}

// Rounds to the nearest whole diamond: 12.4 becomes floor(12.9) = 12, and 12.5 becomes floor(13.0)
// = 13. Without a user the old text stays.
void CosplaySceneController::ShowGem() {
    if (_txtGem && UserData::Instance())
        _txtGem->SetText(
            std::to_string(static_cast<long long>(std::floor(UserData::Instance()->Gem() + 0.5f))));
}

void CosplaySceneController::OnClickBtnFreeDiamond() {
    GalleryUi::ButtonSound();
    if (UIManager* ui = UIManager::Instance())
        ui->ShowPopupFreeDiamond();
}

void CosplaySceneController::OnClickClose() {
    GalleryUi::ButtonSound();
    Show(false);
    GalleryUi::LoadCollapsibleBanner();
}
