/*
 * Generates a leaderboard document from a list of names and a random source, and reads that list
 * from JSON. Generate checks its input before drawing numbers, so a refused call leaves the random
 * source unchanged.
 */
#include "Leaderboard.h"

#include <stdexcept>

namespace leaderboard {

constexpr int kEntries = 999;

nlohmann::ordered_json Generate(const std::vector<std::string>& names, int avatarCount,
                                engine::Random& random) {
    if (names.size() < kEntries + 1) {
        throw std::invalid_argument("the name list holds " + std::to_string(names.size()) +
                                    " names; it needs " + std::to_string(kEntries + 1));
    }
    if (avatarCount <= 0)
        throw std::invalid_argument("there must be at least one avatar");
    nlohmann::ordered_json list = nlohmann::ordered_json::array();
    int total = 0;
    for (int rank = kEntries; rank >= 1; --rank) {
        // Range leaves out its upper bound, so avatars run from 0 to avatarCount - 1. Hearts are
        // drawn before the avatar; swapping the draws would change the board for the same seed.
        total += random.Range(40, 50);
        nlohmann::ordered_json entry;
        entry["userRank"] = rank;
        entry["userAvatar"] = random.Range(0, avatarCount);
        entry["userName"] = names[static_cast<size_t>(rank)];
        entry["numHeart"] = total;
        list.push_back(std::move(entry));
    }
    nlohmann::ordered_json doc;
    doc["ListData"] = std::move(list);
    return doc;
}

std::vector<std::string> ReadNames(const nlohmann::json& document) {
    std::vector<std::string> names;
    // at() throws when a key is absent, so a malformed list is not read as an empty one.
    for (const auto& entry : document.at("listName"))
        names.push_back(entry.at("name").get<std::string>());
    return names;
}

}  // namespace leaderboard
