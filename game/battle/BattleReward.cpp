/*
 * Books a finished battle in the profile and settles the payout of its result screen. Init arms
 * the object, UpdatePointer keeps the multiplied amount current, and one of the click handlers
 * ends the round through onPay. Both handlers share the _isClickedBtn latch.
 */
#include "game/battle/BattleReward.h"

#include <string>

#include "game/battle/BattleRules.h"
#include "game/data/LevelProgress.h"
#include "game/data/TaskAdvance.h"
#include "game/data/UserData.h"
#include "sdk/SDKManager.h"

void RecordBattleResult(bool isWin) {
    RecordCompletedLevel();
    UserData* user = UserData::Instance();
    if (user && isWin) {
        // Raised before the event is built, so going from 4 to 5 wins sends win_level_5.
        user->SetNumWin(user->NumWin() + 1);
        NimbrelSDK::SDKManager::AddTrackingEvent("win_level_" + std::to_string(user->NumWin()));
        NimbrelSDK::SDKManager::AddTrackingEvent("ev_battle_mode_win");
        AdvanceDailyTask(TaskId::WIN_BATTLE);
    } else if (user) {
        NimbrelSDK::SDKManager::AddTrackingEvent("ev_battle_mode_lose");
        user->SetNumLose(user->NumLose() + 1);
    }
    AdvanceDailyTask(TaskId::FINISH_BATTLE);
}

void BattleReward::Init(bool isWin) {
    Init(isWin, BattleRules::BaseGem(isWin), true);
}

void BattleReward::Init(bool isWin, int baseGem, bool tracked) {
    ++_battle;
    _isWin = isWin;
    _isSpin = true;
    _isClickedBtn = false;
    _tracked = tracked;
    _rewardGem = 0;
    _baseGem = baseGem;
}

void BattleReward::UpdatePointer(float pointerX) {
    if (_isSpin)
        _rewardGem = _baseGem * BattleRules::RewardMultiplier(pointerX);
}

bool BattleReward::OnClickReward(const ShowRewarded& showRewarded) {
    if (_isClickedBtn)
        return false;
    _isClickedBtn = true;
    const int battle = _battle;
    // The _life check must come first: reading _battle through a destroyed object would be
    // undefined. The captured number then drops an answer that arrives after a later Init.
    auto answer = [this, battle, life = std::weak_ptr<int>(_life)](bool success) {
        if (life.expired() || battle != _battle)
            return;
        if (!success) {
            _isClickedBtn = false;
            return;
        }
        if (_tracked)
            NimbrelSDK::SDKManager::AddTrackingEvent("ev_ads_diamond_multiply");
        // Until this point UpdatePointer still moves the amount, so a base of 100 with the pointer
        // last at -70 pays 400.
        _isSpin = false;
        if (onPay)
            onPay(_rewardGem, true);
    };
    // Having no way to show an advertisement counts as a failed one, which releases the latch
    // again.
    if (showRewarded)
        showRewarded(answer);
    else
        answer(false);
    return true;
}

bool BattleReward::OnClickNothank() {
    if (_isClickedBtn)
        return false;
    _isClickedBtn = true;
    if (_tracked)
        NimbrelSDK::SDKManager::AddTrackingEvent("ev_btn_no_thanks");
    _isSpin = false;
    if (onPay)
        onPay(_baseGem, false);
    return true;
}
