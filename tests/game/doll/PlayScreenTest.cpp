// The play screen built from its prefab on a 1080 x 1920 canvas, with the
// catalogue and item states computed from the packaged remote defaults, a
// scripted ad service and a fake device.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "../GameTestSupport.h"
#include "PlayScreenFixture.h"
#include "engine/platform/FakePlatform.h"
#include "engine/resources/Prefab.h"
#include "engine/scene/Scene.h"
#include "engine/testing/ScopedRunContext.h"
#include "engine/ui/Image.h"
#include "engine/ui/Widgets.h"
#include "game/data/DataCenter.h"
#include "game/data/TaskAdvance.h"
#include "game/data/UserData.h"
#include "game/doll/CatalogueBtn.h"
#include "game/doll/DollController.h"
#include "game/doll/GamePlay.h"
#include "game/doll/ItemBtn.h"
#include "game/doll/PageView.h"
#include "game/doll/QuickActions.h"
#include "game/shell/GameBoot.h"
#include "sdk/FirebaseManager.h"
#include "sdk/MediationManager.h"
#include "sdk/services/ScriptedServices.h"
#include "sdk/services/Services.h"

namespace {

using namespace playtest;

// Drives the whole play screen through clicks, delays and advert answers, and checks what the
// player ends up with. A typical test opens a tab, picks a button by number or lock state, acts on
// it, and then compares the doll, the marked button and the user data, which have to agree. The
// class adds nothing to the fixture, so each test starts in dress-up with the default outfit and
// the skin tab open. Where exact events matter, the pending ones are cleared just before the
// action.
class PlayScreenTest : public PlayScreenFixture {};

TEST_F(PlayScreenTest, EnteringAModeShowsTheDefaultOutfitAndMarksItsItem) {
    ASSERT_FALSE(play->Catalogues().empty());
    EXPECT_EQ(play->OpenTabType(), T::SKIN);
    EXPECT_TRUE(doll->IsDefaultSkin());
    ItemBtn* chosen = play->ChosenItem();
    ASSERT_TRUE(chosen);
    EXPECT_EQ(chosen->SkinLink(), doll->Item(T::SKIN));
    EXPECT_TRUE(chosen->IsChosenShown());
    EXPECT_EQ(play->Catalogues()[0]->Name(), "Tab_SKIN");

    // Backdrop tabs show only in dress-up.
    for (M mode : {M::COSPLAY, M::BATTLE, M::DRESS_UP}) {
        play->SetGameMode(mode);
        // The tab is hidden, not removed, so Tab() still finds it. Dress-up comes last in the loop
        // to show that a hidden tab returns.
        EXPECT_EQ(Tab(T::SCENERY)->ActiveSelf(), mode == M::DRESS_UP) << static_cast<int>(mode);
        EXPECT_EQ(Tab(T::GRADIENT)->ActiveSelf(), mode == M::DRESS_UP);
        EXPECT_TRUE(Tab(T::FRONT_HAIR)->ActiveSelf());
    }
}

TEST_F(PlayScreenTest, ASmallerTypeHidesTheSurplusButtonsAndALargerOneShowsThemAgain) {
    Open(T::FRONT_HAIR);
    const size_t large = DataCenter::Instance()->GetPreview(T::FRONT_HAIR).size();
    Open(T::SKIN);
    const size_t small = DataCenter::Instance()->GetPreview(T::SKIN).size();
    // Without a shorter list there would be no surplus buttons and the loop below would prove
    // nothing.
    ASSERT_LT(small, large);
    for (size_t k = 0; k < play->ItemButtons().size(); ++k)
        EXPECT_EQ(play->ItemButtons()[k]->ActiveSelf(), k < small) << k;
    Open(T::FRONT_HAIR);
    ASSERT_EQ(play->ItemButtons().size(), large) << "buttons are reused, not added again";
    EXPECT_TRUE(play->ItemButtons()[large - 1]->ActiveSelf());
    // A reused button has to take over the new type as well as become visible, or a click on it
    // would act on skin.
    EXPECT_EQ(play->ItemButtons()[large - 1]->GetItemType(), T::FRONT_HAIR);
    EXPECT_EQ(play->ItemButtons()[1]->Name(), "Item01");
}

// Scripts name tabs, items and the quit prompt's buttons without the scroll
// content and panel nodes the layouts put in between; the full paths stay.
TEST_F(PlayScreenTest, ShortStablePathsReachTheSameNodesAsTheFullOnes) {
    // The item paths below need a list long enough to hold Item05.
    Open(T::FRONT_HAIR);
    ASSERT_GT(play->ItemButtons().size(), 5u);
    struct Case {
        const char* shortPath;
        const char* fullPath;
    } cases[] = {
        {"TabBar/Tab_FRONT_HAIR", "TabBar/Tabs/Tab_FRONT_HAIR"},
        {"TabBar/Tab_GRADIENT", "TabBar/Tabs/Tab_GRADIENT"},
        {"Items/Item00", "Items/Grid/Item00"},
        {"Items/Item05", "Items/Grid/Item05"},
        {"Items/Item05/LockAds", "Items/Grid/Item05/LockAds"},
        {"Items/Item05/LockDiamond", "Items/Grid/Item05/LockDiamond"},
        {"Items/Item05/LockDaily", "Items/Grid/Item05/LockDaily"},
    };
    for (const Case& c : cases) {
        const engine::Node* found = play->Find(c.shortPath);
        // Checked apart from the comparison, because two failed lookups would both be null and
        // count as equal.
        EXPECT_NE(found, nullptr) << c.shortPath;
        EXPECT_EQ(found, play->Find(c.fullPath)) << c.shortPath;
    }
    EXPECT_EQ(play->Find("Items/Item05"), play->ItemButtons()[5]);

    std::string error;
    auto quit = engine::Prefab::Instantiate("Popups/PopupAskQuit", &error);
    ASSERT_TRUE(quit) << error;
    for (const char* button : {"BtnYes", "BtnNo"}) {
        EXPECT_NE(quit->Find(button), nullptr) << button;
        EXPECT_EQ(quit->Find(button), quit->Find(std::string("Panel/") + button)) << button;
    }
}

TEST_F(PlayScreenTest, PicturesLongerThan120AreScaledDownToIt) {
    struct Case {
        int w, h;
        float scale;
    };
    // The scale is 120 divided by the longer side, but never above 1: 240 x 100 gives 120 / 240 =
    // 0.5 and 60 x 300 gives 120 / 300 = 0.4, while 100 x 80 is not enlarged.
    const Case cases[] = {{240, 100, 0.5f}, {100, 80, 1.0f}, {120, 120, 1.0f}, {60, 300, 0.4f}};
    ItemBtn* button = play->ItemButtons()[0];
    for (const Case& c : cases) {
        auto sprite = std::make_shared<engine::Sprite>();
        sprite->name = "Outfit05";
        sprite->region = {0, 0, c.w, c.h};
        button->SetInfoItemBtn(5, doll, false, sprite, "Outfit05", T::OUTFIT);
        EXPECT_FLOAT_EQ(button->Picture()->Rect().localScale.x, c.scale) << c.w << "x" << c.h;
        EXPECT_FLOAT_EQ(button->Picture()->Rect().localScale.y, c.scale);
        // The node keeps the sprite's own size; only the scale shrinks the picture.
        EXPECT_EQ(button->Picture()->Rect().sizeDelta.x, static_cast<float>(c.w));
    }
    EXPECT_EQ(button->GetItemIndex(), 5);
    EXPECT_EQ(button->SkinLink(), "Outfit/Outfit05");
}

TEST_F(PlayScreenTest, ClickingTheWornItemGoesBackToTheNoneItemOnlyWhereTheListHasOne) {
    Open(T::FRONT_HAIR);
    ItemBtn* worn = Item(Worn(T::FRONT_HAIR));
    ASSERT_TRUE(worn);
    // The worn item must not be the none item already, or the click would have nothing to take
    // off.
    ASSERT_NE(Worn(T::FRONT_HAIR), 0);
    worn->Click();
    EXPECT_EQ(Worn(T::FRONT_HAIR), 0) << "the list starts with the none item";
    EXPECT_TRUE(play->ItemButtons()[0]->IsChosenShown());
    // Taking an item off is not a choice, so no choose event may be among those sent since SetUp.
    for (const std::string& e : Events())
        EXPECT_EQ(e.find("choose_item"), std::string::npos) << e;

    Open(T::SKIN);  // skin tones have no none item
    const std::string tone = doll->Item(T::SKIN);
    NimbrelSDK::FirebaseManager::ResetForTesting();
    // With no none item to go back to, a click on the worn tone changes nothing and sends nothing.
    Item(Worn(T::SKIN))->Click();
    EXPECT_EQ(doll->Item(T::SKIN), tone);
    EXPECT_TRUE(Events().empty());
}

TEST_F(PlayScreenTest, ChooseEventsFollowTheFirstSavedAvatarAndTheMode) {
    struct Case {
        int savedAvatars;
        M mode;
        bool none;
        std::string event;  // empty: none
    };
    // Before the first saved avatar the event is the lv1 one in whatever mode. After it the mode
    // decides, and cosplay sends none. The last row shows that the none item keeps the lv1 event
    // even with an avatar saved.
    const Case cases[] = {
        {0, M::DRESS_UP, false, "ev_lv1_choose_item_tab_8"},
        {0, M::COSPLAY, false, "ev_lv1_choose_item_tab_8"},
        {0, M::BATTLE, false, "ev_lv1_choose_item_tab_8"},
        {1, M::BATTLE, false, "ev_battle_choose_item_tab_8"},
        {1, M::DRESS_UP, false, "ev_avatar_choose_item_tab_8"},
        {1, M::COSPLAY, false, ""},
        {1, M::DRESS_UP, true, "ev_lv1_choose_item_tab_8"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.event + " mode " + std::to_string(static_cast<int>(c.mode)));
        user->SetSaveDressUpCount(c.savedAvatars);
        // Entering a mode puts the default outfit back, so item 2 from the row before is not still
        // worn.
        play->SetGameMode(c.mode);
        Open(T::FRONT_HAIR);
        NimbrelSDK::FirebaseManager::ResetForTesting();
        ItemBtn* button = c.none ? Item(0) : Item(2);
        ASSERT_TRUE(button);
        // A click on the worn item would go back to the none item instead of choosing this one.
        ASSERT_NE(button->SkinLink(), doll->Item(T::FRONT_HAIR));
        button->Click();
        EXPECT_EQ(Events(), c.event.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.event});
        EXPECT_EQ(doll->Item(T::FRONT_HAIR), button->SkinLink());
    }
}

TEST_F(PlayScreenTest, LockedItemsVibrateTooAndUnlockOnlyForAWatchedAd) {
    Open(T::FRONT_HAIR);
    ItemBtn* adItem = FirstIn(S::LOCK_ADS);
    ASSERT_TRUE(adItem);
    const std::string before = doll->Item(T::FRONT_HAIR);
    user->SetIsVibrate(true);
    _ads->rewardedAvailable = true;
    // The click only asks for the advert; the item's fate is open until the notices arrive.
    adItem->Click();
    EXPECT_EQ(_platform->vibrations, std::vector<int>{100}) << "the vibration comes before the lock checks";
    EXPECT_EQ(_ads->rewardedShows, 1);
    FailAd();
    EXPECT_EQ(doll->Item(T::FRONT_HAIR), before) << "a failed advert changes nothing";
    EXPECT_TRUE(adItem->IsReward());
    // The button's own lock display and the stored state are separate, so both are checked after
    // the failure and again after the reward.
    EXPECT_TRUE(user->CheckItem(T::FRONT_HAIR, adItem->CatalogueIndex(), S::LOCK_ADS));

    user->SetIsVibrate(false);
    _ads->rewardedAvailable = true;
    adItem->Click();
    WatchAd();
    // The one entry left is from the first click.
    EXPECT_EQ(_platform->vibrations.size(), 1u) << "vibration off";
    EXPECT_EQ(doll->Item(T::FRONT_HAIR), adItem->SkinLink());
    EXPECT_TRUE(user->CheckItem(T::FRONT_HAIR, adItem->CatalogueIndex(), S::UNLOCK));
    EXPECT_FALSE(adItem->IsReward());
    EXPECT_TRUE(adItem->IsChosenShown());
}

TEST_F(PlayScreenTest, BuyPanelTakesExactlyTwoHundredAndDecliningRestoresTheOldItem) {
    Open(T::TOP_HAIR);
    ItemBtn* diamondItem = FirstIn(S::LOCK_DIAMOND);
    ASSERT_TRUE(diamondItem);
    // Kept from before the preview, since declining has to bring back the mark as well as the
    // item.
    ItemBtn* oldChosen = play->ChosenItem();
    const std::string oldLink = doll->Item(T::TOP_HAIR);

    // Decline: the previewed item goes, the old one comes back with its border.
    diamondItem->Click();
    EXPECT_TRUE(play->CheckShowingBuyItem());
    // The panel takes the place of the item list until the player buys or declines.
    EXPECT_FALSE(play->ItemList()->ActiveSelf());
    EXPECT_EQ(doll->Item(T::TOP_HAIR), diamondItem->SkinLink()) << "previewed while the panel is open";
    play->OnClickNoThank();
    EXPECT_FALSE(play->CheckShowingBuyItem());
    // The default wears no top hair; the list marks its none item, which is what comes back.
    EXPECT_EQ(oldLink, "");
    EXPECT_EQ(doll->Item(T::TOP_HAIR), oldChosen->SkinLink());
    EXPECT_TRUE(oldChosen->IsItemNone());
    EXPECT_EQ(play->ChosenItem(), oldChosen);
    EXPECT_TRUE(oldChosen->IsChosenShown());
    EXPECT_FALSE(diamondItem->IsChosenShown());

    // One diamond short: the panel stays and nothing is taken.
    user->SetGem(199);
    diamondItem->Click();
    play->OnClickUseDiamond();
    EXPECT_TRUE(play->CheckShowingBuyItem());
    EXPECT_FLOAT_EQ(user->Gem(), 199);
    EXPECT_TRUE(user->CheckItem(T::TOP_HAIR, diamondItem->CatalogueIndex(), S::LOCK_DIAMOND));
    // A tab click while the panel is open opens no tab.
    Tab(T::FRONT_HAIR)->HandleChangeCatalouge();
    EXPECT_EQ(play->OpenTabType(), T::TOP_HAIR);

    // The panel is still open from the refused try, so the purchase needs no new click on the
    // item: 200 - 200 leaves 0.
    user->SetGem(200);
    NimbrelSDK::FirebaseManager::ResetForTesting();
    play->OnClickUseDiamond();
    EXPECT_FLOAT_EQ(user->Gem(), 0);
    EXPECT_FALSE(play->CheckShowingBuyItem());
    EXPECT_TRUE(play->ItemList()->ActiveSelf());
    EXPECT_TRUE(user->CheckItem(T::TOP_HAIR, diamondItem->CatalogueIndex(), S::UNLOCK));
    EXPECT_FALSE(diamondItem->IsLockDiamond());
    EXPECT_EQ(doll->Item(T::TOP_HAIR), diamondItem->SkinLink());
    // Only the last event is compared, so others may come before it.
    EXPECT_EQ(Events().back(), "ev_diamond_unlock_item");
}

TEST_F(PlayScreenTest, UnlockingCountsTheDailyTaskOnlyWhileItsProgressIsZero) {
    // Both tasks start at 0, so the first unlock can count and the other task shows that it is
    // left alone.
    user->SaveItemTaskProgress({{TaskId::UNLOCK_ITEM, 0}, {TaskId::TAP_DOLL, 0}}, {0, 0});
    user->SetUnClaimTaskLeft(0);
    Open(T::TOP_HAIR);
    for (int round = 0; round < 2; ++round) {
        // The item bought in the first round is unlocked now, so the search finds a different one
        // in the second.
        ItemBtn* diamondItem = FirstIn(S::LOCK_DIAMOND);
        ASSERT_TRUE(diamondItem) << round;
        diamondItem->Click();
        // Refilled in each round because a purchase uses up all 200.
        user->SetGem(200);
        play->OnClickUseDiamond();
    }
    // The first unlock moves the progress from 0 to 1 and adds one task to claim; the second finds
    // 1 and changes neither.
    EXPECT_EQ(user->LoadItemTaskProgress(), (TaskProgress{{TaskId::UNLOCK_ITEM, 1}, {TaskId::TAP_DOLL, 0}}));
    EXPECT_EQ(user->UnClaimTaskLeft(), 1);
}

TEST_F(PlayScreenTest, DailyItemsOnlyShowTheirNotice) {
    Open(T::FRONT_HAIR);
    ItemBtn* daily = FirstIn(S::LOCK_DAILY);
    ASSERT_TRUE(daily);
    const std::string before = doll->Item(T::FRONT_HAIR);
    daily->Click();
    EXPECT_EQ(doll->Item(T::FRONT_HAIR), before);
    // A daily lock opens neither of the other two ways to get an item: no advert is shown and no
    // panel appears.
    EXPECT_EQ(_ads->rewardedShows, 0);
    EXPECT_FALSE(play->CheckShowingBuyItem());
}

TEST_F(PlayScreenTest, PagesOpenTheFirstTabOfThePageCurrentAfterTheDelay) {
    PageView* pager = play->GetPageView();
    ASSERT_TRUE(pager);
    ASSERT_EQ(pager->TotalPages(), 8);
    pager->pageTo(2, true);
    // Stops at 0.25 s, just short of the delay; the next 0.1 s carries the clock past it to 0.35
    // s.
    Pump(PageView::PAGE_CHANGE_DELAY - 0.05);
    EXPECT_EQ(play->OpenTabType(), T::SKIN) << "not before 0.3 s";
    Pump(0.1);
    // Page 2 starts at tab 8, so the two pages before it hold four tabs each.
    EXPECT_EQ(play->OpenTabType(), play->Catalogues()[8]->GetCatalougeItemType());
    EXPECT_TRUE(play->Catalogues()[8]->IsHighlighted());
    EXPECT_FALSE(play->Catalogues()[0]->IsHighlighted());

    // Quick paging: both delayed opens see the page current when they run.
    pager->pageTo(0, true);
    // Long enough for the open that belongs to page 0 to run, so it cannot mix with the two below.
    Pump(0.5);
    pager->pageTo(1, true);
    Pump(0.1);
    pager->pageTo(2, true);
    // Page 1 was asked for at 0 s and page 2 at 0.1 s, so their opens are due at 0.3 s and 0.4 s.
    // At 0.35 s only the first has run, and it already opens the tab of page 2.
    Pump(0.25);
    EXPECT_EQ(play->OpenTabType(), play->Catalogues()[8]->GetCatalougeItemType());
    // Now at 0.55 s the second open has run too and leaves the same tab open.
    Pump(0.2);
    EXPECT_EQ(play->OpenTabType(), play->Catalogues()[8]->GetCatalougeItemType());

    pager->pageTo(99, true);
    EXPECT_EQ(pager->CurrentPageIndex(), 2) << "an index outside the pages is ignored";
}

TEST_F(PlayScreenTest, TheLastPageShowsOnlyInDressUpAndAHalfWayProjectionPicksTheLowerPage) {
    play->SetGameMode(M::BATTLE);
    // With the backdrop tabs hidden there is one page fewer, so the page count has to follow the
    // mode.
    EXPECT_EQ(play->GetPageView()->TotalPages(), 7);
    play->SetGameMode(M::DRESS_UP);
    PageView* pager = play->GetPageView();
    ASSERT_EQ(pager->TotalPages(), 8);
    // Positions run from 0 for the first page to 1 for the last, whatever the number of pages.
    const auto& pos = pager->PagePositions();
    EXPECT_FLOAT_EQ(pos.front(), 0.0f);
    EXPECT_FLOAT_EQ(pos.back(), 1.0f);
    // Both pages are equally far away here, and the tie goes to the lower one; 0.01 further on,
    // page 2 is nearer.
    EXPECT_EQ(pager->NearestPage((pos[1] + pos[2]) / 2), 1);
    EXPECT_EQ(pager->NearestPage((pos[1] + pos[2]) / 2 + 0.01f), 2);
    // A projection before the first page still gives a valid index.
    EXPECT_EQ(pager->NearestPage(-3.0f), 0);
}

TEST_F(PlayScreenTest, MixAndResetSpendTheirCountsAndRefillByAdvert) {
    user->SetNumMix(1);
    user->SetNumReset(1);
    auto* mix = dynamic_cast<ButtonMix*>(play->Find("BtnMix"));
    auto* reset = dynamic_cast<ButtonReset*>(play->Find("BtnReset"));
    ASSERT_TRUE(mix && reset);
    engine::Node* mixAds = mix->Find("IconAds");
    engine::Node* mixCount = mix->Find("HasQuantity");

    // Must come before the mix, while the doll still wears the default outfit.
    reset->Click();
    EXPECT_EQ(user->NumReset(), 1) << "a default doll spends no reset";

    mix->Click();
    EXPECT_EQ(user->NumMix(), 0);
    EXPECT_FALSE(doll->IsDefaultSkin());
    // At a count of 0 the button swaps its quantity for the advert icon, and the next click asks
    // for an advert instead of mixing.
    EXPECT_TRUE(mixAds->ActiveSelf());
    EXPECT_FALSE(mixCount->ActiveSelf());

    // Taken after the mix, to show that neither the failed nor the watched advert mixes again.
    const std::vector<std::string> outfit = doll->GetDollData();
    _ads->rewardedAvailable = true;
    mix->Click();
    EXPECT_EQ(_ads->rewardedShows, 1);
    FailAd();
    EXPECT_EQ(user->NumMix(), 0) << "a failed advert gives nothing";
    _ads->rewardedAvailable = true;
    mix->Click();
    WatchAd();
    // The reward only refills the count; the player has to click once more to spend it.
    EXPECT_EQ(user->NumMix(), Configs::NUM_MIX_GET_WATCH_VIDEO);
    EXPECT_EQ(doll->GetDollData(), outfit) << "the advert click does not change the doll";
    EXPECT_FALSE(mixAds->ActiveSelf());
    EXPECT_EQ(mix->Find("HasQuantity/TxtQuantity")->DisplayedText()
                  ? *mix->Find("HasQuantity/TxtQuantity")->DisplayedText()
                  : "",
              "3");

    // This list marks its second entry for the default, so a reset that simply marked the first
    // one would fail here.
    Open(T::LEFT_IRIS);
    reset->Click();
    EXPECT_EQ(user->NumReset(), 0);
    EXPECT_TRUE(doll->IsDefaultSkin());
    EXPECT_EQ(play->SelectedItemIndex(), 1) << "irises mark their second entry";
    EXPECT_TRUE(reset->Find("IconAds")->ActiveSelf());
}

TEST_F(PlayScreenTest, TheLowerAreaReachesTheBottomAndLeavesTheBannerRoom) {
    struct Case {
        float canvasHeight;
    };
    engine::Node* control = play->Find("ItemsControl");
    engine::Node* list = play->Find("Items");
    // Read once before any resizing, so the expected sizes below do not depend on what an earlier
    // round did.
    const float controlY = control->Rect().anchoredPosition.y;
    const float listOffset = list->Rect().anchoredPosition.y - controlY;
    // The heights go up and then down, which would show a size that builds on the one before.
    for (float h : {1920.0f, 2340.0f, 1600.0f}) {
        play->SizeLowerArea(h);
        // From the middle of the canvas to its bottom edge is half the height, shifted by the
        // area's own offset: for 1920 that is 960 + controlY.
        EXPECT_FLOAT_EQ(control->Rect().sizeDelta.y, h / 2 + controlY) << h;
        // The list starts at its own offset within the area and ends BOTTOM_RESERVE above the
        // bottom edge.
        EXPECT_FLOAT_EQ(list->Rect().sizeDelta.y, h / 2 + controlY + listOffset - GamePlay::BOTTOM_RESERVE)
            << h;
    }
}

}  // namespace

// The open tab's own click still counts: its event goes and the choice counter
// returns to 0, but the list stays as it is.
TEST_F(PlayScreenTest, ClickingTheOpenTabSendsItsEventAndResetsTheCounterButOpensNothing) {
    struct Case {
        int savedAvatars;
        M mode;
        std::string event;  // empty: none
    };
    // The tab event follows the same rule as the choose event: lv1 before the first saved avatar,
    // then by mode, with none for cosplay.
    const Case cases[] = {
        {0, M::DRESS_UP, "ev_lv1_open_tab_8"},
        {1, M::BATTLE, "ev_battle_open_tab_8"},
        {1, M::DRESS_UP, "ev_avatar_open_tab_8"},
        {1, M::COSPLAY, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.event + " mode " + std::to_string(static_cast<int>(c.mode)));
        user->SetSaveDressUpCount(c.savedAvatars);
        play->SetGameMode(c.mode);
        Open(T::FRONT_HAIR);
        // One choice brings the counter to 1, so a return to 0 can be seen.
        Item(2)->Click();
        ASSERT_EQ(play->ChoiceItemCount(), 1);
        // The choice above may have sent an event of its own, which must not be taken for the
        // tab's.
        NimbrelSDK::FirebaseManager::ResetForTesting();
        // Uses the full click, unlike Open, because the event and the counter belong to what is
        // tested here.
        Tab(T::FRONT_HAIR)->Click();
        EXPECT_EQ(play->ChoiceItemCount(), 0);
        EXPECT_EQ(play->OpenTabType(), T::FRONT_HAIR);
        EXPECT_EQ(play->ChosenItem(), Item(2)) << "the list was not rebuilt";
        EXPECT_TRUE(Item(2)->IsChosenShown());
        const std::vector<std::string> events = Events();
        // Only the first event is compared when one is expected, while cosplay must send nothing
        // at all.
        if (c.event.empty())
            EXPECT_TRUE(events.empty());
        else
            EXPECT_EQ(events.empty() ? "" : events.front(), c.event);

        // Another tab opens at once while no item was chosen since the last tab change.
        Tab(T::BACK_HAIR)->Click();
        EXPECT_EQ(play->OpenTabType(), T::BACK_HAIR);
    }
}
