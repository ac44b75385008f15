/*
 * Checks single tweens: the values they produce, their loops, delays and clocks, and how they end.
 * Tests create a tween on a local variable, advance the virtual clock and compare the value, the
 * handle's state and the logged events. Nothing runs at creation, so setters chained after To()
 * still take effect on the first update. The later tests end tweens from inside callbacks and
 * check who keeps a tween's state alive and when its captured objects are released.
 */
#include <gtest/gtest.h>

#include <memory>

#include "TweenFixture.h"

namespace engine::testing {
namespace {

using TweenValues = TweenTest;

TEST_F(TweenValues, FloatVec2AndColorFollowTheEaseFromTheValueAtStart) {
    float f = 2.0f;
    Vec2 v{10.0f, -10.0f};
    Color c{0.0f, 0.0f, 0.0f, 1.0f};
    Tween::To(&f, 4.0f, 1.0f).SetEase(Ease::Linear);
    Tween::To([&] { return v; }, [&](Vec2 x) { v = x; }, Vec2{20.0f, 10.0f}, 1.0f).SetEase(Ease::Linear);
    Tween::To([&] { return c; }, [&](Color x) { c = x; }, Color{1.0f, 0.5f, 0.0f, 0.0f}, 1.0f);
    // Changed after creation, before the start: the start value is read at the start.
    f = 3.0f;
    Step(0.25f);
    // Starts from the 3 set above, so a quarter of the way to 4 is 3.25; a start value read at
    // creation would have given 2.5.
    EXPECT_FLOAT_EQ(f, 3.25f);
    EXPECT_EQ(v, (Vec2{12.5f, -5.0f}));
    // The colour tween sets no ease and gets the default: 1 - 0.75 * 0.75 = 0.4375. Green goes
    // only to 0.5, so it shows half of that.
    EXPECT_FLOAT_EQ(c.r, 0.4375f);  // OutQuad(0.25)
    EXPECT_FLOAT_EQ(c.g, 0.21875f);
    EXPECT_FLOAT_EQ(c.a, 1.0f - 0.4375f);
    Step(0.75f);
    EXPECT_FLOAT_EQ(f, 4.0f);
    EXPECT_EQ(v, (Vec2{20.0f, 10.0f}));
    EXPECT_EQ(c, (Color{1.0f, 0.5f, 0.0f, 0.0f}));
}

TEST_F(TweenValues, FromOverridesTheStartValueAndAMismatchedTypeIsIgnored) {
    float f = 0.0f;
    Tween::To(&f, 10.0f, 1.0f).From(6.0f).From(Vec2{1.0f, 1.0f}).SetEase(Ease::Linear);
    // The vector does not fit a float tween, so it costs one warning and the 6 set before it
    // stays: halfway from 6 to 10 is 8.
    EXPECT_EQ(TakeWarnings(), 1u);
    Step(0.5f);
    EXPECT_FLOAT_EQ(f, 8.0f);
}

TEST_F(TweenValues, DelayWaitsThenStartsFromTheValueAtThatMoment) {
    float f = 0.0f;
    Tween tween = Tween::To(&f, 1.0f, 1.0f).SetDelay(0.5f).SetEase(Ease::Linear).OnStart(Note("start"));
    Step(0.25f);
    // Written during the delay. The tween must not touch f while waiting and must pick up this
    // value when the delay ends.
    f = 0.5f;
    Step(0.25f);
    EXPECT_EQ(log, std::vector<std::string>{"start"});
    EXPECT_FLOAT_EQ(f, 0.5f);
    Step(0.5f);
    // Half of the way from 0.5 to 1. Reading the start at creation would give 0.5 here.
    EXPECT_FLOAT_EQ(f, 0.75f);
    EXPECT_FLOAT_EQ(tween.Duration(), 1.5f);
    // Passing false leaves out the 0.5 s delay.
    EXPECT_FLOAT_EQ(tween.Duration(false), 1.0f);
}

TEST_F(TweenValues, EventsFireOncePerPassInOrder) {
    float f = 0.0f;
    int updates = 0;
    Tween::To(&f, 1.0f, 0.5f)
        .OnStart(Note("start"))
        .OnUpdate([&] { ++updates; })
        .OnComplete(Note("complete"));
    // Eight frames of 0.125 s make 1 s, twice the duration: the first four update the tween and
    // the last four must do nothing.
    Step(0.125f, 8);
    EXPECT_EQ(log, (std::vector<std::string>{"start", "complete"}));
    EXPECT_EQ(updates, 4);
}

struct LoopCase {
    const char* name;
    LoopType type;
    // -1 loops without end; 0 is treated like 1.
    int loops;
    float elapsed;
    float expected;  // linear 0 -> 10 over 1 s
    // Whether the handle should still be active once the elapsed time has passed.
    bool active;
};
void PrintTo(const LoopCase& c, std::ostream* os) {
    *os << c.name;
}

class TweenLoops : public TweenTest, public ::testing::WithParamInterface<LoopCase> {};

// The elapsed time is passed as one frame, so the loop arithmetic is tested apart from any
// build-up over many frames.
TEST_P(TweenLoops, ValueAfterElapsedTime) {
    const LoopCase& c = GetParam();
    float f = 0.0f;
    Tween tween = Tween::To(&f, 10.0f, 1.0f).SetEase(Ease::Linear).SetLoops(c.loops, c.type);
    // Whole loops cross in one frame too: the leftover carries into the next cycle.
    Step(c.elapsed);
    EXPECT_NEAR(f, c.expected, 1e-3f);
    EXPECT_EQ(tween.IsActive(), c.active);
}

// Incremental adds the whole range per cycle: at 2.5 s two cycles give 20 and the half gives 5, so
// 25. For the endless yoyo, 1001.25 s is 0.25 s into an odd-numbered backward cycle, so 10 - 2.5 =
// 7.5. Elapsed times past the last loop must stop at the end value.
const LoopCase kLoopCases[] = {
    {"RestartMidSecondCycle", LoopType::Restart, 3, 1.25f, 2.5f, true},
    {"RestartEndsOnTarget", LoopType::Restart, 3, 7.0f, 10.0f, false},
    {"YoyoComesBack", LoopType::Yoyo, 2, 1.25f, 7.5f, true},
    {"YoyoEvenLoopsEndAtStart", LoopType::Yoyo, 2, 2.0f, 0.0f, false},
    {"YoyoOddLoopsEndAtTarget", LoopType::Yoyo, 3, 5.0f, 10.0f, false},
    {"IncrementalStacks", LoopType::Incremental, 3, 2.5f, 25.0f, true},
    {"IncrementalEnd", LoopType::Incremental, 3, 3.0f, 30.0f, false},
    {"EndlessRestart", LoopType::Restart, -1, 1000.25f, 2.5f, true},
    {"EndlessYoyo", LoopType::Yoyo, -1, 1001.25f, 7.5f, true},
    {"ZeroLoopsPlayOnce", LoopType::Restart, 0, 1.0f, 10.0f, false},
};

INSTANTIATE_TEST_SUITE_P(Loops, TweenLoops, ::testing::ValuesIn(kLoopCases),
                         [](const ::testing::TestParamInfo<LoopCase>& info) {
                             return std::string(info.param.name);
                         });

TEST_F(TweenValues, EndlessYoyoKeepsReturningToTheStartFrameAfterFrame) {
    float f = 0.0f;
    Tween tween = Tween::To(&f, 1.0f, 0.5f).SetLoops(-1, LoopType::Yoyo).OnComplete(Note("complete"));
    for (int cycle = 1; cycle <= 400; ++cycle) {
        // Four frames of 0.125 s are exactly one 0.5 s cycle, so each check lands on a turning
        // point: 1 after odd cycles, 0 after even ones. Small errors carried between cycles would
        // show up over the 400.
        Step(0.125f, 4);
        ASSERT_NEAR(f, (cycle % 2 == 1) ? 1.0f : 0.0f, 1e-4f) << "cycle " << cycle;
    }
    EXPECT_TRUE(tween.IsPlaying());
    EXPECT_TRUE(log.empty());
}

// Durations that leave no time to play. A negative one must act like zero.
struct ZeroCase {
    const char* name;
    float duration;
    int loops;
};
void PrintTo(const ZeroCase& c, std::ostream* os) {
    *os << c.name;
}

class ZeroDuration : public TweenTest, public ::testing::WithParamInterface<ZeroCase> {};

// A tween without length still gives its full set of events, once each, on its first update.
// Endless loops must end after that single pass as well.
TEST_P(ZeroDuration, CompletesOnTheFirstUpdateWithTheEndValue) {
    const ZeroCase& c = GetParam();
    float f = 1.0f;
    Tween tween = Tween::To(&f, 5.0f, c.duration)
                      .SetLoops(c.loops)
                      .OnStart(Note("start"))
                      .OnUpdate(Note("update"))
                      .OnComplete(Note("complete"));
    // Nothing happens at creation, so callbacks set after To() are not missed.
    EXPECT_TRUE(tween.IsActive());
    EXPECT_FLOAT_EQ(f, 1.0f);
    EXPECT_TRUE(log.empty());
    // Even with the scaled clock stopped.
    StepPaused(0.0f);
    EXPECT_FLOAT_EQ(f, 5.0f);
    EXPECT_EQ(log, (std::vector<std::string>{"start", "update", "complete"}));
    EXPECT_FALSE(tween.IsActive());
    Step(1.0f);
    // A further second adds no event, so the finished tween was not played again.
    EXPECT_EQ(log.size(), 3u);
}

const ZeroCase kZeroCases[] = {
    {"Zero", 0.0f, 1}, {"Negative", -2.0f, 1}, {"ZeroEndless", 0.0f, -1},  // must not spin forever
};

INSTANTIATE_TEST_SUITE_P(Durations, ZeroDuration, ::testing::ValuesIn(kZeroCases),
                         [](const ::testing::TestParamInfo<ZeroCase>& info) {
                             return std::string(info.param.name);
                         });

TEST_F(TweenValues, ZeroDurationWithDelayCompletesWhenTheDelayEnds) {
    float f = 0.0f;
    // The zero length must not skip the delay: the first two frames reach only 0.2 s and leave the
    // log empty.
    Tween::To(&f, 1.0f, 0.0f).SetDelay(0.3f).OnComplete(Note("complete"));
    Step(0.1f, 2);
    EXPECT_TRUE(log.empty());
    Step(0.1f);  // 3 x 0.1f falls a hair short of 0.3f; it still counts as reached
    EXPECT_EQ(log, std::vector<std::string>{"complete"});
    EXPECT_FLOAT_EQ(f, 1.0f);
}

using TweenClock = TweenTest;

TEST_F(TweenClock, UnscaledTweenRunsWhileTimeScaleIsZeroAndScaledOneWaits) {
    float scaled = 0.0f;
    float unscaled = 0.0f;
    Tween a = Tween::To(&scaled, 1.0f, 1.0f).SetEase(Ease::Linear);
    Tween b =
        Tween::To(&unscaled, 1.0f, 1.0f).SetEase(Ease::Linear).SetUpdate(true).OnComplete(Note("unscaled"));
    StepPaused(0.25f, 4);
    EXPECT_FLOAT_EQ(scaled, 0.0f);
    EXPECT_FLOAT_EQ(unscaled, 1.0f);
    EXPECT_EQ(log, std::vector<std::string>{"unscaled"});
    EXPECT_TRUE(a.IsActive());
    // Slow motion: scaled time at half speed.
    TweenManager::Instance().Update(0.5f, 1.0f);
    // The manager receives both clocks in one call. Had the tween followed the unscaled one, it
    // would now be at 1.
    EXPECT_FLOAT_EQ(scaled, 0.5f);
}

TEST_F(TweenClock, CreatedInsideAnUpdateStartsOnTheNextOne) {
    float first = 0.0f;
    float second = 0.0f;
    Tween follow;
    Tween::To(&first, 1.0f, 0.5f).OnComplete([&] {
        // Stored in an outer variable so the test can follow the tween after the callback has
        // returned.
        follow = Tween::To(&second, 1.0f, 1.0f).SetEase(Ease::Linear).OnStart(Note("second starts"));
    });
    Step(0.5f);
    EXPECT_FLOAT_EQ(first, 1.0f);
    EXPECT_TRUE(follow.IsActive());
    EXPECT_TRUE(log.empty());  // not touched by the update that created it
    Step(0.5f);
    EXPECT_EQ(log, std::vector<std::string>{"second starts"});
    EXPECT_FLOAT_EQ(second, 0.5f);  // and the whole next frame counts
}

TEST_F(TweenClock, PauseHoldsAndPlayResumes) {
    float f = 0.0f;
    Tween tween = Tween::To(&f, 1.0f, 1.0f).SetEase(Ease::Linear);
    Step(0.25f);
    tween.Pause();
    EXPECT_TRUE(tween.IsActive());
    EXPECT_FALSE(tween.IsPlaying());
    // A full second passes while paused and must be discarded; after Play the next quarter goes
    // from 0.25 to 0.5 with no jump.
    Step(0.25f, 4);
    EXPECT_FLOAT_EQ(f, 0.25f);
    tween.Play();
    Step(0.25f);
    EXPECT_FLOAT_EQ(f, 0.5f);
}

using TweenKill = TweenTest;

TEST_F(TweenKill, KillStopsSilentlyAndKillCompleteFiresOnComplete) {
    float a = 0.0f;
    float b = 0.0f;
    Tween quiet = Tween::To(&a, 1.0f, 1.0f).SetEase(Ease::Linear).OnComplete(Note("a complete"));
    Tween loud = Tween::To(&b, 1.0f, 1.0f).SetEase(Ease::Linear).OnComplete(Note("b complete"));
    Step(0.5f);
    quiet.Kill();
    // Takes effect at once: the value is at its target and the callback has fired before the next
    // update. The plain Kill leaves its value at 0.5.
    loud.Kill(true);
    EXPECT_FLOAT_EQ(a, 0.5f);
    EXPECT_FLOAT_EQ(b, 1.0f);
    EXPECT_EQ(log, std::vector<std::string>{"b complete"});
    EXPECT_FALSE(quiet.IsActive());
    EXPECT_FALSE(loud.IsActive());
    Step(1.0f);
    EXPECT_FLOAT_EQ(a, 0.5f);
    EXPECT_EQ(log.size(), 1u);
    EXPECT_EQ(TweenManager::Instance().ActiveCount(), 0u);
}

TEST_F(TweenKill, KillInsideItsOwnCallbackStopsTheRestOfThePass) {
    float f = 0.0f;
    int updates = 0;
    // Declared before it is assigned so that the callback can reach its own tween through the
    // reference.
    Tween tween;
    tween = Tween::To(&f, 1.0f, 0.5f)
                .OnUpdate([&] {
                    ++updates;
                    tween.Kill();
                })
                .OnComplete(Note("complete"));
    // One second is past the 0.5 s duration, so OnUpdate and OnComplete are both due; the kill
    // falls between them and must cancel the second.
    Step(1.0f);  // would complete in this very pass
    Step(1.0f);
    EXPECT_EQ(updates, 1);
    EXPECT_TRUE(log.empty());
}

TEST_F(TweenKill, KillingAnotherTweenFromACallbackSilencesIt) {
    float a = 0.0f;
    float b = 0.0f;
    Tween victim;
    Tween::To(&a, 1.0f, 0.5f).OnComplete([&] { victim.Kill(); });
    // Created after the tween that kills it, so in the shared final update it is reached second. b
    // must stay at 0, because the kill comes before it has been given a value.
    victim = Tween::To(&b, 1.0f, 0.5f).OnUpdate(Note("victim update")).OnComplete(Note("victim complete"));
    Step(0.5f);
    Step(0.5f);
    EXPECT_TRUE(log.empty());
    EXPECT_FLOAT_EQ(b, 0.0f);
}

TEST_F(TweenKill, CompleteOnAnEndlessLoopEndsTheCurrentCycle) {
    float f = 0.0f;
    Tween tween = Tween::To(&f, 1.0f, 1.0f).SetLoops(-1, LoopType::Yoyo).OnComplete(Note("complete"));
    Step(1.5f);  // in the second (backward) cycle
    // An endless tween has no last loop to jump to. The current cycle runs backwards, so its end
    // is the start value 0.
    tween.Complete();
    EXPECT_FLOAT_EQ(f, 0.0f);
    EXPECT_EQ(log, std::vector<std::string>{"complete"});
    EXPECT_FALSE(tween.IsActive());
}

TEST_F(TweenKill, HandlesStaySafeAfterTheTweenEndsAndEmptyHandlesDoNothing) {
    float f = 0.0f;
    Tween tween = Tween::To(&f, 1.0f, 0.25f).OnComplete(Note("complete"));
    Step(0.25f);
    Step(0.25f);  // the manager has dropped it by now; the handle still owns the state
    EXPECT_EQ(TweenManager::Instance().ActiveCount(), 0u);
    // All calls on a finished tween must be harmless: no second completion and no restart.
    // Changing the loop count is the one that logs a warning.
    tween.Kill(true);
    tween.Complete();
    tween.Pause();
    tween.Play();
    tween.SetEase(Ease::InQuad).SetLoops(3).OnComplete(Note("again"));
    EXPECT_EQ(TakeWarnings(), 1u);  // the loops of a finished tween are fixed
    EXPECT_FALSE(tween.IsActive());
    EXPECT_EQ(log, std::vector<std::string>{"complete"});

    Tween empty;
    // A default handle refers to no tween. The whole chain has to work without logging a warning,
    // since TearDown fails on any that are left.
    empty.SetEase(Ease::Linear).SetDelay(1.0f).OnComplete(Note("never")).Kill(true);
    empty.Complete();
    EXPECT_FALSE(empty.IsActive());
    EXPECT_FALSE(empty.IsPlaying());
    EXPECT_EQ(log.size(), 1u);
}

TEST_F(TweenKill, KillAllFromInsideACallbackStopsEverything) {
    float a = 0.0f;
    float b = 0.0f;
    Tween::To(&a, 1.0f, 0.5f).OnComplete([] { TweenManager::Instance().KillAll(); });
    Tween other = Tween::To(&b, 1.0f, 1.0f).OnUpdate(Note("other update"));
    Step(0.5f);
    // Ignores what was logged up to the kill; the next step is the real check, as the killed tween
    // still had half its time left.
    log.clear();
    Step(0.5f);
    EXPECT_TRUE(log.empty());
    EXPECT_FALSE(other.IsActive());
    EXPECT_EQ(TweenManager::Instance().ActiveCount(), 0u);
}

TEST_F(TweenKill, CallbackMayDropEveryOtherOwnerOfItsTween) {
    float f = 0.0f;
    auto holder = std::make_unique<Tween>();
    *holder = Tween::To(&f, 1.0f, 0.5f).OnComplete([&] {
        TweenManager::Instance().KillAll();  // the manager lets go of it
        holder.reset();                      // and so does the only handle
        log.push_back("still running");      // the callback itself must still be alive here
    });
    // The callback destroys the very handle this call was made through, so Complete must hold its
    // own reference to the state until the callback has returned.
    holder->Complete();
    EXPECT_EQ(holder, nullptr);
    EXPECT_FLOAT_EQ(f, 1.0f);
    EXPECT_EQ(log, std::vector<std::string>{"still running"});
}

TEST_F(TweenKill, AFinishedTweenLetsGoOfWhatItsCallbacksCaptured) {
    float f = 0.0f;
    auto resource = std::make_shared<int>(7);
    Tween tween;
    // The callback holds a copy of the tween's own handle: a cycle until the tween ends.
    tween = Tween::To(&f, 1.0f, 0.5f).OnComplete([resource, self = Tween()] {});
    // Here the callback copies the real handle, so the state owns a callback that owns the state.
    // Reference counting alone would never free it.
    tween.OnUpdate([resource, tween] {});
    // The local pointer plus one copy in each of the two callbacks.
    EXPECT_EQ(resource.use_count(), 3);
    Step(0.5f);
    EXPECT_FALSE(tween.IsActive());
    // Finishing has to destroy both stored callbacks, which breaks the cycle and leaves only the
    // local pointer.
    EXPECT_EQ(resource.use_count(), 1);
    std::weak_ptr<detail::Animation> state = tween.State();
    tween = Tween();
    // Expires only if the manager has let go too: the weak pointer does not count, and the last
    // handle has just been replaced by an empty one.
    EXPECT_TRUE(state.expired());
}

}  // namespace
}  // namespace engine::testing
