/*
 * Shows the result of a cosplay attempt and hands the reward to ResultPayout. Bind attaches the
 * payout with Closing as its callback, Init starts it with the outcome and base gems, and Update
 * drives it each frame. Clicks are passed on to it, and Closing hides the screen and leaves for
 * home.
 */
#include "game/cosplay/WinLoseCosplayController.h"

#include "engine/fx/ParticleEmitter.h"
#include "engine/resources/Prefab.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "game/cosplay/CosplayProgress.h"
#include "game/doll/DollController.h"

void WinLoseCosplayController::Bind(engine::PrefabBinder& binder) {
    binder.Bind(this, "WinBar", _winBar);
    binder.Bind(this, "LoseBar", _loseBar);
    binder.Bind(this, "Doll", _dollController);
    binder.Bind(this, "Confetti", ptcConfetti);
    _bar.Bind(binder, this, "Bar", "TxtPercent");
    _payout.Attach(binder, this, [this](bool fromAd) { Closing(fromAd); });
}

void WinLoseCosplayController::Start() {
    _payout.FollowGem();
}

void WinLoseCosplayController::Init(const std::vector<std::string>& dollData, float percent) {
    if (_dollController)
        _dollController->SetDollData(dollData);
    // The same share decides outcome, base and bar: 0.5 is a loss with a base of 50, and 0.05 is a
    // loss with the base raised to 10.
    const bool isWin = CosplayRules::IsWin(percent);
    // No tracked buttons: the cosplay result sends no events of its own.
    _payout.Begin(isWin, CosplayRules::BaseGem(percent), false);
    _bar.Show(percent, 0.0f);
    ResultPayout::ShowOutcome(isWin, _winBar, _loseBar, ptcConfetti);
}

void WinLoseCosplayController::Update(float) {
    _payout.Update();
}

void WinLoseCosplayController::OnClickReward() {
    _payout.OnClickReward();
}

void WinLoseCosplayController::OnClickNothank() {
    _payout.OnClickNothank();
}

void WinLoseCosplayController::Closing(bool fromAd) {
    Show(false);
    // After an advertisement the player has just seen one; no interstitial on top of it.
    ResultPayout::LeaveForHome(this, !fromAd, FromToHome::Cosplay);
}

void WinLoseCosplayController::OnShowPopupRating() {
    ResultPayout::GoHome(FromToHome::Cosplay);
}
