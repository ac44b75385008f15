// Which locked items a gift offers: up to two distinct items, drawn uniformly
// from those behind an advertisement, or, when none is left there, from those
// behind diamonds. Empty when nothing is locked either way.
#pragma once

#include <string>
#include <vector>

#include "engine/core/Random.h"
#include "game/data/ItemData.h"

constexpr int GIFT_ITEM_COUNT = 2;

// states: one item state string per item type (index = type).
std::vector<ItemData> DrawLockedItems(const std::vector<std::string>& states, engine::Random& random);
// The same over the profile's stored states.
std::vector<ItemData> DrawLockedItems(engine::Random& random);
