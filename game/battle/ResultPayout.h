// The reward bar both result screens share: the pointer swinging over the x3,
// x4 and x5 zones with the watch-ad amount following it, the two buttons'
// coin shower into the balance, the pause before the screen closes, and the
// way home through the interstitial gate, the transition and the rating
// prompt. What a result does when it closes is its own.
#pragma once

#include <functional>
#include <memory>

#include "engine/tween/Tween.h"
#include "game/battle/BattleReward.h"
#include "game/battle/BattleRules.h"
#include "game/shell/FromToHome.h"

namespace engine {
class Button;
class Node;
class ParticleEmitter;
class PrefabBinder;
class Text;
}  // namespace engine

class ResultPayout {
public:
    static constexpr float FIRST_SWING_SECONDS = 0.5f;
    static constexpr float SWING_SECONDS = 1.0f;
    static constexpr float CLOSING_DELAY = 0.5f;
    static constexpr float TRANSITION_SECONDS = 2.0f;

    struct Parts {
        engine::Node* indicator = nullptr;
        engine::Text* txtBtnGem = nullptr;
        engine::Button* btnWatchAds = nullptr;
        engine::Button* btnNoThank = nullptr;
        engine::Text* txtGem = nullptr;
    };

    // `owner` is the result screen, whose prefab both results lay out alike (RewardBar/Indicator,
    // BtnReward with its TxtBtnGem, BtnNoThanks, TxtGem): the swing and the closing run on it and
    // die with it. `onClosing` runs CLOSING_DELAY after the last coin landed, told whether the
    // advertisement paid.
    void Attach(engine::PrefabBinder& binder, engine::Node* owner,
                std::function<void(bool fromAd)> onClosing);
    // The balance follows every diamond change from then on.
    void FollowGem();

    // One result: the amounts reset and the pointer starts swinging from where it stands.
    void Begin(bool isWin, int baseGem, bool tracked);
    // Per frame: the amount on the watch-ad button follows the pointer's zone.
    void Update();
    void OnClickReward();
    void OnClickNothank();
    void ShowGem();

    const BattleReward& Reward() const { return _reward; }
    engine::Node* Indicator() const { return _parts.indicator; }
    // A coin shower or the closing is under way.
    bool IsPaying() const { return _paying; }

    // Home after a result: through the interstitial gate when asked, then the transition, the home
    // screen as coming from `from` and the rating prompt; a collapsible banner is asked for either way.
    static void LeaveForHome(engine::Node* owner, bool throughGate, FromToHome from);
    // The last step of that way: the transition, home and the rating prompt.
    static void GoHome(FromToHome from);
    // The outcome as both results show it: its banner (none on a tablet, where the doll needs the
    // room), its sound, and confetti on a win.
    static void ShowOutcome(bool isWin, engine::Node* winBar, engine::Node* loseBar,
                            engine::ParticleEmitter* confetti);

private:
    void Swing(float to, float seconds);
    void Pay(int amount, bool fromAd);

    engine::Node* _owner = nullptr;
    Parts _parts;
    std::function<void(bool)> _onClosing;
    BattleReward _reward;
    engine::Tween _swing;
    float _maxPosX = BattleRules::MAX_POS_X;
    bool _isMoveRight = true;
    bool _paying = false;
    bool _followingGem = false;
};
