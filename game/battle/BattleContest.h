// One contest on its fixed timeline, without a screen: the cheers drawn at the
// start, four stages two seconds apart whose player bullet lands half a second
// later and adds both stage scores, love taps that count until the
// comparison, and the hand-over to the result. The battle screen advances it
// every frame and draws what the notices tell it.
#pragma once

#include <array>
#include <functional>
#include <vector>

#include "game/battle/BattleRules.h"
#include "game/battle/BattleVerdict.h"

class BattleContest {
public:
    static constexpr std::array<float, BattleRules::STAGE_COUNT> STAGE_TIMES = {1.0f, 3.0f, 5.0f, 7.0f};
    static constexpr float BULLET_SECONDS = 0.5f;
    static constexpr float COMPARE_TIME = 9.0f;
    static constexpr float HAND_OVER_TIME = 11.0f;

    // A stage begins: its bullets and cheer labels go out.
    std::function<void(int stage)> onStage;
    // The stage's player bullet landed: both totals have grown.
    std::function<void(int stage)> onLand;
    // The totals were compared; love taps no longer count.
    std::function<void(bool isWin)> onCompare;
    std::function<void()> onHandOver;

    // Draws the cheers and starts the timeline at 0 with both totals at 0.
    void Start(int playerItemCount, int botItemCount, engine::Random& random);
    // Moves the timeline on, raising every notice whose time has come, in order.
    void Advance(float seconds);
    // One love tap: +1 to the player at once while taps count. False when it did not count.
    bool TapLove();

    bool IsRunning() const { return _running; }
    bool CanLove() const { return _canLove; }
    int PlayerScore() const { return _playerScore; }
    int BotScore() const { return _botScore; }
    // Ties go to the player.
    bool IsWin() const { return _playerScore >= _botScore; }
    double Elapsed() const { return _elapsed; }
    const BattleRules::Cheers& Cheers() const { return _cheers; }
    // The totals taken apart: every cheer as drawn, the outfits and the taps that counted.
    BattleVerdict Verdict() const;

private:
    // Frame times add up with rounding: a notice is due this close before its time.
    static constexpr double TIME_TOLERANCE = 1e-4;
    struct Mark {
        double time;
        std::function<void()> action;
    };
    void Land(int stage);
    void Compare();

    BattleRules::Cheers _cheers;
    std::vector<Mark> _marks;
    size_t _next = 0;
    double _elapsed = 0;
    int _playerScore = 0;
    int _botScore = 0;
    int _playerItems = 0;
    int _botItems = 0;
    int _loveTaps = 0;
    bool _canLove = false;
    bool _running = false;
};
