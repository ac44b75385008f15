// The ranking's windows on a small board and on the shipped one, the climb's
// target, the milestone ranks and the one-time top-rank events.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "../GameTestSupport.h"
#include "engine/core/MainThread.h"
#include "game/data/UserData.h"
#include "game/progression/LeaderboardRules.h"
#include "sdk/FirebaseManager.h"
#include "sdk/services/ScriptedServices.h"
#include "sdk/services/Services.h"

namespace {

using namespace LeaderboardRules;

// 999 rivals with 10, 20, ... 9990 hearts, weakest first, as the data file is ordered.
std::vector<UserLeaderBoardData> Board() {
    std::vector<UserLeaderBoardData> list;
    // Row 0 is rank 999 with 10 hearts and row 998 is rank 1 with 9990, so rank and position run
    // in opposite directions.
    for (int i = 0; i < 999; ++i)
        list.push_back({999 - i, i % 7, "Rival" + std::to_string(i), 10 * (i + 1)});
    return list;
}

// Rank and hearts are left at 0, as BuildWindow gets the hearts separately and works out the rank.
// Name and avatar must come through unchanged.
UserLeaderBoardData Me(const std::string& name = "Mia") {
    return {0, 3, name, 0};
}

// Ascending rows with consecutive ranks, the player's marked row holding the given hearts.
void ExpectWellFormed(const LeaderboardWindow& window, int hearts) {
    // A fatal failure here leaves only this helper; the calling test goes on.
    ASSERT_GE(window.playerIndex, 0);
    // Starts at 1, so a window holding only the player passes. Equal hearts are allowed between
    // neighbours, but ranks must fall by exactly one.
    for (size_t i = 1; i < window.rows.size(); ++i) {
        EXPECT_EQ(window.rows[i].userRank, window.rows[i - 1].userRank - 1) << "row " << i;
        EXPECT_GE(window.rows[i].numHeart, window.rows[i - 1].numHeart) << "row " << i;
    }
    int players = 0;
    // Counting the marked rows catches a second row taken for the player, which Player() alone
    // would not show.
    for (const auto& row : window.rows)
        players += row.isPlayer ? 1 : 0;
    EXPECT_EQ(players, 1);
    EXPECT_TRUE(window.Player().isPlayer);
    EXPECT_EQ(window.Player().numHeart, hearts);
}

TEST(LeaderboardWindow, NineRowsAroundThePlayerAtTheBottomTiesAndTheTopOfTheBoard) {
    struct Case {
        const char* what;
        int hearts;
        int playerRank;
        int rows;
        int below;
        int topRank;
    };
    // The rank is 1000 minus the rivals with no more hearts than the player: 30 hearts equals or
    // beats 10, 20 and 30, which gives 997. At most four rows lie below. Rows missing at the
    // bottom are made up above, so 15 hearts shows one below and seven above, up to rank 992. Near
    // the leader nothing makes up for them: 9985 hearts gives four below, the player and one
    // above, six rows in all.
    const Case cases[] = {
        {"no hearts", 0, 1000, 9, 0, 992},
        {"one weaker rival", 15, 999, 9, 1, 992},
        {"a tie ranks above the rival", 30, 997, 9, 3, 992},
        {"mid-board", 5004, 500, 9, 4, 496},
        {"three ranks below the leader", 9965, 4, 8, 4, 1},
        {"just below the leader", 9985, 2, 6, 4, 1},
        {"level with the leader", 9990, 1, 5, 4, 1},
        {"past the leader", 50000, 1, 5, 4, 1},
    };
    const auto board = Board();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const LeaderboardWindow window = BuildWindow(board, c.hearts, 9, Me());
        ExpectWellFormed(window, c.hearts);
        EXPECT_EQ(window.Player().userRank, c.playerRank);
        EXPECT_EQ(window.Player().userName, "Mia");
        EXPECT_EQ(window.Player().userAvatar, 3);
        EXPECT_EQ(static_cast<int>(window.rows.size()), c.rows);
        // Rows run from weakest to strongest, so the player's index is also the number of rows
        // below.
        EXPECT_EQ(window.playerIndex, c.below);
        EXPECT_EQ(window.rows.back().userRank, c.topRank);
    }
}

using ShippedBoardTest = gametest::GameTest;

TEST_F(ShippedBoardTest, ANewPlayerStartsAtRankOneThousandUnderTheEightWeakest) {
    auto doc = engine::RunContext::Current().resources->LoadJson(DATA_FILE);
    ASSERT_TRUE(doc);
    const auto board = ReadLeaderboard(*doc);
    ASSERT_EQ(board.size(), 999u);
    // The window is built from the rows in file order, so a row out of place would break the ranks
    // and hearts around the player.
    for (size_t i = 1; i < board.size(); ++i)
        ASSERT_GE(board[i].numHeart, board[i - 1].numHeart) << "the board is ascending";
    const LeaderboardWindow window = BuildWindow(board, 0, 9, Me());
    ExpectWellFormed(window, 0);
    EXPECT_EQ(window.playerIndex, 0);
    // Row 0 is the player, so the row above is the weakest rival, the first one in the file.
    EXPECT_EQ(window.rows[1].userRank, 999);
    EXPECT_EQ(window.rows[1].userName, board[0].userName);
    EXPECT_EQ(window.rows.back().userRank, 992);
}

TEST(LeaderboardWindow, TheAfterBattleFormExtendsThePreviousWindowUpToTheLeader) {
    const auto board = Board();
    LeaderboardWindow window = BuildWindow(board, 0, 9, Me());
    // The 18 is the total number of rows, not the number to add: the player and 17 rivals end at
    // rank 1000 - 17 = 983.
    ExtendWindow(window, board, 18);
    ExpectWellFormed(window, 0);
    EXPECT_EQ(window.rows.size(), 18u);
    EXPECT_EQ(window.rows.back().userRank, 983);
    EXPECT_EQ(window.lastIndexInsert, 17);

    // At rank 11 only ten rows lie above the player: the window stops at the leader.
    LeaderboardWindow nearTop = BuildWindow(board, 9895, 9, Me());
    // 9895 hearts passes 989 rivals, so the nine rows cover ranks 15 to 7.
    ASSERT_EQ(nearTop.rows.size(), 9u);
    ExtendWindow(nearTop, board, 18);
    ExpectWellFormed(nearTop, 9895);
    // Only ranks 6 to 1 are left to add, so 9 + 6 = 15 rows instead of 18.
    EXPECT_EQ(nearTop.rows.size(), 15u);
    EXPECT_EQ(nearTop.rows.back().userRank, 1);
    EXPECT_EQ(nearTop.rows.back().userName, "Rival998");
}

TEST(LeaderboardWindow, ARivalWithThePlayersNameIsNotThePlayer) {
    auto board = Board();
    board[2].userName = "Mia";  // 30 hearts, just above a player with 25
    board[1].userName = "";
    for (const std::string& name : {std::string("Mia"), std::string("")}) {
        SCOPED_TRACE("name '" + name + "'");
        const LeaderboardWindow window = BuildWindow(board, 25, 9, Me(name));
        ExpectWellFormed(window, 25);
        // With 25 hearts the rivals at 10 and 20 lie below. From the top that is 9 - 1 - 2 = 6.
        EXPECT_EQ(window.playerIndex, 2);
        EXPECT_EQ(window.PlayerPositionFromTop(), 6);
        EXPECT_EQ(window.Player().userRank, 998);
        // This is the rival at 30 hearts, who shares the player's name in the first round. The
        // rival with the empty name sits at row 1, where the count of marked rows would catch a
        // wrong match in the second.
        EXPECT_FALSE(window.rows[3].isPlayer);
        EXPECT_EQ(window.rows[3].numHeart, 30);
    }
}

TEST(LeaderboardWindow, AnEmptyOrBrokenDataFileLeavesThePlayerAloneAtRankOneThousand) {
    // The four texts lack the list, are no object, hold a number for the list, and hold entries
    // that are no objects. Each must read as an empty board without throwing.
    for (const char* text : {"{}", "[]", R"({"ListData": 3})", R"({"ListData": [7, "x"]})"}) {
        const auto board = ReadLeaderboard(nlohmann::json::parse(text));
        EXPECT_TRUE(board.empty()) << text;
        const LeaderboardWindow window = BuildWindow(board, 400, 9, Me());
        ASSERT_EQ(window.rows.size(), 1u);
        // Even 400 hearts leaves the rank at 1000, because it improves only by passing rivals.
        EXPECT_EQ(window.Player().userRank, 1000);
    }
    const auto partial =
        ReadLeaderboard(nlohmann::json::parse(R"({"ListData": [{"userName": "A", "numHeart": 9}]})"));
    ASSERT_EQ(partial.size(), 1u);
    // Fields absent from the row read as 0. The outer parentheses keep the commas in the braces
    // from splitting the macro's arguments.
    EXPECT_EQ(partial[0], (UserLeaderBoardData{0, 0, "A", 9}));
}

TEST(LeaderboardClimb, TheTargetIsJustBelowTheFirstRowWithMoreHearts) {
    // Top first: 500, 400, 300, the player (old 200), 100.
    const std::vector<int> hearts = {500, 400, 300, 200, 100};
    struct Case {
        int heart;
        int target;
    };
    // Positions count from the top and the player starts at 3. With 299 hearts the row of 300
    // still blocks the way; with 300 the tie is enough to pass it, which gives 2. Reaching 500 or
    // more gives 0.
    const Case cases[] = {{250, 3}, {299, 3}, {300, 2}, {450, 1}, {500, 0}, {9999, 0}};
    for (const Case& c : cases)
        EXPECT_EQ(FindRightIndex(hearts, 3, c.heart), c.target) << c.heart << " hearts";
    // The player already on top has nowhere to climb.
    EXPECT_EQ(FindRightIndex({200, 100}, 0, 250), 0);
}

TEST(LeaderboardMilestones, RanksFromTheStoredRank) {
    struct Case {
        int stored;
        int start;
        std::vector<int> milestones;
    };
    // The start is the next step above the stored rank, so 537 gives 550 and 550 gives 600, while
    // 1000 stays 1000. Steps are 50 down to rank 100, then 10 down to rank 10, then 1. That is why
    // 120 starts at 150 and goes on to 100, 90, 80. The list keeps its length even when it runs
    // past rank 1.
    const Case cases[] = {
        {1000, 1000, {950, 900, 850, 800, 750}},
        {999, 1000, {950, 900, 850, 800, 750}},
        {537, 550, {500, 450, 400, 350, 300}},
        {550, 600, {550, 500, 450, 400, 350}},
        {120, 150, {100, 90, 80, 70, 60}},
        {12, 20, {10, 9, 8, 7, 6}},
        {1, 2, {1, 0, -1, -2, -3}},
    };
    for (const Case& c : cases) {
        MilestoneTrack track;
        track.Init(c.stored, 5);
        EXPECT_EQ(track.Start(), c.start) << "from " << c.stored;
        EXPECT_EQ(track.Milestones(), c.milestones) << "from " << c.stored;
    }
}

TEST(LeaderboardMilestones, OneMilestoneAtMostAClimbAndANewTrackAfterTheLast) {
    MilestoneTrack track;
    track.Init(1000, 3);  // 950, 900, 850
    EXPECT_FLOAT_EQ(track.Fill(1000), 0.0f);
    // 925 is 75 of the 150 ranks between the start at 1000 and the last milestone at 850.
    EXPECT_FLOAT_EQ(track.Fill(925), 0.5f);
    EXPECT_FALSE(track.Reach(960));
    // Rank 870 is past both 950 and 900, but one call returns only the next one due.
    EXPECT_EQ(track.Reach(870), 950);
    EXPECT_EQ(track.Reach(870), 900) << "the second waits for the next run";
    EXPECT_FALSE(track.Reach(870));
    // This was the last milestone, so the track is rebuilt from 840: it starts at 850, and 800
    // comes first.
    EXPECT_EQ(track.Reach(840), 850);
    EXPECT_EQ(track.NextIndex(), 0);
    EXPECT_EQ(track.Milestones(), (std::vector<int>{800, 750, 700})) << "rebuilt from the rank reached";

    // A stored rank that is a milestone pays it on the first run.
    track.Init(550, 3);
    // It works because Init(550) starts at 600, which makes 550 the first milestone instead of the
    // start.
    EXPECT_EQ(track.Reach(550), 550);
    // Near the top the milestones below 1 are never reached.
    track.Init(1, 3);
    EXPECT_EQ(track.Reach(1), 1);
    EXPECT_FALSE(track.Reach(1));
}

class TopEventTest : public gametest::GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        auto analytics = std::make_unique<NimbrelSDK::ScriptedAnalyticsService>();
        // The plain pointer is taken before ownership moves to Services. It is good until
        // Services::Reset() in TearDown.
        events = analytics.get();
        NimbrelSDK::Services::SetAnalytics(std::move(analytics));
        // The manager is reset and started only after the scripted service is in place, so it
        // can't carry on with state from an earlier test. Drain() then runs what is queued for the
        // main thread before a test begins.
        NimbrelSDK::FirebaseManager::ResetForTesting();
        NimbrelSDK::FirebaseManager::Instance()->Init();
        engine::MainThread::Drain();
    }
    void TearDown() override {
        NimbrelSDK::Services::Reset();
        GameTest::TearDown();
    }
    NimbrelSDK::ScriptedAnalyticsService* events = nullptr;
};

TEST_F(TopEventTest, EachTopRankEventIsSentOnceAndOneAClimb) {
    struct Step {
        int rank;
        const char* sent;
    };
    // Rank 50 meets the limits 950, 900, 500 and 100. The first was already sent, so three calls
    // send the others one by one and the fourth has nothing left. Rank 1 sends nothing, as the
    // event for 10 went out at rank 3.
    const Step steps[] = {{999, ""},
                          {940, "ev_leaderboard_top_950"},
                          {940, ""},
                          {50, "ev_leaderboard_top_900"},
                          {50, "ev_leaderboard_top_500"},
                          {50, "ev_leaderboard_top_100"},
                          {50, ""},
                          {3, "ev_leaderboard_top_10"},
                          {1, ""}};
    for (const Step& step : steps)
        EXPECT_EQ(SendReachTopEvent(step.rank), step.sent) << "rank " << step.rank;
    // The service must have seen exactly these five, in this order, so the calls that returned an
    // empty name sent nothing.
    EXPECT_EQ(events->EventNames(),
              (std::vector<std::string>{"ev_leaderboard_top_950", "ev_leaderboard_top_900",
                                        "ev_leaderboard_top_500", "ev_leaderboard_top_100",
                                        "ev_leaderboard_top_10"}));
    // Sending the top 10 event also sets its flag in UserData.
    EXPECT_TRUE(UserData::Instance()->IsLogEventTop10());
}

}  // namespace
