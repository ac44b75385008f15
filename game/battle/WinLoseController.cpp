#include "game/battle/WinLoseController.h"

#include <cmath>

#include "engine/fx/ParticleEmitter.h"
#include "engine/resources/Prefab.h"
#include "engine/tween/Tweens.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "game/battle/BattleSound.h"
#include "game/data/EventManager.h"
#include "game/data/UserData.h"
#include "game/doll/DollController.h"
#include "game/progression/SplashCoin.h"
#include "game/shell/GameManager.h"
#include "game/shell/MainView.h"
#include "game/shell/Transition.h"
#include "game/shell/UIManager.h"
#include "sdk/AdMobBanner.h"
#include "sdk/MediationManager.h"

void WinLoseController::Bind(engine::PrefabBinder& binder) {
    binder.Bind(this, "WinBar", _winBar);
    binder.Bind(this, "LoseBar", _loseBar);
    binder.Bind(this, "RewardBar/Indicator", _indicator);
    binder.Bind(this, "BtnReward/TxtBtnGem", _txtBtnGem);
    binder.Bind(this, "Doll", _dollController);
    binder.Bind(this, "TxtGem", txtGem);
    binder.Bind(this, "Confetti", ptcConfetti);
    if (binder.Bind(this, "BtnReward", btnWatchAds))
        btnWatchAds->AddListener([this] { OnClickReward(); });
    if (binder.Bind(this, "BtnNoThanks", btnNoThank))
        btnNoThank->AddListener([this] { OnClickNothank(); });
    _reward.onPay = [this](int amount, bool fromAd) { Pay(amount, fromAd ? btnWatchAds : btnNoThank); };
}

void WinLoseController::Start() {
    if (_subscribed)
        return;
    _subscribed = true;
    if (EventManager* events = EventManager::Instance())
        events->_updateGem.push_back([this, life = LifeToken()] {
            if (!life.expired())
                ShowGem();
        });
}

void WinLoseController::Init(bool isWin, const std::vector<std::string>& dollData, int scoreWin) {
    _isMoveRight = true;
    _paying = false;
    _scoreWin = scoreWin;
    if (_dollController) {
        _dollController->SetDollData(dollData);
        _dollController->LogEventTotalItem(dollData);
    }
    _reward.Init(isWin);
    StartSwing();
    const GameManager* manager = GameManager::Exists() ? GameManager::Instance() : nullptr;
    const bool tablet = manager && manager->IsDeviceTablet();
    if (_winBar)
        _winBar->SetActive(!tablet && isWin);
    if (_loseBar)
        _loseBar->SetActive(!tablet && !isWin);
    ShowGem();
    if (isWin) {
        PlayBattleSound(Configs::SOUND_INDEX::WIN);
        if (ptcConfetti) {
            ptcConfetti->Clear();
            ptcConfetti->Play();
        }
    } else {
        PlayBattleSound(Configs::SOUND_INDEX::LOSE);
    }
    RecordBattleResult(isWin);
    Update(0);
}

void WinLoseController::Update(float) {
    if (!_reward.IsSpin() || !_indicator)
        return;
    _reward.UpdatePointer(_indicator->Rect().anchoredPosition.x);
    if (_txtBtnGem)
        _txtBtnGem->SetText(std::to_string(_reward.RewardGem()));
}

void WinLoseController::StartSwing() {
    Swing(_maxPosX, FIRST_SWING_SECONDS);
}

void WinLoseController::Swing(float to, float seconds) {
    if (!_indicator)
        return;
    _swing.Kill();
    _swing =
        engine::DOLocalMoveX(_indicator, to, seconds).SetEase(engine::Ease::InOutSine).OnComplete([this] {
            if (!_reward.IsSpin())
                return;
            const float next = _isMoveRight ? -_maxPosX : _maxPosX;
            _isMoveRight = !_isMoveRight;
            Swing(next, SWING_SECONDS);
        });
}

void WinLoseController::StopSwing() {
    _swing.Kill();
}

void WinLoseController::ShowGem() {
    if (txtGem && UserData::Instance())
        txtGem->SetText(
            std::to_string(static_cast<long long>(std::floor(UserData::Instance()->Gem() + 0.5f))));
}

void WinLoseController::OnClickReward() {
    PlayBattleSound(Configs::SOUND_INDEX::BUTTON);
    NimbrelSDK::MediationManager* ads = NimbrelSDK::MediationManager::Instance();
    _reward.OnClickReward([ads](std::function<void(bool)> answer) {
        if (ads)
            ads->ShowRewarded(std::move(answer));
        else
            answer(false);
    });
}

void WinLoseController::OnClickNothank() {
    PlayBattleSound(Configs::SOUND_INDEX::BUTTON);
    _reward.OnClickNothank();
}

void WinLoseController::Pay(int amount, engine::Node* fromButton) {
    StopSwing();
    _paying = true;
    const float perCoin = static_cast<float>(amount) / static_cast<float>(Configs::MAX_COIN_FLY);
    auto credit = [perCoin] {
        if (UserData* user = UserData::Instance())
            user->SetGem(user->Gem() + perCoin);
    };
    auto first = [] { PlayBattleSound(Configs::SOUND_INDEX::DIAMOND); };
    auto last = [this, life = LifeToken()] {
        if (!life.expired())
            engine::DelayedCall(CLOSING_DELAY, [this] { Closing(); }).SetTarget(this);
    };
    SplashCoin* shower = SplashCoin::inst();
    if (shower)
        shower->SplashCoinEffect(txtGem, fromButton, credit, first, last);
    else {
        for (int i = 0; i < Configs::MAX_COIN_FLY; ++i)
            credit();
        last();
    }
}

void WinLoseController::Closing() {
    if (_reward.IsWin()) {
        UserData::SetHeart(UserData::Heart() + _scoreWin);
        if (UIManager* ui = UIManager::Instance())
            ui->ShowPopupLeaderboard(Configs::NUM_SHOW_LEADERBOARD_IN_BATTLE);
        return;
    }
    Show(false);
    GameManager* manager = GameManager::Instance();
    NimbrelSDK::MediationManager* ads = NimbrelSDK::MediationManager::Instance();
    const bool ready = ads && ads->IsInterstitialReady();
    if (manager)
        manager->ShowLoadingAdsInter(ready, [this, life = LifeToken()] {
            if (!life.expired())
                OnShowPopupRating();
        });
    else
        OnShowPopupRating();
    if (NimbrelSDK::AdMobBanner* banner = NimbrelSDK::AdMobBanner::Instance())
        banner->LoadAd(NimbrelSDK::BANNER_TYPE::COLLAPSIBLE, false);
}

void WinLoseController::OnShowPopupRating() {
    auto goHome = [] {
        if (MainView* view = MainView::Instance())
            view->ShowHome(FromToHome::Battle);
        if (UIManager* ui = UIManager::Instance())
            ui->ShowPopupRating();
    };
    GameManager* manager = GameManager::Instance();
    if (manager && manager->TransitionEffect())
        manager->TransitionEffect()->MoveIn(goHome, TRANSITION_SECONDS);
    else
        goHome();
}
