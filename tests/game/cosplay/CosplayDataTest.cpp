// The cosplay progress: the remote list, its merge into the stored progress at
// each start, the target outfit, and an attempt's count, judging and storing.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "../GameTestSupport.h"
#include "engine/core/MainThread.h"
#include "engine/storage/FileSaveStore.h"
#include "game/battle/BattleReward.h"
#include "game/cosplay/CosplayProgress.h"
#include "game/data/Configs.h"
#include "game/data/CosplayData.h"
#include "game/data/Slave.h"
#include "game/data/UserData.h"
#include "sdk/FirebaseManager.h"
#include "sdk/services/ScriptedServices.h"
#include "sdk/services/Services.h"
#include "tests/engine/storage/StorageTestSupport.h"

namespace {

using T = Configs::ITEM_TYPE;
using storagetest::ReadFile;
using storagetest::TempFolder;

// Joins the entries as raw text without checking them, so a test can also pass a malformed one.
std::string Remote(const std::vector<std::string>& entries) {
    std::string out = "{\"listItemCosplay\":[";
    for (size_t i = 0; i < entries.size(); ++i)
        out += (i ? "," : "") + entries[i];
    return out + "]}";
}
// The bonus is JSON text and not a list of numbers, which allows values of the wrong type such as
// "x".
std::string Entry(int id, int ads, int diamond, const std::string& bonus = "[]") {
    return "{\"cosplayId\":" + std::to_string(id) + ",\"numWatchAds\":" + std::to_string(ads) +
           ",\"numDiamond\":" + std::to_string(diamond) + ",\"bonusItem\":" + bonus + "}";
}
// The expected target: the eleven default types, then the bonus types in the order given.
// Duplicates are kept, as the merge keeps them.
std::vector<T> Defaults(std::vector<T> bonus = {}) {
    std::vector<T> out = Slave::GetTabDefaultCosplay();
    out.insert(out.end(), bonus.begin(), bonus.end());
    return out;
}

// A profile over a real save store in a fresh folder; Start() is the next start of the game with
// that remote list.
class CosplayDataTest : public gametest::GameTest {
protected:
    // No save store is created here; that is left to Start, which each test calls with its own
    // remote list.
    void SetUp() override {
        GameTest::SetUp();
        auto analytics = std::make_unique<NimbrelSDK::ScriptedAnalyticsService>();
        events = analytics.get();
        NimbrelSDK::Services::SetAnalytics(std::move(analytics));
        NimbrelSDK::Services::SetAttribution(std::make_unique<NimbrelSDK::ScriptedAttributionService>());
        NimbrelSDK::FirebaseManager::ResetForTesting();
        NimbrelSDK::FirebaseManager::Instance()->Init();
        engine::MainThread::Drain();
    }
    void TearDown() override {
        // The profile goes before the store, and the context's pointer is cleared before the store
        // it points to is destroyed, so that nothing is left pointing at a dead store.
        UserData::ResetForTesting();
        engine::RunContext::Current().saves = nullptr;
        _store.reset();
        NimbrelSDK::Services::Reset();
        GameTest::TearDown();
    }
    // Drops the profile and the store and opens a new store on the same folder, so only what
    // reached the files survives, as in a real restart. References from an earlier Start are stale
    // after this call.
    CosplayData& Start(const std::string& remote) {
        UserData::ResetForTesting();
        engine::RunContext::Current().saves = nullptr;
        _store.reset();
        _store = std::make_unique<engine::FileSaveStore>(_dir.path);
        engine::RunContext::Current().saves = _store.get();
        // The remote list must be in the store before LoadDataCosplay runs, since that call merges
        // it into the saved progress.
        Store().SetString("list_item_cosplay", remote);
        UserData::Instance()->LoadDataCosplay();
        return *UserData::Instance()->cosplayData;
    }
    std::string File() {
        // Pending changes have to be written out before the file is read.
        _store->Flush();
        return ReadFile(_dir.File(SaveName::COSPLAY_DATA_SAVE_NAME));
    }
    int Sent(const std::string& name) const {
        const auto names = events->EventNames();
        return static_cast<int>(std::count(names.begin(), names.end(), name));
    }

    // Declared before the store, so it is destroyed after it and the folder outlives the store
    // that writes there.
    TempFolder _dir;
    std::unique_ptr<engine::FileSaveStore> _store;
    NimbrelSDK::ScriptedAnalyticsService* events = nullptr;
};

const std::string kThree = Remote({Entry(1, 2, 150, "[18,19]"), Entry(2, 3, 0), Entry(3, 0, 0, "[28]")});

TEST_F(CosplayDataTest, AFreshInstallOfThreeCreatesThreeFreshEntriesInTheFileForm) {
    CosplayData& data = Start(kThree);
    ASSERT_EQ(data.GetDataCount(), 3);
    // Remote bonus numbers are one above the item type they stand for: 18 and 19 become types 17
    // and 18, and 28 becomes 27.
    const std::vector<std::vector<T>> types = {Defaults({T(17), T(18)}), Defaults(), Defaults({T(27)})};
    for (int i = 0; i < 3; ++i) {
        const UserCosplayData* e = data.GetCosplayByIndex(i);
        EXPECT_EQ(e->cosplayId, i + 1);
        EXPECT_FALSE(e->isComplete);
        EXPECT_FALSE(e->isUnlock);
        EXPECT_EQ(e->numWatchedAds, 0);
        EXPECT_EQ(e->prevProgress, 0);
        EXPECT_EQ(e->totalItemType, types[static_cast<size_t>(i)]) << "entry " << i;
    }
    EXPECT_EQ(data.GetCosplayByIndex(0)->numAdsNeedWatch, 2);
    EXPECT_EQ(data.GetCosplayByIndex(0)->numDiamondUnlock, 150);

    // Searching backwards from position 0 can match only at the start, so this is a prefix check.
    // It fixes the order of the keys in the file as well as their values.
    const std::string file = File();
    EXPECT_EQ(
        file.rfind(
            "{\"_listUserCosplayData\":[{\"cosplayId\":1,\"numAdsNeedWatch\":2,\"numDiamondUnlock\":150,"
            "\"isComplete\":false,\"isUnlock\":false,\"numWatchedAds\":0,\"totalItemType\":[\"LEFT_EYE\",",
            0),
        0u)
        << file;
    EXPECT_NE(file.find("\"OUTFIT\",\"" + std::string(Configs::Name(T(17))) + "\""), std::string::npos)
        << file;

    // The next start reads the file back unchanged.
    CosplayData& again = Start(kThree);
    // Both sides go through dump, so only content and key order are compared; ordered_json keeps
    // the keys in the order they were read.
    EXPECT_EQ(again.ToJson().dump(), nlohmann::ordered_json::parse(file).dump());
}

TEST_F(CosplayDataTest, PricesFollowTheRemoteOnlyWhileIncompleteAndAGrownListAppendsOne) {
    CosplayData& first = Start(kThree);
    // The two EditDataCosplay overloads are told apart by where the bool stands: index,
    // advertisements watched, unlocked here, and index, completed, best count on the next line.
    first.EditDataCosplay(1, 1, true);   // one advertisement watched, unlocked
    first.EditDataCosplay(2, true, 11);  // completed
    const std::string changed = Remote(
        {Entry(1, 2, 150, "[18,19]"), Entry(2, 5, 90), Entry(3, 4, 40, "[28]"), Entry(4, 1, 10, "[20]")});

    CosplayData& data = Start(changed);
    ASSERT_EQ(data.GetDataCount(), 4);
    const UserCosplayData* two = data.GetCosplayByIndex(1);
    // Only the prices are taken from the remote list. What the player has earned, one
    // advertisement and the unlock, stays.
    EXPECT_EQ(two->numAdsNeedWatch, 5);
    EXPECT_EQ(two->numDiamondUnlock, 90);
    EXPECT_EQ(two->numWatchedAds, 1);
    EXPECT_TRUE(two->isUnlock);
    const UserCosplayData* three = data.GetCosplayByIndex(2);
    EXPECT_EQ(three->numAdsNeedWatch, 0) << "a completed entry keeps its prices";
    EXPECT_EQ(three->numDiamondUnlock, 0);
    EXPECT_TRUE(three->isComplete);
    EXPECT_EQ(three->prevProgress, 11);
    // Bonus 20 is OUTFIT, a second time after the default one.
    EXPECT_EQ(data.GetCosplayByIndex(3)->totalItemType, Defaults({T::OUTFIT}));

    EXPECT_EQ(Start(changed).GetDataCount(), 4) << "the same list again appends nothing";
    // A shorter remote list leaves the saved entries beyond it alone.
    CosplayData& shorter = Start(Remote({Entry(1, 9, 9)}));
    ASSERT_EQ(shorter.GetDataCount(), 4);
    EXPECT_EQ(shorter.GetCosplayByIndex(0)->numDiamondUnlock, 9);
    EXPECT_EQ(shorter.GetCosplayByIndex(3)->numDiamondUnlock, 10);
}

TEST_F(CosplayDataTest, RemoteEntriesThatCannotBeATargetAreSkippedWithAWarning) {
    struct Case {
        const char* what;
        std::string remote;
        std::vector<int> ids;  // entries kept
        std::string warning;
    };
    // An id has to fit the two digits that an outfit code gives each item, hence 0 to 99. One bad
    // entry is dropped without losing its neighbours: 5 and 6 survive around 100.
    const Case cases[] = {
        {"ids 0 and 99 fit the code", Remote({Entry(0, 0, 0), Entry(99, 0, 0)}), {0, 99}, ""},
        {"id 100 does not fit",
         Remote({Entry(5, 0, 0), Entry(100, 1, 1), Entry(6, 0, 0)}),
         {5, 6},
         "outside 0..99"},
        {"a negative id", Remote({Entry(-1, 0, 0)}), {}, "outside 0..99"},
        {"an entry without a price", Remote({"{\"cosplayId\":3}"}), {}, "not a cosplay entry"},
        {"not a list", "{\"listItemCosplay\":3}", {}, "not an object with a list"},
        {"not JSON", "nope", {}, "not an object with a list"},
    };
    for (const Case& c : cases) {
        // Two cases share the same warning text and the log keeps growing, so each case checks for
        // one more than before.
        const int before = c.warning.empty() ? 0 : Logged(c.warning);
        const ListItemCosplay list = ListItemCosplay::FromJsonText(c.remote);
        std::vector<int> ids;
        for (const RemoteCosplay& e : list.listItemCosplay)
            ids.push_back(e.cosplayId);
        EXPECT_EQ(ids, c.ids) << c.what;
        if (!c.warning.empty()) {
            EXPECT_EQ(Logged(c.warning), before + 1) << c.what;
        }
    }
    // Bonus values that are no item type are left out of the target, the rest kept in order.
    const ListItemCosplay bonus =
        ListItemCosplay::FromJsonText(Remote({Entry(4, 0, 0, "[0,33,34,\"x\",1]")}));
    ASSERT_EQ(bonus.listItemCosplay.size(), 1u);
    // Numbers 1 to 33 are accepted, so 0, 34 and the text are dropped. The list still holds the
    // remote's own numbering here; the shift to item types comes when the target is built.
    EXPECT_EQ(bonus.listItemCosplay[0].bonusItem, (std::vector<int>{33, 1}));
}

TEST_F(CosplayDataTest, AStoredFileThatIsNotProgressIsKeptAsideAndTheListStartsAfresh) {
    Start(kThree);
    // Written out first so that no pending save can later overwrite the damaged file placed there
    // next.
    _store->Flush();
    storagetest::WriteFile(_dir.File(SaveName::COSPLAY_DATA_SAVE_NAME),
                           "{\"_listUserCosplayData\":[{\"cosplayId\":\"one\"}]}");
    CosplayData& data = Start(kThree);
    EXPECT_EQ(data.GetDataCount(), 3);
    EXPECT_GE(Logged("not readable"), 1);
}

TEST(CosplayTarget, EveryTargetTypeWearsTheIdAndEveryOtherItsNoneItem) {
    struct Case {
        int id;
        std::vector<T> types;
        std::vector<int> targetSlots;
        const char* code;
    };
    // Each item type owns two characters, type t starting at 2t, so the 33 types make 66. Id 7 is
    // padded to "07" and stands at offsets 2 and 38 for types 1 and 19. With id 0 a target looks
    // the same as an empty slot.
    const Case cases[] = {
        {7, {T::LEFT_EYE, T::OUTFIT}, {1, 19}, "07"},
        {42, Defaults({T::OUTFIT}), {}, "42"},
        {0, {T::LEFT_EYE}, {}, "00"},
    };
    for (const Case& c : cases) {
        const std::string data = CosplayData::ConvertDataDoll(c.id, c.types);
        // An ASSERT because substr throws when its start lies past the end.
        ASSERT_EQ(data.size(), 66u);
        for (int t = 0; t < Configs::ITEM_TYPE_COUNT; ++t) {
            const bool target = std::find(c.types.begin(), c.types.end(), T(t)) != c.types.end();
            EXPECT_EQ(data.substr(static_cast<size_t>(t) * 2, 2), target ? c.code : "00")
                << "id " << c.id << " type " << t;
        }
        // These slots are plain numbers, so they also catch a reordered enum, which the loop above
        // would not notice.
        for (int slot : c.targetSlots)
            EXPECT_EQ(data.substr(static_cast<size_t>(slot) * 2, 2), c.code);
    }
}

// ---- one attempt

class CosplayAttemptTest : public CosplayDataTest {
protected:
    // The argument is the place in the list and not the cosplay id: 0 gives id 7 and 1 gives id 8,
    // whose bonus lists OUTFIT a second time. Calling it again within a test keeps the progress
    // stored so far.
    CosplayData& Begin(int itemId = 0) {
        CosplayData& data = Start(Remote({Entry(7, 0, 0), Entry(8, 0, 0, "[20]")}));
        progress.Init(itemId, *data.GetCosplayByIndex(itemId));
        return data;
    }
    // Picks the right item for the first n default types; n must not exceed 11, as the index is
    // unchecked.
    void PickTargets(int n) {
        const std::vector<T>& types = Slave::GetTabDefaultCosplay();
        for (int i = 0; i < n; ++i)
            progress.CheckPickCorrectItem(types[static_cast<size_t>(i)], progress.CosplayId());
    }
    CosplayProgress progress;
};

TEST_F(CosplayAttemptTest, PicksAndUnpicksCountEachTargetTypeOnce) {
    Begin();
    struct Step {
        T type;
        int nameNumber;
        int count;
    };
    // The target id is 7, so a type counts while its picked number is 7. Another number takes back
    // a type that was counted and does nothing to one that was not: NOSE 7, 3, 7 gives 1, 0, 1. A
    // type outside the target never counts.
    const Step steps[] = {
        {T::NOSE, 7, 1},  {T::NOSE, 3, 0},  {T::NOSE, 7, 1}, {T::NOSE, 0, 0},
        {T::NOSE, 7, 1},  {T::NOSE, 7, 1},  // picked again without a change in between: still once
        {T::MOUTH, 4, 1}, {T::MOUTH, 7, 2}, {T::SKIN, 7, 2},  // not a target type
        {T::MOUTH, 7, 2}, {T::NOSE, 2, 1},  {T::NOSE, 2, 1},  // an un-pick of a type not counted
    };
    for (size_t i = 0; i < std::size(steps); ++i) {
        progress.CheckPickCorrectItem(steps[i].type, steps[i].nameNumber);
        EXPECT_EQ(progress.CountItemPick(), steps[i].count) << "step " << i;
    }
    // MOUTH alone is left of the eleven types.
    EXPECT_FLOAT_EQ(progress.Percent(), 1.0f / 11.0f);
}

TEST_F(CosplayAttemptTest, ElevenTypesWithFiveCorrectShow45AndPayTheProgressTimesTheZone) {
    struct Case {
        int correct;
        const char* text;
        int base;
        float pointerX;
        int withAd;
    };
    // Five of eleven is 45.45 %, cut to 45 for both the text and the base; zones 3, 5 and 4 then
    // pay 135, 225 and 180. With nothing correct the base is 10 and not 0.
    const Case cases[] = {
        {5, "45%", 45, 250, 135}, {5, "45%", 45, 0, 225},     {5, "45%", 45, 100, 180},
        {0, "0%", 10, 0, 50},     {11, "100%", 100, 64, 500},
    };
    for (const Case& c : cases) {
        Begin();
        PickTargets(c.correct);
        EXPECT_EQ(CosplayRules::PercentText(progress.Percent()), c.text);
        EXPECT_EQ(CosplayRules::IsWin(progress.Percent()), c.correct == 11);
        EXPECT_EQ(CosplayRules::BaseGem(progress.Percent()), c.base);

        BattleReward reward;
        std::vector<int> paid;
        reward.onPay = [&](int amount, bool) { paid.push_back(amount); };
        reward.Init(CosplayRules::IsWin(progress.Percent()), CosplayRules::BaseGem(progress.Percent()),
                    false);
        reward.UpdatePointer(c.pointerX);
        // Answers at once, so the payment is made before the call returns.
        reward.OnClickReward([](std::function<void(bool)> answer) { answer(true); });
        // Frees the buttons on the same object, so one case records both pay-outs, first the
        // multiplied one and then the plain base.
        reward.Init(false, CosplayRules::BaseGem(progress.Percent()), false);
        reward.OnClickNothank();
        EXPECT_EQ(paid, (std::vector<int>{c.withAd, c.base})) << c.correct << " correct at x " << c.pointerX;
    }
    EXPECT_EQ(Sent("ev_ads_diamond_multiply") + Sent("ev_btn_no_thanks"), 0)
        << "the cosplay result tracks no buttons";
}

TEST_F(CosplayAttemptTest, AFullMatchIsStoredCompleteOnceAndALaterLesserAttemptChangesNothing) {
    CosplayData& data = Begin();
    PickTargets(4);
    // The result is true only when the attempt completes the cosplay; 4 of 11 is stored as the
    // best so far and returns false.
    EXPECT_FALSE(progress.SaveUserCosplayData(data));
    EXPECT_EQ(data.GetCosplayByIndex(0)->prevProgress, 4);
    EXPECT_FALSE(data.GetCosplayByIndex(0)->isComplete);

    // Init clears the picks of the previous attempt, which would otherwise count towards this one.
    progress.Init(0, *data.GetCosplayByIndex(0));
    PickTargets(11);
    EXPECT_TRUE(progress.SaveUserCosplayData(data));
    EXPECT_EQ(Sent("ev_cosplay_complete_7"), 1);

    progress.Init(0, *data.GetCosplayByIndex(0));
    PickTargets(10);  // 90 %
    EXPECT_FALSE(progress.SaveUserCosplayData(data));
    const std::string file = File();

    // The next start reads what was stored: complete, best 11.
    CosplayData& again = Start(Remote({Entry(7, 3, 300), Entry(8, 0, 0, "[20]")}));
    EXPECT_TRUE(again.GetCosplayByIndex(0)->isComplete);
    EXPECT_EQ(again.GetCosplayByIndex(0)->prevProgress, 11);
    // The remote now asks for 300 diamonds, but a completed entry keeps the price it had.
    EXPECT_EQ(again.GetCosplayByIndex(0)->numDiamondUnlock, 0);
    EXPECT_EQ(Sent("ev_cosplay_complete_7"), 1);

    // A stored result can never turn a completed cosplay back.
    again.EditDataCosplay(0, false, 12);
    EXPECT_TRUE(again.GetCosplayByIndex(0)->isComplete);
}

TEST_F(CosplayAttemptTest, ATypeTheTargetListsTwiceFillsBothSlotsSoTheCosplayCanComplete) {
    CosplayData& data = Begin(1);
    // Eleven default types and the second OUTFIT.
    ASSERT_EQ(progress.TotalItem(), 12);
    // Eleven picks reach 12 because the one OUTFIT pick fills both of its places; counted once,
    // the total would stop at 11 of 12 and never complete.
    PickTargets(11);
    EXPECT_EQ(progress.CountItemPick(), 12);
    EXPECT_EQ(CosplayRules::PercentText(progress.Percent()), "100%");
    // The number 3 does not match id 8, so both OUTFIT places are taken back together, 12 - 2 =
    // 10.
    progress.CheckPickCorrectItem(T::OUTFIT, 3);
    EXPECT_EQ(progress.CountItemPick(), 10);
    EXPECT_FALSE(progress.SaveUserCosplayData(data));
    EXPECT_EQ(data.GetCosplayByIndex(1)->prevProgress, 10);
    EXPECT_FALSE(data.GetCosplayByIndex(1)->isComplete);
}

}  // namespace
