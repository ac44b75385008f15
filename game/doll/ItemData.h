// Names one item anywhere in the game (gifts, claims, unlock lists): its type
// and its catalogue index (position in the type's preview list).
#pragma once

#include <cstdint>

#include "game/data/Configs.h"

struct ItemData {
    ItemData() = default;
    ItemData(Configs::ITEM_TYPE itemType, int32_t itemIndex) : ItemType(itemType), ItemIndex(itemIndex) {}

    Configs::ITEM_TYPE ItemType = Configs::ITEM_TYPE::SKIN;
    int32_t ItemIndex = 0;
};
