/*
 * Pins down how the player's settings and progress map onto keys of the store, and what is read
 * when a key is absent or damaged. The tests plant raw values in Store(), set the clock where time
 * matters, call a UserData method and then read back the property or the raw key, so both
 * directions of the mapping are covered. Two stored times drive state: a calendar date resets the
 * daily tasks, and a time stamp reopens the daily reward. UserData is a singleton over one store,
 * so the profile tables empty that store before each row. The closing tests check the time stamp
 * text of GameClock without the store.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <limits>
#include <string>

#include "../GameTestSupport.h"
#include "game/data/EventManager.h"
#include "game/data/GameClock.h"
#include "game/data/UserData.h"

namespace {

using gametest::Utc;

class UserDataTest : public gametest::GameTest {
protected:
    // Dereferences without a check, so it may be used only while the singleton is alive: Instance
    // gives null once a UserData object has been destroyed.
    UserData& User() { return *UserData::Instance(); }
};

TEST_F(UserDataTest, FreshInstallReadsTheDefaults) {
    UserData& u = User();
    EXPECT_TRUE(u.IsMusic());
    EXPECT_TRUE(u.IsSound());
    EXPECT_TRUE(u.IsVibrate());
    EXPECT_TRUE(u.IsShowTut());
    EXPECT_TRUE(u.IsNewUser());
    EXPECT_FALSE(u.IsRated());
    EXPECT_EQ(u.UserName(), "Player");
    EXPECT_EQ(u.Gem(), 0.0f);
    EXPECT_EQ(UserData::Heart(), 0);
    EXPECT_EQ(u.IndexCurLeaderboard(), 1000);
    EXPECT_EQ(u.NumMix(), 5);
    EXPECT_EQ(u.NumReset(), 5);
    EXPECT_EQ(u.CurrentVersion(), "");
    EXPECT_EQ(u.PlayerSkin(), "");
    EXPECT_EQ(u.StartLevelCount(), 0);
    // Reading never writes.
    EXPECT_TRUE(Store().Written().empty());
}

// Booleans are true only for a stored 1; every property reads and writes its own key.
TEST_F(UserDataTest, BooleansReadTrueOnlyForOneUnderTheirKeys) {
    // Ties a raw key to the getter and setter that must use it; the key also names the row in a
    // failure message.
    struct Case {
        const char* key;
        std::function<bool()> get;
        std::function<void(bool)> set;
    };
    UserData& u = User();
    const Case cases[] = {
        {"isMusic", [&] { return u.IsMusic(); }, [&](bool v) { u.SetIsMusic(v); }},
        {"isSound", [&] { return u.IsSound(); }, [&](bool v) { u.SetIsSound(v); }},
        {"isVibrate", [&] { return u.IsVibrate(); }, [&](bool v) { u.SetIsVibrate(v); }},
        {"isShowTut", [&] { return u.IsShowTut(); }, [&](bool v) { u.SetIsShowTut(v); }},
        {"isNewUser", [&] { return u.IsNewUser(); }, [&](bool v) { u.SetIsNewUser(v); }},
        {"isRated", [&] { return u.IsRated(); }, [&](bool v) { u.SetIsRated(v); }},
        {"dailyRewardClaimNormal", [&] { return u.IsClaimedDailyRewardNormal(); },
         [&](bool v) { u.SetIsClaimedDailyRewardNormal(v); }},
        {"dailyRewardClaimAds", [&] { return u.IsClaimedDailyRewardAds(); },
         [&](bool v) { u.SetIsClaimedDailyRewardAds(v); }},
        {"isClaimTaskFull", [&] { return u.IsClaimedTaskFull(); },
         [&](bool v) { u.SetIsClaimedTaskFull(v); }},
        {"isReadyResume", [&] { return u.IsReadyResume(); }, [&](bool v) { u.SetIsReadyResume(v); }},
        {"logEventTop10", [&] { return u.IsLogEventTop10(); }, [&](bool v) { u.SetIsLogEventTop10(v); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        // 2 and -1 would both be true as plain C++ conversions, so they catch a getter that tests
        // for nonzero instead of for 1.
        Store().SetInt(c.key, 2);
        EXPECT_FALSE(c.get());
        Store().SetInt(c.key, -1);
        EXPECT_FALSE(c.get());
        Store().SetInt(c.key, 1);
        EXPECT_TRUE(c.get());
        c.set(false);
        // The fallback of 7 is neither valid result, so a setter that removed the key instead of
        // storing 0 would fail here.
        EXPECT_EQ(Store().GetInt(c.key, 7), 0);
        c.set(true);
        EXPECT_EQ(Store().GetInt(c.key, 7), 1);
    }
}

TEST_F(UserDataTest, IrregularKeysBackTheirProperties) {
    UserData& u = User();
    u.SetTimeShowRate("03/06/2024 12:00:00");
    u.SetNumMix(2);
    u.SetIndexCurLeaderboard(420);
    u.SetUnClaimTaskLeft(3);
    EXPECT_EQ(Store().GetString("timeDailyReward"), "03/06/2024 12:00:00");
    // Two keys with similar names serve different purposes: SetTimeShowRate stores under
    // timeDailyReward, while the daily reward reads its due time from dailyRewardTime. Mixing them
    // up would let the rating prompt move the reward.
    EXPECT_FALSE(Store().HasKey("dailyRewardTime"));
    EXPECT_EQ(Store().GetInt("numMix"), 2);
    EXPECT_EQ(Store().GetInt("currentIndexLeaderboard"), 420);
    EXPECT_EQ(Store().GetInt("unClaimTaskLeft"), 3);
}

TEST_F(UserDataTest, EveryGemWriteNotifiesAndHeartNotifiesNobody) {
    int gemCalls = 0, heartCalls = 0;
    EventManager::Instance()->_updateGem.push_back([&] { ++gemCalls; });
    EventManager::Instance()->_updateHeart.push_back([&] { ++heartCalls; });
    User().SetGem(150.0f);
    // Writing the same amount again still notifies, so listeners must not take a call to mean that
    // the amount changed.
    User().SetGem(150.0f);
    EXPECT_EQ(gemCalls, 2);
    EXPECT_FLOAT_EQ(User().Gem(), 150.0f);
    UserData::SetHeart(12);
    // SetHeart leaves the heart channel silent, so a display that listens to _updateHeart does not
    // refresh from this write alone.
    EXPECT_EQ(heartCalls, 0);
    EXPECT_EQ(UserData::Heart(), 12);
}

// A stored profile, the moment it is opened and whether the tasks should reset. An older profile
// has the day of the month but no full date, so there only the day number can be compared: 4
// against the fifth resets, 5 against the fifth does not.
struct NewDayCase {
    const char* what;
    int storedToday;         // -1: key absent
    const char* storedDate;  // nullptr: key absent
    std::time_t now;
    bool resets;
};

TEST_F(UserDataTest, NewDayResetsTheTasksOnlyOnANewCalendarDate) {
    const NewDayCase cases[] = {
        {"fresh install", -1, nullptr, Utc(2024, 3, 5), true},
        {"same date again", 5, "2024-03-05", Utc(2024, 3, 5), false},
        {"next day", 5, "2024-03-05", Utc(2024, 3, 6), true},
        {"same day of a later month", 5, "2024-03-05", Utc(2024, 4, 5), true},
        {"same day of a later year", 5, "2024-03-05", Utc(2025, 3, 5), true},
        {"older profile, other day", 4, nullptr, Utc(2024, 3, 5), true},
        {"older profile, same day of month", 5, nullptr, Utc(2024, 3, 5), false},
    };
    for (const NewDayCase& c : cases) {
        SCOPED_TRACE(c.what);
        // Without this, a date or task key written by the row before would leak into the next
        // profile.
        Store().DeleteAll();
        if (c.storedToday >= 0)
            Store().SetInt("today", c.storedToday);
        if (c.storedDate)
            Store().SetString(UserData::TODAY_DATE, c.storedDate);
        // The planted values differ from what a reset leaves behind (true, 3, true and a count of
        // 2 against false, 0, false and 5), so a skipped reset and an unwanted one both show.
        Store().SetInt("firstInitTaskPerDay", 1);
        Store().SetInt("unClaimTaskLeft", 3);
        Store().SetInt("isClaimTaskFull", 1);
        Store().SetInt("item_task_count", 2);
        Store().SetInt("item_task_progress_0", 1);
        SetNow(c.now);

        User().CheckNewDay();

        // The expected values go through LocalDate because the day that counts is the local
        // calendar day, not the UTC one.
        const CalendarDate date = GameClock::LocalDate(c.now);
        if (c.resets) {
            EXPECT_EQ(User().Today(), date.day);
            EXPECT_FALSE(User().FirstInitTaskPerDay());
            EXPECT_EQ(User().UnClaimTaskLeft(), 0);
            EXPECT_FALSE(User().IsClaimedTaskFull());
            // A reset writes five tasks numbered 0 to 4 with no progress. That differs from
            // loading an empty store, which gives five entries whose ids are all 0, so this also
            // proves that the reset really saved its list.
            const TaskProgress expected = {{0, 0}, {1, 0}, {2, 0}, {3, 0}, {4, 0}};
            EXPECT_EQ(User().LoadItemTaskProgress(), expected);
            // Falling back to 9 tells a stored 0 from a key that was never written.
            EXPECT_EQ(Store().GetInt("item_task_done_4", 9), 0);
        } else {
            EXPECT_TRUE(User().FirstInitTaskPerDay());
            EXPECT_EQ(User().UnClaimTaskLeft(), 3);
            EXPECT_EQ(Store().GetInt("item_task_count"), 2);
        }
        // Whatever happened, the full date is now known, so next month's same day is told apart.
        char text[16];
        std::snprintf(text, sizeof(text), "%04d-%02d-%02d", date.year, date.month, date.day);
        EXPECT_EQ(Store().GetString(UserData::TODAY_DATE), text);
    }
}

// One reward profile. storedClaims goes into both the normal and the ads flag, and both must end
// as expectedClaims.
struct RewardCase {
    const char* what;
    const char* rewardTime;  // nullptr: key absent
    int count;
    bool storedClaims;
    bool expectedClaims;
};

// Two rules meet here. A count of 7 closes both claims whatever the time says. Below that, the
// claims reopen when the due time is absent, empty, unreadable or no later than now, and a due
// time still ahead leaves the flags as they were.
TEST_F(UserDataTest, DailyRewardReopensWhenDueAndClosesWhenExhausted) {
    // Stamps are read as UTC, so against this clock 10:00:01 is one second away and must wait,
    // while 10:00:00 is already due.
    SetNow(Utc(2024, 3, 5, 10, 0, 0));
    const RewardCase cases[] = {
        {"never claimed", nullptr, 0, true, false},
        {"empty time", "", 2, true, false},
        {"one second ahead keeps the claims", "03/05/2024 10:00:01", 2, true, true},
        {"one second ahead keeps open ones open", "03/05/2024 10:00:01", 2, false, false},
        {"exactly now reopens", "03/05/2024 10:00:00", 2, true, false},
        {"one second past reopens", "03/05/2024 09:59:59", 2, true, false},
        {"all seven claimed, due", "03/05/2024 09:59:59", 7, false, true},
        {"all seven claimed, not due", "03/06/2024 10:00:00", 7, false, true},
        {"all seven claimed, empty", "", 7, false, true},
        {"six claimed stays open", "03/05/2024 09:00:00", 6, true, false},
        {"unreadable time counts as empty", "2024-03-05T10:00:01Z", 2, true, false},
    };
    for (const RewardCase& c : cases) {
        SCOPED_TRACE(c.what);
        Store().DeleteAll();
        if (c.rewardTime)
            Store().SetString("dailyRewardTime", c.rewardTime);
        Store().SetInt("dailyRewardCount", c.count);
        User().SetIsClaimedDailyRewardNormal(c.storedClaims);
        User().SetIsClaimedDailyRewardAds(c.storedClaims);

        User().CheckCanReceiveDailyReward();

        EXPECT_EQ(User().IsClaimedDailyRewardNormal(), c.expectedClaims);
        EXPECT_EQ(User().IsClaimedDailyRewardAds(), c.expectedClaims);
    }
    EXPECT_GE(Logged("2024-03-05T10:00:01Z"), 1);
}

TEST_F(UserDataTest, FiveTaskSaveWritesSixteenKeysAndLoadsInOrder) {
    const TaskProgress tasks = {{6, 1}, {2, 0}, {7, 3}, {0, 0}, {4, 5}};
    // Forgets earlier writes so that the count below belongs to this save alone.
    Store().ClearWritten();
    User().SaveItemTaskProgress(tasks, {1, 0, 0, 0, 1});
    // One count key and three keys for each of the five tasks (id, progress and done) make 1 + 5 *
    // 3 = 16.
    EXPECT_EQ(Store().Written().size(), 16u);
    EXPECT_EQ(Store().GetInt("item_task_count"), 5);
    EXPECT_EQ(Store().GetInt("item_task_id_2"), 7);
    EXPECT_EQ(Store().GetInt("item_task_progress_4"), 5);
    EXPECT_EQ(Store().GetInt("item_task_done_0"), 1);
    EXPECT_EQ(Store().GetInt("item_task_done_1"), 0);
    EXPECT_TRUE(Store().Written().count("item_task_id_4"));
    // The index in a key has no leading zero. Padding it would produce keys that the loader, which
    // reads item_task_id_1, does not look for.
    EXPECT_FALSE(Store().Written().count("item_task_id_04"));
    EXPECT_EQ(User().LoadItemTaskProgress(), tasks);
}

TEST_F(UserDataTest, TaskLoadDefaultsToFiveEntriesOfZero) {
    const TaskProgress expected = {{0, 0}, {0, 0}, {0, 0}, {0, 0}, {0, 0}};
    EXPECT_EQ(User().LoadItemTaskProgress(), expected);
    // With a count of 2 and only one id stored, the missing id and both missing progress values
    // read as 0 instead of shortening the list.
    Store().SetInt("item_task_count", 2);
    Store().SetInt("item_task_id_1", 3);
    const TaskProgress two = {{0, 0}, {3, 0}};
    EXPECT_EQ(User().LoadItemTaskProgress(), two);
}

// The stored count decides the length of the list, so it is held between 0 and MAX_STORED_TASKS.
// Without the upper bound, a damaged value of 2147483647 would ask for that many entries.
TEST_F(UserDataTest, ADamagedTaskCountReadsWithinRange) {
    struct Case {
        int stored;
        size_t expected;
    } cases[] = {{-3, 0},
                 {2147483647, UserData::MAX_STORED_TASKS},
                 {UserData::MAX_STORED_TASKS + 1, UserData::MAX_STORED_TASKS}};
    for (const Case& c : cases) {
        Store().SetInt("item_task_count", c.stored);
        EXPECT_EQ(User().LoadItemTaskProgress().size(), c.expected) << c.stored;
    }
    // Each of the three rows is logged once, the one that is just 1 over the limit included.
    EXPECT_EQ(Logged("out of range"), 3);
}

TEST_F(UserDataTest, ShortDoneListStoresMissingFlagsAsNotDone) {
    User().SaveItemTaskProgress({{0, 1}, {1, 1}}, {1});
    EXPECT_EQ(Store().GetInt("item_task_done_0", 9), 1);
    // The second task has no flag in the list, yet a 0 is written for it. Leaving the key alone
    // could let the flag of an earlier save show through.
    EXPECT_EQ(Store().GetInt("item_task_done_1", 9), 0);
    EXPECT_EQ(Logged("done flags"), 1);
}

TEST_F(UserDataTest, InitLoadsTheDeferredDataOnceAfterTwoAndAHalfSeconds) {
    User().Init();
    Pump(2.4);
    EXPECT_EQ(User().DeferredLoadRuns(), 0);
    // 2.4 + 0.15 = 2.55 s is just past the delay of 2.5 s; the five seconds after it would reveal
    // a repeating timer.
    Pump(0.15);
    EXPECT_EQ(User().DeferredLoadRuns(), 1);
    Pump(5.0);
    EXPECT_EQ(User().DeferredLoadRuns(), 1);
}

// The form is month/day/year and a 24-hour time in UTC, each field padded with zeros. The leap day
// in the first check makes sure that 29 February is accepted in 2024, while the list below refuses
// it for 2023.
TEST(GameClockTimeStamps, FormatAndParseTheInvariantUtcForm) {
    const std::time_t t = Utc(2024, 2, 29, 23, 5, 9);
    EXPECT_EQ(GameClock::FormatTimeStamp(t), "02/29/2024 23:05:09");
    EXPECT_EQ(GameClock::ParseTimeStamp("02/29/2024 23:05:09"), t);
    EXPECT_EQ(GameClock::ParseTimeStamp("01/01/1970 00:00:00"), std::time_t{0});
    // -1 is a real time, the second before the epoch, so a failed parse has to be reported by an
    // empty optional and cannot be signalled by a number.
    EXPECT_EQ(GameClock::ParseTimeStamp("12/31/1969 23:59:59"), std::time_t{-1});
    // The rows break the form in different ways: no text, a missing leading zero, dates and times
    // that do not exist, wrong separators, trailing text and letters for digits. None may be
    // corrected silently, for instance by rolling 31 April over into May.
    const char* bad[] = {"",
                         "2/29/2024 23:05:09",
                         "02/29/2023 23:05:09",  // not a leap year
                         "13/01/2024 00:00:00",
                         "00/10/2024 00:00:00",
                         "04/31/2024 00:00:00",
                         "01/01/2024 24:00:00",
                         "01/01/2024 10:60:00",
                         "01-01-2024 10:00:00",
                         "01/01/2024 10:00:00 PM",
                         "ab/cd/efgh ij:kl:mn"};
    for (const char* text : bad)
        EXPECT_FALSE(GameClock::ParseTimeStamp(text).has_value()) << text;
}

// Where time_t is 32 bits (32-bit ARM) a stamp past January 2038 cannot be held: it is refused, not
// wrapped or turned into timegm's -1 (which reads back as 1969).
TEST(GameClockTimeStamps, StampsAroundTheEndOfA32BitClockParseExactlyOrAreRefused) {
    // seconds has 64 bits whatever the width of time_t, so the expected values can be written down
    // even where the clock cannot hold them.
    const struct {
        const char* text;
        int64_t seconds;
    } cases[] = {
        {"01/19/2038 03:14:07", 2147483647},    {"01/19/2038 03:14:08", 2147483648},
        {"12/13/1901 20:45:52", -2147483648LL}, {"12/13/1901 20:45:51", -2147483649LL},
        {"12/31/9999 23:59:59", 253402300799},  {"01/01/0001 00:00:00", -62135596800},
    };
    for (const auto& c : cases) {
        const auto parsed = GameClock::ParseTimeStamp(c.text);
        // The width of time_t decides which outcome is right. With 32 bits only 2147483647 and
        // -2147483648 fit, so the other four rows must be refused; with 64 bits none is.
        if (c.seconds < std::numeric_limits<std::time_t>::min() ||
            c.seconds > std::numeric_limits<std::time_t>::max()) {
            EXPECT_FALSE(parsed.has_value()) << c.text;
            continue;
        }
        ASSERT_TRUE(parsed.has_value()) << c.text;
        EXPECT_EQ(int64_t{*parsed}, c.seconds) << c.text;
        // Formatting must give back the same text, which also checks that the year 1 is padded to
        // 0001.
        EXPECT_EQ(GameClock::FormatTimeStamp(*parsed), c.text);
    }
}

}  // namespace
