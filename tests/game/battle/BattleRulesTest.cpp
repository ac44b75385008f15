// The battle's rules on the seeded random source and the contest's own
// timeline: cheers, outfit counts, love taps, the comparison, the reward
// zones, the two result buttons and what a result changes in the profile.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "../GameTestSupport.h"
#include "engine/core/MainThread.h"
#include "engine/core/Random.h"
#include "game/battle/BattleContest.h"
#include "game/battle/BattleReward.h"
#include "game/battle/BattleRules.h"
#include "game/data/UserData.h"
#include "sdk/FirebaseManager.h"
#include "sdk/services/ScriptedServices.h"
#include "sdk/services/Services.h"

namespace {

using BattleRules::Cheers;

// Both ends are inclusive: the tests hold scores against them with GE and LE, and the draws are
// expected to hit each end exactly.
struct Range {
    int min;
    int max;
};
// Expected score bounds for the four drawn kinds. The bands meet without overlapping (40 then 41,
// 60 then 61, 80 then 81), so a score belongs to one kind alone. The outfit cheer has no band and
// falls to {0, 0}; callers here pass drawn kinds.
Range RangeOf(CheerType type) {
    switch (type) {
        case CheerType::Cute:
            return {20, 40};
        case CheerType::Pretty:
            return {41, 60};
        case CheerType::Gorgeous:
            return {61, 80};
        case CheerType::Perfect:
            return {81, 100};
        default:
            return {0, 0};
    }
}

// Leaves out the fourth entry, the outfit cheer, which is the one that may differ between the
// sides. The three indexes are unchecked, so the caller must have asserted the size first.
int SumOfDrawnStages(const std::vector<CheerData>& cheers) {
    return cheers[0].Score + cheers[1].Score + cheers[2].Score;
}

// The opponent gets the player's three draws in reverse: player stages 0, 1, 2 reappear as
// opponent stages 2, 1, 0. The middle stage is therefore equal and the sums match, which leaves
// the outfit cheer and the love taps to decide a contest.
TEST(CheerDraw, StageTwoIsADrawAndTheDrawnStagesSumAlikeOnEverySeed) {
    // Indexed by the numeric value of the cheer kind, so the order checks after the loop depend on
    // Cute, Pretty, Gorgeous and Perfect being 0 to 3.
    std::vector<int> kindsSeen(4, 0);
    for (uint64_t seed = 1; seed <= 300; ++seed) {
        engine::Random random(seed);
        const Cheers cheers = BattleRules::DrawCheers(12, 20, random);
        ASSERT_EQ(cheers.player.size(), 4u);
        ASSERT_EQ(cheers.bot.size(), 4u);
        EXPECT_EQ(cheers.player[1], cheers.bot[1]) << "seed " << seed;
        EXPECT_EQ(cheers.player[0], cheers.bot[2]) << "seed " << seed;
        EXPECT_EQ(cheers.player[2], cheers.bot[0]) << "seed " << seed;
        EXPECT_EQ(SumOfDrawnStages(cheers.player), SumOfDrawnStages(cheers.bot));
        for (int i = 0; i < 3; ++i) {
            const CheerData& cheer = cheers.player[i];
            // An ASSERT rather than an EXPECT, because the kind becomes an index into four
            // counters on the next line.
            ASSERT_NE(cheer.cheerType, CheerType::Custom);
            ++kindsSeen[static_cast<int>(cheer.cheerType)];
            EXPECT_GE(cheer.Score, RangeOf(cheer.cheerType).min);
            EXPECT_LE(cheer.Score, RangeOf(cheer.cheerType).max);
        }
        // 12 items at 4 points each make 48 for the player; 20 items at 2.5 make 50 for the
        // opponent.
        EXPECT_EQ(cheers.player[3], CheerData(CheerType::Custom, 48));
        EXPECT_EQ(cheers.bot[3], CheerData(CheerType::Custom, 50));
    }
    // 900 draws over weights 0.2, 0.4, 0.3, 0.1: every kind comes up, Pretty most.
    for (int kind = 0; kind < 4; ++kind)
        EXPECT_GT(kindsSeen[kind], 40) << "kind " << kind;
    // The expected counts are about 360, 270, 180 and 90, far enough apart for a strict order. The
    // loop's floor of 40 lies well under the rarest of them.
    EXPECT_GT(kindsSeen[1], kindsSeen[2]);
    EXPECT_GT(kindsSeen[2], kindsSeen[0]);
    EXPECT_GT(kindsSeen[0], kindsSeen[3]);
}

TEST(CheerDraw, TheSameSeedDrawsTheSameContest) {
    // Two generators with equal seeds, since drawing from a single one twice would continue its
    // sequence instead of repeating it.
    engine::Random a(77), b(77);
    const Cheers first = BattleRules::DrawCheers(10, 10, a);
    const Cheers second = BattleRules::DrawCheers(10, 10, b);
    EXPECT_EQ(first.player, second.player);
    EXPECT_EQ(first.bot, second.bot);
}

// The player's factor is 4 and the opponent's 2.5, with the fraction dropped after multiplying,
// not per item: 3 opponent items give 7.5 and so 7, where flooring each item first would give 6.
TEST(CheerDraw, TheOutfitCheerIsTheItemCountTimesTheSidesFactorFloored) {
    struct Case {
        int items;
        bool isBot;
        int score;
    };
    // The odd counts on the opponent's side are the ones that show the flooring: 33 gives 82.5 and
    // scores 82, 1 gives 2.5 and scores 2.
    const Case cases[] = {{33, false, 132}, {33, true, 82}, {0, false, 0}, {0, true, 0},
                          {1, true, 2},     {3, true, 7},   {7, false, 28}};
    engine::Random random(1);
    for (const Case& c : cases)
        EXPECT_EQ(BattleRules::GetScoreByCheerType(CheerType::Custom, c.items, c.isBot, random), c.score)
            << c.items << (c.isBot ? " (opponent)" : " (player)");
    // A value that names no known kind scores 0 even with 33 items, so it must not fall through to
    // the outfit formula, which would give 132.
    EXPECT_EQ(BattleRules::GetScoreByCheerType(static_cast<CheerType>(9), 33, false, random), 0);
}

// The widest band holds 21 values, so 2000 draws leave practically no chance of missing an end. An
// off-by-one in the bounds shows up as a wrong low or high.
TEST(CheerDraw, EachDrawnKindReachesBothEndsOfItsRange) {
    for (CheerType type : {CheerType::Cute, CheerType::Pretty, CheerType::Gorgeous, CheerType::Perfect}) {
        engine::Random random(5);
        // Both starting values lie outside every band, so the first score replaces them.
        int low = 1000, high = -1;
        for (int i = 0; i < 2000; ++i) {
            // The side alternates and the item count stays at 33, which shows that neither shifts
            // the band of a drawn kind.
            const int score = BattleRules::GetScoreByCheerType(type, 33, i % 2 == 0, random);
            low = std::min(low, score);
            high = std::max(high, score);
        }
        EXPECT_EQ(low, RangeOf(type).min);
        EXPECT_EQ(high, RangeOf(type).max);
    }
}

// An entry counts when its text ends in two digits whose value is above zero. "Mask00" is an empty
// slot, "Wings10" counts although it ends in 0, and an empty string is skipped.
TEST(DollItemCount, CountsSetLinksWhoseLastTwoDigitsAreAboveZero) {
    struct Case {
        std::vector<std::string> data;
        int count;
    };
    const Case cases[] = {
        {{}, 0},
        {{"Skin/Skin03", "Outfit/Outfit12", "Mask/Mask00"}, 2},
        {{"", "Hair/Hair01", "Shoes/Shoes00", "Wings/Wings10"}, 2},
        {{"Bag/Bag7", "X", ""}, 0},  // fewer than two digits is no item
        {std::vector<std::string>(33, "Skin/Skin99"), 33},
    };
    for (const Case& c : cases)
        EXPECT_EQ(BattleRules::CountTotalItemInDoll(c.data), c.count);
}

// With n names the index runs from 0 to n - 2, so five names give 0 to 3 and two names always give
// 0. One name has no such range and must still give 0. Fifty rounds make a stray last index likely
// to surface.
TEST(OpponentName, NeverTheLastNameUnlessItIsTheOnlyOne) {
    engine::Random random(9);
    for (int i = 0; i < 50; ++i) {
        EXPECT_EQ(BattleRules::PickBotNameIndex(1, random), 0);
        EXPECT_EQ(BattleRules::PickBotNameIndex(2, random), 0);
        const int index = BattleRules::PickBotNameIndex(5, random);
        EXPECT_GE(index, 0);
        EXPECT_LE(index, 3);
    }
}

TEST(CheerLabel, HexColoursReadSixOrEightDigitsWithPrefixesRemoved) {
    struct Case {
        const char* hex;
        engine::Color color;
    };
    // Colours are read as pairs after every "#" and "0x" is taken out, inside the text too:
    // "#d9#0080" becomes d90080, that is 217, 0, 128. A fourth pair is alpha, 80 being 128 / 255;
    // without it alpha is 1. In "abc" the pair ab gives 171 and the lone c counts for nothing.
    const Case cases[] = {
        {"f7811d", {247 / 255.0f, 129 / 255.0f, 29 / 255.0f, 1.0f}},
        {"#008def", {0.0f, 141 / 255.0f, 239 / 255.0f, 1.0f}},
        {"0x7a0eff80", {122 / 255.0f, 14 / 255.0f, 1.0f, 128 / 255.0f}},
        {"#d9#0080", {217 / 255.0f, 0.0f, 128 / 255.0f, 1.0f}},
        {"abc", {171 / 255.0f, 0.0f, 0.0f, 1.0f}},  // short: missing channels are 0
    };
    for (const Case& c : cases) {
        const engine::Color got = BattleRules::HexToColor(c.hex);
        EXPECT_FLOAT_EQ(got.r, c.color.r) << c.hex;
        EXPECT_FLOAT_EQ(got.g, c.color.g) << c.hex;
        EXPECT_FLOAT_EQ(got.b, c.color.b) << c.hex;
        EXPECT_FLOAT_EQ(got.a, c.color.a) << c.hex;
    }
}

// ---- the contest's timeline

class ContestTest : public ::testing::Test {
protected:
    // Each notice of the contest becomes one word in the log, so a test can compare a whole
    // timeline, order included, with a list of strings. The handlers stay set when a test starts
    // the contest again, and the log is not cleared then.
    void SetUp() override {
        contest.onStage = [this](int stage) { log.push_back("stage" + std::to_string(stage)); };
        contest.onLand = [this](int stage) { log.push_back("land" + std::to_string(stage)); };
        contest.onCompare = [this](bool win) { log.push_back(win ? "win" : "lose"); };
        contest.onHandOver = [this] { log.push_back("handover"); };
    }
    // Frames of 1/60 s up to `seconds` after the start.
    void RunTo(double seconds) {
        // The small tolerance absorbs the rounding of many added 1/60 s frames; without it a sum
        // just short of the target would run one frame too many. The IsRunning check ends the loop
        // when the contest finishes before the target time. A target already passed runs no frame.
        while (contest.IsRunning() && contest.Elapsed() + 1e-4 < seconds)
            contest.Advance(1.0f / 60.0f);
    }
    // Adds every stage, the outfit cheer included, unlike SumOfDrawnStages.
    int StagesSum(const std::vector<CheerData>& cheers) const {
        int sum = 0;
        for (const CheerData& cheer : cheers)
            sum += cheer.Score;
        return sum;
    }

    BattleContest contest;
    std::vector<std::string> log;
    // A fixed seed makes each test repeatable. A second Start with this generator goes on in its
    // sequence and draws other cheers.
    engine::Random random{42};
};

// The checks sit just before and at each border: stage 0 has begun but not scored at 1.45 s and
// scores at 1.5 s; taps are open at 8.9 s and closed at 9.0 s, the comparison; the hand-over has
// come by 11.0 s.
TEST_F(ContestTest, StagesLandHalfASecondAfterTheyBeginAndTheResultFollowsTwoSecondsAfterTheComparison) {
    contest.Start(10, 10, random);
    const Cheers& cheers = contest.Cheers();
    RunTo(1.45f);
    EXPECT_EQ(log, (std::vector<std::string>{"stage0"}));
    EXPECT_EQ(contest.PlayerScore(), 0);
    RunTo(1.5f);
    EXPECT_EQ(contest.PlayerScore(), cheers.player[0].Score);
    EXPECT_EQ(contest.BotScore(), cheers.bot[0].Score);
    RunTo(8.9f);
    EXPECT_TRUE(contest.CanLove());
    RunTo(9.0f);
    EXPECT_FALSE(contest.CanLove());
    RunTo(11.0f);
    // Ten items on each side give 40 against 25 on top of equal drawn stages, hence the "win".
    EXPECT_EQ(log, (std::vector<std::string>{"stage0", "land0", "stage1", "land1", "stage2", "land2",
                                             "stage3", "land3", "win", "handover"}));
    EXPECT_FALSE(contest.IsRunning());
    EXPECT_EQ(contest.PlayerScore(), StagesSum(cheers.player));
    EXPECT_EQ(contest.BotScore(), StagesSum(cheers.bot));
}

// A single 20 s step passes the whole timeline. It must still raise all ten notices, four pairs of
// stage and land, the comparison and the hand-over, because a stalled frame would otherwise leave
// the battle without a result.
TEST_F(ContestTest, OneLongFrameRaisesEveryDueNoticeInOrder) {
    contest.Start(3, 3, random);
    contest.Advance(20.0f);
    EXPECT_EQ(log.size(), 10u);
    EXPECT_EQ(log.back(), "handover");
}

// With n items each, the player has 4n against 2.5n floored, for 17 items 68 against 42, so the
// outfit cheer can never put the player behind. At n = 0 the totals are equal, and a tie counts as
// a win.
TEST_F(ContestTest, WithoutTapsEqualOutfitsAlwaysWinAndTiesWin) {
    for (int items : {0, 1, 17, 33}) {
        for (uint64_t seed = 1; seed <= 40; ++seed) {
            engine::Random draw(seed);
            contest.Start(items, items, draw);
            contest.Advance(12.0f);
            EXPECT_TRUE(contest.IsWin()) << items << " items, seed " << seed;
        }
    }
    // Bare dolls: both outfit cheers are 0, so the totals are equal and the player wins.
    engine::Random draw(3);
    // The log holds the notices of all the contests played above as well, so the checks that
    // follow look at its last two entries.
    contest.Start(0, 0, draw);
    contest.Advance(12.0f);
    EXPECT_EQ(contest.PlayerScore(), contest.BotScore());
    EXPECT_EQ(log.back(), "handover");
    EXPECT_EQ(log[log.size() - 2], "win");
}

TEST_F(ContestTest, TapsCountAtOnceFromTheStartAndNotAfterTheComparison) {
    // The opponent wears 33 items, the player 0: 82 to overcome.
    contest.Start(0, 33, random);
    // No time has passed yet, so the five points must come from the taps alone.
    for (int i = 0; i < 5; ++i)
        EXPECT_TRUE(contest.TapLove());
    EXPECT_EQ(contest.PlayerScore(), 5) << "taps before stage 1 show at once";
    RunTo(8.9);
    // By 8.9 s all four stages have landed and the drawn ones cancel out. The 5 early taps and
    // these 78 make 83 against the opponent's 82, a lead of one, so a single lost tap would fail
    // the check.
    for (int i = 0; i < 78; ++i)
        contest.TapLove();
    EXPECT_EQ(contest.PlayerScore(), contest.BotScore() + 1);
    RunTo(9.0f);
    EXPECT_EQ(log.back(), "win");
    // Kept to show that refused taps leave the score alone, both between the comparison and the
    // hand-over and after the contest has ended.
    const int final = contest.PlayerScore();
    EXPECT_FALSE(contest.TapLove());
    RunTo(11.0f);
    EXPECT_FALSE(contest.TapLove());
    EXPECT_EQ(contest.PlayerScore(), final);
}

TEST_F(ContestTest, AFewerDressedPlayerWithoutTapsLoses) {
    contest.Start(10, 33, random);  // 40 against 82
    contest.Advance(12.0f);
    EXPECT_FALSE(contest.IsWin());
    // The drawn stages are equal, so the gap is that of the outfits alone: 82 - 40 = 42.
    EXPECT_EQ(contest.BotScore() - contest.PlayerScore(), 42);
}

// The verdict takes the totals apart: whatever the seed, the outfits and when
// the taps come, its parts add up to the totals compared, and a tap after the
// comparison is in neither. One contest object plays every seed, as the
// battle screen's does.
TEST_F(ContestTest, TheVerdictAddsUpToTheComparedTotalsOnEverySeed) {
    // Counted to make sure that the seeds reach both outcomes; a run of wins alone would leave the
    // losing verdict untested.
    int wins = 0;
    for (uint64_t seed = 1; seed <= 300; ++seed) {
        engine::Random draw(seed);
        // The two multipliers walk each side through 0 to 33 items at different paces. Seed 1
        // gives 7 against 13 items, 28 against 32 points, and its single tap makes 29: a loss.
        const int playerItems = static_cast<int>(seed * 7 % 34);
        const int botItems = static_cast<int>(seed * 13 % 34);
        contest.Start(playerItems, botItems, draw);
        // Every fifth seed plays without taps; the others make up to 22.
        const int taps = static_cast<int>(seed % 5 == 0 ? 0 : seed % 23);
        int counted = 0;
        // The first tap comes at the start and the last at the hand-over, so three taps fall at
        // the start, halfway and at the end. The max keeps a single tap from dividing by zero.
        for (int i = 0; i < taps; ++i) {
            // Spread over the whole timeline, the comparison and the hand-over included.
            RunTo(BattleContest::HAND_OVER_TIME * i / std::max(taps - 1, 1));
            // Only taps the contest accepted are counted; those after the comparison return false
            // and must be missing from the verdict too.
            counted += contest.TapLove() ? 1 : 0;
        }
        // Finishes the contests that made no tap or a single one, which have not run yet.
        RunTo(BattleContest::HAND_OVER_TIME);
        ASSERT_FALSE(contest.IsRunning()) << "seed " << seed;

        const BattleVerdict verdict = contest.Verdict();
        // Total adds up the verdict's own parts, while PlayerScore is what the contest kept as it
        // ran. Comparing them catches a point that is in one and not in the other.
        EXPECT_EQ(verdict.player.Total(), contest.PlayerScore()) << "seed " << seed;
        EXPECT_EQ(verdict.bot.Total(), contest.BotScore()) << "seed " << seed;
        EXPECT_EQ(verdict.isWin, contest.IsWin()) << "seed " << seed;
        EXPECT_EQ(verdict.player.loveTaps, counted) << "seed " << seed;
        EXPECT_EQ(verdict.bot.loveTaps, 0) << "seed " << seed;
        EXPECT_EQ(verdict.player.stages, contest.Cheers().player) << "seed " << seed;
        EXPECT_EQ(verdict.bot.stages, contest.Cheers().bot) << "seed " << seed;
        EXPECT_EQ(verdict.player.itemCount, playerItems) << "seed " << seed;
        EXPECT_EQ(verdict.bot.itemCount, botItems) << "seed " << seed;
        wins += verdict.isWin ? 1 : 0;
    }
    EXPECT_GT(wins, 0);
    EXPECT_LT(wins, 300) << "the seeds must reach losses too";
}

TEST(RewardZones, TheMultiplierAtAndAroundTheZoneEdges) {
    struct Case {
        float x;
        int multiplier;
    };
    // The zones mirror around 0, and an edge belongs to the outer zone: 64.9 still gives 5 while
    // 65 gives 4, and 191.9 gives 4 while 192 gives 3. Past 192 the multiplier stays 3.
    const Case cases[] = {{0, 5},       {64.9f, 5}, {-64.9f, 5}, {65, 4},  {-65, 4}, {191.9f, 4},
                          {-191.9f, 4}, {192, 3},   {-192, 3},   {290, 3}, {-290, 3}};
    for (const Case& c : cases)
        EXPECT_EQ(BattleRules::RewardMultiplier(c.x), c.multiplier) << "x " << c.x;
}

// ---- the result: buttons, pay-outs, counters

class BattleResultTest : public gametest::GameTest {
protected:
    // The scripted services must be in place before FirebaseManager is initialised, and its reset
    // comes first so that Init starts anew. Draining the main thread then lets anything queued
    // during the start run before the test's own events.
    void SetUp() override {
        GameTest::SetUp();
        auto analytics = std::make_unique<NimbrelSDK::ScriptedAnalyticsService>();
        // The raw pointer is taken before the move, since the unique_ptr is empty afterwards.
        // Services owns the object from then on, so this pointer must not be used after the reset
        // in TearDown.
        events = analytics.get();
        NimbrelSDK::Services::SetAnalytics(std::move(analytics));
        auto attribution = std::make_unique<NimbrelSDK::ScriptedAttributionService>();
        af = attribution.get();
        NimbrelSDK::Services::SetAttribution(std::move(attribution));
        NimbrelSDK::FirebaseManager::ResetForTesting();
        NimbrelSDK::FirebaseManager::Instance()->Init();
        engine::MainThread::Drain();
        user = UserData::Instance();
        reward.onPay = [this](int amount, bool fromAd) { pays.push_back({amount, fromAd}); };
    }
    void TearDown() override {
        NimbrelSDK::Services::Reset();
        GameTest::TearDown();
    }
    // An advertisement that answers when the test says so.
    BattleReward::ShowRewarded HeldAd() {
        // Stores the answer instead of giving it, so that a test can act while the advertisement
        // is open and then call pendingAd with true for watched or false for failed. A new request
        // overwrites the stored answer.
        return [this](std::function<void(bool)> answer) {
            ++adRequests;
            pendingAd = std::move(answer);
        };
    }
    std::vector<std::string> AfNames() const {
        std::vector<std::string> names;
        for (const auto& e : af->events)
            names.push_back(e.name);
        return names;
    }
    bool Has(const std::string& name) const {
        const auto names = events->EventNames();
        return std::find(names.begin(), names.end(), name) != names.end();
    }

    struct Pay {
        int amount;
        bool fromAd;
        // Lets EXPECT_EQ compare single payments and whole vectors of them.
        bool operator==(const Pay&) const = default;
    };
    NimbrelSDK::ScriptedAnalyticsService* events = nullptr;
    NimbrelSDK::ScriptedAttributionService* af = nullptr;
    UserData* user = nullptr;
    BattleReward reward;
    std::vector<Pay> pays;
    // Empty until a HeldAd request has run; calling it before that throws std::bad_function_call.
    std::function<void(bool)> pendingAd;
    int adRequests = 0;
};

// A win is worth 100 and a loss 50. The advertisement multiplies that by the pointer's zone, so a
// loss at 10 pays 50 * 5 = 250, while no-thanks pays the plain base wherever the pointer is.
TEST_F(BattleResultTest, PayOutsForAWinAndALossWithAndWithoutTheAdvertisement) {
    struct Case {
        bool isWin;
        bool watch;
        float pointerX;
        int paid;
    };
    const Case cases[] = {{true, true, 0, 500},    {true, true, 65, 400},  {true, true, -200, 300},
                          {true, false, 0, 100},   {false, true, 10, 250}, {false, true, -100, 200},
                          {false, true, 192, 150}, {false, false, 250, 50}};
    for (const Case& c : cases) {
        pays.clear();
        // One object serves every case, so Init has to free the buttons and set the pointer
        // swinging again.
        reward.Init(c.isWin);
        reward.UpdatePointer(c.pointerX);
        if (c.watch) {
            ASSERT_TRUE(reward.OnClickReward(HeldAd()));
            // The payment comes with this answer and not with the click, which has only asked for
            // the advertisement.
            pendingAd(true);
        } else {
            ASSERT_TRUE(reward.OnClickNothank());
        }
        ASSERT_EQ(pays.size(), 1u);
        EXPECT_EQ(pays[0], (Pay{c.paid, c.watch})) << (c.isWin ? "win" : "loss") << " at x " << c.pointerX;
        EXPECT_FALSE(reward.IsSpin());
        // Once stopped, the pointer moving on changes nothing.
        reward.UpdatePointer(0);
        // For a win stopped at 65 this stays 100 * 4 = 400, although the pointer moved back to 0
        // would give 500. After no-thanks it still shows the multiplied amount, even though only
        // the base was paid.
        EXPECT_EQ(reward.RewardGem(),
                  BattleRules::BaseGem(c.isWin) * BattleRules::RewardMultiplier(c.pointerX));
    }
}

// While a request is open both buttons refuse, which keeps one result from being paid twice. A
// failed answer pays nothing and reopens both; a payment closes them until the next Init.
TEST_F(BattleResultTest, ButtonsAreSingleUseAndAFailedAdvertisementGivesBothBack) {
    reward.Init(true);
    reward.UpdatePointer(100);
    ASSERT_TRUE(reward.OnClickReward(HeldAd()));
    EXPECT_FALSE(reward.OnClickNothank()) << "no-thanks while the advertisement is requested";
    EXPECT_FALSE(reward.OnClickReward(HeldAd()));
    EXPECT_EQ(adRequests, 1);
    pendingAd(false);
    EXPECT_TRUE(pays.empty());
    EXPECT_TRUE(reward.IsSpin()) << "the swing never stopped";
    reward.UpdatePointer(0);
    // The pointer stood at 100, zone 4, when the button was pressed. Reaching 500 at 0 proves that
    // it is followed again after the failure.
    EXPECT_EQ(reward.RewardGem(), 500);

    ASSERT_TRUE(reward.OnClickNothank());
    EXPECT_EQ(pays, (std::vector<Pay>{{100, false}}));
    EXPECT_FALSE(reward.OnClickNothank());
    EXPECT_FALSE(reward.OnClickReward(HeldAd()));
    EXPECT_EQ(adRequests, 1);
    EXPECT_TRUE(Has("ev_btn_no_thanks"));
    EXPECT_FALSE(Has("ev_ads_diamond_multiply"));
}

TEST_F(BattleResultTest, AnAdvertisementAnswerForAnEarlierBattleIsDropped) {
    reward.Init(false);
    ASSERT_TRUE(reward.OnClickReward(HeldAd()));
    // Copied because the next HeldAd request replaces pendingAd.
    auto late = pendingAd;
    // Starting a new battle cuts off the answer still owed to the old one; otherwise that late
    // answer would pay the new battle's reward and use up its buttons.
    reward.Init(true);
    late(true);
    EXPECT_TRUE(pays.empty());
    EXPECT_FALSE(reward.IsClickedBtn());
    {
        // The inner scope destroys the rules while their advertisement is still open, so the
        // answer called below reaches an object that no longer exists and must notice it.
        BattleReward gone;
        gone.onPay = [this](int amount, bool fromAd) { pays.push_back({amount, fromAd}); };
        gone.Init(true);
        gone.OnClickReward(HeldAd());
    }
    pendingAd(true);  // the rules are gone: nothing to pay, nothing breaks
    EXPECT_TRUE(pays.empty());
}

TEST_F(BattleResultTest, TheCompletedLevelEventStopsAfterTheTwentiethWhileTrackingGoesOn) {
    // Starting at 19, the first result is the twentieth and sends the last completed_level event
    // to attribution. The second makes 21 and sends none there, while analytics receives its own
    // event for both.
    user->SetSaveDressUpCount(19);
    RecordBattleResult(true);
    RecordBattleResult(false);
    EXPECT_EQ(user->SaveDressUpCount(), 21);
    EXPECT_EQ(AfNames(), (std::vector<std::string>{"completed_level_20"}));
    EXPECT_TRUE(Has("ev_complete_level_20"));
    EXPECT_TRUE(Has("ev_complete_level_21"));
}

TEST_F(BattleResultTest, CountersAndEventsOfAWinAndALoss) {
    // Four earlier wins make this the fifth, so win_level_5 follows the number of wins while
    // ev_complete_level counts results of either kind, 1 and then 2. The list is compared whole,
    // which also fixes the order of sending.
    user->SetNumWin(4);
    RecordBattleResult(true);
    EXPECT_EQ(user->NumWin(), 5);
    EXPECT_EQ(user->NumLose(), 0);
    RecordBattleResult(false);
    EXPECT_EQ(user->NumWin(), 5);
    EXPECT_EQ(user->NumLose(), 1);
    EXPECT_EQ(events->EventNames(),
              (std::vector<std::string>{"ev_complete_level_1", "win_level_5", "ev_battle_mode_win",
                                        "ev_complete_level_2", "ev_battle_mode_lose"}));
}

TEST_F(BattleResultTest, ResultsAdvanceTaskThreeAlwaysAndTaskFiveOnAWinOnlyFromZero) {
    struct Case {
        bool isWin;
        int task3Before;
        int task5Before;
        int task3After;
        int task5After;
        int unclaimedAdded;
    };
    // A battle task moves from 0 to 1 and no further, and each such step adds one unclaimed
    // reward. A win with both at 0 adds 2; a win with task 3 already at 1 adds 1, for task 5; a
    // loss never touches task 5.
    const Case cases[] = {{true, 0, 0, 1, 1, 2},
                          {false, 0, 0, 1, 0, 1},
                          {true, 1, 0, 1, 1, 1},
                          {true, 1, 1, 1, 1, 0},
                          {false, 1, 0, 1, 0, 0}};
    for (const Case& c : cases) {
        user->SaveItemTaskProgress({{1, 0}, {3, c.task3Before}, {5, c.task5Before}}, {0, 0, 0});
        user->SetUnClaimTaskLeft(0);
        RecordBattleResult(c.isWin);
        const TaskProgress tasks = user->LoadItemTaskProgress();
        ASSERT_EQ(tasks.size(), 3u);
        // Task 1 is listed as a bystander: a battle result must leave other tasks as they are.
        EXPECT_EQ(tasks[0].second, 0);
        EXPECT_EQ(tasks[1].second, c.task3After);
        EXPECT_EQ(tasks[2].second, c.task5After);
        EXPECT_EQ(user->UnClaimTaskLeft(), c.unclaimedAdded);
    }
    // A day without the battle tasks: nothing to advance, nothing stored.
    user->SaveItemTaskProgress({{0, 0}, {2, 0}}, {0, 0});
    user->SetUnClaimTaskLeft(0);
    RecordBattleResult(true);
    EXPECT_EQ(user->UnClaimTaskLeft(), 0);
    // Advancing must look the tasks up by id and tolerate their absence, adding no entry of its
    // own.
    EXPECT_EQ(user->LoadItemTaskProgress(), (TaskProgress{{0, 0}, {2, 0}}));
}

}  // namespace
