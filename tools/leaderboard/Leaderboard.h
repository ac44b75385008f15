// The shipped leaderboard: 999 fake players with ascending heart totals,
// generated once and committed so every platform shows the same board.
#pragma once

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/Random.h"

namespace leaderboard {

// Entries from rank 999 (fewest hearts) up to rank 1, each 40..49 hearts above
// the one before; the name of rank k is names[k] (index 0 is never used).
// Throws std::invalid_argument when there are fewer than 1000 names or no avatars.
nlohmann::ordered_json Generate(const std::vector<std::string>& names, int avatarCount,
                                engine::Random& random);

// The names of a fake-name document {"listName": [{"name": ...}, ...]}.
std::vector<std::string> ReadNames(const nlohmann::json& document);

}  // namespace leaderboard
