/*
 * Tests the leaderboard generator on made-up names and then compares the shipped board with a
 * fresh run of it. The first part fixes the shape of the list, the ranges of its random values and
 * the inputs it refuses. The second depends on the shipped name list, the avatar list and a fixed
 * seed, so a change to any of them calls for a regenerated file.
 */
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

#include <gtest/gtest.h>

#include "Leaderboard.h"

namespace fs = std::filesystem;

namespace {

nlohmann::json ReadJson(const fs::path& p) {
    std::ifstream in(p);
    std::stringstream ss;
    ss << in.rdbuf();
    return nlohmann::json::parse(ss.str());
}

const fs::path kData = fs::path(DOLL_SOURCE_DIR) / "content" / "data" / "Json";

TEST(Leaderboard, EntriesClimbFromRank999ToTheLeaderInSmallSteps) {
    std::vector<std::string> names;
    for (int i = 0; i < 1000; ++i)
        names.push_back("n" + std::to_string(i));
    engine::Random random(7);
    auto list = leaderboard::Generate(names, 5, random)["ListData"];
    ASSERT_EQ(list.size(), 999u);
    int previous = 0;
    std::set<int> steps, avatars;
    for (size_t i = 0; i < list.size(); ++i) {
        const auto& e = list[i];
        // Entry 0 has rank 999 and the last entry rank 1. The rank is also the index into the
        // names, so names[0] goes unused and 1000 names are needed for 999 entries.
        int rank = 999 - static_cast<int>(i);
        EXPECT_EQ(e["userRank"], rank);
        EXPECT_EQ(e["userName"], "n" + std::to_string(rank));
        // Hearts accumulate from 0 in steps of 40 to 49, so the leader ends between 39960 and
        // 48951.
        steps.insert(e["numHeart"].get<int>() - previous);
        avatars.insert(e["userAvatar"].get<int>());
        previous = e["numHeart"];
    }
    // Over 999 draws both ranges are met end to end: an off-by-one bound shows here.
    EXPECT_EQ(steps, (std::set<int>{40, 41, 42, 43, 44, 45, 46, 47, 48, 49}));
    EXPECT_EQ(avatars, (std::set<int>{0, 1, 2, 3, 4}));
    // The keys are written in the order readers of the file expect.
    std::vector<std::string> keys;
    // This works because the generator returns a type that keeps insertion order; plain
    // nlohmann::json would sort the keys.
    for (auto it = list[0].begin(); it != list[0].end(); ++it)
        keys.push_back(it.key());
    EXPECT_EQ(keys, (std::vector<std::string>{"userRank", "userAvatar", "userName", "numHeart"}));
}

TEST(Leaderboard, RefusesTooFewNamesOrNoAvatars) {
    engine::Random random(1);
    // One name short of the 1000 required.
    EXPECT_THROW(leaderboard::Generate(std::vector<std::string>(999, "x"), 5, random), std::invalid_argument);
    EXPECT_THROW(leaderboard::Generate(std::vector<std::string>(1000, "x"), 0, random),
                 std::invalid_argument);
}

// Rivals show every portrait the bake makes, so the board follows the avatar list too.
TEST(Leaderboard, ShippedFileIsTheGeneratorsOutputForTheShippedNamesAndAvatars) {
    auto names = leaderboard::ReadNames(ReadJson(kData / "ListName.json"));
    EXPECT_GE(names.size(), 1000u);
    std::set<std::string> unique(names.begin(), names.end());
    EXPECT_EQ(unique.size(), names.size()) << "fake names repeat";
    const int avatars = static_cast<int>(
        ReadJson(fs::path(DOLL_SOURCE_DIR) / "content" / "art" / "avatars.json").at("avatars").size());
    // Must stay the seed the shipped file was made with, as another one gives other steps and
    // avatars.
    engine::Random random(20261224);
    nlohmann::json expected = leaderboard::Generate(names, avatars, random);
    // Both sides are plain json here, so contents are compared but the order of keys is not.
    EXPECT_EQ(ReadJson(kData / "DataLeaderBoard.json"), expected)
        << "regenerate with GenLeaderboard --names ListName.json --out DataLeaderBoard.json --avatars "
        << avatars;
}

}  // namespace
