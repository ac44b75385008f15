// The home screen built from its prefab: the automatic daily reward, the
// first-start tutorial, the doll taps of the daily task and the header texts.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "../GameTestSupport.h"
#include "engine/resources/Prefab.h"
#include "engine/scene/Scene.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Widgets.h"
#include "game/data/DataCenter.h"
#include "game/data/GameClock.h"
#include "game/data/TaskAdvance.h"
#include "game/data/UserData.h"
#include "game/doll/DollController.h"
#include "game/doll/TouchDollController.h"
#include "game/shell/GameBoot.h"
#include "game/shell/Home.h"
#include "game/shell/MainView.h"

namespace {

// Owns the scene and lends user and home as plain pointers, so home is valid only until TearDown
// drops the scene. Tests enter the screen through ShowHome and then read nodes by path. A failed
// ASSERT in SetUp ends it at once and the test body is not run.
class HomeTest : public gametest::GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        engine::RegisterEngineTypes();
        GameBoot::RegisterTypes();
        // The clock is pinned to the same instant the reward test uses as its now, so rules about
        // days do not depend on when the suite runs.
        SetNow(gametest::Utc(2026, 3, 10));
        user = UserData::Instance();
        DataCenter::Instance()->EnsureLoaded();
        _scene = std::make_unique<engine::Scene>();
        engine::Node* canvas = _scene->Root()->Add<engine::Node>("Canvas");
        canvas->Rect().sizeDelta = {1080, 1920};
        std::string error;
        auto made = engine::Prefab::Instantiate("Home/Home", &error);
        ASSERT_TRUE(made) << error;
        // Ownership moves to the canvas and the returned node is cast back. A prefab whose root is
        // not a Home gives null here and stops at the next assert.
        home = dynamic_cast<Home*>(canvas->AddChild(std::move(made)));
        ASSERT_TRUE(home);
    }
    void TearDown() override {
        // The nodes go before the base fixture takes down what they were built on.
        _scene.reset();
        GameTest::TearDown();
    }
    // The path has to exist in the prefab, because the found node is used without a null check.
    bool Shown(const char* path) const { return home->Find(path)->ActiveSelf(); }
    void Press(const char* path) { home->FindAs<engine::Button>(path)->Click(); }

    UserData* user = nullptr;
    Home* home = nullptr;

private:
    std::unique_ptr<engine::Scene> _scene;
};

TEST_F(HomeTest, DailyRewardOpensByItselfOnlyUnderItsRules) {
    const std::time_t now = gametest::Utc(2026, 3, 10);
    // The two stamps sit on either side of now, one an hour ahead and one a second past, in the
    // text form the rule receives.
    const std::string ahead = GameClock::FormatTimeStamp(now + 3600);
    const std::string passed = GameClock::FormatTimeStamp(now - 1);
    struct Case {
        const char* what;
        FromToHome from;
        bool shown, claimed, tutorial;
        std::string rate;
        bool opens;
    };
    // An entry from Loading opens the reward only if it was not shown, not claimed and no tutorial
    // runs. In the rows from other screens the rating stamp decides: an hour ahead opens it, while
    // a passed, empty or unreadable one does not. The last row has the tutorial running and still
    // opens, so that flag does not block an entry from Cosplay.
    const Case cases[] = {
        {"first entry from loading", FromToHome::Loading, false, false, false, "", true},
        {"tutorial still running", FromToHome::Loading, false, false, true, "", false},
        {"already opened this run", FromToHome::Loading, true, false, false, "", false},
        {"claimed today", FromToHome::Loading, false, true, false, "", false},
        {"from battle, rating never offered", FromToHome::Battle, false, false, false, "", false},
        {"from battle, rating offered within the day", FromToHome::Battle, false, false, false, ahead, true},
        {"from dress-up, rating due again", FromToHome::DressUp, false, false, false, passed, false},
        {"from cosplay, unreadable stamp", FromToHome::Cosplay, false, false, false, "soon", false},
        {"from a mode the tutorial does not matter", FromToHome::Cosplay, false, false, true, ahead, true},
    };
    // The rule gets every input as an argument, so the rows need no setup on the home screen and
    // cannot influence each other.
    for (const Case& c : cases)
        EXPECT_EQ(Home::ShouldOpenDailyPopup(c.from, c.shown, c.claimed, c.tutorial, c.rate, now), c.opens)
            << c.what;

    // The same rule is now run through the real screen. The badge is read after a second ShowHome
    // because the claim alone is not expected to repaint it.
    user->SetIsShowTut(false);
    user->SetIsClaimedDailyRewardNormal(false);
    home->ShowHome(FromToHome::Loading);
    EXPECT_TRUE(home->IsShowPopupDaily());
    EXPECT_TRUE(Shown("BtnDailyReward/Noti"));
    user->SetIsClaimedDailyRewardNormal(true);
    home->ShowHome(FromToHome::Battle);
    EXPECT_FALSE(Shown("BtnDailyReward/Noti"));
}

TEST_F(HomeTest, TheTutorialStaysUntilThePlayerGoesToBattle) {
    ASSERT_TRUE(user->IsShowTut()) << "a new player starts with it";
    home->ShowHome(FromToHome::Loading);
    EXPECT_TRUE(Shown("HandTut"));
    EXPECT_TRUE(Shown("BlackPanel"));
    EXPECT_FALSE(home->IsShowPopupDaily()) << "no daily reward over the tutorial";

    Press("BtnDressUp");
    Press("BtnSetting");
    home->ShowHome(FromToHome::DressUp);
    EXPECT_TRUE(Shown("HandTut")) << "dress-up and popups leave it pending";
    EXPECT_TRUE(user->IsShowTut());

    // Both the nodes and the stored flag are checked: hiding the hand alone would let the next
    // ShowHome bring it back.
    Press("BtnBattle");
    EXPECT_FALSE(Shown("HandTut"));
    EXPECT_FALSE(Shown("BlackPanel"));
    EXPECT_FALSE(user->IsShowTut());
    home->ShowHome(FromToHome::Battle);
    EXPECT_FALSE(Shown("HandTut")) << "never again";
}

TEST_F(HomeTest, TheFifthTapOfTheDayCompletesTheTaskAndTheSixthChangesNothing) {
    // The first list pairs task ids with progress and the second holds the done flags by position.
    // TAP_DOLL sits at index 1 with three taps behind it, so the second tap below is the fifth of
    // the day.
    user->SaveItemTaskProgress({{TaskId::UNLOCK_ITEM, 0}, {TaskId::TAP_DOLL, 3}}, {0, 1});
    user->SetUnClaimTaskLeft(0);
    // Switched on by hand so that finding it off after the taps proves something. No ShowHome is
    // called in this test, so the taps themselves have to put it away.
    home->HandTutTouch()->SetActive(true);
    auto* touch = home->FindAs<TouchDollController>("DollTouch");
    ASSERT_TRUE(touch);
    struct Step {
        int progress;
        int unclaimed;
    };
    // Progress goes 3 to 4 with nothing to claim, then to 5 with one reward waiting. The third tap
    // must leave both numbers at 5 and 1, or one task would be counted twice.
    for (Step expected : {Step{4, 0}, Step{5, 1}, Step{5, 1}}) {
        touch->OnClickPointerDown();
        EXPECT_EQ(user->LoadItemTaskProgress()[1].second, expected.progress);
        EXPECT_EQ(user->UnClaimTaskLeft(), expected.unclaimed);
    }
    EXPECT_FALSE(home->HandTutTouch()->ActiveSelf());
    EXPECT_TRUE(Shown("BtnTask/Noti"));
    EXPECT_EQ(user->LoadItemTaskProgress()[0].second, 0) << "other tasks untouched";
    EXPECT_EQ(UserData::Store().GetInt("item_task_done_1"), 1) << "done flags kept";
}

// Each home entry dresses the doll from the last gallery entry, the look saved
// most recently; without any the default outfit.
TEST_F(HomeTest, TheDollWearsTheLastSavedLookOrTheDefaultWithAnEmptyGallery) {
    using T = Configs::ITEM_TYPE;
    DollController* doll = home->GetDoll();
    ASSERT_TRUE(doll);
    const auto& previews = DataCenter::Instance()->GetPreview(T::FRONT_HAIR);
    // The looks below use previews 3, 5 and 6, so at least seven must exist.
    ASSERT_GT(previews.size(), 6u);
    // The default outfit with the front hair of that preview.
    auto look = [&](size_t preview) {
        // The outfit is indexed by item type, so replacing the FRONT_HAIR slot of a copy changes
        // the hair and leaves the other slots at their defaults.
        std::vector<std::string> outfit(DollController::DefaultOutfit().begin(),
                                        DollController::DefaultOutfit().end());
        outfit[static_cast<size_t>(T::FRONT_HAIR)] =
            UserData::GetSkinLink(T::FRONT_HAIR, previews[preview]->name);
        return outfit;
    };
    const std::string defaultHair = DollController::DefaultOutfit()[static_cast<size_t>(T::FRONT_HAIR)];
    // If preview 5 were the default hair, a doll that ignored the gallery could not be told from
    // one that wore the saved look.
    ASSERT_NE(look(5)[static_cast<size_t>(T::FRONT_HAIR)], defaultHair);

    home->ShowHome(FromToHome::Loading);
    EXPECT_TRUE(doll->IsDefaultSkin());
    EXPECT_EQ(doll->Item(T::FRONT_HAIR), defaultHair);

    GalleryData& gallery = user->galleryData;
    // Entries are appended, so look 3 gets index 0 and look 5 gets index 1 and counts as the last.
    gallery.AddDoll(UserData::ConvertListToStringSkinData(look(3)), "Player", FilterColor::None, 1);
    gallery.AddDoll(UserData::ConvertListToStringSkinData(look(5)), "Player", FilterColor::None, 1);
    home->ShowHome(FromToHome::DressUp);
    EXPECT_FALSE(doll->IsDefaultSkin());
    EXPECT_EQ(doll->GetDollData(), look(5));

    // Editing an earlier look leaves the last one on the doll; removing the last brings the earlier back.
    gallery.EditDoll(0, UserData::ConvertListToStringSkinData(look(6)), FilterColor::None, 1);
    home->ShowHome(FromToHome::DressUp);
    EXPECT_EQ(doll->GetDollData(), look(5));
    // The gallery holds looks 6 and 5 here. Removing index 1 leaves look 6 as the last entry, and
    // removing index 0 then empties it, which brings the default outfit back.
    gallery.RemoveDoll(1);
    home->ShowHome(FromToHome::DressUp);
    EXPECT_EQ(doll->GetDollData(), look(6));
    gallery.RemoveDoll(0);
    home->ShowHome(FromToHome::Battle);
    EXPECT_TRUE(doll->IsDefaultSkin());
    EXPECT_EQ(doll->Item(T::FRONT_HAIR), defaultHair);
    EXPECT_FLOAT_EQ(doll->Rect().localScale.x, 0.8f);
}

TEST_F(HomeTest, HeaderShowsRankDiamondsAndKeepsThePictureForAnUnknownAvatar) {
    user->SetIndexCurLeaderboard(37);
    // The fraction must not reach the header: 1234.4 is shown as 1234.
    user->SetGem(1234.4f);
    user->SetCurrentAvatarIndex(1);
    home->ShowHome(FromToHome::Loading);
    EXPECT_EQ(*home->Find("TxtRank")->DisplayedText(), "#37");
    EXPECT_EQ(*home->Find("TxtDiamond")->DisplayedText(), "1234");
    auto* avatar = home->FindAs<engine::Image>("Avatar");
    ASSERT_TRUE(avatar->GetSprite());
    // The path is copied before the second ShowHome, since comparing the live sprite with itself
    // would pass whatever happened.
    const std::string picture = avatar->GetSprite()->path;
    // The list size is one past the last valid index, the smallest avatar number that has no
    // picture.
    user->SetCurrentAvatarIndex(static_cast<int>(DataCenter::Instance()->_listAvatar.size()));
    home->ShowHome(FromToHome::Battle);
    EXPECT_EQ(avatar->GetSprite()->path, picture);
}

}  // namespace
