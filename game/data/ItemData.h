// One item of the catalogue: its type and its index in that type's preview
// list. Gifts, claims and item buttons name items this way.
#pragma once

#include "game/data/Configs.h"

struct ItemData {
    Configs::ITEM_TYPE itemType = Configs::ITEM_TYPE::SKIN;
    int index = 0;
    bool operator==(const ItemData&) const = default;
};
