/*
 * Runs the daily reward calendar, from showing the day slots to paying a claim. SetInfoDailyReward
 * is the entry point: it refreshes the slots and buttons, then starts a one-second countdown to
 * local midnight. Both claim buttons end in Claim, which stores the new day count and claim flag,
 * unlocks the items and refreshes the view from the stored data. The day count in UserData is the
 * shared state: slots, buttons, tracking events and unlocks are worked out from it, so it has to
 * be written before anything is redrawn.
 */
#include "game/progression/PopupDailyReward.h"

#include <cstdio>

#include "engine/core/Log.h"
#include "engine/resources/Prefab.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "game/data/DataCenter.h"
#include "game/data/GameClock.h"
#include "game/data/ItemData.h"
#include "game/data/UserData.h"
#include "game/shell/Home.h"
#include "game/shell/Localization.h"
#include "game/shell/SFXManager.h"
#include "game/shell/UIManager.h"
#include "sdk/MediationManager.h"
#include "sdk/SDKManager.h"

namespace {

constexpr const char* kTag = "DailyReward";

// A null node is skipped, so callers need not test each optional part of the prefab.
void SetShown(engine::Node* node, bool shown) {
    if (node)
        node->SetActive(shown);
}

}  // namespace

// ---- one day

void ItemDailyReward::Bind(engine::PrefabBinder& binder) {
    ArtImage::Bind(binder);
    binder.Bind(this, "Item", _item);
    binder.Bind(this, "TodayBackground", _todayBackground);
    binder.Bind(this, "TodayHeader", _todayHeader);
    binder.Bind(this, "ClaimedBackground", _claimedBackground);
    binder.Bind(this, "ClaimedHeader", _claimedHeader);
    binder.Bind(this, "Tick", _tick);
}

// Stores the slot's reward and sets its picture. The table's item index is first converted to a
// catalogue index, because the previews are looked up by that one. A null item, or an index
// outside the previews, leaves the picture the prefab already has.
void ItemDailyReward::Setup(int rewardDay, const DailyRewardItem* item) {
    _rewardDay = rewardDay;
    _hasItem = item != nullptr;
    if (item) {
        _itemType = item->itemType;
        _itemIndex = item->itemIndex;
    }
    if (!_item || !_hasItem)
        return;
    DataCenter* data = DataCenter::Instance();
    const int catalogueIndex = UserData::ConvertItemNameIndexToItemIndex(_itemType, _itemIndex);
    if (!data)
        return;
    const auto& previews = data->GetPreview(_itemType);
    if (catalogueIndex >= 0 && static_cast<size_t>(catalogueIndex) < previews.size()) {
        _item->SetSprite(previews[static_cast<size_t>(catalogueIndex)]);
        _item->SetPreserveAspect(true);
    }
}

// Compares the zero-based slot day with the number of days claimed. With a count of 2, slots 0 and
// 1 are ticked, slot 2 is highlighted and the later ones stay plain. After the free claim the
// count is 3, so the highlight moves on to the slot the advertisement would pay.
void ItemDailyReward::Init() {
    UserData* user = UserData::Instance();
    const int count = user ? user->DailyRewardCount() : 0;
    const bool claimed = _rewardDay < count;
    const bool today = _rewardDay == count;
    SetShown(_tick, claimed);
    SetShown(_claimedBackground, claimed);
    SetShown(_claimedHeader, claimed);
    SetShown(_todayBackground, today);
    SetShown(_todayHeader, today);
}

// ---- the calendar

void PopupDailyReward::Bind(engine::PrefabBinder& binder) {
    Popup::Bind(binder);
    // Slots are added in ascending day order because Refresh uses the list position as the reward
    // day.
    for (int day = 1; day <= DAYS; ++day) {
        ItemDailyReward* slot = nullptr;
        if (binder.Bind(this, "Panel/Days/Day" + std::to_string(day), slot))
            _listItem.push_back(slot);
    }
    engine::Button* button = nullptr;
    if (binder.Bind(this, "Panel/BtnClaim", button)) {
        button->AddListener([this] { OnClickClaim(); });
        _btnClaim = button;
    }
    if (binder.Bind(this, "Panel/BtnClaimAds", button)) {
        button->AddListener([this] { OnClickClaimAds(); });
        _btnClaimX2 = button;
    }
    binder.Bind(this, "Panel/TxtTimeRemain", _timeRemainText);
    binder.Bind(this, "Panel/TxtOutOfStock", _txtOutOfStock);
}

// The countdown callback uses this popup, so it is stopped when the popup is disabled;
// SetInfoDailyReward starts a new one.
void PopupDailyReward::OnDisable() {
    Popup::OnDisable();
    _countdown.Kill();
}

int PopupDailyReward::SecondsToLocalMidnight(std::time_t nowUtc) {
    std::tm tm{};
    localtime_r(&nowUtc, &tm);
    // Midnight is built as 00:00:00 of the next calendar day. mktime normalises a day past the
    // month's end, so 32 January becomes 1 February, and tm_isdst = -1 lets it work out daylight
    // saving for that date. At 23:59:30 the result is normally 30; a time mktime cannot represent
    // gives 0.
    tm.tm_hour = 0, tm.tm_min = 0, tm.tm_sec = 0;
    tm.tm_mday += 1;
    tm.tm_isdst = -1;
    const std::time_t midnight = std::mktime(&tm);
    return midnight == static_cast<std::time_t>(-1) ? 0 : static_cast<int>(midnight - nowUtc);
}

// Negative input counts as 0. For example 3725 gives 1 hour, then (3725 - 3600) / 60 = 2 minutes,
// then 3725 - 3600 - 120 = 5 seconds, which CountdownText prints as 01:02:05.
HMS PopupDailyReward::SplitSeconds(int t) {
    HMS hms;
    t = std::max(0, t);
    hms.hour = t / 3600;
    hms.minute = (t - 3600 * hms.hour) / 60;
    hms.second = t - 3600 * hms.hour - 60 * hms.minute;
    return hms;
}

std::string PopupDailyReward::CountdownText(int totalSeconds) {
    const HMS hms = SplitSeconds(totalSeconds);
    char time[32];
    std::snprintf(time, sizeof(time), "%02d:%02d:%02d", hms.hour, hms.minute, hms.second);
    return Localization::StrWith(COUNTDOWN_TEXT, time);
}

void PopupDailyReward::Refresh() {
    UserData* user = UserData::Instance();
    if (!user)
        return;
    // The table is read and the slots are set up on the first refresh; later refreshes redraw only
    // what depends on the claims.
    if (!_tableLoaded) {
        _table = DailyRewardTable::Load();
        for (size_t i = 0; i < _listItem.size(); ++i) {
            const DailyRewardItem* item = i < _table.slots.size() ? &_table.slots[i] : nullptr;
            _listItem[i]->Setup(static_cast<int>(i), item);
        }
        _tableLoaded = true;
    }
    // The flags open one step at a time: first the free claim, then the advertisement claim, then
    // the countdown. Once the count passes MAX_DAILY_REWARD_GIFT, at the seventh claim, these
    // three give way to the out-of-stock text.
    const bool normal = user->IsClaimedDailyRewardNormal();
    const bool ads = user->IsClaimedDailyRewardAds();
    const bool finished = user->DailyRewardCount() > Configs::MAX_DAILY_REWARD_GIFT;
    SetShown(_btnClaim, !finished && !normal);
    SetShown(_btnClaimX2, !finished && normal && !ads);
    SetShown(_timeRemainText, !finished && normal && ads);
    SetShown(_txtOutOfStock, finished);
    for (ItemDailyReward* slot : _listItem)
        slot->Init();
}

void PopupDailyReward::SetInfoDailyReward() {
    Refresh();
    _totalTime = SecondsToLocalMidnight(GameClock::NowUtc());
    ShowTimeRemain();
    // Opening the popup again must not leave two countdowns taking seconds off the same
    // _totalTime.
    _countdown.Kill();
    // Real seconds: the countdown runs on while the game is paused.
    _countdown = engine::Sequence::Create();
    _countdown.AppendInterval(1.0f);
    _countdown.AppendCallback([this] {
        // Reaching zero stops the clock and leaves the claim flags alone.
        if (_totalTime <= 0) {
            _countdown.Kill();
            return;
        }
        --_totalTime;
        ShowTimeRemain();
    });
    _countdown.SetLoops(-1).SetUpdate(true).SetTarget(this);
}

void PopupDailyReward::ShowTimeRemain() {
    _timeRemain = SplitSeconds(_totalTime);
    if (_timeRemainText)
        _timeRemainText->SetText(CountdownText(_totalTime));
}

void PopupDailyReward::OnClickClaim() {
    UserData* user = UserData::Instance();
    if (!user || user->IsClaimedDailyRewardNormal())
        return;
    if (SFXManager* sfx = SFXManager::Instance())
        sfx->PlaySound(Configs::SOUND_INDEX::BUTTON);
    // The count is still the old one here, so adding 1 names the day that Claim is about to store.
    NimbrelSDK::SDKManager::AddTrackingEvent("ev_claim_daily_day_" +
                                             std::to_string(user->DailyRewardCount() + 1));
    Claim(false);
}

void PopupDailyReward::OnClickClaimAds() {
    UserData* user = UserData::Instance();
    // The advertisement claim follows the free one: never before it, never twice.
    if (!user || !user->IsClaimedDailyRewardNormal() || user->IsClaimedDailyRewardAds())
        return;
    if (SFXManager* sfx = SFXManager::Instance())
        sfx->PlaySound(Configs::SOUND_INDEX::BUTTON);
    NimbrelSDK::MediationManager* ads = NimbrelSDK::MediationManager::Instance();
    if (!ads)
        return;
    ads->ShowRewarded([this](bool rewarded) {
        UserData* user = UserData::Instance();
        // A second answer, or one after the claim was taken some other way, pays nothing more.
        if (!rewarded || !user || user->IsClaimedDailyRewardAds())
            return;
        NimbrelSDK::SDKManager::AddTrackingEvent("ev_ads_claim_next_daily");
        NimbrelSDK::SDKManager::AddTrackingEvent("ev_claim_daily_day_" +
                                                 std::to_string(user->DailyRewardCount() + 1));
        Claim(true);
    });
}

// Raises the count first, because the unlock takes the new count and Refresh reads it back from
// UserData. From a count of 2, the claim stores 3, unlocks reward days 0 to 2 and shows day 2 as
// the gift. Each claim also moves the stored time to 24 hours from now.
void PopupDailyReward::Claim(bool adsClaim) {
    UserData* user = UserData::Instance();
    if (!user)
        return;
    const int count = user->DailyRewardCount() + 1;
    user->SetDailyRewardCount(count);
    user->SetDailyRewardTime(GameClock::FormatTimeStamp(GameClock::NowUtc() + 24 * 60 * 60));
    if (adsClaim)
        user->SetIsClaimedDailyRewardAds(true);
    else
        user->SetIsClaimedDailyRewardNormal(true);
    UnlockDailyRewardItem(count);
    Refresh();
    if (Home* home = Home::Existing())
        home->ShowHideNotiDaily();
}

void PopupDailyReward::UnlockDailyRewardItem(int count) {
    UserData* user = UserData::Instance();
    UIManager* ui = UIManager::Instance();
    if (!user)
        return;
    std::vector<ItemData> shown;
    if (count <= Configs::MAX_DAILY_REWARD_GIFT) {
        // The earlier days again too: daily items go back to LOCK_DAILY at every start.
        for (const DailyRewardItem& slot : _table.slots) {
            if (slot.rewardDay >= count)
                continue;
            const int index = UserData::ConvertItemNameIndexToItemIndex(slot.itemType, slot.itemIndex);
            user->HandleItemData(slot.itemType, index);
            // Reward days start at 0, so the day just claimed is count - 1; the earlier days are
            // unlocked again without being shown.
            if (slot.rewardDay == count - 1)
                shown = {ItemData{slot.itemType, index}};
        }
        if (shown.empty())
            LOG_WARN(kTag, "no reward item for day %d", count);
    } else {
        // The last claim unlocks the whole final set and leaves the shown list empty.
        for (const DailyRewardItem& item : _table.finalSet)
            user->HandleItemData(item.itemType,
                                 UserData::ConvertItemNameIndexToItemIndex(item.itemType, item.itemIndex));
    }
    if (ui)
        ui->ShowPopupGiftReceived(shown, 0);
}
