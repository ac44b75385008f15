// A cosplay through the real game's play screen: the bar following the
// player's own picks and un-picks, the check panel standing in for the
// dressing controls, the attempt stored only when it beats the best, and the
// result paying its progress through the reward bar and closing to home.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "ScenarioFixture.h"
#include "engine/core/RunContext.h"
#include "engine/storage/Prefs.h"
#include "engine/ui/Image.h"
#include "game/cosplay/CosplayUI.h"
#include "game/cosplay/WinLoseCosplayController.h"
#include "game/data/CosplayData.h"
#include "game/data/UserData.h"
#include "game/doll/CatalogueBtn.h"
#include "game/doll/DollController.h"
#include "game/doll/GamePlay.h"
#include "game/doll/ItemBtn.h"
#include "game/shell/Home.h"
#include "game/shell/MainView.h"
#include "game/shell/Popup.h"
#include "sdk/FirebaseManager.h"
#include "sdk/services/HouseAdsService.h"
#include "sdk/services/ScriptedServices.h"
#include "sdk/services/Services.h"

namespace {

using T = Configs::ITEM_TYPE;

// Node paths in the Main scene. The tests build the paths of buttons and labels from them, so a
// renamed node has to be changed here.
constexpr const char* kUI = "Main/GamePlay/CosplayUI";
constexpr const char* kPanel = "Main/GamePlay/CosplayPanel";
constexpr const char* kResult = "Main/GamePlay/WinLoseCosplay";
// Serves as the cosplay's id and as the item number to pick: the target wears item number 2 in its
// types, so picking kId in one of kTypes is a match.
constexpr int kId = 2;
// Five target types, so each match is 20 %; item 02 of each is free.
const std::vector<T> kTypes = {T::LEFT_EYE, T::RIGHT_EYE, T::FRONT_HAIR, T::BACK_HAIR, T::MOUTH};

// Fixture that boots the real game with one extra cosplay in the collection, plus helpers that
// play it as the player would.
class CosplayScreens : public scenario::GameScenario, public ::testing::Test {
protected:
    void SetUp() override {
        CreateDataFolder("doll-cosplay-");
        GameBoot::ResetForTesting();
        UseHouseAdsThatFill();
        // The plain pointer is kept before ownership moves to Services, so that Sent can read the
        // events later.
        auto analytics = std::make_unique<NimbrelSDK::ScriptedAnalyticsService>();
        _analytics = analytics.get();
        NimbrelSDK::Services::SetAnalytics(std::move(analytics));
        game = std::make_unique<engine::GameDriver>(RunOptions());
        ASSERT_TRUE(game->Boot()) << game->Error();
        game->StepFrames(2);
        // Every interstitial the gate may show is due at once, so the way home is the same each time.
        engine::RunContext::Current().prefs->SetInt("ads_interval", 0);
        // The loading cover would lie over the screen and take the taps, so it is switched off
        // instead of waited for.
        if (engine::Node* cover = game->Find("Main/LoadingUI"))
            cover->SetActive(false);
        // The collection is read a moment after the consent step.
        for (int i = 0; i < 40 && !UserData::Instance()->cosplayData; ++i)
            game->Step(0.25);
        // The wait above lasts at most 40 steps of 0.25, so 10 seconds. Stopping here keeps the
        // lines below from using a null collection.
        ASSERT_TRUE(UserData::Instance()->cosplayData);
        CosplayData& data = *UserData::Instance()->cosplayData;
        data.AddNewCosplay(kId, 0, 0, kTypes);
        // The new cosplay is the last in the list, so its position is the count minus one. That
        // position is not the same thing as its id.
        index = data.GetDataCount() - 1;
    }
    void TearDown() override {
        game.reset();
        RemoveDataFolder();
    }

    // Looks the entry up again on each call, so a check after an attempt sees what is stored at
    // that moment.
    const UserCosplayData& Entry() const {
        return *UserData::Instance()->cosplayData->GetCosplayByIndex(index);
    }

    // As a tap on the catalogue card does once its transition ends.
    void Enter() {
        MainView::Instance()->ShowCosplay();
        GamePlay::Instance()->InitModeCosplay(CosplayData::ConvertDataDoll(kId, Entry().totalItemType), index,
                                              Entry());
        game->StepFrames(1);
    }
    // The player opens the type's tab and taps the item with that name number.
    void Pick(T type, int number) {
        // Works on the item type and number instead of a button position, so the tests do not
        // depend on the layout. Picking an item that is already worn takes it off again.
        GamePlay* play = GamePlay::Instance();
        auto tab = std::find_if(play->Catalogues().begin(), play->Catalogues().end(),
                                [type](CatalogueBtn* t) { return t->GetCatalougeItemType() == type; });
        ASSERT_NE(tab, play->Catalogues().end());
        // Set back before each pick, so the number of picks a test has made so far does not carry
        // into the next one.
        play->SetChoiceItemCount(0);
        (*tab)->HandleChangeCatalouge();
        // Searched only after the tab change, since the buttons show the open tab's items.
        // Inactive buttons are skipped, as their number does not stand for an item on screen.
        auto button =
            std::find_if(play->ItemButtons().begin(), play->ItemButtons().end(),
                         [number](ItemBtn* b) { return b->ActiveSelf() && b->GetItemIndex() == number; });
        ASSERT_NE(button, play->ItemButtons().end());
        (*button)->OnClickBtn();
        game->StepFrames(1);
    }
    // Matches the first `count` target types at 20 % each, so PickFirst(2) gives 40 %. The count
    // must not exceed the five entries of kTypes, and 0 picks nothing.
    void PickFirst(int count) {
        for (int i = 0; i < count; ++i)
            Pick(kTypes[static_cast<size_t>(i)], kId);
    }
    // There are two buttons named BtnCheck: the one beside the bar opens the check panel, and the
    // one on the panel confirms the attempt and brings up the result.
    void Confirm() {
        ASSERT_TRUE(game->Tap(std::string(kUI) + "/BtnCheck"));
        game->StepFrames(1);
        ASSERT_TRUE(game->Tap(std::string(kPanel) + "/BtnCheck"));
        game->StepFrames(1);
        ASSERT_TRUE(game->Visible(kResult));
    }
    // Runs until home shows, closing an interstitial the gate shows on the way. True when one showed.
    bool RunHome() {
        // The loop below gives up after 80 steps of 0.25, so 20 seconds; the caller then checks
        // whether home is really showing.
        bool interstitial = false;
        for (int i = 0; i < 80 && !game->Visible("Main/Home"); ++i) {
            if (game->Visible("Main/Ads/Interstitial")) {
                interstitial = true;
                // The close button may appear later than the advertisement, so it is looked for
                // again on each step.
                if (game->Visible("Main/Ads/Interstitial/BtnClose"))
                    game->Tap("Main/Ads/Interstitial/BtnClose");
            }
            game->Step(0.25);
        }
        // The rating prompt the way home asks for (or any popup home opens) would cover the next attempt.
        game->Step(0.5);
        if (engine::Node* popups = game->Find("Main/Popups")) {
            for (size_t i = 0; i < popups->ChildCount(); ++i) {
                // The cast passes over children that are not popups, and inactive popups are left
                // alone.
                if (auto* popup = dynamic_cast<Popup*>(popups->Child(i)); popup && popup->ActiveSelf())
                    popup->OnClickClose();
            }
        }
        game->Step(0.5);
        return interstitial;
    }
    // Adds the events still pending in FirebaseManager to those the service has received, so the
    // count does not depend on whether they have been delivered yet.
    int Sent(const std::string& name) const {
        std::vector<std::string> names = _analytics->EventNames();
        const std::vector<std::string> pending = NimbrelSDK::FirebaseManager::Instance()->PendingEvents();
        names.insert(names.end(), pending.begin(), pending.end());
        return static_cast<int>(std::count(names.begin(), names.end(), name));
    }
    std::string Text(const std::string& path) { return game->TextOf(path); }

    std::unique_ptr<engine::GameDriver> game;
    NimbrelSDK::ScriptedAnalyticsService* _analytics = nullptr;
    // Position in the collection, not the cosplay id; -1 until SetUp has added the entry.
    int index = -1;
};

TEST_F(CosplayScreens, TheBarFollowsThePlayersPicksAndUnpicksAndNotTheOutfitTheModeStartsWith) {
    Enter();
    ASSERT_TRUE(game->Visible(kUI));
    EXPECT_FALSE(game->Visible("Main/GamePlay/BtnMix"));
    EXPECT_FALSE(game->Visible("Main/GamePlay/BtnReset"));
    // The small preview shows the target, not the player's doll: target types carry item number 2,
    // other types stay at 0.
    DollController* preview = GamePlay::Instance()->GetCosplayUI()->DollPreview();
    ASSERT_NE(preview, nullptr);
    EXPECT_EQ(UserData::NameNumber(preview->Item(T::FRONT_HAIR)), kId);
    EXPECT_EQ(UserData::NameNumber(preview->Item(T::OUTFIT)), 0) << "not a target type";
    // The doll is already dressed when the mode starts, yet nothing counts until the player has
    // picked it.
    EXPECT_EQ(Text(std::string(kUI) + "/TxtPercent"), "0%");

    struct Step {
        T type;
        int number;
        const char* percent;
        const char* what;
    };
    // The rows build on one another because the doll keeps what it wears. LEFT_EYE gives 1 of 5,
    // item 1 of the same type takes it back to 0, and later rows add to what is left. Moving a row
    // changes the percentages after it.
    const Step steps[] = {
        {T::LEFT_EYE, kId, "20%", "a target item"},
        {T::NOSE, kId, "20%", "the id's item of a type the target does not use"},
        {T::LEFT_EYE, 1, "0%", "another item of a matched type"},
        {T::LEFT_EYE, kId, "20%", "the target item again"},
        {T::RIGHT_EYE, kId, "40%", "a second type"},
        {T::FRONT_HAIR, kId, "60%", "a third"},
        {T::FRONT_HAIR, kId, "40%", "the worn target item tapped again goes back to none"},
        {T::FRONT_HAIR, kId, "60%", "and back on"},
        {T::BACK_HAIR, kId, "80%", "a fourth"},
    };
    for (const Step& s : steps) {
        Pick(s.type, s.number);
        // The label is right one frame after the pick, while the bar needs its animation time;
        // that is why the fill is checked only after the loop.
        EXPECT_EQ(Text(std::string(kUI) + "/TxtPercent"), s.percent) << s.what;
    }
    // The small extra time puts the check past the end of the animation.
    game->Step(CosplayUI::PROGRESS_SECONDS + 0.05);
    auto* fill = game->FindAs<engine::Image>(std::string(kUI) + "/Bar/Track/ImgProgress");
    engine::Node* bar = game->Find(std::string(kUI) + "/Bar");
    engine::Node* star = game->Find(std::string(kUI) + "/Bar/ImgStar");
    ASSERT_TRUE(fill && bar && star);
    EXPECT_NEAR(fill->FillAmount(), 0.8f, 1e-4f);
    // The star rides on the top of the fill, so at 4 of 5 matches it stands at 0.8 of the bar's
    // height.
    EXPECT_NEAR(star->Rect().anchoredPosition.y, 0.8f * bar->Rect().sizeDelta.y, 1e-2f);
    EXPECT_TRUE(game->Visible(std::string(kUI) + "/Bar/ImgStar"));
    EXPECT_FALSE(game->Visible(std::string(kUI) + "/Bar/ImgStarLight"));

    // The fifth match fills the bar, which swaps the plain star and frame for the lit ones.
    Pick(T::MOUTH, kId);
    game->Step(CosplayUI::PROGRESS_SECONDS + 0.05);
    EXPECT_EQ(Text(std::string(kUI) + "/TxtPercent"), "100%");
    EXPECT_NEAR(fill->FillAmount(), 1.0f, 1e-4f);
    EXPECT_FALSE(game->Visible(std::string(kUI) + "/Bar/ImgStar"));
    EXPECT_TRUE(game->Visible(std::string(kUI) + "/Bar/ImgStarLight"));
    EXPECT_TRUE(game->Visible(std::string(kUI) + "/Bar/Track/FrameProgress1"));
    EXPECT_FALSE(game->Visible(std::string(kUI) + "/Bar/Track/FrameProgress0"));

    // The next mode has its dressing controls back and no cosplay bar.
    MainView::Instance()->ShowDressUp();
    game->StepFrames(1);
    EXPECT_FALSE(game->Visible(kUI));
    EXPECT_TRUE(game->Visible("Main/GamePlay/BtnMix"));
}

TEST_F(CosplayScreens, ThePreviewsZoomByTheirOwnScaleAndOnlyThePanelsTapIsTracked) {
    Enter();
    struct Case {
        std::string preview;
        float zoom;
        // Tracking events expected per tap: none from the preview beside the bar, one from the
        // panel's.
        int events;
    };
    const Case cases[] = {{std::string(kUI) + "/Preview", 1.25f, 0},
                          {std::string(kPanel) + "/Preview", 1.5f, 1}};
    for (const Case& c : cases) {
        // True when the path starts with kPanel. The panel has to be opened before its preview can
        // be tapped.
        if (c.preview.rfind(kPanel, 0) == 0) {
            ASSERT_TRUE(game->Tap(std::string(kUI) + "/BtnCheck"));
        }
        game->StepFrames(1);
        // Events are compared as a difference, so those sent before this case do not matter.
        const int before = Sent("ev_btn_zoom");
        // The tap goes to the frame, but the scale changes on the picture inside it.
        engine::Node* picture = game->Find(c.preview + "/ImgDollPreview");
        ASSERT_NE(picture, nullptr) << c.preview;
        ASSERT_TRUE(game->Tap(c.preview)) << game->Error();
        game->Step(0.3);
        EXPECT_FLOAT_EQ(picture->Rect().localScale.x, c.zoom) << c.preview;
        ASSERT_TRUE(game->Tap(c.preview));
        game->Step(0.3);
        EXPECT_FLOAT_EQ(picture->Rect().localScale.x, 1.0f) << c.preview;
        // Two taps were made, one to zoom in and one back out, so the panel's preview must add 2
        // events and the other 0.
        EXPECT_EQ(Sent("ev_btn_zoom") - before, 2 * c.events) << c.preview;
    }
}

TEST_F(CosplayScreens, TheCheckPanelStandsInForTheDressingAndOnlyABetterAttemptIsStored) {
    Enter();
    PickFirst(2);
    ASSERT_TRUE(game->Tap(std::string(kUI) + "/BtnCheck"));
    game->StepFrames(1);
    EXPECT_TRUE(game->Visible(kPanel));
    for (const char* hidden : {kUI, "Main/GamePlay/Items", "Main/GamePlay/TabBar", "Main/GamePlay/BtnBack",
                               "Main/GamePlay/BtnUndo"})
        EXPECT_FALSE(game->Visible(hidden)) << hidden;
    // Leaving by the exit button must bring back exactly the controls the panel had hidden, with
    // the picks still on the doll: Confirm below gets 40 % from the same two.
    ASSERT_TRUE(game->Tap(std::string(kPanel) + "/BtnExit"));
    game->StepFrames(1);
    EXPECT_FALSE(game->Visible(kPanel));
    for (const char* shown : {kUI, "Main/GamePlay/Items", "Main/GamePlay/TabBar", "Main/GamePlay/BtnBack",
                              "Main/GamePlay/BtnUndo"})
        EXPECT_TRUE(game->Visible(shown)) << shown;
    EXPECT_EQ(Entry().prevProgress, 0) << "leaving the panel stores nothing";

    Confirm();
    EXPECT_EQ(Text(std::string(kResult) + "/TxtPercent"), "40%");
    EXPECT_TRUE(game->Visible(std::string(kResult) + "/LoseBar"));
    EXPECT_FALSE(game->Visible(std::string(kResult) + "/WinBar"));
    // Progress is stored as the number of matched types, so 40 % is kept as 2.
    EXPECT_EQ(Entry().prevProgress, 2);
    EXPECT_FALSE(Entry().isComplete);
    // The panel was opened twice but confirmed once, so the event belongs to the confirmation.
    EXPECT_EQ(Sent("ev_btn_cosplay"), 1);

    struct Attempt {
        int picks;
        int best;
        bool complete;
        const char* what;
    };
    // The attempts run in this order on one entry whose best is already 2. One match leaves 2,
    // five raise it to 5 and complete it, four change nothing.
    const Attempt attempts[] = {
        {1, 2, false, "a weaker attempt changes nothing"},
        {5, 5, true, "a full match is stored complete"},
        {4, 5, true, "a later 80 % leaves it complete"},
    };
    for (const Attempt& a : attempts) {
        Enter();
        EXPECT_FALSE(game->Visible(kResult)) << "a new attempt hides the last result";
        PickFirst(a.picks);
        Confirm();
        EXPECT_EQ(Entry().prevProgress, a.best) << a.what;
        EXPECT_EQ(Entry().isComplete, a.complete) << a.what;
        // Winning is judged by the attempt just made, not by the stored best: the last one has 4
        // matches and loses although the entry stays complete.
        EXPECT_EQ(WinLoseCosplayController::Instance()->IsWin(), a.picks == 5) << a.what;
    }
    // One full match was made, and the weaker attempt on the completed entry must not report it
    // again.
    EXPECT_EQ(Sent("ev_cosplay_complete_" + std::to_string(kId)), 1);
}

TEST_F(CosplayScreens, TheResultPaysItsProgressAndClosesToHomeAsComingFromACosplay) {
    struct Case {
        int picks;
        bool watchAd;
        int base;
        const char* what;
    };
    // The base is the percentage reached, with 10 as the amount for no match: 0 picks give 10, 2
    // give 40 and 5 give 100.
    const Case cases[] = {
        {0, false, 10, "no match still pays ten"},
        {2, false, 40, "declining pays the progress in percent"},
        {5, true, 100, "the advertisement pays the base times the pointer's zone"},
    };
    for (const Case& c : cases) {
        Enter();
        PickFirst(c.picks);
        Confirm();
        WinLoseCosplayController* result = WinLoseCosplayController::Instance();
        EXPECT_EQ(result->Reward().BaseGem(), c.base) << c.what;
        UserData& user = *UserData::Instance();
        // Gems add up over the cases, so the payment is checked against the amount held just
        // before it.
        const float gem = user.Gem();
        int paid = c.base;
        if (c.watchAd) {
            // Closed early: nothing is paid and both buttons work again.
            ASSERT_TRUE(game->Tap(std::string(kResult) + "/BtnReward"));
            // One second is too short for the reward to be granted, so the close below counts as
            // leaving early.
            game->Step(1.0);
            ASSERT_TRUE(game->Tap("Main/Ads/Rewarded/BtnClose"));
            game->Step(0.2);
            EXPECT_FALSE(result->Reward().IsClickedBtn()) << c.what;
            EXPECT_TRUE(result->Reward().IsSpin()) << c.what;
            EXPECT_EQ(user.Gem(), gem) << c.what;

            ASSERT_TRUE(game->Tap(std::string(kResult) + "/BtnReward"));
            // Called directly because the advertisement covers the button and a tap would not
            // reach it.
            result->OnClickNothank();
            EXPECT_FALSE(result->IsPaying()) << "no-thanks while the advertisement is asked for does nothing";
            for (int i = 0; i < 80 && result->Reward().IsSpin(); ++i)
                game->Step(0.1);
            ASSERT_FALSE(result->Reward().IsSpin()) << "the amount stops where the reward came";
            // Read only after the pointer has stopped, since the amount changes with the zone
            // while it moves. With a base of 100 it is 300, 400 or 500.
            paid = result->Reward().RewardGem();
            EXPECT_TRUE(paid == 3 * c.base || paid == 4 * c.base || paid == 5 * c.base) << paid;
            EXPECT_EQ(Text(std::string(kResult) + "/BtnReward/TxtBtnGem"), std::to_string(paid));
            // Lets the advertisement run on until it can be closed; the reward has already been
            // granted by then.
            game->Step(2.0);
            ASSERT_TRUE(game->Tap("Main/Ads/Rewarded/BtnClose"));
        } else {
            ASSERT_TRUE(game->Tap(std::string(kResult) + "/BtnNoThanks"));
            game->StepFrames(1);
            // Both handlers are called again after the choice is made. If either paid a second
            // time, the exact comparison below would fail.
            result->OnClickReward();
            result->OnClickNothank();
            game->Step(2.0);
        }
        EXPECT_EQ(user.Gem(), gem + static_cast<float>(paid)) << c.what << ": exactly once";
        const bool interstitial = RunHome();
        ASSERT_TRUE(game->Visible("Main/Home")) << c.what;
        EXPECT_FALSE(game->Visible(kResult));
        EXPECT_EQ(Home::Instance()->LastFrom(), FromToHome::Cosplay) << c.what;
        // The first two cases decline and must meet an interstitial on the way home; the third has
        // watched an advertisement and must not.
        EXPECT_EQ(interstitial, !c.watchAd) << c.what << ": only a declined reward passes the gate";
    }
    // Declining twice and taking one multiplied reward on this screen must leave both of these
    // events unsent.
    EXPECT_EQ(Sent("ev_btn_no_thanks"), 0);
    EXPECT_EQ(Sent("ev_ads_diamond_multiply"), 0);
}

}  // namespace
