// The result of a cosplay: the player's doll, how much of the target it
// matched on the same bar the play screen shows, and the reward bar every
// attempt earns from (its progress in percent, at least 10, times the zone
// under the swinging pointer when the player watches an advertisement).
// Only 100 % wins; either way the coins fly, and the screen closes to home,
// through the interstitial gate when the player declined.
//
// Layout (Cosplay/WinLoseCosplay): WinBar, LoseBar, Doll, TxtGem,
// Bar (Track: the horizontal bar pictures turned upright, FrameProgress0,
// FrameProgress1, ImgProgress; ImgStar, ImgStarLight),
// TxtPercent, RewardBar/Indicator, BtnReward (TxtBtnGem), BtnNoThanks, Confetti.
#pragma once

#include <string>
#include <vector>

#include "game/battle/ResultPayout.h"
#include "game/cosplay/CosplayUI.h"
#include "game/data/Singleton.h"

namespace engine {
class ParticleEmitter;
}  // namespace engine
class DollController;

class WinLoseCosplayController : public Singleton<WinLoseCosplayController> {
public:
    const char* TypeName() const override { return "WinLoseCosplayController"; }

    void Show(bool isShow) { SetActive(isShow); }
    void Init(const std::vector<std::string>& dollData, float percent);
    void OnClickReward();
    void OnClickNothank();
    void OnShowPopupRating();

    const BattleReward& Reward() const { return _payout.Reward(); }
    engine::Node* Indicator() const { return _payout.Indicator(); }
    bool IsPaying() const { return _payout.IsPaying(); }
    bool IsWin() const { return _payout.Reward().IsWin(); }
    DollController* Doll() const { return _dollController; }

    void Bind(engine::PrefabBinder& binder) override;
    void Start() override;
    void Update(float deltaTime) override;

private:
    void Closing(bool fromAd);

    engine::Node* _winBar = nullptr;
    engine::Node* _loseBar = nullptr;
    DollController* _dollController = nullptr;
    engine::ParticleEmitter* ptcConfetti = nullptr;
    CosplayBar _bar;
    ResultPayout _payout;
};
