// Why a battle ended as it did: each side's four cheers as the contest drew
// them, the last one being its outfit's, the items that outfit counted and the
// love taps, adding up to the totals the contest compared.
#pragma once

#include <vector>

#include "game/battle/BattleRules.h"

struct BattleVerdict {
    struct Side {
        std::vector<CheerData> stages;  // in stage order; the last is the outfit cheer
        int itemCount = 0;              // items the doll wore
        int loveTaps = 0;               // taps that counted; the opponent never taps

        int OutfitScore() const { return stages.empty() ? 0 : stages.back().Score; }
        int Total() const {
            int total = loveTaps;
            for (const CheerData& cheer : stages)
                total += cheer.Score;
            return total;
        }
    };
    Side player;
    Side bot;
    bool isWin = false;
};
