/*
 * Exercises the shared helpers behind the game's data layer: random draws, weighted picks,
 * singletons, event channels, delayed calls, small formulas, audio fades and the touch blocker.
 * The draw tests that loop pass in a generator with a fixed seed, so a failing round comes up
 * again on the next run. Timed behaviour is stepped by hand, through Pump for delayed calls and
 * Miku::Advance for fades, with delays chosen just before and just after the moment of interest.
 * The fade tests have their own fixture because the audio system must be up before a source plays
 * and closed again before the base fixture goes.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <set>

#include "../GameTestSupport.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/AudioSystem.h"
#include "engine/core/Random.h"
#include "engine/resources/Prefab.h"
#include "engine/ui/Image.h"
#include "game/data/EventManager.h"
#include "game/data/Slave.h"
#include "game/data/UserData.h"
#include "game/data/WaifuHelper.h"

namespace {

class SharedUtilitiesTest : public gametest::GameTest {};

// One draw request. The candidates run from start up to, but not including, start + maxQuantity,
// less those in exclude: {0, 6, 4, {1, 3}, true} leaves 0, 2, 4 and 5, so taking 4 uses up the
// whole range.
struct DrawCase {
    int start, maxQuantity, take;
    std::vector<int> exclude;
    bool sorted;
};

TEST_F(SharedUtilitiesTest, NoDuplicateDrawGivesDistinctCandidatesInTheAskedOrder) {
    const DrawCase cases[] = {
        {0, 5, 3, {}, false},    {0, 5, 3, {}, true}, {10, 4, 4, {}, true},
        {0, 6, 4, {1, 3}, true}, {0, 5, 0, {}, true}, {0, 5, -2, {}, false},
    };
    engine::Random random(7);
    for (const DrawCase& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.start << "+" << c.maxQuantity << " take " << c.take);
        for (int round = 0; round < 50; ++round) {
            // An empty exclude list is passed as a null pointer, so the table covers both the
            // absent and the filled form of that argument.
            auto got = Slave::RandomNumberGenerateNoDuplicate(
                c.start, c.maxQuantity, c.take, c.exclude.empty() ? nullptr : &c.exclude, c.sorted, random);
            // A take of zero or less must give an empty result: for -2 the expected size is max(0,
            // -2) = 0.
            ASSERT_EQ(got.size(), static_cast<size_t>(std::max(0, c.take)));
            // A set drops repeats, so equal sizes prove that the numbers are distinct.
            EXPECT_EQ(std::set<int>(got.begin(), got.end()).size(), got.size());
            for (int n : got) {
                EXPECT_GE(n, c.start);
                EXPECT_LT(n, c.start + c.maxQuantity);
                EXPECT_EQ(std::count(c.exclude.begin(), c.exclude.end(), n), 0);
            }
            if (c.sorted) {
                EXPECT_TRUE(std::is_sorted(got.begin(), got.end()));
            }
        }
    }
}

TEST_F(SharedUtilitiesTest, UnsortedDrawKeepsDrawOrderAndReachesEveryCandidate) {
    engine::Random random(3);
    bool sawUnsorted = false;
    std::set<int> seen;
    for (int round = 0; round < 200; ++round) {
        auto got = Slave::RandomNumberGenerateNoDuplicate(0, 5, 3, nullptr, false, random);
        // Three distinct numbers in random order come out ascending about one time in six, so 200
        // ascending rounds in a row would mean that the draw sorts even when told not to.
        sawUnsorted |= !std::is_sorted(got.begin(), got.end());
        seen.insert(got.begin(), got.end());
    }
    EXPECT_TRUE(sawUnsorted);
    EXPECT_EQ(seen, (std::set<int>{0, 1, 2, 3, 4}));
}

TEST_F(SharedUtilitiesTest, AskingForMoreThanTheCandidatesIsLoggedAndGivesWhatThereIs) {
    const std::vector<int> exclude = {2};
    // Taking 2 away from 0..4 leaves four candidates for a request of five. No generator is passed
    // here; the result is still exact because all candidates are taken and then sorted.
    auto got = Slave::RandomNumberGenerateNoDuplicate(0, 5, 5, &exclude, true);
    EXPECT_EQ(got, (std::vector<int>{0, 1, 3, 4}));
    EXPECT_EQ(Logged("5 distinct numbers out of 4"), 1);
}

TEST_F(SharedUtilitiesTest, WeightedIndexFollowsTheRules) {
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // allowed holds each index the weights may lead to, with -1 meaning that nothing could be
    // picked.
    struct Case {
        std::vector<float> weights;
        std::set<int> allowed;
    };
    // The rows fix the order of the rules. Without a positive weight the result is -1; an infinite
    // weight beats finite ones, and the first of two infinite ones wins; zero, negative and NaN
    // weights are passed over, so {nan, 4, 0} can only give 1.
    const Case cases[] = {
        {{}, {-1}},        {{0, 0, 0}, {-1}}, {{-3, -1}, {-1}},   {{1, inf, 5}, {1}},
        {{inf, inf}, {0}}, {{-3, 2}, {1}},    {{nan, 4, 0}, {1}}, {{0, 3, 0, 1}, {1, 3}},
    };
    engine::Random random(11);
    for (const Case& c : cases) {
        for (int round = 0; round < 100; ++round) {
            const int got = Kurisu::GetRandomWeightedIndex(c.weights, random);
            EXPECT_TRUE(c.allowed.count(got))
                << "got " << got << " for " << ::testing::PrintToString(c.weights);
        }
    }
}

TEST_F(SharedUtilitiesTest, WeightedIndexDrawsInProportion) {
    engine::Random random(5);
    int counts[3] = {0, 0, 0};
    // The result indexes counts directly, which holds only because positive weights are present
    // and rule out the -1 result.
    for (int i = 0; i < 8000; ++i)
        ++counts[Kurisu::GetRandomWeightedIndex({1, 0, 3}, random)];
    EXPECT_EQ(counts[1], 0);
    // Weights 1 and 3 add up to 4, so index 2 should take 3/4 of the draws, 6000 of 8000. The
    // spread of that share is about 0.005, which makes 0.03 a margin of some six deviations.
    EXPECT_NEAR(counts[2] / 8000.0, 0.75, 0.03);
}

TEST_F(SharedUtilitiesTest, SingletonReturnsNothingOnceItsObjectIsDestroyed) {
    UserData* first = UserData::Instance();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(UserData::Instance(), first);
    {
        // A second object does not replace the held one, and destroying it ends the run's singletons.
        auto extra = std::make_unique<UserData>();
        EXPECT_EQ(UserData::Instance(), first);
    }
    EXPECT_TRUE(UserData::IsQuit());
    // From here on Instance gives null although the first object was not the one destroyed, so
    // code that may run during shutdown has to check the pointer.
    EXPECT_EQ(UserData::Instance(), nullptr);
}

TEST_F(SharedUtilitiesTest, EventChannelsCallListenersInOrderAndEmptyOnesDoNothing) {
    EventManager* events = EventManager::Instance();
    std::vector<int> calls;
    events->_updateGem.push_back([&] { calls.push_back(1); });
    events->_updateGem.push_back([&] { calls.push_back(2); });
    // These two channels have no listeners and must simply return. If either one reached the gem
    // listeners, calls would hold more than the two entries expected below.
    events->UpdateItem();
    events->CheckTickAvatarBtn();
    events->UpdateGem();
    EXPECT_EQ(calls, (std::vector<int>{1, 2}));
}

TEST_F(SharedUtilitiesTest, DelayedCallRunsOnceAfterItsDelay) {
    int runs = 0;
    Slave::DelayToCallCallback(0.5f, [&] { ++runs; });
    // The null callback comes due at 0.1 s, inside the first Pump, so the test also shows that an
    // empty call is tolerated when its time arrives.
    Slave::DelayToCallCallback(0.1f, nullptr);
    Pump(0.45);
    EXPECT_EQ(runs, 0);
    // 0.45 + 0.1 = 0.55 s passes the 0.5 s delay; the further second below would expose a call
    // that repeats.
    Pump(0.1);
    EXPECT_EQ(runs, 1);
    Pump(1.0);
    EXPECT_EQ(runs, 1);
}

TEST_F(SharedUtilitiesTest, DefaultCosplayTabsAreTheSameElevenEveryCall) {
    using T = Configs::ITEM_TYPE;
    const auto& first = Slave::GetTabDefaultCosplay();
    const auto& second = Slave::GetTabDefaultCosplay();
    // Equal addresses show that both calls hand out one shared list and not a fresh copy.
    EXPECT_EQ(&first, &second);
    const std::vector<T> expected = {T::LEFT_EYE,     T::RIGHT_EYE,     T::LEFT_IRIS,  T::RIGHT_IRIS,
                                     T::LEFT_EYEBROW, T::RIGHT_EYEBROW, T::FRONT_HAIR, T::BACK_HAIR,
                                     T::NOSE,         T::MOUTH,         T::OUTFIT};
    EXPECT_EQ(second, expected);
}

TEST_F(SharedUtilitiesTest, SmallOperationsHaveTheirExactForms) {
    // 1080 x 1920 is the reference: 960 pixels across half the height of 9.6 units.
    EXPECT_FLOAT_EQ(Slave::GetPPUOfScreen(1080, 1920, 9.6f), 100.0f);
    // 1200 / 1920 = 0.625 is wider than the reference ratio of 0.5625, so the value shrinks by
    // 0.5625 / 0.625 = 0.9, from 100 to 90.
    EXPECT_FLOAT_EQ(Slave::GetPPUOfScreen(1200, 1920, 9.6f), 0.5625f / (1200.0f / 1920.0f) * 960.0f / 9.6f);
    const std::string date = Slave::GetDateTime(gametest::Utc(2024, 3, 5, 12, 0, 0));
    EXPECT_EQ(date.size(), 14u);
    // Characters 2 to 7 are the month and the year. Only these are compared by value, because noon
    // UTC on the fifth is in March 2024 in every time zone while the hour is not the same.
    EXPECT_EQ(date.substr(2, 6), "032024");

    engine::Image filter;
    Slave::ChangeFilterImageColor(&filter, FilterColor::None, 0.3f);
    EXPECT_FALSE(filter.ActiveSelf());
    Slave::ChangeFilterImageColor(&filter, FilterColor::Purple, 0.3f);
    EXPECT_TRUE(filter.ActiveSelf());
    EXPECT_FLOAT_EQ(filter.color.a, 0.3f);
    // Purple takes its colour from entry 3 of the table, while the alpha is the one the caller
    // passed.
    EXPECT_FLOAT_EQ(filter.color.r, Slave::ListColorFilter[3].r);
}

// Keeps the audio system alive inside the lifetime of the game fixture: the base set-up runs first
// and the base tear-down last.
class MikuFadeTest : public gametest::GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        engine::AudioSystem::Init(true);
    }
    void TearDown() override {
        engine::AudioSystem::Shutdown();
        GameTest::TearDown();
    }
    // Frames of dt until the fade ends; -1 when it does not within the limit.
    int FramesUntilDone(Miku& miku, float dt, int limit = 10000) {
        // Counting from 1 includes the frame in which the fade ends, and the limit keeps an
        // endless fade from hanging the run.
        for (int i = 1; i <= limit; ++i) {
            miku.Advance(dt);
            if (!miku.IsFading())
                return i;
        }
        return -1;
    }
};

TEST_F(MikuFadeTest, FadeOutEndsStoppedWithItsVolumeBack) {
    Miku miku;
    engine::AudioSource source;
    source.SetClip(engine::AudioClip::LoadMusic("Sounds/musicBattle"));
    source.SetLoop(true);
    source.SetVolume(0.6f);
    source.Play();
    ASSERT_TRUE(source.IsPlaying()) << "clips are baked with the assets";
    miku.FadeOutAudio(&source, 0.5f);
    // Steps 2 frames apart at 60 fps, each taking 0.6 * (1/60) / 0.5 = 0.02 off: 30 steps to reach 0,
    // one more to stop, so 62 frames: longer than the half second asked for.
    const int frames = FramesUntilDone(miku, 1.0f / 60.0f);
    // The margin of 2 frames is one step either way, for float sums that land just beside zero.
    EXPECT_NEAR(frames, 62, 2);
    EXPECT_FALSE(source.IsPlaying());
    EXPECT_FLOAT_EQ(source.Volume(), 0.6f);
}

TEST_F(MikuFadeTest, FadeInAddsOneFrameShareAStepAndEndsAtExactlyOne) {
    struct Case {
        float dt;
        float fadeTime;
        int frames;  // until the fade ends
    };
    // 60 fps: a step every 2 frames adding 1/60 -> 60 steps (61 when float sums fall just short of 1)
    // and one to settle at 1: about 123 frames, twice the FadeTime asked for.
    // 20 fps: a step every frame adding 1/20 -> 20 or 21 steps and one to settle.
    const Case cases[] = {{1.0f / 60.0f, 1.0f, 123}, {1.0f / 20.0f, 1.0f, 22}, {0.05f, 0.5f, 12}};
    // In the third row a frame adds 0.05 / 0.5 = 0.1, which makes 10 or 11 steps and one to
    // settle, so 11 or 12 frames.
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "dt " << c.dt << " fade " << c.fadeTime);
        Miku miku;
        engine::AudioSource source;
        source.SetClip(engine::AudioClip::Load("Sounds/button"));
        // 0.7 is neither end of the fade: a fade-in ignores the earlier volume, starting at 0 and
        // ending at 1.
        source.SetVolume(0.7f);
        miku.FadeInAudio(&source, c.fadeTime);
        EXPECT_TRUE(source.IsPlaying());
        EXPECT_FLOAT_EQ(source.Volume(), 0.0f);
        miku.Advance(c.dt);
        const float afterFirst = source.Volume();
        // One frame moves the volume only if it fills a whole step: 0.05 / 1.0 = 0.05 at 20 fps,
        // but still 0 after the first frame at 60 fps.
        EXPECT_NEAR(afterFirst, c.dt >= Miku::STEP_SECONDS ? c.dt / c.fadeTime : 0.0f, 1e-5);
        // The added 1 is the Advance already made above.
        EXPECT_NEAR(FramesUntilDone(miku, c.dt) + 1, c.frames, 1);
        EXPECT_FLOAT_EQ(source.Volume(), 1.0f);
    }
}

TEST_F(MikuFadeTest, NewFadeCancelsTheRunningOne) {
    Miku miku;
    engine::AudioSource music;
    music.SetClip(engine::AudioClip::LoadMusic("Sounds/musicBattle"));
    music.SetLoop(true);
    music.SetVolume(0.8f);
    music.Play();
    miku.FadeOutAudio(&music, 1.0f);
    // Ten frames are about 0.17 s of a one second fade, so the fade-out is certainly still running
    // when the next one replaces it.
    for (int i = 0; i < 10; ++i)
        miku.Advance(1.0f / 60.0f);
    const float midway = music.Volume();
    EXPECT_LT(midway, 0.8f);
    miku.FadeInAudio(&music, 1.0f);
    EXPECT_FLOAT_EQ(music.Volume(), 0.0f);
    // 400 frames leave ample room over the roughly 123 a fade-in of one second needs at this rate.
    for (int i = 0; i < 400 && miku.IsFading(); ++i)
        miku.Advance(1.0f / 60.0f);
    // The fade-out never came back to stop the source or restore its old volume.
    EXPECT_TRUE(music.IsPlaying());
    EXPECT_FLOAT_EQ(music.Volume(), 1.0f);
}

TEST_F(SharedUtilitiesTest, BlockerCatchesTouchesOnlyWhileShown) {
    Kurumi kurumi;
    // The cover is added before Bind runs so that binding can find it by its name; the checks on
    // blocking mean nothing if binding reported an error.
    auto* cover = kurumi.Add<engine::Image>("BlockScreen");
    engine::PrefabBinder binder("test");
    kurumi.Bind(binder);
    ASSERT_TRUE(binder.Errors().empty());
    EXPECT_EQ(Kurumi::Instance(), &kurumi);
    kurumi.BlockUI(true);
    EXPECT_TRUE(cover->ActiveSelf());
    EXPECT_TRUE(kurumi.IsBlocking());
    kurumi.BlockUI(false);
    EXPECT_FALSE(cover->ActiveSelf());
}

}  // namespace
