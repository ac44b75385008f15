// The seven-day reward calendar. Each day the next day's item may be claimed
// once free and, after that, once more for a rewarded advertisement, which
// claims the following day at once; after the seventh claim the calendar is
// finished for good. The claims reopen at the next start-up 24 hours after
// the last claim (UserData::CheckCanReceiveDailyReward); the countdown shown
// meanwhile runs to local midnight.
//
// Prefab: Panel/Days/Day1..Day7 (ItemDailyReward; children Item,
// TodayBackground, ClaimedBackground, TodayHeader, ClaimedHeader, TxtDay,
// Tick), Panel/BtnClaim, Panel/BtnClaimAds, Panel/TxtTimeRemain,
// Panel/TxtOutOfStock.
#pragma once

#include <ctime>
#include <string>
#include <vector>

#include "engine/tween/Sequence.h"
#include "game/data/DailyRewardTable.h"
#include "game/shell/ArtImage.h"
#include "game/shell/Popup.h"

namespace engine {
class Image;
class Text;
}  // namespace engine

struct HMS {
    int hour = 0;
    int minute = 0;
    int second = 0;
};

// One day of the calendar, its look from the days claimed so far.
class ItemDailyReward : public ArtImage {
public:
    explicit ItemDailyReward(std::string name = "ItemDailyReward") : ArtImage(std::move(name)) {}
    const char* TypeName() const override { return "ItemDailyReward"; }

    // The slot's day and reward; the seventh day's reward is a set and shows no single item.
    void Setup(int rewardDay, const DailyRewardItem* item);
    // Claimed days ticked, the day to claim highlighted.
    void Init();

    int RewardDay() const { return _rewardDay; }
    Configs::ITEM_TYPE ItemType() const { return _itemType; }
    int ItemIndex() const { return _itemIndex; }
    bool HasItem() const { return _hasItem; }
    engine::Node* TickObject() const { return _tick; }
    engine::Node* TodayBackground() const { return _todayBackground; }

    void Bind(engine::PrefabBinder& binder) override;

private:
    int _rewardDay = 0;
    Configs::ITEM_TYPE _itemType = Configs::ITEM_TYPE::SKIN;
    int _itemIndex = 0;
    bool _hasItem = false;
    engine::Image* _item = nullptr;
    engine::Node* _todayBackground = nullptr;
    engine::Node* _todayHeader = nullptr;
    engine::Node* _claimedBackground = nullptr;
    engine::Node* _claimedHeader = nullptr;
    engine::Node* _tick = nullptr;
};

class PopupDailyReward : public Popup {
public:
    static constexpr int DAYS = Configs::MAX_DAILY_REWARD_GIFT + 1;
    // Text key of the countdown line; its {0} is the time left.
    static constexpr const char* COUNTDOWN_TEXT = "dr_next_in";

    PopupDailyReward() : Popup("PopupDailyReward") {}
    const char* TypeName() const override { return "PopupDailyReward"; }

    // Shows the days claimed, the day to claim, the open claim and the countdown.
    void SetInfoDailyReward();
    void OnClickClaim();
    void OnClickClaimAds();

    // Whole seconds from `nowUtc` to the next local midnight.
    static int SecondsToLocalMidnight(std::time_t nowUtc);
    static HMS SplitSeconds(int totalSeconds);
    // The prefix and hh:mm:ss, two digits each.
    static std::string CountdownText(int totalSeconds);

    const std::vector<ItemDailyReward*>& Slots() const { return _listItem; }
    int TotalTime() const { return _totalTime; }

    void Bind(engine::PrefabBinder& binder) override;
    void OnDisable() override;

private:
    void Refresh();
    // Steps 2 to 5 of a claim; `adsClaim` tells which of today's two claims it was.
    void Claim(bool adsClaim);
    void UnlockDailyRewardItem(int count);
    void ShowTimeRemain();

    std::vector<ItemDailyReward*> _listItem;
    engine::Node* _btnClaim = nullptr;
    engine::Node* _btnClaimX2 = nullptr;
    engine::Text* _timeRemainText = nullptr;
    engine::Node* _txtOutOfStock = nullptr;
    DailyRewardTable _table;
    bool _tableLoaded = false;
    int _totalTime = 0;
    HMS _timeRemain;
    engine::Sequence _countdown;
};
