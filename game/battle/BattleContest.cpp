/*
 * Runs a contest as a list of timed marks that Start builds and Advance works through, calling the
 * notices as it goes. Scores change in Land and TapLove; Compare ends the taps, and the last mark
 * stops the run.
 */
#include "game/battle/BattleContest.h"

void BattleContest::Start(int playerItemCount, int botItemCount, engine::Random& random) {
    _cheers = BattleRules::DrawCheers(playerItemCount, botItemCount, random);
    _elapsed = 0;
    _playerScore = 0;
    _botScore = 0;
    _playerItems = playerItemCount;
    _botItems = botItemCount;
    _loveTaps = 0;
    _canLove = true;
    _running = true;
    _next = 0;
    _marks.clear();
    for (int stage = 0; stage < BattleRules::STAGE_COUNT; ++stage) {
        const float at = STAGE_TIMES[stage];
        _marks.push_back({at, [this, stage] {
                              if (onStage)
                                  onStage(stage);
                          }});
        // Marks must be added in time order, since Advance stops at the first one not yet due: 1,
        // 1.5, 3, 3.5 and so on to 7.5, then 9 and 11. One long step of 3.2 seconds from 0 raises
        // the first three.
        _marks.push_back({at + BULLET_SECONDS, [this, stage] { Land(stage); }});
    }
    _marks.push_back({COMPARE_TIME, [this] { Compare(); }});
    _marks.push_back({HAND_OVER_TIME, [this] {
                          // Cleared before the notice, so a replay started inside it keeps
                          // running.
                          _running = false;
                          if (onHandOver)
                              onHandOver();
                      }});
}

void BattleContest::Advance(float seconds) {
    if (!_running)
        return;
    _elapsed += seconds;
    // A notice may start a new contest (a replay); the loop then follows the new timeline.
    while (_running && _next < _marks.size() && _marks[_next].time <= _elapsed + TIME_TOLERANCE) {
        // The action is copied and _next moved on before the call, because a Start inside it
        // clears _marks and sets _next to 0; stepping afterwards would skip the new contest's
        // first mark.
        auto action = _marks[_next].action;
        ++_next;
        action();
    }
}

bool BattleContest::TapLove() {
    if (!_canLove)
        return false;
    ++_playerScore;
    ++_loveTaps;
    return true;
}

void BattleContest::Land(int stage) {
    _playerScore += _cheers.player[stage].Score;
    _botScore += _cheers.bot[stage].Score;
    if (onLand)
        onLand(stage);
}

void BattleContest::Compare() {
    _canLove = false;
    if (onCompare)
        onCompare(IsWin());
}

BattleVerdict BattleContest::Verdict() const {
    BattleVerdict verdict;
    verdict.player = {_cheers.player, _playerItems, _loveTaps};
    verdict.bot = {_cheers.bot, _botItems, 0};
    verdict.isWin = IsWin();
    return verdict;
}
