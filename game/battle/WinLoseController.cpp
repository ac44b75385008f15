/*
 * Shows a battle's outcome and decides what follows once the reward is paid. Init prepares the
 * screen and starts the payout, Update drives it, and Closing runs when it has finished.
 * SetVerdict has to come after Init, because Init closes the panel and hides its button.
 */
#include "game/battle/WinLoseController.h"

#include "engine/fx/ParticleEmitter.h"
#include "engine/resources/Prefab.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "game/battle/BattleRules.h"
#include "game/battle/BattleSound.h"
#include "game/battle/BattleWhyPanel.h"
#include "game/data/UserData.h"
#include "game/doll/DollController.h"
#include "game/shell/UIManager.h"

void WinLoseController::Bind(engine::PrefabBinder& binder) {
    binder.Bind(this, "WinBar", _winBar);
    binder.Bind(this, "LoseBar", _loseBar);
    binder.Bind(this, "Doll", _dollController);
    binder.Bind(this, "Confetti", ptcConfetti);
    // The flag telling whether an advertisement paid is ignored: both ways of paying close the
    // screen alike.
    _payout.Attach(binder, this, [this](bool) { Closing(); });
    binder.Bind(this, "Why", _why);
    // Bound as a Button to add the listener, then kept as a plain node, since later code only
    // shows or hides it.
    engine::Button* btnWhy = nullptr;
    if (binder.Bind(this, "BtnWhy", btnWhy)) {
        _btnWhy = btnWhy;
        btnWhy->AddListener([this] {
            PlayBattleSound(Configs::SOUND_INDEX::BUTTON);
            if (_why)
                _why->Open();
        });
    }
}

void WinLoseController::Start() {
    _payout.FollowGem();
}

void WinLoseController::Init(bool isWin, const std::vector<std::string>& dollData, int scoreWin) {
    _scoreWin = scoreWin;
    // The last battle's verdict must not explain this one.
    if (_why)
        _why->Close();
    if (_btnWhy)
        _btnWhy->SetActive(false);
    if (_dollController) {
        _dollController->SetDollData(dollData);
        _dollController->LogEventTotalItem(dollData);
    }
    _payout.Begin(isWin, BattleRules::BaseGem(isWin), true);
    ResultPayout::ShowOutcome(isWin, _winBar, _loseBar, ptcConfetti);
    RecordBattleResult(isWin);
}

void WinLoseController::SetVerdict(const BattleVerdict& verdict) {
    if (_why)
        _why->Init(verdict);
    if (_btnWhy)
        _btnWhy->SetActive(true);
}

void WinLoseController::Update(float) {
    _payout.Update();
}

void WinLoseController::OnClickReward() {
    _payout.OnClickReward();
}

void WinLoseController::OnClickNothank() {
    _payout.OnClickNothank();
}

// On a win the battle score is added to the stored hearts, so 120 hearts and a score of 30 give
// 150. That branch returns without hiding this screen or leaving for home.
void WinLoseController::Closing() {
    if (_payout.Reward().IsWin()) {
        UserData::SetHeart(UserData::Heart() + _scoreWin);
        if (UIManager* ui = UIManager::Instance())
            ui->ShowPopupLeaderboard(Configs::NUM_SHOW_LEADERBOARD_IN_BATTLE);
        return;
    }
    Show(false);
    // Already hidden, this screen is still passed as the owner whose life token guards the gate's
    // callback.
    ResultPayout::LeaveForHome(this, true, FromToHome::Battle);
}

// Goes home directly, without the interstitial gate and the banner request that LeaveForHome adds.
void WinLoseController::OnShowPopupRating() {
    ResultPayout::GoHome(FromToHome::Battle);
}
