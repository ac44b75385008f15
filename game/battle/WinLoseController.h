// The result screen after every battle: the outcome, the player's doll, the
// diamond balance and the reward bar whose pointer swings over the x3, x4 and
// x5 zones. Watching an advertisement pays the base reward times the zone
// under the pointer, declining pays the base; the diamonds fly in as coins.
// A win then adds the battle score to the hearts and opens the leaderboard's
// after-battle form; a loss goes home through the interstitial gate.
//
// Layout (children): WinBar, LoseBar, Doll, TxtGem, RewardBar/Indicator,
// BtnReward (TxtBtnGem), BtnNoThanks, Confetti, BtnWhy and the panel it opens, Why.
#pragma once

#include <string>
#include <vector>

#include "game/battle/BattleVerdict.h"
#include "game/battle/ResultPayout.h"
#include "game/data/Singleton.h"

namespace engine {
class ParticleEmitter;
}  // namespace engine
class BattleWhyPanel;
class DollController;

class WinLoseController : public Singleton<WinLoseController> {
public:
    const char* TypeName() const override { return "WinLoseController"; }

    void Show(bool isShow) { SetActive(isShow); }
    void Init(bool isWin, const std::vector<std::string>& dollData, int scoreWin);
    void OnClickReward();
    void OnClickNothank();
    void OnShowPopupRating();
    // What decided this result, for the "Why?" panel; the button shows only once it is given.
    void SetVerdict(const BattleVerdict& verdict);
    BattleWhyPanel* WhyPanel() const { return _why; }

    const BattleReward& Reward() const { return _payout.Reward(); }
    engine::Node* Indicator() const { return _payout.Indicator(); }
    // A coin shower or the closing is under way.
    bool IsPaying() const { return _payout.IsPaying(); }

    void Bind(engine::PrefabBinder& binder) override;
    void Start() override;
    void Update(float deltaTime) override;

private:
    void Closing();

    engine::Node* _winBar = nullptr;
    engine::Node* _loseBar = nullptr;
    DollController* _dollController = nullptr;
    engine::ParticleEmitter* ptcConfetti = nullptr;
    engine::Node* _btnWhy = nullptr;
    BattleWhyPanel* _why = nullptr;

    ResultPayout _payout;
    int _scoreWin = 0;
};
