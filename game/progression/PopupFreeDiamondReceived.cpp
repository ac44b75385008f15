/*
 * Shows an amount of diamonds and pays it out when the popup closes. Init sets the amount and
 * reopens the payment, and OnClickClose pays it once, in equal shares per coin.
 */
#include "game/progression/PopupFreeDiamondReceived.h"

#include "engine/resources/Prefab.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "game/data/Configs.h"
#include "game/data/UserData.h"
#include "game/doll/GamePlay.h"
#include "game/progression/SplashCoin.h"
#include "game/shell/Home.h"
#include "game/shell/MainView.h"
#include "game/shell/SFXManager.h"

void PopupFreeDiamondReceived::Bind(engine::PrefabBinder& binder) {
    Popup::Bind(binder);
    binder.Bind(this, "Panel/TxtDiamond", _txtDiamond);
    engine::Button* ok = nullptr;
    binder.BindOptional(this, "Panel/BtnOk", ok);
    if (ok)
        ok->AddListener([this] { OnClickClose(); });
}

void PopupFreeDiamondReceived::Init(int diamondNum) {
    _diamondNum = diamondNum;
    _paid = false;
    if (_txtDiamond)
        _txtDiamond->SetText("x" + std::to_string(diamondNum));
}

void PopupFreeDiamondReceived::OnClickClose() {
    Popup::OnClickClose();
    if (_paid)
        return;
    // Marked before any coin flies, so another close during the shower cannot start a second one.
    _paid = true;
    MainView* view = MainView::Instance();
    engine::Node* counter = nullptr;
    if (view && view->IsShowHome() && view->GetHome())
        counter = view->GetHome()->TxtGem();
    else if (view && view->GetGamePlay())
        counter = view->GetGamePlay()->TxtGem();
    // With 300 diamonds and 20 coins, each coin adds 15 to the balance.
    const float share = static_cast<float>(_diamondNum) / Configs::MAX_COIN_FLY;
    auto perCoin = [share] {
        if (UserData* user = UserData::Instance())
            user->SetGem(user->Gem() + share);
    };
    SplashCoin* shower = SplashCoin::inst();
    if (shower && counter && Panel()) {
        shower->SplashCoinEffect(counter, Panel(), perCoin, [] {
            if (SFXManager* sfx = SFXManager::Instance())
                sfx->PlaySound(Configs::SOUND_INDEX::DIAMOND);
        });
    } else {
        // Without a shower, a counter to fly to or a panel to start from, the same shares are
        // added at once and the full amount still arrives.
        for (int i = 0; i < Configs::MAX_COIN_FLY; ++i)
            perCoin();
    }
}
