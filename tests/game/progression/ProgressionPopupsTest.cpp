/*
 * Drives the settings, rating, profile, daily reward, task and gift popups by calling their click
 * handlers directly, then reads back the stored user data, the active nodes and the recorded
 * analytics events. The fixture builds a small main scene from JSON, and the tests reach popups
 * through UIManager and state through UserData. Time has two controls: Frames steps the tweens and
 * the scene, while SetNow moves the date that day changes and daily claims depend on. A typical
 * test stores a state, shows a popup, steps some frames, clicks, and steps again when the result
 * arrives with an animation. The gift draw and the game clock are tested without the scene.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "../GameTestSupport.h"
#include "engine/core/MainThread.h"
#include "engine/core/Random.h"
#include "engine/platform/FakePlatform.h"
#include "engine/resources/Prefab.h"
#include "engine/scene/Scene.h"
#include "engine/testing/ScopedRunContext.h"
#include "engine/tween/TweenManager.h"
#include "engine/ui/InputField.h"
#include "engine/ui/Text.h"
#include "game/Boot.h"
#include "game/data/EventManager.h"
#include "game/data/GameClock.h"
#include "game/data/TaskAdvance.h"
#include "game/data/UserData.h"
#include "game/progression/GiftController.h"
#include "game/progression/GiftDraw.h"
#include "game/progression/PlayerName.h"
#include "game/progression/PopupClaimGift.h"
#include "game/progression/PopupDailyReward.h"
#include "game/progression/PopupFreeDiamondReceived.h"
#include "game/progression/PopupGiftController.h"
#include "game/progression/PopupProfileController.h"
#include "game/progression/PopupRatingController.h"
#include "game/progression/PopupSettingController.h"
#include "game/progression/PopupTaskController.h"
#include "game/progression/SplashCoin.h"
#include "game/shell/UIManager.h"
#include "sdk/FirebaseManager.h"
#include "sdk/services/ScriptedServices.h"
#include "sdk/services/Services.h"

namespace {

// The popup layer as the main scene holds it, with a recorded analytics service.
class ProgressionTest : public gametest::GameTest {
protected:
    // The order matters: the recording analytics service is in place before FirebaseManager is
    // reset and initialised, and the game types are registered before the JSON that names them is
    // instantiated.
    void SetUp() override {
        GameTest::SetUp();
        auto analytics = std::make_unique<NimbrelSDK::ScriptedAnalyticsService>();
        // Ownership moves to Services on the next line, so this raw pointer is the fixture's only
        // way back to the recorded events.
        _events = analytics.get();
        NimbrelSDK::Services::SetAnalytics(std::move(analytics));
        NimbrelSDK::FirebaseManager::ResetForTesting();
        NimbrelSDK::FirebaseManager::Instance()->Init();
        engine::MainThread::Drain();
        RegisterGameTypes();
        // Popups starts empty and is filled as tests ask for popups, which Node then finds under
        // that name. SplashCoin needs its Coin child for the tests that count flying coins.
        auto json = std::make_shared<nlohmann::json>(nlohmann::json::parse(R"({
            "name": "Main", "stretch": true, "children": [
                {"type": "UserData", "name": "UserData"},
                {"name": "Popups", "stretch": true},
                {"type": "UIManager", "name": "UIManager", "stretch": true,
                 "children": [{"prefab": "Toast", "name": "Toast", "active": false}]},
                {"type": "SplashCoin", "name": "SplashCoin", "rect": {"size": [400, 400]},
                 "children": [{"type": "Image", "name": "Coin", "rect": {"size": [60, 60]}}]}]})"));
        std::string error;
        auto main = engine::Prefab::InstantiateJson(json, "Main", &error);
        // GoogleTest skips the test body after a fatal failure in SetUp, so the tests use _main
        // and _ui without null checks.
        ASSERT_TRUE(main) << error;
        _main = _scene.Root()->AddChild(std::move(main));
        _ui = UIManager::Instance();
        ASSERT_NE(_ui, nullptr);
        _user = UserData::Instance();
    }
    void TearDown() override {
        // _events points into the service that was handed over in SetUp, so nothing may read it
        // from here on.
        NimbrelSDK::Services::Reset();
        GameTest::TearDown();
    }

    // Advances animation and scene time at 60 steps a second. Tweens move first and destroyed
    // nodes are flushed last, so a node destroyed during a step stays valid until that step ends.
    void Frames(double seconds) {
        const float dt = 1.0f / 60.0f;
        // Adding 0.5 before the cast rounds to the nearest step: a product that lands just under
        // 84 for 1.4 seconds still runs 84 steps, where plain truncation would run 83.
        for (int i = 0; i < static_cast<int>(seconds * 60 + 0.5); ++i) {
            engine::TweenManager::Instance().Update(dt, dt);
            _scene.Update(dt);
            _scene.LateUpdate(dt);
            _scene.FlushDestroyed();
        }
    }
    // Searches everything recorded since SetUp, so it tells that an event was sent at some point,
    // not how often or by which click.
    bool Sent(const std::string& name) const {
        for (const auto& event : _events->events) {
            if (event.name == name)
                return true;
        }
        return false;
    }
    engine::Node* Node(const std::string& path) const { return _main->Find("Popups/" + path); }
    // A node that does not exist counts as not shown, and only the node's own active flag is read.
    bool Shown(const std::string& path) const {
        engine::Node* node = Node(path);
        return node && node->ActiveSelf();
    }

    engine::Scene _scene;
    // Borrowed pointers: the scene's root owns the tree under _main.
    engine::Node* _main = nullptr;
    UIManager* _ui = nullptr;
    UserData* _user = nullptr;
    NimbrelSDK::ScriptedAnalyticsService* _events = nullptr;
};

// ---- settings

TEST_F(ProgressionTest, SettingsShowTheStoredFlagsAndEachSwitchInvertsOnlyItsOwn) {
    struct Case {
        int index;
        void (PopupSettingController::*tap)();
        const char* event;
    };
    const Case cases[] = {
        {PopupSettingController::SFX, &PopupSettingController::OnClickSFX, "ev_btn_sfx"},
        {PopupSettingController::MUSIC, &PopupSettingController::OnClickMusic, "ev_btn_bgm"},
        {PopupSettingController::VIBRATE, &PopupSettingController::OnClickVibrate, "ev_btn_vibration"}};
    // The order must match the SFX, MUSIC and VIBRATE indices, because c.index picks both a flag
    // from this vector and the switch's objects in the popup.
    auto flags = [&] { return std::vector<bool>{_user->IsSound(), _user->IsMusic(), _user->IsVibrate()}; };
    PopupSettingController* setting = _ui->_popupSettingController();
    // Changed elsewhere before the popup opens: it shows the store, not its last look.
    _user->SetIsMusic(false);
    _ui->ShowPopupSetting();
    for (const Case& c : cases) {
        const bool on = flags()[static_cast<size_t>(c.index)];
        EXPECT_EQ(setting->OnObject(c.index)->ActiveSelf(), on) << c.event;
        EXPECT_EQ(setting->OffObject(c.index)->ActiveSelf(), !on) << c.event;
    }
    // The expected flags are read afresh for each switch, as earlier taps have already changed the
    // store. Comparing the whole vector also catches a tap that changes a neighbour's flag.
    for (const Case& c : cases) {
        std::vector<bool> expected = flags();
        expected[static_cast<size_t>(c.index)] = !expected[static_cast<size_t>(c.index)];
        (setting->*c.tap)();
        EXPECT_EQ(flags(), expected) << c.event;
        EXPECT_TRUE(Sent(c.event));
        EXPECT_EQ(setting->OnObject(c.index)->ActiveSelf(), expected[static_cast<size_t>(c.index)]);
        EXPECT_NE(setting->OnObject(c.index)->ActiveSelf(), setting->OffObject(c.index)->ActiveSelf());
    }
}

// ---- rating

TEST_F(ProgressionTest, StoreLinkCarriesOnlyAPackageName) {
    EXPECT_EQ(PopupRatingController::StoreLink("com.nimbrel.dollatelier"),
              "https://play.google.com/store/apps/details?id=com.nimbrel.dollatelier");
    // One bad character or misplaced dot refuses the whole name; nothing is stripped to rescue it.
    // An ampersand, for example, would start a second query parameter in the link.
    for (const char* bad :
         {"", "com.x&referrer=evil", "com.x id", "com.x/../y", ".com.x", "com.x.", "com.x\n"})
        EXPECT_EQ(PopupRatingController::StoreLink(bad), "") << bad;
}

TEST_F(ProgressionTest, FiveStarsRateAndOpenTheStoreFewerOnlyClose) {
    // Declared before the run context so that it is destroyed after it; the context holds a
    // pointer to this platform.
    engine::FakePlatform platform;
    engine::ScopedRunContext run;
    run.Use(&platform);
    Store().SetInt("rating_popup", 1);
    PopupRatingController* rating = _ui->_popupRatingController();

    _ui->ShowPopupRating();
    Frames(0.5);
    rating->OnClickBtnRateOneToFourStars();
    Frames(1.0);
    // Four stars or fewer leave the rated flag unset, which is what lets the prompt come back in
    // the second half of the test.
    EXPECT_FALSE(_user->IsRated());
    EXPECT_TRUE(platform.openedUrls.empty());
    EXPECT_FALSE(rating->ActiveSelf());

    SetNow(Now() + 24 * 3600);
    _ui->ShowPopupRating();
    ASSERT_TRUE(rating->ActiveSelf()) << "the prompt returns a day later";
    Frames(0.5);
    rating->OnClickBtnRateFiveStars();
    Frames(1.0);
    EXPECT_TRUE(_user->IsRated());
    // The fake platform keeps its list through both halves, so a size of one also confirms that
    // the first answer opened nothing.
    ASSERT_EQ(platform.openedUrls.size(), 1u);
    EXPECT_NE(platform.openedUrls[0].find("details?id="), std::string::npos);
}

// ---- profile

TEST_F(ProgressionTest, WinRateDropsTheFraction) {
    struct Case {
        int wins, losses, rate;
    };
    // No matches at all gives 0 instead of a division by zero. Two wins in three is 66.67 percent
    // and must read 66, so the result is cut, not rounded. In the last case the total of
    // 4,000,000,000 exceeds a 32-bit int, so the sum needs a wider type.
    for (const Case& c : {Case{0, 0, 0}, Case{0, 5, 0}, Case{1, 2, 33}, Case{2, 1, 66}, Case{1, 0, 100},
                          Case{2000000000, 2000000000, 50}})
        EXPECT_EQ(PopupProfileController::WinRate(c.wins, c.losses), c.rate) << c.wins << "/" << c.losses;
}

TEST_F(ProgressionTest, ANewProfileShowsTheDefaults) {
    _ui->ShowPopupProfile();
    auto text = [&](const char* path) {
        return _main->FindAs<engine::Text>("Popups/PopupProfile/Panel/Stats/" + std::string(path))->GetText();
    };
    EXPECT_EQ(_ui->_popupProfileController()->NameField()->GetText(), "Player");
    EXPECT_EQ(text("TxtTotalMatch"), "0");
    EXPECT_EQ(text("TxtWinRate"), "0%");
    // A player without hearts stands below all 999 entries of the shipped board, which makes the
    // rank 1000.
    EXPECT_EQ(text("TxtRanking"), "#1000");
    EXPECT_EQ(_ui->_popupProfileController()->NameField()->CharacterLimit(), NAME_MAX_CHARS);
}

TEST_F(ProgressionTest, StoredNamesAreCleanedAndNeverEmpty) {
    // The fallbacks run in order: the cleaned typed name, then the previous name, and "Player"
    // when that one is blank as well.
    struct Case {
        std::string typed, previous, stored;
    };
    const Case cases[] = {
        {"Mia", "Player", "Mia"},
        {"  Mia  ", "Player", "Mia"},
        {"     ", "Mia", "Mia"},               // only spaces: refused
        {"", "Mia", "Mia"},                    // empty: refused
        {"\u00a0\u3000", "Mia", "Mia"},        // other spaces too
        {"Mi\u202Ea", "Player", "Mia"},        // a right-to-left override
        {"\u2066\u2069", "Player", "Player"},  // nothing but isolates
        {"A\tB\x7f", "Player", "AB"},          // control characters
        {"", "   ", "Player"},                 // a damaged previous name
        {"abcdefghijklmnopqrstuvwxyz", "Player", "abcdefghijklmnopqrst"},
        {"\xff\xfeMia", "Player", "Mia"},                  // malformed bytes
        {"\u00e9l\u00e8ve", "Player", "\u00e9l\u00e8ve"},  // letters beyond ASCII stay
    };
    for (const Case& c : cases)
        EXPECT_EQ(CleanPlayerName(c.typed, c.previous), c.stored) << "'" << c.typed << "'";
}

TEST_F(ProgressionTest, EndingTheNameEditStoresTheCleanedNameAndShowsIt) {
    _ui->ShowPopupProfile();
    engine::InputField* field = _ui->_popupProfileController()->NameField();
    // Spaces, then an invisible override, then the name: both kinds must go, and the field itself
    // must be rewritten with the cleaned text, not only the store.
    field->SetText("  \u202EAnna ");
    _ui->_popupProfileController()->OnEndEditName();
    EXPECT_EQ(_user->UserName(), "Anna");
    EXPECT_EQ(field->GetText(), "Anna");
    EXPECT_TRUE(Sent("ev_change_name"));
    field->SetText("   ");
    _ui->_popupProfileController()->OnEndEditName();
    EXPECT_EQ(_user->UserName(), "Anna") << "a blank name keeps the last one";
}

// ---- daily reward

TEST_F(ProgressionTest, CountdownReadsTwoDigitFields) {
    // 7509 seconds splits into 2 hours, 5 minutes and 9 seconds. A full day reads 24:00:00 because
    // the hours do not wrap to zero.
    EXPECT_EQ(PopupDailyReward::CountdownText(2 * 3600 + 5 * 60 + 9), "Next reward in: 02:05:09");
    EXPECT_EQ(PopupDailyReward::CountdownText(0), "Next reward in: 00:00:00");
    EXPECT_EQ(PopupDailyReward::CountdownText(24 * 3600), "Next reward in: 24:00:00");
}

TEST_F(ProgressionTest, CountdownRunsToLocalMidnight) {
    // mktime reads these fields as local time, with years counted from 1900 and January as month
    // 0; a tm_isdst of -1 lets the library work out daylight saving. From 21:54:51 to midnight is
    // 2:05:09.
    std::tm tm{};
    tm.tm_year = 2027 - 1900, tm.tm_mon = 0, tm.tm_mday = 2, tm.tm_hour = 21, tm.tm_min = 54, tm.tm_sec = 51;
    tm.tm_isdst = -1;
    const std::time_t evening = std::mktime(&tm);
    EXPECT_EQ(PopupDailyReward::SecondsToLocalMidnight(evening), 2 * 3600 + 5 * 60 + 9);
    // mktime writes its daylight saving answer back into tm, so -1 is set again before reuse.
    // Exactly at midnight the target is the next midnight, giving a full 86400 seconds and not 0.
    tm.tm_hour = 0, tm.tm_min = 0, tm.tm_sec = 0, tm.tm_isdst = -1;
    EXPECT_EQ(PopupDailyReward::SecondsToLocalMidnight(std::mktime(&tm)), 24 * 3600);
}

TEST_F(ProgressionTest, AFreshProfileClaimsDayOneOnceAndTheAdClaimOpensAfterIt) {
    PopupDailyReward* daily = _ui->_popupDailyReward();
    _ui->ShowPopupDailyReward();
    EXPECT_TRUE(Shown("PopupDailyReward/Panel/BtnClaim"));
    EXPECT_FALSE(Shown("PopupDailyReward/Panel/BtnClaimAds"));
    EXPECT_TRUE(daily->Slots()[0]->TodayBackground()->ActiveSelf());

    daily->OnClickClaim();
    EXPECT_EQ(_user->DailyRewardCount(), 1);
    EXPECT_TRUE(_user->IsClaimedDailyRewardNormal());
    EXPECT_TRUE(Sent("ev_claim_daily_day_1"));
    // The stored stamp is the moment 24 hours after the claim, not the claim itself.
    EXPECT_EQ(GameClock::ParseTimeStamp(_user->DailyRewardTime()), Now() + 24 * 3600);
    EXPECT_FALSE(Shown("PopupDailyReward/Panel/BtnClaim"));
    EXPECT_TRUE(Shown("PopupDailyReward/Panel/BtnClaimAds"));
    EXPECT_TRUE(daily->Slots()[0]->TickObject()->ActiveSelf());
    // Slots count from 0, so the claim count is also the index of the current slot: after one
    // claim, slot 1 is highlighted although the date has not changed.
    EXPECT_TRUE(daily->Slots()[1]->TodayBackground()->ActiveSelf());
    EXPECT_TRUE(_ui->_popupGiftReceivedController()->ActiveSelf());
    ASSERT_EQ(_ui->_popupGiftReceivedController()->ListItemToUnlock().size(), 1u) << "day 1's item alone";

    // The button is hidden by now, but the handler is called directly, so it has to check the
    // claimed state itself.
    daily->OnClickClaim();
    EXPECT_EQ(_user->DailyRewardCount(), 1) << "a second free claim the same day is ignored";
}

TEST_F(ProgressionTest, TheSeventhClaimFinishesTheCalendarForGood) {
    // Six claims are already made, so the next one brings the count to seven, the end of the
    // calendar, where both claim buttons and the countdown disappear.
    _user->SetDailyRewardCount(6);
    PopupDailyReward* daily = _ui->_popupDailyReward();
    _ui->ShowPopupDailyReward();
    daily->OnClickClaim();
    EXPECT_EQ(_user->DailyRewardCount(), 7);
    EXPECT_TRUE(Shown("PopupDailyReward/Panel/TxtOutOfStock"));
    EXPECT_FALSE(Shown("PopupDailyReward/Panel/BtnClaim"));
    EXPECT_FALSE(Shown("PopupDailyReward/Panel/BtnClaimAds"));
    EXPECT_FALSE(Shown("PopupDailyReward/Panel/TxtTimeRemain"));
    EXPECT_TRUE(_ui->_popupGiftReceivedController()->ListItemToUnlock().empty())
        << "the set shows as one picture";

    // Days later, at start-up, the finished calendar stays closed.
    SetNow(Now() + 3 * 24 * 3600);
    // For an unfinished calendar this check reopens the claim once a day has passed. With seven
    // claims made, both flags must stay set, even the advert one, although this test made only the
    // free claim.
    _user->CheckCanReceiveDailyReward();
    EXPECT_TRUE(_user->IsClaimedDailyRewardNormal());
    EXPECT_TRUE(_user->IsClaimedDailyRewardAds());
}

TEST_F(ProgressionTest, TheClockSetBackADayNeitherReopensNorLosesAClaim) {
    PopupDailyReward* daily = _ui->_popupDailyReward();
    _ui->ShowPopupDailyReward();
    daily->OnClickClaim();
    const std::time_t claimed = Now();
    SetNow(claimed - 24 * 3600);
    _user->CheckCanReceiveDailyReward();
    EXPECT_TRUE(_user->IsClaimedDailyRewardNormal()) << "yesterday's date does not pay again";
    EXPECT_EQ(_user->DailyRewardCount(), 1);
    // The day is measured from the claim, so the check made at the earlier date in between neither
    // shortens nor extends the wait.
    SetNow(claimed + 24 * 3600);
    _user->CheckCanReceiveDailyReward();
    EXPECT_FALSE(_user->IsClaimedDailyRewardNormal()) << "a day after the claim it opens";
    EXPECT_EQ(_user->DailyRewardCount(), 1);
}

// ---- daily tasks

TEST_F(ProgressionTest, ANewDayDealsFiveDistinctTasksOfTheEight) {
    // Each turn moves to a later date, lets CheckNewDay clear the previous deal, and opens the
    // popup, which draws the new tasks. The draw is random, so twenty days are tried.
    for (int day = 1; day <= 20; ++day) {
        SetNow(gametest::Utc(2027, 2, day));
        _user->CheckNewDay();
        _ui->ShowTaskPopup();
        const TaskProgress& table = _ui->_popupTaskController()->TaskListValue();
        ASSERT_EQ(table.size(), 5u);
        std::vector<int> ids;
        for (const auto& [id, progress] : table) {
            EXPECT_TRUE(id >= 0 && id < 8) << id;
            EXPECT_EQ(progress, 0);
            ids.push_back(id);
        }
        std::sort(ids.begin(), ids.end());
        // unique only finds equal neighbours, hence the sort before it; it returns the end
        // iterator when no id occurs twice.
        EXPECT_EQ(std::unique(ids.begin(), ids.end()), ids.end()) << "day " << day;
        EXPECT_EQ(_user->LoadItemTaskProgress(), table) << "the drawn table is stored";
    }
}

TEST_F(ProgressionTest, TasksAdvanceFromTheirFirstStepOnlyAndTheDollTapsCountToFive) {
    // The first list holds id and progress pairs in row order; the second holds one claimed mark
    // per row, not per id. Row 1 is therefore task 4, the one that counts taps.
    _user->SaveItemTaskProgress({{3, 0}, {4, 0}, {5, 0}, {0, 0}, {7, 0}}, {0, 0, 0, 0, 0});
    // Marks today's tasks as already dealt, so the popup keeps this table and draws no new one.
    _user->SetFirstInitTaskPerDay(true);
    PopupTaskController* tasks = _ui->_popupTaskController();
    EXPECT_TRUE(tasks->AdvanceTask(3));
    EXPECT_FALSE(tasks->AdvanceTask(3)) << "done once";
    EXPECT_FALSE(tasks->AdvanceTask(6)) << "not today's";
    EXPECT_EQ(_user->UnClaimTaskLeft(), 1);
    bool completed = false;
    // completed is not reset between taps, so the sixth call must write false over the true left
    // by the fifth. Taps six and seven are refused because the task is full.
    for (int tap = 1; tap <= 7; ++tap) {
        const bool counted = AdvanceTapTask(&completed);
        EXPECT_EQ(counted, tap <= 5) << tap;
        EXPECT_EQ(completed, tap == 5) << tap;
    }
    // Counts tasks that are finished but not yet claimed: task 3 from above and now the tap task.
    EXPECT_EQ(_user->UnClaimTaskLeft(), 2);
    tasks->Init();
    EXPECT_EQ(tasks->Rows()[0]->State(), ItemTaskState::Claim);
    EXPECT_EQ(tasks->Rows()[1]->State(), ItemTaskState::Claim);
    EXPECT_EQ(tasks->Rows()[1]->Progress(), 5);
    EXPECT_EQ(tasks->Rows()[2]->State(), ItemTaskState::Go);
}

TEST_F(ProgressionTest, AClaimPaysFiftyInTwentyCoinsOfTwoAndAHalfOnce) {
    _user->SaveItemTaskProgress({{1, 1}, {2, 0}, {3, 0}, {4, 0}, {5, 0}}, {0, 0, 0, 0, 0});
    _user->SetFirstInitTaskPerDay(true);
    _user->SetUnClaimTaskLeft(1);
    _ui->ShowTaskPopup();
    Frames(0.5);
    std::vector<float> balances;
    // Notes the balance at every gem change, which reveals both the number of credits and the size
    // of each.
    EventManager::Instance()->_updateGem.push_back([&] { balances.push_back(_user->Gem()); });
    ItemTaskController* row = _ui->_popupTaskController()->Rows()[0];
    row->OnClickClaim();
    // The second click comes in the same frame, before any coin lands; were it accepted, more than
    // twenty credits would follow.
    row->OnClickClaim();
    EXPECT_TRUE(balances.empty()) << "the diamonds arrive with the coins";
    EXPECT_EQ(SplashCoin::inst()->FlyingCount(), Configs::MAX_COIN_FLY);
    EXPECT_EQ(row->State(), ItemTaskState::Done);
    EXPECT_EQ(_user->UnClaimTaskLeft(), 0);
    EXPECT_EQ(_user->LoadItemTaskDone()[0], 1);
    // The event number is the task id plus one, so task 1 reports as 2. The other event carries
    // the number of tasks claimed so far.
    EXPECT_TRUE(Sent("ev_complete_task_2"));
    EXPECT_TRUE(Sent("ev_complete_1_task"));
    Frames(1.4);
    ASSERT_EQ(balances.size(), 20u) << "one credit a coin, every coin within 1.3 s";
    // The profile starts with no diamonds, so the balances run 2.5, 5, 7.5 and so on up to 50 at
    // the twentieth coin.
    for (size_t i = 0; i < balances.size(); ++i)
        EXPECT_FLOAT_EQ(balances[i], 2.5f * static_cast<float>(i + 1));
    EXPECT_EQ(_ui->_popupTaskController()->DiamondText()->GetText(), "50");
}

TEST_F(ProgressionTest, AllFiveClaimedOfferTheBonusGiftOncePerDay) {
    // Four rows are finished and claimed; the last, the tap task, has its five taps but no claim,
    // so one click completes the set.
    _user->SaveItemTaskProgress({{0, 1}, {1, 1}, {2, 1}, {3, 1}, {4, 5}}, {1, 1, 1, 1, 0});
    _user->SetFirstInitTaskPerDay(true);
    _ui->ShowTaskPopup();
    Frames(0.5);
    PopupTaskController* tasks = _ui->_popupTaskController();
    EXPECT_EQ(tasks->CompleteCount(), 4);
    tasks->Rows()[4]->OnClickClaim();
    EXPECT_EQ(tasks->CompleteCount(), 5);
    // The two checks, at 2.0 and 2.6 seconds after the claim, bracket the moment the bonus popup
    // opens.
    Frames(2.0);
    EXPECT_FALSE(_ui->_popupClaimGift()->ActiveSelf()) << "the gift icon shakes first";
    Frames(0.6);
    ASSERT_TRUE(_ui->_popupClaimGift()->ActiveSelf());
    Frames(0.5);
    _ui->_popupClaimGift()->OnClickClaim();
    EXPECT_TRUE(_user->IsClaimedTaskFull());
    Frames(1.0);
    _ui->_popupGiftReceivedController()->NormalHide();
    tasks->NormalHide();
    _ui->ShowTaskPopup();
    // Three seconds is longer than the 2.6 that sufficed before, so a bonus popup that was going
    // to open would be showing by now.
    Frames(3.0);
    EXPECT_FALSE(_ui->_popupClaimGift()->ActiveSelf()) << "once a day";
}

// A player who sets the date back, then forward again, is dealt no second set of tasks.
TEST_F(ProgressionTest, TheClockSetBackKeepsTodaysTasksAndClaims) {
    SetNow(gametest::Utc(2027, 1, 5));
    // This runs before the table is saved so that 5 January is already the stored day; otherwise
    // the first check in the loop would see a new day and clear the table.
    _user->CheckNewDay();
    _user->SaveItemTaskProgress({{3, 1}, {5, 1}, {0, 0}, {1, 0}, {2, 0}}, {1, 1, 0, 0, 0});
    _user->SetFirstInitTaskPerDay(true);
    _user->SetIsClaimedTaskFull(true);
    const TaskProgress today = _user->LoadItemTaskProgress();
    // 31 December 2026 has a higher day and month than 5 January 2027, so a comparison that left
    // out the year would take it for a later date. The last entry returns to the starting day,
    // which must not count as new either.
    for (std::time_t when :
         {gametest::Utc(2027, 1, 4), gametest::Utc(2026, 12, 31), gametest::Utc(2027, 1, 5)}) {
        SetNow(when);
        _user->CheckNewDay();
        EXPECT_EQ(_user->LoadItemTaskProgress(), today);
        EXPECT_EQ(_user->LoadItemTaskDone(), (std::vector<int>{1, 1, 0, 0, 0}));
        EXPECT_TRUE(_user->IsClaimedTaskFull()) << "the bonus is not offered again";
        EXPECT_TRUE(_user->FirstInitTaskPerDay());
    }
    EXPECT_GE(Logged("before the last start's"), 1);
    // The stored day was not lowered by the earlier dates, so only a date past 5 January deals
    // again.
    SetNow(gametest::Utc(2027, 1, 6));
    _user->CheckNewDay();
    EXPECT_FALSE(_user->FirstInitTaskPerDay()) << "a real next day deals new tasks";
    EXPECT_FALSE(_user->IsClaimedTaskFull());
}

// ---- gifts

TEST(GiftDraw, PrefersAdvertisementLockedItemsAndNeverRepeats) {
    engine::Random random(7);
    // Type 0: one item behind an advert; type 1: two behind diamonds.
    const std::vector<std::string> oneAd = {"1011", "2214"};
    // The outer index is the item type and each character is one item: 0 is behind an advert, 2
    // behind diamonds and 1 is owned. The only 0 is item 1 of type 0. It comes back alone, so the
    // draw is not filled up to two with diamond items.
    for (int round = 0; round < 20; ++round)
        EXPECT_EQ(DrawLockedItems(oneAd, random), (std::vector<ItemData>{{Configs::ITEM_TYPE::SKIN, 1}}));
    // With no 0 anywhere, the two 2s of type 1 form the pool, and both are drawn in either order.
    const std::vector<std::string> diamondsOnly = {"1111", "2214"};
    for (int round = 0; round < 20; ++round) {
        auto items = DrawLockedItems(diamondsOnly, random);
        ASSERT_EQ(items.size(), 2u);
        EXPECT_NE(items[0], items[1]);
        for (const ItemData& item : items)
            EXPECT_EQ(item.itemType, Configs::ITEM_TYPE::LEFT_EYE);
    }
    // Neither 1 nor 4 can be drawn, so the result is an empty list, which callers have to accept.
    EXPECT_TRUE(DrawLockedItems({"1114", "4"}, random).empty());
}

TEST(GiftDraw, EveryLockedItemCanBeDrawn) {
    engine::Random random(3);
    const std::vector<std::string> states = {"00000"};
    std::vector<int> seen(5, 0);
    for (int round = 0; round < 200; ++round) {
        for (const ItemData& item : DrawLockedItems(states, random))
            ++seen[static_cast<size_t>(item.index)];
    }
    // An item is in a round with chance 2 in 5, so its count over 200 rounds has a standard
    // deviation of about 7, the root of 200 * 0.4 * 0.6. The limit of 40 lies more than five of
    // those below the mean, and the fixed seed makes the outcome repeatable.
    for (int count : seen)
        EXPECT_GT(count, 40) << "a uniform pick of 2 of 5 sees each about 80 times in 200";
}

TEST_F(ProgressionTest, AnItemAndDiamondsClaimGiftWithNothingLockedPaysTheDiamondsAlone) {
    const float before = _user->Gem();
    PopupClaimGift* claim = _ui->_popupClaimGift();
    _ui->ShowPopupClaimGift();
    // Called after the popup is opened so that this kind and item list are the ones the claim
    // pays.
    claim->Show(PopupClaimGift::KIND_ITEM_AND_DIAMONDS, {});
    Frames(0.5);
    claim->OnClickClaim();
    claim->OnClickClaim();
    EXPECT_FLOAT_EQ(_user->Gem(), before + 200) << "paid once, at once";
    PopupGiftReceivedController* received = _ui->_popupGiftReceivedController();
    ASSERT_TRUE(received->ActiveSelf());
    EXPECT_TRUE(received->ListItemToUnlock().empty());
    EXPECT_EQ(received->BonusDiamond(), 200);
    EXPECT_TRUE(received->DiamondBox()->ActiveSelf());
    for (int frame = 0; frame < PopupGiftController::FRAMES; ++frame)
        EXPECT_FALSE(received->Frame(frame)->ActiveSelf()) << "no picture of an item that was not given";
}

TEST_F(ProgressionTest, ClaimGiftPaysItsKindAndMarksTheDaysBonusOnlyFromTheTaskPopup) {
    // Item 0 is owned and the other four are locked, so each unlock shows up as a 0 turning into a
    // 1 at that item's position.
    _user->SetDataByItemType(Configs::ITEM_TYPE::OUTFIT, "10000");
    const std::vector<ItemData> two = {{Configs::ITEM_TYPE::OUTFIT, 1}, {Configs::ITEM_TYPE::OUTFIT, 3}};
    PopupClaimGift* claim = _ui->_popupClaimGift();
    const float before = _user->Gem();

    _ui->ShowPopupClaimGift();
    claim->Show(PopupClaimGift::KIND_ITEMS, two);
    Frames(0.5);
    claim->OnClickClaim();
    EXPECT_EQ(_user->GetDataByItemType(Configs::ITEM_TYPE::OUTFIT), "11010");
    EXPECT_FLOAT_EQ(_user->Gem(), before) << "items only";
    EXPECT_FALSE(_user->IsClaimedTaskFull()) << "a leaderboard milestone's gift is not the task bonus";

    Frames(1.0);
    // The task popup has to be open beneath the claim popup for the claim to count as the day's
    // bonus; the first claim, made without it, left the flag unset.
    _ui->ShowTaskPopup();
    _ui->ShowPopupClaimGift();
    claim->Show(PopupClaimGift::KIND_ITEM_AND_DIAMONDS,
                {{Configs::ITEM_TYPE::OUTFIT, 4}, {Configs::ITEM_TYPE::OUTFIT, 2}});
    Frames(0.5);
    claim->OnClickClaim();
    EXPECT_TRUE(_user->IsClaimedTaskFull());
    // Item 4 comes first in the list and is unlocked; item 2 is passed over and its character
    // stays 0.
    EXPECT_EQ(_user->GetDataByItemType(Configs::ITEM_TYPE::OUTFIT), "11011") << "the first item only";
    EXPECT_FLOAT_EQ(_user->Gem(), before + 200);
}

TEST_F(ProgressionTest, TheGiftBoxComesEvery120SecondsDriftsFor15AndATapOffersTheGift) {
    auto json = std::make_shared<nlohmann::json>(nlohmann::json::parse(R"({
        "type": "GiftController", "name": "GiftController", "stretch": true, "children": [
            {"name": "StartPos", "rect": {"pos": [0, 500], "size": [10, 10]}},
            {"name": "EndPos", "rect": {"pos": [0, -300], "size": [10, 10]}},
            {"type": "Button", "name": "BtnGift", "rect": {"size": [150, 150]}}]})"));
    std::string error;
    auto node = engine::Prefab::InstantiateJson(json, "Gift", &error);
    ASSERT_TRUE(node) << error;
    // The cast relies on the JSON root being of type GiftController.
    auto* gift = static_cast<GiftController*>(_main->AddChild(std::move(node)));
    _user->SetDataByItemType(Configs::ITEM_TYPE::WINGS, "1000");
    // This check at 119.5 seconds and the next at 120.5 bracket the 120 second wait.
    Frames(119.5);
    EXPECT_FALSE(gift->GiftBox()->ActiveSelf());
    Frames(1.0);
    ASSERT_TRUE(gift->GiftBox()->ActiveSelf()) << "120 s after the controller started";
    const float top = gift->GiftBox()->WorldPosition().y;
    Frames(7.5);
    EXPECT_LT(gift->GiftBox()->WorldPosition().y, top) << "drifting down";
    EXPECT_LE(std::abs(gift->GiftBox()->WorldPosition().x - gift->WorldPosition().x), 100.0f)
        << "x within one world unit";
    // The box is now about 16 seconds past its appearance, one more than its drift lasts.
    Frames(8.0);
    EXPECT_FALSE(gift->GiftBox()->ActiveSelf()) << "gone after 15 s";
    EXPECT_FALSE(gift->IsDrifting());

    // The new wait starts when the drift ends, near 135 seconds, so the next box is due near 255.
    // The steps add up to 256.5 here, early in its drift and in time to be tapped.
    Frames(120.5);
    ASSERT_TRUE(gift->GiftBox()->ActiveSelf());
    gift->OnClickBtnGift();
    EXPECT_FALSE(gift->GiftBox()->ActiveSelf());
    PopupGiftController* offer = _ui->_popupGiftController();
    ASSERT_TRUE(offer->ActiveSelf());
    EXPECT_EQ(offer->BonusDiamond(), 200);
    EXPECT_EQ(offer->ListItemToUnlock().size(), 2u) << "two of wings' three locked items";
    EXPECT_LT(gift->Waited(), 0.1f) << "the wait starts again at the tap";
}

TEST_F(ProgressionTest, FreeDiamondsArriveAsTwentyCoinsOfFifteenOnce) {
    _ui->ShowPopupFreeDiamondReceived(Configs::FREE_DIAMOND_NUM);
    PopupFreeDiamondReceived* received = _ui->_popupFreeDiamondReceived();
    ASSERT_NE(received, nullptr);
    EXPECT_EQ(_main->FindAs<engine::Text>("Popups/PopupFreeDiamondReceived/Panel/TxtDiamond")->GetText(),
              "x300");
    Frames(0.5);
    std::vector<float> balances;
    EventManager::Instance()->_updateGem.push_back([&] { balances.push_back(_user->Gem()); });
    // Closing the popup is what pays: 300 diamonds over 20 coins is 15 each. The second close must
    // not launch another set.
    received->OnClickClose();
    received->OnClickClose();
    Frames(1.4);
    ASSERT_EQ(balances.size(), 20u);
    for (size_t i = 0; i < balances.size(); ++i)
        EXPECT_FLOAT_EQ(balances[i], 15.0f * static_cast<float>(i + 1));
}

// ---- the wall clock of scripts

TEST(GameClockJumps, StartAtFollowsTheAppClockAndJumpsMoveItEitherWay) {
    double elapsed = 0.0;
    // The lambda reads elapsed by reference, so changing the variable moves the clock. Fractions
    // are cut: 90.5 seconds adds 90.
    GameClock::StartAt(1'800'000'000, [&] { return elapsed; });
    EXPECT_EQ(GameClock::NowUtc(), 1'800'000'000);
    elapsed = 90.5;
    EXPECT_EQ(GameClock::NowUtc(), 1'800'000'090);
    GameClock::JumpBy(86400);
    EXPECT_EQ(GameClock::NowUtc(), 1'800'086'490);
    // Jumps add up: one day forward and two back leave the clock one day behind where it would
    // otherwise stand.
    GameClock::JumpBy(-2 * 86400);
    EXPECT_EQ(GameClock::NowUtc(), 1'800'000'090 - 86400);
    // The clock is static state and this test has no fixture to restore it, so the real time is
    // put back here for the tests that follow.
    GameClock::SetNowForTesting(nullptr);
    EXPECT_LT(std::abs(GameClock::NowUtc() - std::time(nullptr)), 5) << "the jumps go with the test clock";
}

}  // namespace
