/*
 * Computes the numbers and colours of a battle without touching any node or keeping any state.
 * DrawCheers combines the weighted draw with GetScoreByCheerType to build both sides' stage lists,
 * and the remaining functions are independent lookups. Randomness comes in through the generator
 * the caller passes.
 */
#include "game/battle/BattleRules.h"

#include <cmath>
#include <cstdlib>

#include "engine/core/Random.h"
#include "game/data/WaifuHelper.h"

namespace BattleRules {

namespace {

struct Range {
    int min;
    int max;
};
constexpr std::array<Range, 4> CHEER_RANGES = {{{20, 40}, {41, 60}, {61, 80}, {81, 100}}};

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

void EraseAll(std::string& text, const std::string& what) {
    // Searches from the start after each erase, so a match formed by the joined remains is removed
    // too.
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what))
        text.erase(at, what.size());
}

float Channel(const std::string& hex, size_t at) {
    if (at + 2 > hex.size())
        return 0.0f;
    char* end = nullptr;
    const std::string pair = hex.substr(at, 2);
    const long value = std::strtol(pair.c_str(), &end, 16);
    // strtol stops at the first bad character, so both characters must have been consumed: "f7"
    // gives 247/255, while "7g" gives 0.
    return end == pair.c_str() + 2 ? static_cast<float>(value) / 255.0f : 0.0f;
}

}  // namespace

int CountTotalItemInDoll(const std::vector<std::string>& dollData) {
    int count = 0;
    for (const std::string& link : dollData) {
        if (link.size() < 2)
            continue;
        const char tens = link[link.size() - 2];
        const char ones = link.back();
        // Only the last two characters matter: an entry ending in 07 counts, one ending in 00 or
        // in a non-digit does not.
        if (IsDigit(tens) && IsDigit(ones) && (tens - '0') * 10 + (ones - '0') > 0)
            ++count;
    }
    return count;
}

int GetScoreByCheerType(CheerType cheerType, int itemCount, bool isBot, engine::Random& random) {
    const int kind = static_cast<int>(cheerType);
    // Range leaves out its upper bound, hence the + 1 that lets Cute reach 40.
    if (kind >= 0 && kind < static_cast<int>(CHEER_RANGES.size()))
        return random.Range(CHEER_RANGES[kind].min, CHEER_RANGES[kind].max + 1);
    // Three items give the player 12 and the opponent 7, floored from 7.5.
    if (cheerType == CheerType::Custom)
        return static_cast<int>(
            std::floor(static_cast<float>(itemCount) * (isBot ? BOT_ITEM_FACTOR : PLAYER_ITEM_FACTOR)));
    return 0;
}

Cheers DrawCheers(int playerItemCount, int botItemCount, engine::Random& random) {
    Cheers cheers;
    for (int i = 0; i < STAGE_COUNT - 1; ++i) {
        int kind = Kurisu::GetRandomWeightedIndex(CHEER_WEIGHTS, random);
        // A draw of exactly 1 can miss the rounded running total; it belongs to the last kind.
        if (kind < 0)
            kind = static_cast<int>(CHEER_WEIGHTS.size()) - 1;
        const auto type = static_cast<CheerType>(kind);
        cheers.player.emplace_back(type, GetScoreByCheerType(type, 0, false, random));
    }
    // Must run before the outfit cheers are added, or the player's outfit cheer would be mirrored
    // to the opponent's first stage.
    cheers.bot.assign(cheers.player.rbegin(), cheers.player.rend());
    cheers.player.emplace_back(CheerType::Custom,
                               GetScoreByCheerType(CheerType::Custom, playerItemCount, false, random));
    cheers.bot.emplace_back(CheerType::Custom,
                            GetScoreByCheerType(CheerType::Custom, botItemCount, true, random));
    return cheers;
}

int PickBotNameIndex(size_t count, engine::Random& random) {
    if (count <= 1)
        return 0;
    return random.Range(0, static_cast<int>(count) - 1);
}

int RewardMultiplier(float pointerX) {
    const float x = std::fabs(pointerX);
    // The comparisons are strict, so exactly 65 already falls to x4 and exactly 192 to x3.
    if (x < ZONE_X5_EDGE)
        return 5;
    if (x < ZONE_X4_EDGE)
        return 4;
    return 3;
}

engine::Color HexToColor(std::string hex) {
    EraseAll(hex, "0x");
    EraseAll(hex, "#");
    // Only a length of exactly eight supplies alpha; any other length is opaque.
    const float alpha = hex.size() == 8 ? Channel(hex, 6) : 1.0f;
    return {Channel(hex, 0), Channel(hex, 2), Channel(hex, 4), alpha};
}

}  // namespace BattleRules
