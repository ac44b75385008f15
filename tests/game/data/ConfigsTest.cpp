/*
 * Pins the numbers, names and key texts that saved profiles depend on, so that reordering an
 * enumeration or tidying a key fails here instead of losing a player's data. The expected values
 * are written out as literals, since values derived from the constants would change along with
 * them. No fixture is needed because only constants and lookup functions are read.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "game/data/Configs.h"

namespace {

TEST(Configs, ItemTypesAreThirtyThreeWithoutGapsAndDistinctNames) {
    // Stops the test at once if the count is off, because the loop and the set sizes below build
    // on it.
    ASSERT_EQ(Configs::ITEM_TYPE_COUNT, 33);
    // Sets drop duplicates, so 33 entries at the end mean that no two types share a name or a
    // folder word.
    std::set<std::string_view> names, words;
    for (int i = 0; i < Configs::ITEM_TYPE_COUNT; ++i) {
        const auto type = static_cast<Configs::ITEM_TYPE>(i);
        EXPECT_FALSE(Configs::Name(type).empty()) << i;
        names.insert(Configs::Name(type));
        words.insert(Configs::FolderWord(type));
    }
    EXPECT_EQ(names.size(), 33u);
    EXPECT_EQ(words.size(), 33u);
    // The first number past either end must give an empty name and not read outside the table.
    EXPECT_TRUE(Configs::Name(static_cast<Configs::ITEM_TYPE>(33)).empty());
    EXPECT_TRUE(Configs::Name(static_cast<Configs::ITEM_TYPE>(-1)).empty());
}

// Stored numbers and their name texts: both are part of saved data and tracking events.
TEST(Configs, EnumerationNumbersAndNamesMatchTheStoredVocabulary) {
    struct Case {
        int value;
        std::string_view name;
        std::string_view expected;
        std::string_view word;
    };
    const Case cases[] = {
        {static_cast<int>(Configs::ITEM_TYPE::SKIN), Configs::Name(Configs::ITEM_TYPE::SKIN), "SKIN", "Skin"},
        {static_cast<int>(Configs::ITEM_TYPE::NOSE), Configs::Name(Configs::ITEM_TYPE::NOSE), "NOSE", "Nose"},
        {static_cast<int>(Configs::ITEM_TYPE::OUTFIT), Configs::Name(Configs::ITEM_TYPE::OUTFIT), "OUTFIT",
         "Outfit"},
        {static_cast<int>(Configs::ITEM_TYPE::SCENERY), Configs::Name(Configs::ITEM_TYPE::SCENERY), "SCENERY",
         "Scenery"},
        {static_cast<int>(Configs::ITEM_TYPE::GRADIENT), Configs::Name(Configs::ITEM_TYPE::GRADIENT),
         "GRADIENT", "Gradient"},
    };
    // Runs parallel to the cases above, so both lists must keep the same order. OUTFIT is the
    // third case and 19 the third number; a type inserted before it would move it to 20 and fail.
    const int values[] = {0, 14, 19, 29, 32};
    for (size_t i = 0; i < std::size(cases); ++i) {
        EXPECT_EQ(cases[i].value, values[i]);
        EXPECT_EQ(cases[i].name, cases[i].expected);
        // Looked up from the literal number, not the enumerator, which ties the stored number
        // itself to its folder word.
        EXPECT_EQ(Configs::FolderWord(static_cast<Configs::ITEM_TYPE>(values[i])), cases[i].word);
    }
    EXPECT_EQ(Configs::FolderWord(Configs::ITEM_TYPE::LEFT_EYEBROW), "LeftEyebrow");
    EXPECT_EQ(Configs::FolderWord(Configs::ITEM_TYPE::RIGHT_SIDEBURN), "RightSideburn");

    EXPECT_EQ(static_cast<int>(Configs::STATE_ITEM::LOCK_DAILY), 3);
    EXPECT_EQ(Configs::Name(Configs::STATE_ITEM::FREE), "FREE");
    EXPECT_EQ(static_cast<int>(Configs::GAME_MODE::COSPLAY), 2);
    EXPECT_EQ(static_cast<int>(Configs::SOUND_INDEX::GIFTOPEN), 7);
    EXPECT_EQ(Configs::Name(Configs::SOUND_INDEX::BATTLESTART), "BATTLESTART");
    EXPECT_EQ(Configs::Name(Configs::MUSIC_TYPE::HOMEGAMEPLAY), "HOMEGAMEPLAY");
    EXPECT_EQ(static_cast<int>(Configs::LANGUAGE_TYPE::INDIAN), 4);
    EXPECT_EQ(Configs::Name(Configs::THEME_TYPE::PROM_NIGHT), "PROM_NIGHT");
    EXPECT_EQ(static_cast<int>(Configs::SCENE_INDEX::MAIN), 1);
}

// Keys whose text differs from the constant's name; earlier installs stored under exactly these.
TEST(Configs, IrregularPreferenceKeysKeepTheirStoredText) {
    EXPECT_STREQ(Configs::NUM_Mix, "numMix");
    EXPECT_STREQ(Configs::INDEX_CURRENT_LEADERBOARD, "currentIndexLeaderboard");
    EXPECT_STREQ(Configs::IS_CLAIMED_TASK_FULL, "isClaimTaskFull");
    EXPECT_STREQ(Configs::UNCLAIM_TASK_LEFT, "unClaimTaskLeft");
    // Two separate keys whose words are merely swapped; exchanging them would read one stored
    // value as the other.
    EXPECT_STREQ(Configs::TIME_DAILY_REWARD, "timeDailyReward");
    EXPECT_STREQ(Configs::DAILY_REWARD_TIME, "dailyRewardTime");
    EXPECT_STREQ(SaveName::GALLERY_DATA_SAVE_NAME, "galleryDataSaveName");
    EXPECT_STREQ(SaveName::COSPLAY_DATA_SAVE_NAME, "cosplayDataSaveName");
    EXPECT_FLOAT_EQ(Configs::MAX_CAPTURE_ALPHA, 0.35f);
    EXPECT_EQ(Configs::MAX_DAILY_REWARD_GIFT, 6);
}

}  // namespace
