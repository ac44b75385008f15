// The rules of a battle that need no screen: the crowd's cheers and their
// scores, the opponent's name, the item count of an outfit and the reward
// bar's multiplier zones.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "engine/core/Geometry.h"

namespace engine {
class Random;
}

enum class CheerType : int { Cute = 0, Pretty = 1, Gorgeous = 2, Perfect = 3, Custom = 4 };

struct CheerData {
    CheerType cheerType = CheerType::Cute;
    int Score = 0;
    CheerData(CheerType type, int score) : cheerType(type), Score(score) {}
    bool operator==(const CheerData&) const = default;
};

namespace BattleRules {

constexpr int STAGE_COUNT = 4;
// Weights of Cute, Pretty, Gorgeous and Perfect for the three drawn stages.
inline const std::vector<float> CHEER_WEIGHTS = {0.2f, 0.4f, 0.3f, 0.1f};
constexpr float PLAYER_ITEM_FACTOR = 4.0f;
constexpr float BOT_ITEM_FACTOR = 2.5f;
// Label colours by cheer kind, in CheerType order.
constexpr std::array<const char*, 5> CHEER_COLORS = {"008def", "00d7b7", "d90080", "7a0eff", "f7811d"};

constexpr int BASE_GEM_WIN = 100;
constexpr int BASE_GEM_LOSE = 50;
constexpr float MAX_POS_X = 290.0f;
// Inner edges of the x4 and x3 zones of the reward bar.
constexpr float ZONE_X5_EDGE = 65.0f;
constexpr float ZONE_X4_EDGE = 192.0f;

// Entries that are set and whose last two digits are above 00 (a none item is nothing worn).
int CountTotalItemInDoll(const std::vector<std::string>& dollData);

// A cheer's score: the kind's range (bounds included) for the four drawn kinds; the side's item
// count times its factor, floored, for Custom; 0 for anything else.
int GetScoreByCheerType(CheerType cheerType, int itemCount, bool isBot, engine::Random& random);

struct Cheers {
    std::vector<CheerData> player;
    std::vector<CheerData> bot;
};
// Three weighted kinds for the player, the same three reversed for the opponent, then each side's
// outfit cheer: the first three stages sum alike on both sides.
Cheers DrawCheers(int playerItemCount, int botItemCount, engine::Random& random);

// An index into a name list of `count` names, never the last unless it is the only one.
int PickBotNameIndex(size_t count, engine::Random& random);

// x5 in the middle, x4 from 65 on either side, x3 from 192 outwards.
int RewardMultiplier(float pointerX);
inline int BaseGem(bool isWin) {
    return isWin ? BASE_GEM_WIN : BASE_GEM_LOSE;
}

// Six or eight hex digits (red, green, blue, optional alpha); "0x" and "#" are ignored anywhere.
// Digits that do not read as hex give 0 for that channel.
engine::Color HexToColor(std::string hex);

}  // namespace BattleRules
