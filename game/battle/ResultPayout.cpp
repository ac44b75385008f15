/*
 * Runs the reward part of a result screen, from the swinging pointer to the way home. Attach has
 * to come first, since it binds the widgets and wires the buttons; Begin then resets the amounts
 * and starts the swing, and Update reads the pointer's position. A click goes to _reward, whose
 * onPay leads to Pay, which stops the swing, credits the balance in portions and, after a pause,
 * calls the closing callback. The static functions use none of this state.
 */
#include "game/battle/ResultPayout.h"

#include <cmath>
#include <string>

#include "engine/fx/ParticleEmitter.h"
#include "engine/resources/Prefab.h"
#include "engine/scene/Node.h"
#include "engine/tween/Tweens.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "game/battle/BattleSound.h"
#include "game/data/EventManager.h"
#include "game/data/UserData.h"
#include "game/progression/SplashCoin.h"
#include "game/shell/GameManager.h"
#include "game/shell/MainView.h"
#include "game/shell/Transition.h"
#include "game/shell/UIManager.h"
#include "sdk/AdMobBanner.h"
#include "sdk/MediationManager.h"

void ResultPayout::Attach(engine::PrefabBinder& binder, engine::Node* owner,
                          std::function<void(bool)> onClosing) {
    _owner = owner;
    binder.Bind(owner, "RewardBar/Indicator", _parts.indicator);
    binder.Bind(owner, "BtnReward/TxtBtnGem", _parts.txtBtnGem);
    binder.Bind(owner, "TxtGem", _parts.txtGem);
    binder.Bind(owner, "BtnReward", _parts.btnWatchAds);
    binder.Bind(owner, "BtnNoThanks", _parts.btnNoThank);
    _onClosing = std::move(onClosing);
    if (_parts.btnWatchAds)
        _parts.btnWatchAds->AddListener([this] { OnClickReward(); });
    if (_parts.btnNoThank)
        _parts.btnNoThank->AddListener([this] { OnClickNothank(); });
    // The click handlers do not pay by themselves: _reward reports the amount and its source here.
    _reward.onPay = [this](int amount, bool fromAd) { Pay(amount, fromAd); };
}

// The flag keeps a second call from adding a second callback. The callback stays in the event
// list, so it checks the owner's life token before it touches this object.
void ResultPayout::FollowGem() {
    if (_followingGem || !_owner)
        return;
    _followingGem = true;
    if (EventManager* events = EventManager::Instance())
        events->_updateGem.push_back([this, life = _owner->LifeToken()] {
            if (!life.expired())
                ShowGem();
        });
}

void ResultPayout::Begin(bool isWin, int baseGem, bool tracked) {
    _isMoveRight = true;
    _paying = false;
    _reward.Init(isWin, baseGem, tracked);
    Swing(_maxPosX, FIRST_SWING_SECONDS);
    ShowGem();
    // Fills the button's amount for the pointer's present position without waiting for the next
    // frame.
    Update();
}

// Once _reward stops spinning the label is no longer rewritten, so it keeps the last amount shown.
void ResultPayout::Update() {
    if (!_reward.IsSpin() || !_parts.indicator)
        return;
    _reward.UpdatePointer(_parts.indicator->Rect().anchoredPosition.x);
    if (_parts.txtBtnGem)
        _parts.txtBtnGem->SetText(std::to_string(_reward.RewardGem()));
}

// Each finished leg starts the next one towards the other end. Begin aims at +_maxPosX with
// _isMoveRight true; on arrival the next target is -_maxPosX and the flag turns false, then
// +_maxPosX and true again. The chain ends when _reward no longer spins or Pay kills the tween.
void ResultPayout::Swing(float to, float seconds) {
    if (!_parts.indicator)
        return;
    _swing.Kill();
    _swing = engine::DOLocalMoveX(_parts.indicator, to, seconds)
                 .SetEase(engine::Ease::InOutSine)
                 .OnComplete([this] {
                     if (!_reward.IsSpin())
                         return;
                     const float next = _isMoveRight ? -_maxPosX : _maxPosX;
                     _isMoveRight = !_isMoveRight;
                     Swing(next, SWING_SECONDS);
                 });
}

// The balance is a float that grows by fractions of a payout, so it is rounded to the nearest
// whole: 149.98 shows as 150, where plain truncation would show 149.
void ResultPayout::ShowGem() {
    if (_parts.txtGem && UserData::Instance())
        _parts.txtGem->SetText(
            std::to_string(static_cast<long long>(std::floor(UserData::Instance()->Gem() + 0.5f))));
}

void ResultPayout::OnClickReward() {
    PlayBattleSound(Configs::SOUND_INDEX::BUTTON);
    NimbrelSDK::MediationManager* ads = NimbrelSDK::MediationManager::Instance();
    // With no mediation manager the answer is an immediate false, so _reward still gets a reply to
    // its request.
    _reward.OnClickReward([ads](std::function<void(bool)> answer) {
        if (ads)
            ads->ShowRewarded(std::move(answer));
        else
            answer(false);
    });
}

void ResultPayout::OnClickNothank() {
    PlayBattleSound(Configs::SOUND_INDEX::BUTTON);
    _reward.OnClickNothank();
}

// _paying stays true from here until the next Begin. The division is done in floats because an
// integer one would drop the remainder of an amount that MAX_COIN_FLY does not divide.
void ResultPayout::Pay(int amount, bool fromAd) {
    _swing.Kill();
    _paying = true;
    const float perCoin = static_cast<float>(amount) / static_cast<float>(Configs::MAX_COIN_FLY);
    auto credit = [perCoin] {
        if (UserData* user = UserData::Instance())
            user->SetGem(user->Gem() + perCoin);
    };
    auto first = [] { PlayBattleSound(Configs::SOUND_INDEX::DIAMOND); };
    std::weak_ptr<void> life = _owner ? _owner->LifeToken() : std::weak_ptr<void>();
    auto last = [this, life, fromAd] {
        // The token is checked before this object is used, as the screen may be gone when the last
        // coin lands.
        if (life.expired())
            return;
        engine::DelayedCall(CLOSING_DELAY, [this, fromAd] {
            if (_onClosing)
                _onClosing(fromAd);
        }).SetTarget(_owner);
    };
    engine::Node* from = fromAd ? static_cast<engine::Node*>(_parts.btnWatchAds) : _parts.btnNoThank;
    if (SplashCoin* shower = SplashCoin::inst())
        shower->SplashCoinEffect(_parts.txtGem, from, credit, first, last);
    else {
        // Without a shower the same MAX_COIN_FLY portions are credited at once, and last still
        // runs so that the screen closes.
        for (int i = 0; i < Configs::MAX_COIN_FLY; ++i)
            credit();
        last();
    }
}

// If the gate is asked for but there is no GameManager, the way home is taken directly. The banner
// request does not depend on the gate's callback.
void ResultPayout::LeaveForHome(engine::Node* owner, bool throughGate, FromToHome from) {
    GameManager* manager = GameManager::Instance();
    if (throughGate && manager) {
        NimbrelSDK::MediationManager* ads = NimbrelSDK::MediationManager::Instance();
        const bool ready = ads && ads->IsInterstitialReady();
        std::weak_ptr<void> life = owner ? owner->LifeToken() : std::weak_ptr<void>();
        manager->ShowLoadingAdsInter(ready, [life, from] {
            if (!life.expired())
                GoHome(from);
        });
    } else {
        GoHome(from);
    }
    if (NimbrelSDK::AdMobBanner* banner = NimbrelSDK::AdMobBanner::Instance())
        banner->LoadAd(NimbrelSDK::BANNER_TYPE::COLLAPSIBLE, false);
}

void ResultPayout::GoHome(FromToHome from) {
    // Captures only the origin, by value, so it does not need the result screen to be alive when
    // the transition runs it.
    auto goHome = [from] {
        if (MainView* view = MainView::Instance())
            view->ShowHome(from);
        if (UIManager* ui = UIManager::Instance())
            ui->ShowPopupRating();
    };
    GameManager* manager = GameManager::Instance();
    if (manager && manager->TransitionEffect())
        manager->TransitionEffect()->MoveIn(goHome, TRANSITION_SECONDS);
    else
        goHome();
}

void ResultPayout::ShowOutcome(bool isWin, engine::Node* winBar, engine::Node* loseBar,
                               engine::ParticleEmitter* confetti) {
    const GameManager* manager = GameManager::Exists() ? GameManager::Instance() : nullptr;
    const bool tablet = manager && manager->IsDeviceTablet();
    if (winBar)
        winBar->SetActive(!tablet && isWin);
    if (loseBar)
        loseBar->SetActive(!tablet && !isWin);
    if (isWin) {
        PlayBattleSound(Configs::SOUND_INDEX::WIN);
        if (confetti) {
            // Particles left from an earlier win are dropped before the new burst.
            confetti->Clear();
            confetti->Play();
        }
    } else {
        PlayBattleSound(Configs::SOUND_INDEX::LOSE);
    }
}
