// What a finished battle changes in the profile, and the result screen's two
// buttons as rules: the reward bar's amount follows the pointer while it
// swings; the first accepted button pays (the watch-ad button only once the
// advertisement completes) and every later tap is ignored, except after an
// advertisement that did not complete, which leaves both buttons working.
#pragma once

#include <functional>
#include <memory>

// Counters, events and daily tasks of one result: the completed level, the win or loss counter
// with its events, task 3 always and task 5 on a win.
void RecordBattleResult(bool isWin);

class BattleReward {
public:
    // Asks for a rewarded advertisement; the answer tells whether it completed.
    using ShowRewarded = std::function<void(std::function<void(bool)>)>;

    // The coin shower should pay `amount` diamonds from the button used.
    std::function<void(int amount, bool fromAd)> onPay;

    void Init(bool isWin);
    // A result whose base is its own (the cosplay result pays its progress); `tracked` sends the
    // buttons' events, which only the battle result has.
    void Init(bool isWin, int baseGem, bool tracked);
    // The pointer's position while it swings: the amount follows its zone.
    void UpdatePointer(float pointerX);

    // False when the tap was ignored (a button was already accepted).
    bool OnClickReward(const ShowRewarded& showRewarded);
    bool OnClickNothank();

    bool IsWin() const { return _isWin; }
    bool IsSpin() const { return _isSpin; }
    bool IsClickedBtn() const { return _isClickedBtn; }
    int BaseGem() const { return _baseGem; }
    int RewardGem() const { return _rewardGem; }

private:
    // Lets an advertisement answer that comes after a new battle started, or after the rules
    // are gone, be dropped.
    int _battle = 0;
    std::shared_ptr<int> _life = std::make_shared<int>(0);
    bool _isWin = false;
    bool _isSpin = false;
    bool _isClickedBtn = false;
    bool _tracked = true;
    int _baseGem = 100;
    int _rewardGem = 0;
};
