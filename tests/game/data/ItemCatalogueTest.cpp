// Item naming, outfits as doll data strings, item states and their start-up
// recomputation from the remote lock lists, on the build's own previews.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../GameTestSupport.h"
#include "engine/tween/TweenManager.h"
#include "game/data/DataCenter.h"
#include "game/data/UserData.h"

namespace {

using T = Configs::ITEM_TYPE;
using S = Configs::STATE_ITEM;

class ItemCatalogueTest : public gametest::GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        // Runs after the base set-up, which has made the asset folder's Resources the current one.
        DataCenter::Instance()->EnsureLoaded();
    }
    UserData& User() { return *UserData::Instance(); }
    void SetLocks(const std::string& json) { Store().SetString("list_item_lock", json); }
    // 33 empty rows except the given one.
    static std::string LockRows(int type, const std::string& ads, const std::string& diamond) {
        // Puts a comma before every row but the first, and the given row at position `type`. For
        // type 1 and "[2]" the text begins "[[],[2],[]" and goes on to 33 rows.
        auto rows = [&](const std::string& row) {
            std::string out = "[";
            for (int t = 0; t < Configs::ITEM_TYPE_COUNT; ++t)
                out += (t ? "," : "") + (t == type ? row : std::string("[]"));
            return out + "]";
        };
        return "{\"lockAds\":" + rows(ads) + ",\"lockDiamond\":" + rows(diamond) + "}";
    }
};

// An outfit is stored as two characters per item type, by position, with no folder or type name.
// Encoding keeps the last two characters of each entry and writes two spaces for one that is empty
// or too short, so the entries after it stay in their places.
TEST(DollDataString, EncodesAndDecodesByItemType) {
    struct Case {
        const char* what;
        std::vector<std::string> list;
        std::string text;
    } encodes[] = {
        {"three entries", {"Skin/Skin01", "", "LeftEye/LeftEye01"}, "01  01"},
        {"empty outfit", {}, ""},
        {"only nothing worn", {"", ""}, "    "},
        {"a one-letter entry cannot shift the rest", {"x", "LeftEye/LeftEye07"}, "  07"},
    };
    for (const Case& c : encodes)
        EXPECT_EQ(UserData::ConvertListToStringSkinData(c.list), c.text) << c.what;

    // Decoding takes the text in pairs and rebuilds the folder word from the pair's position. "01
    // 01" therefore gives Skin01, nothing, then RightEye01, as position 2 is RIGHT_EYE; a last
    // character without a partner is dropped.
    struct Decode {
        const char* what;
        std::string text;
        std::vector<std::string> list;
    } decodes[] = {
        // The third entry belongs to item type 2 whatever the list said before encoding.
        {"rebuilt from the type", "01  01", {"Skin/Skin01", "", "RightEye/RightEye01"}},
        {"one character", "0", {}},
        {"odd length drops the last character", "01020", {"Skin/Skin01", "LeftEye/LeftEye02"}},
        {"letters are kept as written", "ab", {"Skin/Skinab"}},
    };
    for (const Decode& c : decodes)
        EXPECT_EQ(UserData::ConvertStringToListSkinData(c.text), c.list) << c.what;
}

TEST(DollDataString, AFullOutfitRoundTripsAndExtraEntriesAreDropped) {
    std::vector<std::string> outfit;
    for (int t = 0; t < Configs::ITEM_TYPE_COUNT; ++t) {
        const std::string word(Configs::ITEM_TYPE_FOLDER_WORDS[static_cast<size_t>(t)]);
        // Numbers run from 00 to 12 and every fifth type, starting with 3, is left empty, so gaps
        // and zero-padded numbers are both covered. Type 32 gets 06. All 33 types take two
        // characters each, which makes the 66 below.
        const int n = t % 13;
        outfit.push_back(t % 5 == 3 ? "" : word + "/" + word + (n < 10 ? "0" : "") + std::to_string(n));
    }
    const std::string text = UserData::ConvertListToStringSkinData(outfit);
    EXPECT_EQ(text.size(), 66u);
    EXPECT_EQ(UserData::ConvertStringToListSkinData(text), outfit);
    // A damaged save longer than the 33 types decodes the 33 and nothing past the table.
    EXPECT_EQ(UserData::ConvertStringToListSkinData(text + "0102").size(), 33u);
}

TEST_F(ItemCatalogueTest, StateQueriesStopAtTheStringsEnd) {
    UserData& u = User();
    // One digit per catalogue index: 0 is locked behind an advert, 1 unlocked, 2 locked behind
    // diamonds, 3 locked behind the daily reward and 4 free. In "1404" index 1 is free and index 2
    // needs an advert.
    u.SetLeftEyeData("1404");
    EXPECT_TRUE(u.CheckItem(T::LEFT_EYE, 1, S::FREE));
    EXPECT_TRUE(u.CheckItem(T::LEFT_EYE, 2, S::LOCK_ADS));
    EXPECT_FALSE(u.CheckItem(T::LEFT_EYE, 4, S::FREE)) << "index 4 is beyond the end";
    EXPECT_FALSE(u.CheckItem(T::LEFT_EYE, -1, S::UNLOCK));
    // LOCK_ADS is digit 0, so this also shows that a missing digit is not read as zero.
    EXPECT_FALSE(u.CheckItem(T::RIGHT_EYE, 0, S::LOCK_ADS)) << "nothing stored";
    EXPECT_FALSE(u.CheckItem(static_cast<T>(33), 0, S::LOCK_ADS));
    EXPECT_EQ(u.GetDataByItemType(static_cast<T>(-1)), "");
    EXPECT_EQ(Store().GetString("LEFT_EYE"), "1404") << "states live under the type's name";

    // Unlocking rewrites the one digit at that index: the 0 at index 2 becomes 1 and its
    // neighbours stay.
    u.HandleItemData(T::LEFT_EYE, 2);
    EXPECT_EQ(u.LeftEyeData(), "1414");
    u.HandleItemData(T::LEFT_EYE, 4);
    u.HandleItemData(T::LEFT_EYE, -3);
    EXPECT_EQ(u.LeftEyeData(), "1414") << "unlocking past the end changes nothing";
    EXPECT_EQ(Logged("no item 4 of LEFT_EYE"), 1);
}

// For each item the daily list is tried before a stored 1. Name number 0 is free even when stored
// as owned; otherwise a stored 0, 1 or 2 is kept, and a stored 3 or 4, or no digit, goes on to the
// adverts list, then the diamonds list, then free. With "41" stored, adverts {3} and diamonds {2},
// items 0 to 3 give 4, 1, 2, 0, which is "4120".
TEST(StateRule, FollowsTheTestsInOrder) {
    struct Case {
        const char* what;
        std::vector<int> numbers;
        std::string stored;
        // The daily list holds catalogue indexes, while the other two hold the numbers in item
        // names. With numbers {0, 5}, an advert lock on 5 lands on index 1.
        std::vector<int> daily, ads, diamond;
        std::string expected;
    } cases[] = {
        {"fresh: locks from the lists", {0, 1, 2, 3}, "", {}, {2}, {3}, "4402"},
        {"ownership survives, name number 0 is always free", {0, 1, 2, 3}, "1111", {}, {2}, {3}, "4111"},
        {"locks once given survive the lists", {0, 1, 2, 3}, "0020", {}, {}, {}, "4020"},
        {"stored free and daily fall through to the lists", {0, 1, 2, 3}, "4343", {}, {1}, {}, "4044"},
        {"new items past the stored end", {0, 1, 2, 3}, "41", {}, {3}, {2}, "4120"},
        {"daily beats ownership", {0, 1, 2, 3}, "4111", {3}, {}, {}, "4113"},
        {"the daily list counts catalogue indexes", {1, 2, 3}, "", {0}, {}, {}, "344"},
        {"no previews, no states", {}, "1111", {}, {}, {}, ""},
        {"locked behind ads before diamonds", {0, 5}, "", {}, {5}, {5}, "40"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(UserData::RandomLockItem(c.numbers, c.stored, c.daily, c.ads, c.diamond), c.expected)
            << c.what;
}

TEST_F(ItemCatalogueTest, RecomputationReadsTheRemoteListsAndTheBuildsPreviews) {
    UserData& u = User();
    // Plain has Plain00..Plain12: 2 behind an advert, 3 (written negative) behind diamonds.
    SetLocks(LockRows(static_cast<int>(T::PLAIN), "[2]", "[-3]"));
    u.CheckData();
    EXPECT_TRUE(u.IsLockItemDone);
    EXPECT_EQ(u.PlainData(), "4402444444444");
    EXPECT_EQ(u.LockDiamond()[static_cast<size_t>(T::PLAIN)], std::vector<int>{3});
    // Each type's states must hold exactly one digit per preview, because both are addressed by
    // the same index.
    for (int t = 0; t < Configs::ITEM_TYPE_COUNT; ++t) {
        const auto type = static_cast<T>(t);
        EXPECT_EQ(u.GetDataByItemType(type).size(), DataCenter::Instance()->GetPreview(type).size())
            << Configs::Name(type);
    }
    // Skin has no none item: its first preview is Skin01 and may be locked.
    SetLocks(LockRows(static_cast<int>(T::SKIN), "[1]", "[]"));
    // The new lists no longer name any PLAIN item, but the 0 and 2 stored by the first pass count
    // as locks already given. SKIN had only free items stored, so its new lock does apply: name
    // number 1 sits at index 0.
    u.CheckData();
    EXPECT_EQ(u.SkinData(), "04444444");
    EXPECT_EQ(u.PlainData(), "4402444444444") << "locks once given stay";
}

TEST_F(ItemCatalogueTest, DamagedLockListsReadAsEmptyRows) {
    UserData& u = User();
    struct Case {
        const char* what;
        std::string json;
        const char* logged;
    } cases[] = {
        {"two rows only", "{\"lockAds\":[[1],[2]],\"lockDiamond\":[]}", "has 2 rows for 33"},
        {"not JSON", "{\"lockAds\":[[1]", "is not a JSON object"},
        {"rows of text", "{\"lockAds\":\"none\",\"lockDiamond\":[[\"x\", 1]]}", "not whole numbers"},
    };
    for (const Case& c : cases) {
        // Stored locks survive a recomputation, so every type is emptied first; a lock left by the
        // previous case would otherwise hide what this list gives.
        for (int t = 0; t < Configs::ITEM_TYPE_COUNT; ++t)
            u.SetDataByItemType(static_cast<T>(t), "");
        SetLocks(c.json);
        u.CheckData();
        // At least one, not exactly one: the log lines add up over the whole test, and one damaged
        // document may be reported more than once.
        EXPECT_GE(Logged(c.logged), 1) << c.what;
        EXPECT_EQ(u.LockAds().size(), 33u) << c.what;
        EXPECT_EQ(u.LockDiamond().size(), 33u) << c.what;
        EXPECT_EQ(u.TopHairData(), "4444444444444") << c.what << ": no row for TOP_HAIR, nothing locked";
    }
    SetLocks("{\"lockAds\":[[1],[2]],\"lockDiamond\":[]}");
    u.SetDataByItemType(T::SKIN, "");
    u.SetDataByItemType(T::LEFT_EYE, "");
    u.CheckData();
    EXPECT_EQ(u.SkinData(), "04444444") << "the rows that are there still count";
    // Only the first three digits are compared, as item 14 of this type belongs to the daily
    // reward and has a state of its own. The second row locks name number 2, which is index 2 here
    // because LeftEye starts at 00.
    EXPECT_EQ(u.LeftEyeData().substr(0, 3), "440");
}

TEST_F(ItemCatalogueTest, DailyItemsReturnToTheRewardButClaimedOnesStayUnlocked) {
    UserData& u = User();
    const int wings3 = UserData::ConvertItemNameIndexToItemIndex(T::WINGS, 3);
    ASSERT_EQ(wings3, 3);
    u.CheckData();
    EXPECT_EQ(u.WingsData()[3], '3');
    // Unlocks the item without counting a daily claim. The next CheckData therefore still finds it
    // on the daily list, which beats ownership, and puts the 3 back.
    u.HandleItemData(T::WINGS, wings3);
    EXPECT_EQ(u.WingsData()[3], '1');
    u.CheckData();
    EXPECT_EQ(u.WingsData()[3], '3') << "the daily item goes back behind the daily reward at every start";

    // Day slots: RIGHT_EYE, FRONT_HAIR, BACK_HAIR, LEFT_EARRING, HEADDRESS (14 each), WINGS 3;
    // the seventh claim: CHOKER, LEFT_EYE, OUTFIT, RIGHT_EARRING (14 each).
    struct Item {
        T type;
        int number;
    };
    const Item slots[] = {{T::RIGHT_EYE, 14},    {T::FRONT_HAIR, 14}, {T::BACK_HAIR, 14},
                          {T::LEFT_EARRING, 14}, {T::HEADDRESS, 14},  {T::WINGS, 3}};
    const Item finalSet[] = {{T::CHOKER, 14}, {T::LEFT_EYE, 14}, {T::OUTFIT, 14}, {T::RIGHT_EARRING, 14}};
    // The counts sit on the edges of the rule: 5 leaves only WINGS locked among the day slots, 6
    // opens all six but not the final set, and 7 opens that too. A claimed item must come out as
    // 1, owned, and not just as 4, free.
    for (int claimed : {0, 1, 5, 6, 7}) {
        u.SetDailyRewardCount(claimed);
        u.CheckData();
        for (int day = 0; day < 6; ++day) {
            const Item& it = slots[day];
            const int index = UserData::ConvertItemNameIndexToItemIndex(it.type, it.number);
            EXPECT_TRUE(u.CheckItem(it.type, index, day < claimed ? S::UNLOCK : S::LOCK_DAILY))
                << claimed << " claims, day " << day + 1 << " " << Configs::Name(it.type);
        }
        for (const Item& it : finalSet) {
            const int index = UserData::ConvertItemNameIndexToItemIndex(it.type, it.number);
            EXPECT_TRUE(u.CheckItem(it.type, index, claimed > 6 ? S::UNLOCK : S::LOCK_DAILY))
                << claimed << " claims, " << Configs::Name(it.type);
        }
    }
}

// The number in a name and the position in the catalogue differ when a type doesn't start at 00 or
// has gaps, so Skin03 is at index 2. A number that isn't found, or an unknown type, gives 0, which
// is also the index of a real first item; callers can't tell the two apart from the result.
TEST_F(ItemCatalogueTest, NameNumbersMapToCatalogueIndexes) {
    EXPECT_EQ(UserData::ConvertItemNameIndexToItemIndex(T::BLINDFOLD, 14), 0) << "Blindfold stops at 06";
    EXPECT_EQ(UserData::ConvertItemNameIndexToItemIndex(T::LEFT_EYE, 14), 14);
    EXPECT_EQ(UserData::ConvertItemNameIndexToItemIndex(T::SKIN, 3), 2) << "Skin starts at 01";
    EXPECT_EQ(UserData::ConvertItemNameIndexToItemIndex(static_cast<T>(40), 1), 0);
    EXPECT_EQ(UserData::GetSkinLink(T::LEFT_EYE, "LeftEye01"), "LeftEye/LeftEye01");
    // For a type outside the table there is no folder to add, so the name comes back unchanged.
    EXPECT_EQ(UserData::GetSkinLink(static_cast<T>(33), "LeftEye01"), "LeftEye01");
    EXPECT_EQ(UserData::NameNumber("Outfit07"), 7);
    // The number must be all digits; -1 marks a name without one, since 0 is a valid number.
    EXPECT_EQ(UserData::NameNumber("Outfit0x"), -1);
}

TEST_F(ItemCatalogueTest, CatalogueTabsCountFromOneAndUnknownTypesAreLeftOut) {
    UserData& u = User();
    EXPECT_FALSE(u.listCatalouge.has_value());
    u.LoadDataCatalouge();
    ASSERT_TRUE(u.listCatalouge.has_value());
    EXPECT_EQ(u.listCatalouge->listTabShow.size(), 32u);
    EXPECT_EQ(u.listCatalouge->listTabShow.front(), static_cast<int>(T::SKIN));
    EXPECT_EQ(u.listCatalouge->listTabShow.back(), static_cast<int>(T::GRADIENT));

    // Stored tabs are item types plus one. 2 and 33 become 1 and 32, while 0 and 34 become -1 and
    // 33, fall outside the table and are dropped with a warning each. The 20 becomes 19, OUTFIT.
    Store().SetString("list_tab_show", "{\"listTabShow\":[0,2,34,33],\"listTabMixDoll\":[20]}");
    u.LoadDataCatalouge();
    EXPECT_EQ(u.listCatalouge->listTabShow, (std::vector<int>{1, 32}));
    EXPECT_EQ(u.listCatalouge->listTabMixDoll, std::vector<int>{static_cast<int>(T::OUTFIT)});
    EXPECT_EQ(Logged("which does not exist"), 2);
}

TEST_F(ItemCatalogueTest, TheDeferredLoadRecomputesOnce) {
    UserData& u = User();
    u.SavePlayerSkin({"Skin/Skin03", "", "RightEye/RightEye05"});
    EXPECT_EQ(u.PlayerSkin(), "03  05");
    u.Init();
    // No nodes are passed, so only the tween manager drives the delay. It has not run out after
    // 144 frames, 2.4 s, and has after 12 more.
    Pump(2.4);
    EXPECT_FALSE(u.IsLockItemDone);
    Pump(0.2);
    EXPECT_TRUE(u.IsLockItemDone);
    EXPECT_TRUE(u.listCatalouge.has_value());
    EXPECT_EQ(u.OutfitData().size(), 21u);
    // The flags alone would look the same after a second run, so the runs are counted.
    EXPECT_EQ(u.DeferredLoadRuns(), 1);
}

TEST_F(ItemCatalogueTest, PreviewsOfEveryTypeAreListedInNameOrder) {
    DataCenter& data = *DataCenter::Instance();
    data.EnsureLoaded();
    for (int t = 0; t < Configs::ITEM_TYPE_COUNT; ++t) {
        const PreviewList& previews = data.GetPreview(static_cast<T>(t));
        ASSERT_FALSE(previews.empty()) << t;
        // Starts at 1 to compare each preview with the one before it. Strictly less also rules out
        // two previews with the same name.
        for (size_t i = 1; i < previews.size(); ++i)
            EXPECT_LT(previews[i - 1]->name, previews[i]->name);
    }
    // Compares addresses, not contents: both calls must return a reference to one stored list.
    EXPECT_EQ(&data.GetOutfitPreview(), &data.GetPreview(T::OUTFIT)) << "the same list every call";
    EXPECT_TRUE(data.GetPreview(static_cast<T>(33)).empty());
    EXPECT_TRUE(data.GetPreview(static_cast<T>(-1)).empty());
    EXPECT_GE(data.ListSkinColor.size(), 8u);
    EXPECT_FALSE(data._listAvatar.empty());
    EXPECT_FALSE(data._commentData.empty());
    EXPECT_NE(data.listSpriteButtonTab[static_cast<size_t>(T::OUTFIT)], nullptr);
}

}  // namespace
