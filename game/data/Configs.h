// The game's shared vocabulary: enumerations (their numbers are part of the
// stored formats and never change), the fixed rules of the meta-game, the
// preference keys of the profile and a few static values. Name texts are used
// in tracking events and as item-state keys, exactly as written here.
#pragma once

#include <array>
#include <string_view>

// Holds the enumerations, name tables, rule numbers and preference keys that the rest of the game
// shares. Each enumeration counts from 0 without gaps, and its name table lists the texts in the
// same order, so a value's number is its index: FRONT_HAIR is 7 and finds "FRONT_HAIR" and
// "FrontHair". The Name overloads and FolderWord pass through At, which checks the range. A new
// value belongs at the end, with its text added to each matching table and the array length
// raised; a forgotten text compiles and reads as empty.
class Configs {
public:
    enum class ITEM_TYPE : int {
        SKIN = 0,
        LEFT_EYE = 1,
        RIGHT_EYE = 2,
        LEFT_IRIS = 3,
        RIGHT_IRIS = 4,
        LEFT_EYEBROW = 5,
        RIGHT_EYEBROW = 6,
        FRONT_HAIR = 7,
        BACK_HAIR = 8,
        TOP_HAIR = 9,
        LEFT_PIGTAIL = 10,
        RIGHT_PIGTAIL = 11,
        LEFT_SIDEBURN = 12,
        RIGHT_SIDEBURN = 13,
        NOSE = 14,
        MOUTH = 15,
        CHEEKS = 16,
        LEFT_HAND = 17,
        RIGHT_HAND = 18,
        OUTFIT = 19,
        NECKLACE = 20,
        CHOKER = 21,
        MASK = 22,
        LEFT_EARRING = 23,
        RIGHT_EARRING = 24,
        BLINDFOLD = 25,
        GLASSES = 26,
        HEADDRESS = 27,
        WINGS = 28,
        SCENERY = 29,
        PLAIN = 30,
        PATTERN = 31,
        GRADIENT = 32,
    };
    // The locked states are 0, 2 and 3, with UNLOCK between them and FREE after them, so a
    // comparison such as "greater than UNLOCK" can't tell locked from open; test for the single
    // values. A zero-initialised state is LOCK_ADS, not an open one.
    enum class STATE_ITEM : int { LOCK_ADS = 0, UNLOCK = 1, LOCK_DIAMOND = 2, LOCK_DAILY = 3, FREE = 4 };
    enum class GAME_MODE : int { BATTLE = 0, DRESS_UP = 1, COSPLAY = 2 };
    // BATTLE is 1 here but 0 in GAME_MODE. The scoped enumerations keep the two from being mixed
    // without a cast, so don't carry a number from one to the other.
    enum class MUSIC_TYPE : int { HOMEGAMEPLAY = 0, BATTLE = 1 };
    // The number also picks the text in SOUND_INDEX_NAMES: GIFTOPEN is 7, the last of its eight
    // entries.
    enum class SOUND_INDEX : int {
        BUTTON = 0,
        BATTLESCORE = 1,
        WIN = 2,
        LOSE = 3,
        DIAMOND = 4,
        BATTLESTART = 5,
        RANKING = 6,
        GIFTOPEN = 7,
    };
    enum class SCENE_INDEX : int { LOAD = 0, MAIN = 1 };
    enum class SETTING_BUTTON : int { MUSIC = 0, SOUND = 1, VIBRATE = 2 };
    enum class LANGUAGE_TYPE : int { ENGLISH = 0, VIETNAMESE = 1, CHINESE = 2, RUSSIAN = 3, INDIAN = 4 };
    enum class THEME_TYPE : int {
        MONDAY_CLASS = 0,
        HAPPY_BAKERY = 1,
        VINTAGE_BOUTIQUE = 2,
        BACKYARD_GARDEN = 3,
        HALLOWEEN = 4,
        PROM_NIGHT = 5,
    };
    enum class CAMERA_FOCUS : int { DEFAULT = 0, HEAD = 1 };
    enum class BOOLEAN : int { FALSE = 0, TRUE = 1 };

    // Code that walks every item type counts these names, so it visits all 33.
    static constexpr std::array<std::string_view, 33> ITEM_TYPE_NAMES = {
        "SKIN",          "LEFT_EYE",       "RIGHT_EYE", "LEFT_IRIS", "RIGHT_IRIS",   "LEFT_EYEBROW",
        "RIGHT_EYEBROW", "FRONT_HAIR",     "BACK_HAIR", "TOP_HAIR",  "LEFT_PIGTAIL", "RIGHT_PIGTAIL",
        "LEFT_SIDEBURN", "RIGHT_SIDEBURN", "NOSE",      "MOUTH",     "CHEEKS",       "LEFT_HAND",
        "RIGHT_HAND",    "OUTFIT",         "NECKLACE",  "CHOKER",    "MASK",         "LEFT_EARRING",
        "RIGHT_EARRING", "BLINDFOLD",      "GLASSES",   "HEADDRESS", "WINGS",        "SCENERY",
        "PLAIN",         "PATTERN",        "GRADIENT"};
    // Resource folders and skin links are built from these words.
    static constexpr std::array<std::string_view, 33> ITEM_TYPE_FOLDER_WORDS = {
        "Skin",         "LeftEye",       "RightEye", "LeftIris",  "RightIris",   "LeftEyebrow",
        "RightEyebrow", "FrontHair",     "BackHair", "TopHair",   "LeftPigtail", "RightPigtail",
        "LeftSideburn", "RightSideburn", "Nose",     "Mouth",     "Cheeks",      "LeftHand",
        "RightHand",    "Outfit",        "Necklace", "Choker",    "Mask",        "LeftEarring",
        "RightEarring", "Blindfold",     "Glasses",  "Headdress", "Wings",       "Scenery",
        "Plain",        "Pattern",       "Gradient"};
    // Follows the length of the name table, so it grows with it. The cast from size_t lets loops
    // with an int counter compare without mixing signed and unsigned.
    static constexpr int ITEM_TYPE_COUNT = static_cast<int>(ITEM_TYPE_NAMES.size());

    // The views point at string literals, which live as long as the program, so a returned name
    // can be kept without copying. A view offers no c_str(); build a std::string where a C string
    // is needed.
    static constexpr std::array<std::string_view, 5> STATE_ITEM_NAMES = {"LOCK_ADS", "UNLOCK", "LOCK_DIAMOND",
                                                                         "LOCK_DAILY", "FREE"};
    static constexpr std::array<std::string_view, 3> GAME_MODE_NAMES = {"BATTLE", "DRESS_UP", "COSPLAY"};
    static constexpr std::array<std::string_view, 2> MUSIC_TYPE_NAMES = {"HOMEGAMEPLAY", "BATTLE"};
    static constexpr std::array<std::string_view, 8> SOUND_INDEX_NAMES = {
        "BUTTON", "BATTLESCORE", "WIN", "LOSE", "DIAMOND", "BATTLESTART", "RANKING", "GIFTOPEN"};
    static constexpr std::array<std::string_view, 2> SCENE_INDEX_NAMES = {"LOAD", "MAIN"};
    static constexpr std::array<std::string_view, 3> SETTING_BUTTON_NAMES = {"MUSIC", "SOUND", "VIBRATE"};
    static constexpr std::array<std::string_view, 5> LANGUAGE_TYPE_NAMES = {"ENGLISH", "VIETNAMESE",
                                                                            "CHINESE", "RUSSIAN", "INDIAN"};
    // Position is the link to THEME_TYPE: HALLOWEEN is 4 and so must be the fifth text. Sorting
    // this list would rename the themes.
    static constexpr std::array<std::string_view, 6> THEME_TYPE_NAMES = {
        "MONDAY_CLASS", "HAPPY_BAKERY", "VINTAGE_BOUTIQUE", "BACKYARD_GARDEN", "HALLOWEEN", "PROM_NIGHT"};
    static constexpr std::array<std::string_view, 2> CAMERA_FOCUS_NAMES = {"DEFAULT", "HEAD"};
    static constexpr std::array<std::string_view, 2> BOOLEAN_NAMES = {"FALSE", "TRUE"};

    // Name text of a value; empty for a number outside the enumeration.
    static std::string_view Name(ITEM_TYPE v) { return At(ITEM_TYPE_NAMES, v); }
    // Same index as Name but the other spelling: LEFT_PIGTAIL is 10, which gives "LeftPigtail"
    // here and "LEFT_PIGTAIL" there.
    static std::string_view FolderWord(ITEM_TYPE v) { return At(ITEM_TYPE_FOLDER_WORDS, v); }
    // The type of the argument picks the table: the number 1 is "UNLOCK" as a STATE_ITEM and
    // "DRESS_UP" as a GAME_MODE. A plain int matches no overload, so a stored number has to be
    // cast to its enumeration first.
    static std::string_view Name(STATE_ITEM v) { return At(STATE_ITEM_NAMES, v); }
    static std::string_view Name(GAME_MODE v) { return At(GAME_MODE_NAMES, v); }
    static std::string_view Name(MUSIC_TYPE v) { return At(MUSIC_TYPE_NAMES, v); }
    static std::string_view Name(SOUND_INDEX v) { return At(SOUND_INDEX_NAMES, v); }
    static std::string_view Name(SCENE_INDEX v) { return At(SCENE_INDEX_NAMES, v); }
    static std::string_view Name(SETTING_BUTTON v) { return At(SETTING_BUTTON_NAMES, v); }
    static std::string_view Name(LANGUAGE_TYPE v) { return At(LANGUAGE_TYPE_NAMES, v); }
    static std::string_view Name(THEME_TYPE v) { return At(THEME_TYPE_NAMES, v); }
    static std::string_view Name(CAMERA_FOCUS v) { return At(CAMERA_FOCUS_NAMES, v); }
    static std::string_view Name(BOOLEAN v) { return At(BOOLEAN_NAMES, v); }

    // ---- fixed rules
    static constexpr int TIME_RECEIVE_FREE_GEM = 300;
    static constexpr int MAX_DAILY_REWARD_GIFT = 6;
    static constexpr int PRICE_DIAMOND_BUY_ITEM = 200;
    static constexpr int NUM_DEFAULT_MIX = 5;
    static constexpr int NUM_DEFAULT_RESET = 5;
    static constexpr int NUM_MIX_GET_WATCH_VIDEO = 3;
    static constexpr int NUM_RESET_GET_WATCH_VIDEO = 3;
    static constexpr int MAX_COIN_FLY = 20;
    static constexpr int TOTAL_ITEM_EACH_TAB = 4;
    static constexpr int NUM_SHOW_LEADERBOARD = 9;
    static constexpr int NUM_SHOW_LEADERBOARD_IN_BATTLE = 18;
    static constexpr int INDEX_DEFAULT_LEADERBOARD = 1000;

    // ---- static values, fixed at start
    static inline const float MAX_CAPTURE_ALPHA = 0.35f;
    // Inline allows the definition inside the class, with one object for the whole program. The
    // initialisers are constants, so the values are in place before the constructors of other
    // static objects run.
    static inline const int FREE_DIAMOND_NUM = 300;
    static inline const int SPAWN_GIFT_TIME = 120;
    static inline const bool OFF_INTER_CHANGE_TAB = false;
    static inline const char* const DEFAULT_PLAYER_SKIN = "";

    // ---- preference keys (earlier versions of the game stored under these exact texts)
    static constexpr const char* IS_MUSIC = "isMusic";
    // The quoted text is what reaches the store, not the constant's name. The constant can be
    // renamed freely, but a changed text no longer finds the value saved under the old one.
    static constexpr const char* IS_SOUND = "isSound";
    static constexpr const char* IS_VIBRATE = "isVibrate";
    static constexpr const char* IS_RATED = "isRated";
    static constexpr const char* CURRENT_AVATAR_INDEX = "currentAvatarIndex";
    static constexpr const char* USER_NAME = "userName";
    static constexpr const char* LANGUAGE_ID = "languageId";
    static constexpr const char* HEART = "heart";
    static constexpr const char* GEM = "gem";
    static constexpr const char* PLAYER_SKIN = "playerSkin";
    static constexpr const char* IS_SHOW_TUT = "isShowTut";
    static constexpr const char* NUM_WIN = "numWin";
    static constexpr const char* NUM_LOSE = "numLose";
    // Backs TimeShowRate (the rating prompt), not the daily reward.
    static constexpr const char* TIME_DAILY_REWARD = "timeDailyReward";
    static constexpr const char* SAVE_DRESS_UP_COUNT = "saveDressUpCount";
    // Differs from TIME_DAILY_REWARD just in word order, yet it is another text and so another
    // stored value. Swapping the two compiles without a warning.
    static constexpr const char* DAILY_REWARD_TIME = "dailyRewardTime";
    static constexpr const char* DAILY_REWARD_COUNT = "dailyRewardCount";
    static constexpr const char* NUM_RESET = "numReset";
    static constexpr const char* NUM_Mix = "numMix";
    // The item types mix and reset leave as they are: their values, comma separated ("7,19").
    static constexpr const char* PINNED_TYPES = "pinnedTypes";
    // The text orders its words differently from the constant, so copy it from here and don't
    // derive it from the name.
    static constexpr const char* INDEX_CURRENT_LEADERBOARD = "currentIndexLeaderboard";
    static constexpr const char* START_LEVEL_COUNT = "startLevelCount";
    static constexpr const char* IS_NEW_USER = "isNewUser";
    static constexpr const char* FIRST_INIT_TASK_PER_DAY = "firstInitTaskPerDay";
    static constexpr const char* TODAY = "today";
    static constexpr const char* IS_CLAIM_ALL_TASK = "isClaimAllTask";
    static constexpr const char* UNCLAIM_TASK_LEFT = "unClaimTaskLeft";
    // The text says "Claim" where the constant says CLAIMED; making them match would lose the
    // stored value.
    static constexpr const char* IS_CLAIMED_TASK_FULL = "isClaimTaskFull";
    static constexpr const char* CURRENT_VERSION = "currentVersion";
    static constexpr const char* DAILY_REWARD_CLAIM_NORMAL = "dailyRewardClaimNormal";
    static constexpr const char* DAILY_REWARD_CLAIM_ADS = "dailyRewardClaimAds";
    static constexpr const char* IS_READY_RESUME = "isReadyResume";
    // Declared for the stored vocabulary; nothing reads or writes them.
    static constexpr const char* IS_RATING = "isRating";
    static constexpr const char* NUM_MATCHES = "numMatches";
    static constexpr const char* TIME_FREE_GEM = "timeFreeGem";
    static constexpr const char* RATING_COUNT = "ratingCount";
    static constexpr const char* START_BATTLE_COUNT = "startBattleCount";
    static constexpr const char* PREVIEW_BATTLE_COUNT = "previewBattleCount";
    static constexpr const char* COMPLETED_LEVEL = "completedLevel";
    static constexpr const char* INTER_DISPLAY_TIME = "interDisplayTime";
    static constexpr const char* DRESS_UP_COUNT = "dressUpCount";

private:
    // Takes the length from the array, so one function serves tables of every size and the bounds
    // check can't drift from the table.
    template <size_t N, typename E>
    static std::string_view At(const std::array<std::string_view, N>& names, E value) {
        int i = static_cast<int>(value);
        // Numbers from the store can be outside the enumeration. For ITEM_TYPE, 32 gives
        // "GRADIENT", while 33 and -1 give an empty view. The negative check has to come before
        // the cast to size_t, where -1 would turn into a huge index.
        return i >= 0 && i < static_cast<int>(N) ? names[static_cast<size_t>(i)] : std::string_view{};
    }
};

// Names of the two whole objects in the save store.
class SaveName {
public:
    // Like the preference keys, these texts identify saved data, here a whole object each, so they
    // must stay distinct and unchanged. The second const keeps the pointer itself from being
    // redirected.
    static inline const char* const GALLERY_DATA_SAVE_NAME = "galleryDataSaveName";
    static inline const char* const COSPLAY_DATA_SAVE_NAME = "cosplayDataSaveName";
};
