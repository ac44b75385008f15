/*
 * Steps the popup layer frame by frame and checks how popups open, close and stack, when toasts
 * appear and when the rating prompt is allowed. Popups are opened through UIManager and then read
 * through their panel scale, mask alpha and active flag. IsAllowClick is false during an animation
 * and OnClickHide is ignored meanwhile, so tests run enough frames before the next step. Frames
 * moves the animations, while SetNow moves the calendar time that the rating rule uses.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "../GameTestSupport.h"
#include "PopupLayerFixture.h"
#include "engine/resources/Prefab.h"
#include "engine/scene/Scene.h"
#include "engine/tween/TweenManager.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "game/Boot.h"
#include "game/data/UserData.h"
#include "game/progression/PopupSettingController.h"
#include "game/progression/PopupTaskController.h"
#include "game/shell/ButtonAnimation.h"
#include "game/shell/Popup.h"
#include "game/shell/Toast.h"
#include "game/shell/UIManager.h"

namespace {

// Compared with AllPopups element by element, so a new popup has to be entered at the position
// where it is created. PopupFreeDiamondReceived is absent because it is made on demand.
const std::vector<std::string> kCreated = {
    "PopupAskQuit",     "PopupLeaderboard", "PopupProfile",   "PopupAvatar",       "PopupNewItem",
    "PopupSetting",     "PopupFreeDiamond", "PopupGift",      "PopupGiftReceived", "PopupRating",
    "PopupDailyReward", "PopupTask",        "PopupClaimGift", "PopupGalleryInfo",  "PopupLookCode"};

class PopupTest : public gametest::PopupLayerTest {
protected:
    // Gives null for a popup that has not been created, which the creation test relies on.
    Popup* Find(const std::string& name) const { return _main->FindAs<Popup>("Popups/" + name); }
    int Toasts() const {
        int n = 0;
        for (size_t i = 0; i < _ui->ChildCount(); ++i) {
            auto* toast = dynamic_cast<Toast*>(_ui->Child(i));
            // The fixture's layout keeps an inactive Toast under the manager, which the active
            // check leaves out. A toast already waiting to be destroyed does not count either.
            n += toast && toast->ActiveSelf() && !toast->IsDestroyPending();
        }
        return n;
    }
};

TEST_F(PopupTest, EveryPopupIsCreatedOnceInOrderClosedAtItsPathWithPressFeedback) {
    std::vector<std::string> names;
    for (Popup* popup : _ui->AllPopups())
        names.push_back(popup->Name());
    EXPECT_EQ(names, kCreated);
    for (const std::string& name : kCreated) {
        SCOPED_TRACE(name);
        Popup* popup = Find(name);
        ASSERT_NE(popup, nullptr);
        EXPECT_FALSE(popup->ActiveSelf());
        EXPECT_EQ(popup->MaskAlpha(), 0.0f);
        EXPECT_EQ(popup->Panel()->Rect().localScale.x, 0.0f);
        ASSERT_NE(popup->BtnClose(), nullptr);
        EXPECT_NE(ButtonAnimation::Of(popup->BtnClose()), nullptr);
        auto* maskButton = popup->FindAs<engine::Button>("Mask/Mask");
        // Not every popup has a button on its mask: PopupClaimGift comes without one.
        if (maskButton) {
            EXPECT_EQ(ButtonAnimation::Of(maskButton), nullptr) << "the mask does not shrink";
        }
    }
    EXPECT_EQ(Find("PopupFreeDiamondReceived"), nullptr) << "made on first use";
    _ui->ShowPopupFreeDiamondReceived(300);
    // The repeated call must reuse the first instance, so the total is 16 and not 17.
    _ui->ShowPopupFreeDiamondReceived(300);
    EXPECT_EQ(_ui->AllPopups().size(), kCreated.size() + 1);
    EXPECT_TRUE(Find("PopupFreeDiamondReceived")->ActiveSelf());
}

TEST_F(PopupTest, OpeningIsGuardedAndClosingWaitsForTheAnimationToEnd) {
    Popup* setting = Find("PopupSetting");
    Popup* task = Find("PopupTask");
    _ui->ShowPopupSetting();
    // Opened second, so it lies in front of the settings popup. Without it the later check on
    // sibling order would prove nothing.
    _ui->ShowTaskPopup();
    EXPECT_FALSE(setting->IsAllowClick());
    // Nine frames, which is partway through. The panel rests at scale 0 when closed, but opening
    // shrinks it from OPEN_FROM_SCALE down to 1, so a value between those two is expected.
    Frames(0.15);
    const float halfway = setting->Panel()->Rect().localScale.x;
    EXPECT_GT(halfway, 1.0f);
    EXPECT_LT(halfway, Popup::OPEN_FROM_SCALE);

    _ui->ShowPopupSetting();  // again, mid-opening: no restart, but brought to the front
    EXPECT_EQ(setting->Panel()->Rect().localScale.x, halfway);
    EXPECT_GT(setting->SiblingIndex(), task->SiblingIndex());
    setting->OnClickHide();  // ignored while animating
    // Had the hide call been accepted, the panel would now be closing instead of standing at scale
    // 1.
    Frames(0.2);
    EXPECT_TRUE(setting->IsAllowClick());
    EXPECT_TRUE(setting->ActiveSelf());
    EXPECT_FLOAT_EQ(setting->Panel()->Rect().localScale.x, 1.0f);
    EXPECT_NEAR(setting->MaskAlpha(), Popup::TARGET_ALPHA, 1e-4);

    int closed = 0;
    setting->OnClickHide([&] { ++closed; });
    // Its callback must be dropped along with the call: the count ends at 1.
    setting->OnClickHide([&] { ++closed; });  // ignored: already closing
    Frames(0.15);
    EXPECT_TRUE(setting->ActiveSelf());
    Frames(0.2);
    EXPECT_FALSE(setting->ActiveSelf());
    EXPECT_EQ(closed, 1);
    EXPECT_TRUE(setting->IsAllowClick());

    // OnClickClose is not guarded: it closes a popup that is still opening.
    task->OnClickClose();
    Frames(0.4);
    EXPECT_FALSE(task->ActiveSelf());
}

TEST_F(PopupTest, TappingTheBackgroundClosesEveryPopupButTheClaimGift) {
    for (const std::string& name : kCreated) {
        SCOPED_TRACE(name);
        Popup* popup = Find(name);
        _ui->ShowPopup(popup);
        // Long enough for either animation, so the click meets an idle popup and the closing is
        // over by the time it is checked.
        Frames(0.4);
        auto* maskButton = popup->FindAs<engine::Button>("Mask/Mask");
        if (name == "PopupClaimGift") {
            EXPECT_EQ(maskButton, nullptr);
            // There is no background to tap, so it is put away directly and does not stay open
            // through the rest of the loop.
            popup->NormalHide();
            continue;
        }
        ASSERT_NE(maskButton, nullptr);
        maskButton->Click();
        Frames(0.4);
        EXPECT_FALSE(popup->ActiveSelf());
    }
}

TEST_F(PopupTest, PopupsAndToastsAnimateWhileGameTimeIsStopped) {
    Popup* rating = Find("PopupRating");
    _ui->ShowPopup(rating);
    _ui->ShowToast("Saved to album");
    // Paused frames pass zero as game time but the real step to the tweens, so anything driven by
    // game time would stand still here.
    Frames(0.4, true);
    EXPECT_TRUE(rating->IsAllowClick());
    EXPECT_FLOAT_EQ(rating->Panel()->Rect().localScale.x, 1.0f);
    EXPECT_EQ(Toasts(), 1);
    Frames(2.0, true);
    EXPECT_EQ(Toasts(), 0) << "the toast destroys itself after its time";
}

TEST_F(PopupTest, ToastsStartAtMostOncePerWindow) {
    struct Case {
        double gap;
        int shown;
    };
    // After 0.3 s the second toast falls inside the window and is dropped. After 0.7 s it is
    // accepted while the first is still on screen, which makes two.
    for (Case c : {Case{0.3, 1}, Case{0.7, 2}}) {
        SCOPED_TRACE(c.gap);
        Frames(3.0);  // earlier toasts gone, window open again
        ASSERT_EQ(Toasts(), 0);
        _ui->ShowToast("No Ads Available!");
        Frames(c.gap);
        _ui->ShowToast("No Ads Available!");
        EXPECT_EQ(Toasts(), c.shown);
    }
}

TEST_F(PopupTest, RatingPromptShowsAtMostOnceADayUntilRated) {
    UserData* user = UserData::Instance();
    Popup* rating = Find("PopupRating");
    auto offered = [&] {
        // Hidden first, so that the active flag tells about this call and not an earlier one.
        rating->NormalHide();
        _ui->ShowPopupRating();
        return rating->ActiveSelf();
    };
    const std::time_t start = Now();
    EXPECT_TRUE(offered());
    EXPECT_FALSE(offered()) << "twice in a row";
    // One second short of a day is refused and the full day is accepted. The refused attempt must
    // not renew the stamp, or the next one would fail too.
    SetNow(start + 24 * 3600 - 1);
    EXPECT_FALSE(offered());
    SetNow(start + 24 * 3600);
    EXPECT_TRUE(offered());

    SetNow(start + 3 * 24 * 3600);
    user->SetTimeShowRate("not a time");
    EXPECT_TRUE(offered()) << "a damaged stamp does not lock the prompt away";
    // Two days after the last offer the stamp can no longer refuse, which leaves the remote switch
    // as the reason. It is turned on again below so that the rated flag is tested alone.
    SetNow(start + 5 * 24 * 3600);
    Store().SetInt("rating_popup", 0);
    EXPECT_FALSE(offered()) << "switched off remotely";
    Store().SetInt("rating_popup", 1);
    user->SetIsRated(true);
    EXPECT_FALSE(offered()) << "rated";
}

TEST_F(PopupTest, WatchedAdTaskAdvancesOnceAndIsSaved) {
    UserData* user = UserData::Instance();
    // Three tasks for the day, none started. The ad task is the middle one, and a single step from
    // 0 to 1 completes it and adds one unclaimed reward.
    user->SaveItemTaskProgress({{1, 0}, {6, 0}, {3, 0}}, {0, 0, 0});
    user->SetUnClaimTaskLeft(0);
    PopupTaskController* tasks = _ui->_popupTaskController();
    EXPECT_TRUE(tasks->AdvanceTask(PopupTaskController::TASK_WATCH_AD));
    EXPECT_FALSE(tasks->AdvanceTask(PopupTaskController::TASK_WATCH_AD)) << "a second ad the same day";
    EXPECT_EQ(user->UnClaimTaskLeft(), 1);
    EXPECT_EQ(user->LoadItemTaskProgress(), (TaskProgress{{1, 0}, {6, 1}, {3, 0}}));
    // Id 2 has no row in the saved list, so there is nothing to advance and the call reports
    // false.
    EXPECT_FALSE(tasks->AdvanceTask(2)) << "not in today's table";
}

}  // namespace
