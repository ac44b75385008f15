/*
 * Checks how sequences place tweens, callbacks and intervals on one timeline and play them back.
 * Each test builds a sequence, steps the clock by small, awkward or huge frames, and compares the
 * log and the tweened values. The order of events has to depend on timeline positions and not on
 * frame length, including under loops, easing, nesting and calls to Kill or Complete from inside a
 * callback. The last group covers building rules: a refused step leaves a warning and does not
 * change the timeline.
 */
#include <gtest/gtest.h>

#include <cstdio>

#include "TweenFixture.h"

namespace engine::testing {
namespace {

// Two decimals hide the small rounding differences between frame lengths, so one expected list
// fits them all.
std::string Format(const char* event, float value) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%s %.2f", event, value);
    return buffer;
}

// One timeline with every kind of placement; the log records each event with
// the value of `a` at that moment, so a huge frame must replay the states too.
//   A  a 0 -> 1   [0, 1]     appended
//   B             [0, 0.5]   joined to A
//   cb@1                     appended callback (between A and C)
//   C             [1, 2]     appended
//   cb@2                     appended callback
//   cb@0.75                  inserted callback, added late
//   D             [1.5, 1.75] inserted
//   interval      [2, 2.5]
//   cb@2.5                   appended callback
class SequenceOrder : public TweenTest, public ::testing::WithParamInterface<float> {
protected:
    // Reads a when the event fires, not when the callback is made. Only the pointer to the event
    // text is kept, so pass string literals.
    std::function<void()> NoteA(const char* event) {
        return [this, event] { log.push_back(Format(event, a)); };
    }

    Sequence Build() {
        Sequence seq = Sequence::Create();
        seq.Append(Tween::To(&a, 1.0f, 1.0f)
                       .SetEase(Ease::Linear)
                       .OnStart(NoteA("A start"))
                       .OnComplete(NoteA("A end")))
            .Join(Tween::To(&b, 1.0f, 0.5f).OnStart(NoteA("B start")).OnComplete(NoteA("B end")))
            .AppendCallback(NoteA("cb@1"))
            .Append(Tween::To(&c, 1.0f, 1.0f).OnStart(NoteA("C start")).OnComplete(NoteA("C end")))
            .AppendCallback(NoteA("cb@2"))
            .InsertCallback(0.75f, NoteA("cb@0.75"))
            .Insert(1.5f, Tween::To(&d, 1.0f, 0.25f).OnStart(NoteA("D start")).OnComplete(NoteA("D end")))
            .AppendInterval(0.5f)
            .AppendCallback(NoteA("cb@2.5"))
            .OnStart(NoteA("seq start"))
            .OnComplete(NoteA("seq end"));
        return seq;
    }

    // Members rather than locals, because the tweens write to them and the callbacks read them
    // after Build has returned.
    float a = 0.0f, b = 0.0f, c = 0.0f, d = 0.0f;
};

// The number is the value of a, not the time, so it stays at 1.00 once A has ended. Events at the
// same moment keep the order in which they were added: A ends, cb@1 runs, then C starts.
const std::vector<std::string> kExpectedOrder = {
    "seq start 0.00", "A start 0.00", "B start 0.00", "B end 0.50",   "cb@0.75 0.75",
    "A end 1.00",     "cb@1 1.00",    "C start 1.00", "D start 1.00", "D end 1.00",
    "C end 1.00",     "cb@2 1.00",    "cb@2.5 1.00",  "seq end 1.00",
};

TEST_P(SequenceOrder, EventsFireInTimeOrderWhateverTheFrameLength) {
    Sequence seq = Build();
    EXPECT_FLOAT_EQ(seq.Duration(), 2.5f);
    // The frame limit turns a sequence that never ends into a failed comparison instead of a hang.
    for (int frame = 0; frame < 10000 && seq.IsActive(); ++frame)
        Step(GetParam());
    // With 0.3 s frames B ends between 0.3 and 0.6, yet must log 0.50: the values are brought to
    // each event's own time before its callback runs.
    EXPECT_EQ(log, kExpectedOrder);
    EXPECT_FLOAT_EQ(a, 1.0f);
    EXPECT_FLOAT_EQ(b, 1.0f);
    EXPECT_FLOAT_EQ(c, 1.0f);
    EXPECT_FLOAT_EQ(d, 1.0f);
}

// Exact quarter steps, a 60 fps frame, an awkward 0.3 s frame, and one frame for all.
INSTANTIATE_TEST_SUITE_P(FrameLengths, SequenceOrder, ::testing::Values(0.25f, 1.0f / 60.0f, 0.3f, 100.0f));

TEST_F(SequenceOrder, CompleteRunsEveryRemainingCallbackInOrderAndJumpsToTheEnd) {
    Sequence seq = Build();
    // Everything up to B's end has been logged by now. Comparing with the full list afterwards
    // shows that Complete adds the rest and repeats nothing.
    Step(0.6f);
    seq.Complete();
    EXPECT_EQ(log, kExpectedOrder);
    EXPECT_FALSE(seq.IsActive());
    EXPECT_FLOAT_EQ(c, 1.0f);
}

TEST_F(SequenceOrder, KillStopsEveryStepWithoutCallbacks) {
    Sequence seq = Build();
    Step(0.6f);
    seq.Kill();
    // Long enough to finish the whole timeline if anything were still running; a must stay at the
    // 0.6 it had when killed.
    Step(10.0f);
    EXPECT_EQ(log,
              (std::vector<std::string>{"seq start 0.00", "A start 0.00", "B start 0.00", "B end 0.50"}));
    EXPECT_FLOAT_EQ(a, 0.6f);
    EXPECT_FLOAT_EQ(c, 0.0f);
}

TEST_F(SequenceOrder, KillCompleteFiresTheRestAndOnComplete) {
    Sequence seq = Build();
    Step(0.6f);
    seq.Kill(true);
    // Kill(true) has to leave the same log as Complete, sequence end included.
    EXPECT_EQ(log, kExpectedOrder);
}

using SequenceTiming = TweenTest;

TEST_F(SequenceTiming, KillFromACallbackInsideAHugeFrameStopsTheLaterOnes) {
    Sequence seq = Sequence::Create();
    seq.AppendCallback(Note("first"))
        .AppendInterval(1.0f)
        .AppendCallback([&] {
            log.push_back("second");
            seq.Kill();
        })
        .AppendInterval(1.0f)
        .AppendCallback(Note("third"))
        .OnComplete(Note("complete"));
    // One frame spans the full 2 s, so the kill happens with later events already due in the same
    // pass.
    Step(100.0f);
    EXPECT_EQ(log, (std::vector<std::string>{"first", "second"}));
    EXPECT_FALSE(seq.IsActive());
}

TEST_F(SequenceTiming, CompleteFromItsOwnCallbackRunsTheRestOnce) {
    Sequence seq = Sequence::Create();
    seq.AppendCallback([&] {
           log.push_back("first");
           // Complete runs the remaining events before it returns, which is why the line logged
           // after it comes last. The later 5 s step checks that the outer pass does not play them
           // again.
           seq.Complete();
           log.push_back("first returns");
       })
        .AppendInterval(1.0f)
        .AppendCallback(Note("second"))
        .AppendInterval(1.0f)
        .AppendCallback(Note("third"))
        .OnComplete(Note("complete"));
    Step(0.1f);
    Step(5.0f);
    EXPECT_EQ(log, (std::vector<std::string>{"first", "second", "third", "complete", "first returns"}));
}

TEST_F(SequenceTiming, PrependIntervalShiftsEverythingAndJoinFollowsTheLastPlacement) {
    float x = 0.0f;
    float y = 0.0f;
    Sequence seq = Sequence::Create();
    seq.Append(Tween::To(&x, 1.0f, 1.0f).SetEase(Ease::Linear))
        .AppendInterval(1.0f)
        .Join(Tween::To(&y, 1.0f, 1.0f).SetEase(Ease::Linear))  // joins the interval: [1, 2]
        .PrependInterval(0.5f);
    // Before the prepend, x has [0, 1] and y has [1, 2]. The extra 0.5 s moves them to [0.5, 1.5]
    // and [1.5, 2.5], so at 2 s x is done and y is halfway.
    EXPECT_FLOAT_EQ(seq.Duration(), 2.5f);
    Step(0.5f);
    EXPECT_FLOAT_EQ(x, 0.0f);
    Step(0.5f);
    EXPECT_FLOAT_EQ(x, 0.5f);
    Step(1.0f);
    EXPECT_FLOAT_EQ(x, 1.0f);
    EXPECT_FLOAT_EQ(y, 0.5f);
}

TEST_F(SequenceTiming, AStepsDelayIsItsOffsetOnTheTimeline) {
    float x = 0.0f;
    Sequence seq = Sequence::Create();
    seq.AppendCallback(Note("begin"))
        .Append(Tween::To(&x, 1.0f, 1.0f).SetDelay(0.5f).OnStart(Note("x start")));
    // 0.5 s of delay plus 1 s of play. The callback before it stays at 0, so the delay belongs to
    // the step alone.
    EXPECT_FLOAT_EQ(seq.Duration(), 1.5f);
    Step(0.25f);
    EXPECT_EQ(log, std::vector<std::string>{"begin"});
    Step(0.25f);
    EXPECT_EQ(log, (std::vector<std::string>{"begin", "x start"}));
    EXPECT_FLOAT_EQ(x, 0.0f);
}

TEST_F(SequenceTiming, SequenceEaseMovesThePlayheadAlongTheCurve) {
    float x = 0.0f;
    int fireFrame = 0;
    int frame = 0;
    Sequence seq = Sequence::Create();
    seq.Append(Tween::To(&x, 1.0f, 1.0f).SetEase(Ease::Linear))
        .InsertCallback(0.5f, [&] { fireFrame = frame; })
        .SetEase(Ease::InQuad);
    ++frame;
    Step(0.5f);
    EXPECT_FLOAT_EQ(x, 0.25f);  // playhead at InQuad(0.5) = 0.25
    EXPECT_EQ(fireFrame, 0);
    // The callback at 0.5 s is reached when t^2 = 0.5, t = 0.707.
    for (int i = 0; i < 5; ++i) {
        ++frame;
        Step(0.05f);  // 0.55 .. 0.75
    }
    // Frame 5 is at 0.70 s, where the playhead is 0.49, just short; frame 6 at 0.75 s puts it at
    // 0.5625.
    EXPECT_EQ(fireFrame, 6);
    ++frame;
    Step(0.25f);
    EXPECT_FLOAT_EQ(x, 1.0f);
    EXPECT_FALSE(seq.IsActive());
}

TEST_F(SequenceTiming, EndlessRestartReplaysCallbacksAndRewindsValues) {
    float x = 0.0f;
    int pulses = 0;
    Sequence seq = Sequence::Create();
    // Both tweens write x, the second going on from 5, so each restart must put x back to 0 before
    // the first plays again.
    seq.AppendCallback([&] { ++pulses; })
        .Append(Tween::To(&x, 5.0f, 1.0f).SetEase(Ease::Linear))
        .Append(Tween::To(&x, 10.0f, 1.0f).SetEase(Ease::Linear))
        .SetLoops(-1)
        .OnComplete(Note("complete"));
    Step(0.5f);
    EXPECT_FLOAT_EQ(x, 2.5f);
    Step(2.0f);  // cycle 2, 0.5 s in: the first step plays from its own start again
    EXPECT_FLOAT_EQ(x, 2.5f);
    EXPECT_EQ(pulses, 2);
    Step(2000.0f);  // a thousand cycles in one frame
    // 2000 s divided by a 2 s cycle is 1000 more pulses, none skipped, and the playhead is again
    // 0.5 s into a cycle.
    EXPECT_EQ(pulses, 1002);
    EXPECT_FLOAT_EQ(x, 2.5f);
    for (int i = 0; i < 600; ++i)
        Step(1.0f / 60.0f);  // and ten cycles frame by frame
    // 600 frames of 1/60 s are 10 s, which is five cycles of 2 s, hence 1002 + 5.
    EXPECT_EQ(pulses, 1007);
    EXPECT_TRUE(seq.IsPlaying());
    EXPECT_TRUE(log.empty());
}

TEST_F(SequenceTiming, YoyoPlaysBackSilentlyAndReturnsToTheStart) {
    float x = 0.0f;
    int hits = 0;
    Sequence seq = Sequence::Create();
    seq.Append(Tween::To(&x, 4.0f, 1.0f).SetEase(Ease::Linear))
        .InsertCallback(0.25f, [&] { ++hits; })
        .SetLoops(3, LoopType::Yoyo);
    Step(1.25f);
    // A quarter of the way into the backward cycle: 4 - 1 = 3.
    EXPECT_FLOAT_EQ(x, 3.0f);
    EXPECT_EQ(hits, 1);
    Step(0.75f);
    EXPECT_FLOAT_EQ(x, 0.0f);
    EXPECT_EQ(hits, 1);  // passed backwards: no call
    Step(0.5f);
    EXPECT_FLOAT_EQ(x, 2.0f);
    // The third cycle runs forwards again and passes 0.25 s, so the callback counts once more.
    EXPECT_EQ(hits, 2);
    Step(0.5f);
    EXPECT_FLOAT_EQ(x, 4.0f);
    EXPECT_FALSE(seq.IsActive());
}

TEST_F(SequenceTiming, NestedSequenceReplaysInEveryCycleOfItsOwner) {
    float x = 0.0f;
    Sequence inner = Sequence::Create();
    inner.AppendCallback(Note("inner begin"))
        .Append(Tween::To(&x, 1.0f, 0.5f))
        .AppendCallback(Note("inner end"));
    Sequence outer = Sequence::Create();
    outer.AppendCallback(Note("outer")).Append(inner).SetLoops(2).OnComplete(Note("outer complete"));
    // Two cycles of 0.5 s fit in this one frame, so the inner sequence must be rewound between
    // them for its callbacks to repeat. Its handle ends together with the outer one.
    Step(10.0f);
    EXPECT_EQ(log, (std::vector<std::string>{"outer", "inner begin", "inner end", "outer", "inner begin",
                                             "inner end", "outer complete"}));
    EXPECT_FALSE(inner.IsActive());
}

TEST_F(SequenceTiming, UnscaledSequenceRunsWhileTimeScaleIsZero) {
    Sequence scaled = Sequence::Create();
    scaled.AppendInterval(0.5f).AppendCallback(Note("scaled"));
    Sequence unscaled = Sequence::Create();
    unscaled.AppendInterval(0.5f).AppendCallback(Note("unscaled")).SetUpdate(true);
    // 1 s of unscaled time, twice what either sequence needs, while the scaled clock does not
    // move.
    StepPaused(0.25f, 4);
    EXPECT_EQ(log, std::vector<std::string>{"unscaled"});
    EXPECT_TRUE(scaled.IsActive());
}

TEST_F(SequenceTiming, EmptyOrCallbackOnlySequenceCompletesOnItsFirstUpdate) {
    Sequence empty = Sequence::Create();
    empty.OnComplete(Note("empty"));
    Sequence calls = Sequence::Create();
    // Endless loops on a timeline of zero length would never use up any time, so it has to
    // complete after one pass.
    calls.AppendCallback(Note("one")).AppendCallback(Note("two")).SetLoops(-1).OnComplete(Note("calls"));
    Step(0.0f);
    EXPECT_EQ(log, (std::vector<std::string>{"empty", "one", "two", "calls"}));
}

using SequenceBuilding = TweenTest;

TEST_F(SequenceBuilding, StepsThatAreNotFreshAreRefused) {
    float x = 0.0f;
    float y = 0.0f;
    Tween running = Tween::To(&x, 1.0f, 1.0f).SetEase(Ease::Linear);
    Step(0.5f);
    Sequence seq = Sequence::Create();
    Tween fresh = Tween::To(&y, 1.0f, 1.0f);
    // Three refusals here: a tween that has started, the sequence itself and an empty handle. Only
    // fresh is accepted, giving the duration of 1; adding it to a second sequence below is the
    // fourth.
    seq.Append(running).Append(fresh).Append(seq).Append(Tween());
    Sequence other = Sequence::Create();
    other.Append(fresh);  // already in `seq`
    EXPECT_EQ(TakeWarnings(), 4u);
    EXPECT_FLOAT_EQ(seq.Duration(), 1.0f);
    EXPECT_FLOAT_EQ(other.Duration(), 0.0f);
    // The refused tween runs on by itself.
    Step(0.5f);
    EXPECT_FLOAT_EQ(x, 1.0f);
}

TEST_F(SequenceBuilding, ASequenceInsideItselfOrInsideItsOwnStepIsRefused) {
    Sequence outer = Sequence::Create();
    Sequence inner = Sequence::Create();
    inner.AppendInterval(1.0f);
    outer.Append(inner);
    // Accepting this would make each sequence contain the other, leaving neither with a finite
    // length. The same is tried with third, and outer stays at 1 + 1 = 2 s.
    inner.Append(outer);  // inner is nested now: refused
    Sequence third = Sequence::Create();
    third.AppendInterval(1.0f);
    outer.Append(third);
    third.Append(outer);
    EXPECT_EQ(TakeWarnings(), 2u);
    EXPECT_FLOAT_EQ(outer.Duration(), 2.0f);
    Step(5.0f);
    EXPECT_FALSE(outer.IsActive());
}

TEST_F(SequenceBuilding, StructureIsFixedOnceItRuns) {
    Sequence seq = Sequence::Create();
    seq.AppendInterval(1.0f);
    // The first update fixes the structure. Each of the two later calls is refused with its own
    // warning, and the duration stays at 1.
    Step(0.25f);
    seq.AppendInterval(5.0f).AppendCallback(Note("late"));
    EXPECT_EQ(TakeWarnings(), 2u);
    EXPECT_FLOAT_EQ(seq.Duration(), 1.0f);
    Step(1.0f);
    EXPECT_TRUE(log.empty());
}

TEST_F(SequenceBuilding, KillingOneStepSilencesOnlyThatStep) {
    float x = 0.0f;
    float y = 0.0f;
    Tween first = Tween::To(&x, 1.0f, 1.0f).OnComplete(Note("x"));
    Sequence seq = Sequence::Create();
    seq.Append(first).Join(Tween::To(&y, 1.0f, 1.0f).OnComplete(Note("y"))).OnComplete(Note("seq"));
    Step(0.5f);
    first.Kill();
    first.Complete();  // a step cannot be completed apart from its sequence
    // The warning comes from Complete; killing a step is allowed and silent. The other step and
    // the sequence still finish on time.
    EXPECT_EQ(TakeWarnings(), 1u);
    Step(1.0f);
    EXPECT_EQ(log, (std::vector<std::string>{"y", "seq"}));
    EXPECT_LT(x, 1.0f);
}

}  // namespace
}  // namespace engine::testing
