/*
 * Spends one stored use per click to change the play doll, or offers a rewarded advert when none
 * is left. The base class draws the badges and runs the refill through Count and SetCount, which
 * each button maps to its own counter in UserData. Changing a counter does not redraw anything, so
 * ShowQuantity follows each SetCount. After a change to the doll both buttons report a dressing
 * step to GamePlay, and both pass on the pinned types.
 */
#include "game/doll/QuickActions.h"

#include <algorithm>
#include <vector>

#include "engine/core/Random.h"
#include "engine/resources/Prefab.h"
#include "engine/ui/Text.h"
#include "game/data/UserData.h"
#include "game/doll/DollController.h"
#include "game/doll/GamePlay.h"
#include "game/shell/SFXManager.h"
#include "sdk/MediationManager.h"
#include "sdk/SDKManager.h"

namespace {

void PlayButtonSound() {
    if (SFXManager* sfx = SFXManager::Instance())
        sfx->PlaySound(Configs::SOUND_INDEX::BUTTON);
}

// Sends one of the two names by game mode; in another mode, or without a play screen, nothing is
// sent.
void SendModeEvent(const char* battleEvent, const char* avatarEvent) {
    GamePlay* gamePlay = GamePlay::Instance();
    if (!gamePlay)
        return;
    if (gamePlay->GameMode() == Configs::GAME_MODE::BATTLE)
        NimbrelSDK::SDKManager::AddTrackingEvent(battleEvent);
    else if (gamePlay->GameMode() == Configs::GAME_MODE::DRESS_UP)
        NimbrelSDK::SDKManager::AddTrackingEvent(avatarEvent);
}

// Without user data the list is empty, which the callers treat as nothing pinned.
std::vector<Configs::ITEM_TYPE> PinnedTypes() {
    UserData* user = UserData::Instance();
    return user ? user->PinnedTypes() : std::vector<Configs::ITEM_TYPE>{};
}

DollController* PlayDoll() {
    GamePlay* gamePlay = GamePlay::Instance();
    return gamePlay ? gamePlay->GetDoll() : nullptr;
}

}  // namespace

void QuickActionButton::Bind(engine::PrefabBinder& binder) {
    Button::Bind(binder);
    binder.Bind(this, "HasQuantity", imgHasQuantity);
    binder.Bind(this, "HasQuantity/TxtQuantity", txtQuantity);
    binder.Bind(this, "IconAds", imgIconAds);
}

void QuickActionButton::Start() {
    ShowQuantity();
}

void QuickActionButton::ShowQuantity() {
    const int count = Count();
    if (txtQuantity)
        txtQuantity->SetText(std::to_string(count));
    if (imgHasQuantity)
        imgHasQuantity->SetActive(count > 0);
    if (imgIconAds)
        imgIconAds->SetActive(count <= 0);
}

// The event name is kept as a bare pointer until the advert ends, so it has to outlive the call;
// the callers pass string literals.
void QuickActionButton::RefillByAdvert(const char* earnedEvent, int amount) {
    NimbrelSDK::MediationManager* ads = NimbrelSDK::MediationManager::Instance();
    if (!ads)
        return;
    // The advert may end after the button is destroyed, so the callback tests this token before it
    // touches any member.
    std::weak_ptr<void> alive = LifeToken();
    ads->ShowRewarded([this, alive, earnedEvent, amount](bool success) {
        if (!success || alive.expired())
            return;
        NimbrelSDK::SDKManager::AddTrackingEvent(earnedEvent);
        // The count is read again when the advert ends, so a change made meanwhile is not lost.
        SetCount(Count() + amount);
        ShowQuantity();
    });
}

ButtonMix::ButtonMix(std::string name) : QuickActionButton(std::move(name)) {
    SetTransition(Transition::None);
    AddListener([this] { OnClickUseMix(); });
}

// Missing user data reads as 0, which shows the advert badge and sends a click to the refill.
int ButtonMix::Count() const {
    UserData* user = UserData::Instance();
    return user ? user->NumMix() : 0;
}

void ButtonMix::SetCount(int count) {
    if (UserData* user = UserData::Instance())
        user->SetNumMix(count);
}

void ButtonMix::OnClickUseMix() {
    PlayButtonSound();
    SendModeEvent("ev_battle_btn_mix", "ev_avatar_btn_mix");
    // A refill click ends here: the uses it earns are spent by later clicks.
    if (Count() <= 0) {
        RefillByAdvert("ev_ads_more_mix", Configs::NUM_MIX_GET_WATCH_VIDEO);
        return;
    }
    SetCount(Count() - 1);
    ShowQuantity();
    if (DollController* doll = PlayDoll())
        doll->RandomSkin(engine::Random::Engine(), PinnedTypes());
    if (GamePlay* gamePlay = GamePlay::Instance())
        gamePlay->RecordDressingStep();
}

ButtonReset::ButtonReset(std::string name) : QuickActionButton(std::move(name)) {
    SetTransition(Transition::None);
    AddListener([this] { OnClickUseReset(); });
}

int ButtonReset::Count() const {
    UserData* user = UserData::Instance();
    return user ? user->NumReset() : 0;
}

void ButtonReset::SetCount(int count) {
    if (UserData* user = UserData::Instance())
        user->SetNumReset(count);
}

void ButtonReset::OnClickUseReset() {
    PlayButtonSound();
    SendModeEvent("ev_battle_btn_redo", "ev_avatar_btn_redo");
    if (Count() <= 0) {
        RefillByAdvert("ev_ads_more_redo", Configs::NUM_RESET_GET_WATCH_VIDEO);
        return;
    }
    DollController* doll = PlayDoll();
    if (!doll)
        return;
    const std::vector<Configs::ITEM_TYPE> pinned = PinnedTypes();
    // With pinned types the doll may be as a reset leaves it without being the default outfit.
    if (pinned.empty() ? doll->IsDefaultSkin() : doll->Items() == doll->ResetOutfit(pinned))
        return;
    // Paid only after both checks above, so a click that would leave the doll unchanged costs
    // nothing.
    SetCount(Count() - 1);
    ShowQuantity();
    doll->ResetSkin(pinned);
    GamePlay* gamePlay = GamePlay::Instance();
    if (!gamePlay)
        return;
    // Recorded before the list is marked, since the pinned case below returns early and needs the
    // step too.
    gamePlay->RecordDressingStep();
    using T = Configs::ITEM_TYPE;
    const std::optional<T> type = gamePlay->OpenTabType();
    if (type && std::find(pinned.begin(), pinned.end(), *type) != pinned.end()) {
        // The open list's type kept its item: its mark stays on what is worn.
        gamePlay->MarkWornItem();
        return;
    }
    // These types' first entry is not the default look: the default sits at position 1.
    const bool secondIsDefault = type == T::LEFT_IRIS || type == T::RIGHT_IRIS || type == T::LEFT_EYEBROW ||
                                 type == T::RIGHT_EYEBROW || type == T::CHEEKS;
    // With no open type the comparisons against the empty optional are all false, so position 0 is
    // selected.
    gamePlay->UpdateSelectItemPreview(secondIsDefault ? 1 : 0);
}
