// A battle through the real game's screens: the versus staging handing the
// outfit it showed to the contest, love taps counting from the start and not
// after the comparison, the result paying exactly its amount coin by coin and
// a win's hearts opening the climb, and the pools holding as many nodes after
// the third battle as after the second.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "ScenarioFixture.h"
#include "engine/core/Random.h"
#include "engine/platform/FakePlatform.h"
#include "engine/testing/ScopedRunContext.h"
#include "engine/ui/Text.h"
#include "game/battle/BattleSceneController.h"
#include "game/battle/BattleWhyPanel.h"
#include "game/battle/VersusSceneController.h"
#include "game/battle/WinLoseController.h"
#include "game/data/UserData.h"
#include "game/doll/DollController.h"
#include "game/doll/GamePlay.h"
#include "game/progression/PopupLeaderboard.h"
#include "game/shell/Localization.h"
#include "game/shell/MainView.h"
#include "game/shell/UIManager.h"

namespace {

constexpr const char* kVersus = "Main/GamePlay/Versus";
constexpr const char* kBattle = "Main/GamePlay/Battle";
constexpr const char* kResult = "Main/GamePlay/WinLose";

int CountNodes(const engine::Node* node) {
    if (!node)
        return 0;
    int count = 1;
    for (size_t i = 0; i < node->ChildCount(); ++i)
        count += CountNodes(node->Child(i));
    return count;
}

class BattleScreens : public scenario::GameScenario, public ::testing::Test {
protected:
    void SetUp() override {
        CreateDataFolder("doll-battle-");
        _run.Use(&platform);
        platform.productName = "Doll Atelier";
        game = Start();
        ASSERT_TRUE(game);
        game->StepFrames(2);
        // The first start's loading cover would take every tap for ten seconds; this test is not about it.
        if (engine::Node* cover = game->Find("Main/LoadingUI"))
            cover->SetActive(false);
    }
    void TearDown() override {
        game.reset();
        RemoveDataFolder();
    }

    // Battle mode, the PK panel's enter, and the versus staging run to its hand-over.
    // `bare`: the player's doll wears nothing into the contest.
    void EnterBattle(bool bare = false) {
        MainView::Instance()->ShowBattle();
        game->Step(2.5);
        if (bare) {
            // Every link its type's none item (last two digits 00).
            std::vector<std::string> none = GamePlay::Instance()->GetDoll()->GetDollData();
            for (std::string& link : none)
                if (link.size() >= 2)
                    link.replace(link.size() - 2, 2, "00");
            GamePlay::Instance()->GetDoll()->SetDollData(none);
        }
        GamePlay::Instance()->OnClickBtnEnterPK();
        game->StepFrames(1);
        ASSERT_TRUE(game->Visible(kVersus));
        game->Step(VersusSceneController::HAND_OVER_AT);
        ASSERT_TRUE(game->Visible(kBattle));
        screen = BattleSceneController::Instance();
    }
    // An interstitial the gate shows on the way home is closed as soon as it lets the player.
    void CloseInterstitial() {
        for (int i = 0; i < 40 && game->Visible("Main/Ads/Interstitial"); ++i) {
            if (game->Visible("Main/Ads/Interstitial/BtnClose"))
                game->Tap("Main/Ads/Interstitial/BtnClose");
            game->Step(0.25);
        }
    }
    void CloseHomePopups() {
        engine::Node* popups = game->Find("Main/Popups");
        for (size_t i = 0; popups && i < popups->ChildCount(); ++i) {
            const std::string close = "Main/Popups/" + popups->Child(i)->Name() + "/BtnClose";
            if (game->Visible(close)) {
                game->Tap(close);
                game->Step(1.0);
            }
        }
    }
    void StepContestTo(double seconds) { game->Step(seconds - screen->Contest().Elapsed()); }
    std::string Text(const std::string& path) { return game->TextOf(path); }

    engine::FakePlatform platform;
    engine::ScopedRunContext _run;
    std::unique_ptr<engine::GameDriver> game;
    BattleSceneController* screen = nullptr;
};

TEST_F(BattleScreens, TheContestShowsTheStagedOpponentAndCountsTapsUntilTheComparison) {
    EnterBattle();
    auto* versus = VersusSceneController::Instance();
    auto* botOnBattle = game->FindAs<DollController>(std::string(kBattle) + "/BotHolder/Doll");
    ASSERT_NE(botOnBattle, nullptr);
    EXPECT_EQ(botOnBattle->GetDollData(), versus->BotDollData()) << "the outfit shown in the versus staging";
    EXPECT_EQ(Text(std::string(kBattle) + "/BotHolder/TxtBotName"), versus->BotName());

    // Before the first stage a tap shows at once.
    ASSERT_LT(screen->Contest().Elapsed(), BattleContest::STAGE_TIMES[0]);
    EXPECT_TRUE(game->Visible(std::string(kBattle) + "/Hand"));
    screen->OnClickBtnLove();
    EXPECT_EQ(Text(std::string(kBattle) + "/TxtScorePlayer"), "1");
    EXPECT_EQ(Text(std::string(kBattle) + "/TxtScoreRival"), "0");
    EXPECT_FALSE(game->Visible(std::string(kBattle) + "/Hand"));

    StepContestTo(BattleContest::COMPARE_TIME + 0.1);
    const int player = screen->Contest().PlayerScore();
    const bool win = screen->Contest().IsWin();
    EXPECT_FALSE(game->Visible(std::string(kBattle) + "/BtnLove"));
    EXPECT_EQ(game->Visible(std::string(kBattle) + "/WinBanner"), win);
    EXPECT_EQ(game->Visible(std::string(kBattle) + "/LoseBanner"), !win);
    screen->OnClickBtnLove();
    EXPECT_EQ(screen->Contest().PlayerScore(), player) << "taps after the comparison do nothing";
    EXPECT_EQ(Text(std::string(kBattle) + "/TxtScorePlayer"), std::to_string(player));

    StepContestTo(BattleContest::HAND_OVER_TIME + 0.1);
    EXPECT_FALSE(game->Visible(kBattle));
    EXPECT_TRUE(game->Visible(kResult));
    auto* resultDoll = game->FindAs<DollController>(std::string(kResult) + "/Doll");
    ASSERT_NE(resultDoll, nullptr);
    EXPECT_EQ(resultDoll->GetDollData(), GamePlay::Instance()->GetDoll()->GetDollData());
}

TEST_F(BattleScreens, TheResultPaysItsAmountCoinByCoinAndAWinsScoreBecomesHearts) {
    EnterBattle();
    // Enough taps that the outfits cannot decide it: this is the win's path.
    for (int i = 0; i < 200; ++i)
        screen->OnClickBtnLove();
    StepContestTo(BattleContest::HAND_OVER_TIME + 0.1);
    ASSERT_TRUE(game->Visible(kResult));
    const int score = screen->Contest().PlayerScore();
    ASSERT_TRUE(screen->Contest().IsWin());
    UserData& user = *UserData::Instance();
    const float gem = user.Gem();
    const int hearts = UserData::Heart();

    auto* result = WinLoseController::Instance();
    result->OnClickNothank();
    result->OnClickReward();  // taken after the first: ignored
    // A coin lands a second after its random start wait (up to 0.3 s); all within 1.3 s.
    game->Step(1.15);
    EXPECT_GT(user.Gem(), gem) << "coins land as they arrive";
    EXPECT_LT(user.Gem(), gem + 100.0f);
    game->Step(1.0);
    EXPECT_EQ(user.Gem(), gem + 100.0f);
    EXPECT_EQ(Text(std::string(kResult) + "/TxtGem"), std::to_string(static_cast<int>(gem) + 100));
    EXPECT_EQ(UserData::Heart(), hearts + score);
    auto* board = game->FindAs<PopupLeaderboard>("Main/Popups/PopupLeaderboard");
    ASSERT_NE(board, nullptr);
    EXPECT_TRUE(board->ActiveSelf());
    EXPECT_EQ(board->NumShow(), PopupLeaderboard::BATTLE_ROWS);
    EXPECT_TRUE(game->Visible(kResult)) << "the result stays under the leaderboard";
}

TEST_F(BattleScreens, ThePoolsHoldTheSameNodesBattleAfterBattle) {
    std::vector<int> pooled;
    for (int battle = 0; battle < 3; ++battle) {
        EnterBattle();
        StepContestTo(BattleContest::STAGE_TIMES[3]);
        for (int frame = 0; frame < 30; ++frame) {
            screen->OnClickBtnLove();
            game->StepFrames(1);
        }
        StepContestTo(BattleContest::HAND_OVER_TIME + 0.1);
        WinLoseController::Instance()->OnClickNothank();
        game->Step(6.0);
        if (auto* board = game->FindAs<PopupLeaderboard>("Main/Popups/PopupLeaderboard"); board->ActiveSelf())
            board->OnClickClose();
        game->Step(2.0);
        CloseInterstitial();
        game->Step(4.0);
        ASSERT_TRUE(game->Visible("Main/Home"))
            << "battle " << battle << " board " << game->Visible("Main/Popups/PopupLeaderboard") << " result "
            << game->Visible(kResult) << " inter " << game->Visible("Main/Ads/Interstitial") << " loading "
            << game->Visible("Main/LoadingAdsInter") << " transition " << game->Visible("Main/Transition");
        EXPECT_EQ(screen->LiveEffects(), 0) << "every effect went back to its pool";
        pooled.push_back(CountNodes(game->Find(kBattle)) + CountNodes(game->Find("Main/SplashCoin")));
    }
    EXPECT_EQ(pooled[2], pooled[1]);
}

// The "Why?" panel over seeded battles, won and lost: what it shows, read from
// its labels, adds up row by row to the totals the contest screen showed. It
// keeps the result's buttons from taps while open, and a new result never shows
// the last battle's panel.
TEST_F(BattleScreens, TheWhyPanelAddsUpToTheTotalsTheContestShowed) {
    const std::string why = std::string(kResult) + "/Why";
    const std::string rows = why + "/Panel/Rows/";
    auto number = [&](const std::string& path) {
        const std::string text = Text(path);
        EXPECT_FALSE(text.empty()) << path;
        return text.empty() ? -1 : std::stoi(text);
    };
    bool sawWin = false, sawLoss = false;
    for (int battle = 0; battle < 4; ++battle) {
        engine::Random::Engine().Seed(1000 + static_cast<uint64_t>(battle));
        // Bare in one battle out of two: the opponent's outfit then outscores the player's.
        EnterBattle(battle % 2 == 1);
        ASSERT_FALSE(HasFailure());
        for (int tap = 0; tap < battle * 3; ++tap) {
            StepContestTo(BattleContest::STAGE_TIMES[0] + 2.0 * tap / 3.0);
            screen->OnClickBtnLove();
        }
        StepContestTo(BattleContest::COMPARE_TIME + 0.1);
        const std::string shown[2] = {Text(std::string(kBattle) + "/TxtScorePlayer"),
                                      Text(std::string(kBattle) + "/TxtScoreRival")};
        const bool win = screen->Contest().IsWin();
        (win ? sawWin : sawLoss) = true;
        StepContestTo(BattleContest::HAND_OVER_TIME + 0.1);
        ASSERT_TRUE(game->Visible(kResult));
        EXPECT_FALSE(game->Visible(why)) << "battle " << battle << ": closed until asked for";
        ASSERT_TRUE(game->Tap(std::string(kResult) + "/BtnWhy")) << game->Error();
        game->Step(BattleWhyPanel::OPEN_SECONDS + 0.5);
        ASSERT_TRUE(game->Visible(why)) << "battle " << battle;
        EXPECT_EQ(Text(why + "/Panel/TxtTitle"),
                  Localization::Str(win ? BattleWhyPanel::TITLE_WIN : BattleWhyPanel::TITLE_LOSE));

        for (int side = 0; side < 2; ++side) {
            const std::string name = side == 0 ? "/Player" : "/Rival";
            int sum = 0;
            for (const char* row : {"Round1", "Round2", "Round3", "Outfit", "Love"})
                sum += number(rows + row + name + "/TxtScore");
            EXPECT_EQ(sum, number(rows + "Total" + name + "/TxtScore")) << "battle " << battle << name;
            EXPECT_EQ(std::to_string(sum), shown[side]) << "battle " << battle << name;
        }
        EXPECT_EQ(Text(rows + "Love/Player/TxtScore"), "+" + std::to_string(battle * 3));
        // Stage 2 is the same cheer on both sides: the panel must show it so.
        EXPECT_EQ(Text(rows + "Round2/Player/TxtKind"), Text(rows + "Round2/Rival/TxtKind"));
        EXPECT_FALSE(Text(rows + "Round2/Player/TxtKind").empty());

        // The panel is in front: a tap meant for the button under it pays nothing.
        game->Tap(std::string(kResult) + "/BtnNoThanks");
        EXPECT_FALSE(WinLoseController::Instance()->IsPaying()) << "battle " << battle;
        // The first result leaves its panel open: the next one must still open closed.
        if (battle > 0) {
            ASSERT_TRUE(game->Tap(why + "/BtnClose")) << game->Error();
            EXPECT_FALSE(game->Visible(why));
        }
        WinLoseController::Instance()->OnClickNothank();
        game->Step(6.0);
        if (auto* board = game->FindAs<PopupLeaderboard>("Main/Popups/PopupLeaderboard"); board->ActiveSelf())
            board->OnClickClose();
        game->Step(2.0);
        CloseInterstitial();
        game->Step(4.0);
        ASSERT_TRUE(game->Visible("Main/Home")) << "battle " << battle;
        // Home may greet the player with a popup (the rating prompt after a loss, the daily reward).
        CloseHomePopups();
    }
    EXPECT_TRUE(sawWin);
    EXPECT_TRUE(sawLoss);
}

}  // namespace
