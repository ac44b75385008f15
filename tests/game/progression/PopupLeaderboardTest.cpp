// The leaderboard popup on the shipped board: the still window, the
// after-battle climb (rows stepping down, the player's rank and hearts
// counting, buttons ignored until it ends), the player's own row when a rival
// shares the name, the top of the board and the one-time top-rank event.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "../GameTestSupport.h"
#include "../shell/PopupLayerFixture.h"
#include "engine/resources/Prefab.h"
#include "engine/scene/Scene.h"
#include "engine/tween/TweenManager.h"
#include "game/Boot.h"
#include "game/data/UserData.h"
#include "game/progression/PopupLeaderboard.h"
#include "game/shell/UIManager.h"

namespace {

class PopupLeaderboardTest : public gametest::PopupLayerTest {
protected:
    void SetUp() override {
        PopupLayerTest::SetUp();
        if (HasFatalFailure())
            return;
        popup = _main->FindAs<PopupLeaderboard>("Popups/PopupLeaderboard");
        ASSERT_NE(popup, nullptr);
        ASSERT_EQ(popup->Data().size(), 999u) << "the shipped board";
    }

    // Hearts that place the player exactly at `rank` (level with the entry just below).
    int HeartsForRank(int rank) const {
        const int index = 1000 - rank;
        return index == 0 ? 0 : popup->Data()[static_cast<size_t>(index - 1)].numHeart;
    }

    // The still window at `hearts`, then a win that brings the hearts to `after` and the climb.
    void Climb(int hearts, int after) {
        UserData::SetHeart(hearts);
        _ui->ShowPopupLeaderboard(PopupLeaderboard::DEFAULT_ROWS);
        popup->SetActive(false);
        UserData::SetHeart(after);
        _ui->ShowPopupLeaderboard(PopupLeaderboard::BATTLE_ROWS);
    }

    int StoredRank() const { return UserData::Instance()->IndexCurLeaderboard(); }

    PopupLeaderboard* popup = nullptr;
};

TEST_F(PopupLeaderboardTest, TheStillWindowShowsNineRowsTopFirstAroundTheNewPlayer) {
    _ui->ShowPopupLeaderboard();
    const auto& items = popup->Items();
    ASSERT_EQ(items.size(), 9u);
    EXPECT_EQ(popup->CurIndexPlayer(), 8) << "0 hearts: the bottom row";
    EXPECT_EQ(popup->PlayerItem(), items.back());
    EXPECT_EQ(items.back()->RankText(), "#1000");
    EXPECT_EQ(items.front()->RankText(), "#992");
    EXPECT_EQ(items.front()->Name(), "Row0");
    EXPECT_EQ(popup->Find("Panel/Rows/Content/Row8"), items.back());
    EXPECT_EQ(StoredRank(), 1000);
    EXPECT_FALSE(popup->IsRunFxUpRank());
    EXPECT_FALSE(popup->Find("Panel/BtnHome")->ActiveSelf());
    EXPECT_TRUE(popup->Find("Panel/BtnBattle")->ActiveSelf());
    EXPECT_EQ(popup->Find("Panel/BtnBattle")->Rect().anchoredPosition.x, 0.0f);
    // Not at the top: the podium shows the board's three leaders.
    const auto& data = popup->Data();
    EXPECT_EQ(popup->Top()->NameAt(0), data[998].userName);
    EXPECT_EQ(popup->Top()->NameAt(2), data[996].userName);
}

TEST_F(PopupLeaderboardTest, AWinClimbsPastTheRowsItNowOutscoresAndStoresTheNewRank) {
    const int after = HeartsForRank(994);
    Climb(0, after);
    ASSERT_EQ(popup->Items().size(), 18u);
    EXPECT_EQ(popup->CurIndexPlayer(), 17);
    EXPECT_TRUE(popup->IsRunFxUpRank());
    EXPECT_TRUE(popup->Find("Panel/BtnHome")->ActiveSelf());
    EXPECT_EQ(popup->Find("Panel/BtnHome")->Rect().anchoredPosition.x,
              PopupLeaderboard::BTN_HOME_X_BESIDE_BATTLE);
    EXPECT_EQ(popup->Find("Panel/BtnBattle")->Rect().anchoredPosition.x,
              PopupLeaderboard::BTN_BATTLE_X_AFTER_BATTLE);
    ItemLeaderboard* passed = popup->Items()[11];
    ASSERT_EQ(passed->RankText(), "#994");

    // Closing is refused while the climb runs.
    popup->OnClickClose();
    Frames(0.5);
    EXPECT_TRUE(popup->ActiveSelf());

    Frames(3.0);
    EXPECT_FALSE(popup->IsRunFxUpRank());
    ItemLeaderboard* player = popup->PlayerItem();
    ASSERT_NE(player, nullptr);
    EXPECT_EQ(popup->CurIndexPlayer(), 11);
    EXPECT_EQ(popup->Items()[11], player);
    EXPECT_EQ(player->Name(), "Row11");
    EXPECT_EQ(player->RankText(), "#994");
    EXPECT_EQ(player->HeartText(), std::to_string(after));
    EXPECT_EQ(player->Rect().localScale.x, 1.0f);
    EXPECT_EQ(passed->RankText(), "#995") << "each passed row steps one place down";
    EXPECT_EQ(popup->Items()[12], passed);
    EXPECT_EQ(popup->Items()[17]->RankText(), "#1000");
    EXPECT_EQ(StoredRank(), 994);
    // Rows stand at their new places, top first.
    for (size_t i = 1; i < popup->Items().size(); ++i)
        EXPECT_GT(popup->Items()[i - 1]->Rect().anchoredPosition.y,
                  popup->Items()[i]->Rect().anchoredPosition.y)
            << "row " << i;
}

TEST_F(PopupLeaderboardTest, AWinThatPassesNoRowCountsTheHeartsAndKeepsTheRank) {
    const int before = HeartsForRank(980);
    Climb(before, before + 1);
    const int at = popup->CurIndexPlayer();
    Frames(3.0);
    EXPECT_FALSE(popup->IsRunFxUpRank());
    EXPECT_EQ(popup->CurIndexPlayer(), at);
    EXPECT_EQ(popup->PlayerItem()->RankText(), "#980");
    EXPECT_EQ(popup->PlayerItem()->HeartText(), std::to_string(before + 1));
    EXPECT_EQ(StoredRank(), 980);
}

TEST_F(PopupLeaderboardTest, AClimbToTheTopRowMovesTheRankAtOnce) {
    // Hearts past every row of the grown window: the target is its top row.
    Climb(0, HeartsForRank(983) + 5000);
    Frames(0.55);
    ItemLeaderboard* player = popup->PlayerItem();
    EXPECT_EQ(player->RankText(), "#983") << "a zero-length count";
    Frames(3.0);
    EXPECT_EQ(popup->CurIndexPlayer(), 0);
    EXPECT_EQ(popup->Items().front(), player);
    EXPECT_EQ(StoredRank(), 983);
}

TEST_F(PopupLeaderboardTest, PassingRankNineHundredFiftySendsItsEventOnce) {
    Climb(HeartsForRank(955), HeartsForRank(948));
    Frames(3.0);
    EXPECT_EQ(StoredRank(), 948);
    EXPECT_TRUE(UserData::Instance()->IsLogEventTop950());
    EXPECT_FALSE(UserData::Instance()->IsLogEventTop900());
    popup->SetActive(false);
    // A later climb still above 900 sends nothing new.
    Climb(HeartsForRank(948), HeartsForRank(940));
    Frames(3.0);
    EXPECT_EQ(StoredRank(), 940);
    EXPECT_FALSE(UserData::Instance()->IsLogEventTop900());
}

TEST_F(PopupLeaderboardTest, ARivalSharingThePlayersNameIsNotThePlayersRow) {
    const std::string rival = popup->Data()[3].userName;  // rank 996, in the new player's window
    UserData::Instance()->SetUserName(rival);
    _ui->ShowPopupLeaderboard();
    int marked = 0;
    for (const ItemLeaderboard* item : popup->Items())
        marked += item->IsPlayer();
    EXPECT_EQ(marked, 1);
    EXPECT_EQ(popup->PlayerItem()->RankText(), "#1000");
    EXPECT_EQ(popup->CurIndexPlayer(), 8);
    EXPECT_FALSE(popup->Items()[4]->IsPlayer()) << popup->Items()[4]->GetInfoDataItem().userName;
}

TEST_F(PopupLeaderboardTest, AtTheTopThePlayerLeadsTheWindowAndThePodium) {
    UserData::SetHeart(popup->Data().back().numHeart);
    _ui->ShowPopupLeaderboard();
    ASSERT_FALSE(popup->Items().empty());
    EXPECT_EQ(popup->CurIndexPlayer(), 0);
    EXPECT_EQ(popup->PlayerItem()->RankText(), "#1");
    EXPECT_EQ(popup->Items()[1]->RankText(), "#2");
    EXPECT_EQ(popup->Top()->NameAt(0), UserData::Instance()->UserName());
    EXPECT_EQ(popup->Top()->NameAt(1), popup->Data().back().userName);
    EXPECT_EQ(StoredRank(), 1);
}

// The list clips its rows to its own box, so a box reaching under the milestone
// scores or the buttons shows a row's edge through them.
TEST_F(PopupLeaderboardTest, TheListKeepsClearOfTheMilestoneScoresAndTheButtons) {
    Climb(0, HeartsForRank(994));
    Frames(4.0);
    const engine::Rect list = popup->Find("Panel/Rows")->WorldRect();
    ASSERT_GT(list.h, 0.0f);
    for (const char* path : {"Panel/Progress/Milestone0/TxtScore", "Panel/Progress/Milestone3/TxtScore",
                             "Panel/BtnHome", "Panel/BtnBattle"}) {
        const engine::Rect other = popup->Find(path)->WorldRect();
        const bool apart = other.y >= list.y + list.h || other.y + other.h <= list.y ||
                           other.x >= list.x + list.w || other.x + other.w <= list.x;
        EXPECT_TRUE(apart) << path << " spans y " << other.y << ".." << other.y + other.h << ", the list "
                           << list.y << ".." << list.y + list.h;
    }
}

}  // namespace
