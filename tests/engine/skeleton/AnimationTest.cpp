/*
 * Checks how keyed animations turn time into bone and slot values, and how track entries loop,
 * seek, queue and replace one another. Each test parses the same small document, puts an
 * AnimationState over the data and starts an animation on a track. Update then moves the clock,
 * and Apply writes the resulting pose into a Skeleton, so a pose read before Apply would still be
 * the old one. Keyed numbers are offsets added to the setup pose, which is why the expected values
 * are the setup value plus the key value. Tests that look at timing alone need no Skeleton and
 * read the TrackEntry instead.
 */
#include "engine/skeleton/AnimationState.h"

#include <gtest/gtest.h>

#include <cmath>

#include "SkeletonTestUtil.h"
#include "engine/skeleton/Skeleton.h"

using nlohmann::json;
using namespace engine;
using skeltest::LogCatcher;
using skeltest::ParseOrFail;

namespace {

// "swing" (2 s) keys the arm's rotation: 0 -linear-> 10 -stepped-> 20 -linear-> 30.
// "ease" (1 s) moves the leg from x 0 to 100 along a curve given per test.
// "pose" holds the arm at +90. "blush" fades the cheek slot from white to clear red.
json AnimatedDocument(const json& easeCurve = "linear") {
    // The arm starts at rotation 10 and the leg at x 5 so that a test can tell a key that adds to
    // the setup pose from one that replaces it. "ease" and "blush" give no duration, so their
    // length has to come from their last key at 1 s.
    return {
        {"bones",
         {{{"name", "root"}},
          {{"name", "arm"}, {"parent", "root"}, {"rotation", 10}},
          {{"name", "leg"}, {"parent", "root"}, {"x", 5}}}},
        {"slots", {{{"name", "cheek"}, {"bone", "root"}, {"color", "#FFFFFFFF"}}}},
        {"animations",
         {{"swing",
           {{"duration", 2},
            {"bones",
             {{"arm",
               {{"rotate",
                 {{{"time", 0}, {"value", 0}},
                  {{"time", 1}, {"value", 10}, {"curve", "stepped"}},
                  {{"time", 1.5}, {"value", 20}},
                  {{"time", 2}, {"value", 30}}}}}}}}}},
          {"ease",
           {{"bones",
             {{"leg",
               {{"translate",
                 {{{"time", 0}, {"x", 0}, {"y", 0}, {"curve", easeCurve}}, {{"time", 1}, {"x", 100}}}}}}}}}},
          {"pose", {{"duration", 1}, {"bones", {{"arm", {{"rotate", {{{"time", 0}, {"value", 90}}}}}}}}}},
          {"blush",
           {{"slots",
             {{"cheek",
               {{"color",
                 {{{"time", 0}, {"color", "#FFFFFFFF"}}, {{"time", 1}, {"color", "#FF000000"}}}}}}}}}}}}};
}

// One moment of "swing" and the arm rotation it should give.
struct SampleCase {
    // Becomes the last part of the generated test name, so it must be unique within the suite and
    // hold nothing but letters, digits or underscores.
    const char* name;
    float time;
    // Matters once time reaches the duration: at 2 s a looping entry is back at the first key
    // (10), while a single run holds the last key (40).
    bool loop;
    float expectArm;  // world-independent bone rotation: setup 10 + key value
};

class AnimationSampling : public testing::TestWithParam<SampleCase> {};

TEST_P(AnimationSampling, RotationAtTime) {
    const SampleCase& c = GetParam();
    SkeletonDataPtr data = ParseOrFail(AnimatedDocument());
    ASSERT_TRUE(data);
    Skeleton skeleton(data);
    AnimationState state(data);
    ASSERT_NE(state.SetAnimation(0, "swing", c.loop), nullptr);
    // One step covers the whole time, so the late cases also show that a single Update may cross
    // several loop ends.
    state.Update(c.time);
    state.Apply(skeleton);
    EXPECT_NEAR(skeleton.FindBone("arm")->rotation, c.expectArm, 1e-3f);
}

// Expected values are the setup rotation 10 plus the keyed value. At 0.5 s the first segment is
// halfway from 0 to 10, giving 15. At 1.25 s the stepped key still holds 10, giving 20. At 1.999 s
// the last segment gives 20 + 10 * 0.499 / 0.5 = 29.98, hence 39.98. At 6.5 s three loops of 2 s
// drop out and 0.5 s remains, giving 15 again.
INSTANTIATE_TEST_SUITE_P(
    Animation, AnimationSampling,
    testing::Values(SampleCase{"Start", 0.0f, true, 10}, SampleCase{"Linear", 0.5f, true, 15},
                    SampleCase{"OnAKey", 1.0f, true, 20}, SampleCase{"SteppedHolds", 1.25f, true, 20},
                    SampleCase{"SteppedJumpsAtNextKey", 1.5f, true, 30},
                    SampleCase{"AfterStep", 1.75f, true, 35},
                    SampleCase{"JustBeforeEnd", 1.999f, true, 39.98f},
                    SampleCase{"ExactlyEndLoopingWraps", 2.0f, true, 10},
                    SampleCase{"ExactlyEndOnceHoldsLastKey", 2.0f, false, 40},
                    SampleCase{"AfterWrap", 2.5f, true, 15}, SampleCase{"SeveralLoopsLater", 6.5f, true, 15},
                    SampleCase{"PastEndOnceHolds", 2.5f, false, 40}),
    [](const testing::TestParamInfo<SampleCase>& info) { return std::string(info.param.name); });

// Reference for a cubic bezier curve by dense search, independent of the runtime's solver.
float ReferenceBezier(float cx1, float cy1, float cx2, float cy2, float x) {
    // One coordinate of the curve at parameter s, in Bernstein form. The end points are fixed at 0
    // and 1, so the first term vanishes and the last is plain s cubed.
    auto b = [](float s, float p1, float p2) {
        float u = 1 - s;
        return 3 * u * u * s * p1 + 3 * u * s * s * p2 + s * s * s;
    };
    float bestS = 0, bestErr = 1e9f;
    // The curve gives x and y as functions of s, so y at a given x needs the s that produces that
    // x. Trying 200001 evenly spaced values finds it to within a step of 0.000005 without any
    // slope or iteration that could fail to converge.
    for (int i = 0; i <= 200000; ++i) {
        float s = i / 200000.0f;
        float err = std::fabs(b(s, cx1, cx2) - x);
        if (err < bestErr) {
            bestErr = err;
            bestS = s;
        }
    }
    // The s found on the x coordinate is put into the y coordinate, which is the eased progress.
    return b(bestS, cy1, cy2);
}

// The two inner control points of a curve that runs from (0, 0) to (1, 1).
struct CurveCase {
    const char* name;
    float cx1, cy1, cx2, cy2;
};

class BezierCurves : public testing::TestWithParam<CurveCase> {};

TEST_P(BezierCurves, MatchTheReferenceCurveAcrossTheSegment) {
    const CurveCase& c = GetParam();
    SkeletonDataPtr data = ParseOrFail(AnimatedDocument(json::array({c.cx1, c.cy1, c.cx2, c.cy2})));
    ASSERT_TRUE(data);
    Skeleton skeleton(data);
    AnimationState state(data);
    state.SetAnimation(0, "ease", false);
    float t = 0;
    // Targets are absolute times, but Update takes a step, so each pass advances by the difference
    // from the previous target. The first step is zero and checks the pose at the very start.
    for (float target : {0.0f, 0.1f, 0.25f, 0.5f, 0.75f, 0.9f, 1.0f}) {
        state.Update(target - t);
        t = target;
        state.Apply(skeleton);
        // Setup x 5 plus 100 times the eased progress; on the straight curve at 0.25 this is 30.
        // The tolerance of 0.05 on a move of 100 allows the solver an error of 0.0005 in progress.
        float expected = 5 + 100 * ReferenceBezier(c.cx1, c.cy1, c.cx2, c.cy2, target);
        EXPECT_NEAR(skeleton.FindBone("leg")->x, expected, 0.05f) << "at " << target;
    }
}

// "Overshoot" has handles above 1, so the leg passes x 105 before it settles there, and clamping
// the progress to 1 would fail it. "FlatEnds" and "Straight" both trace y = x, but in "FlatEnds" x
// hardly changes with s near either end, which is hard on a solver that divides by the slope.
INSTANTIATE_TEST_SUITE_P(
    Animation, BezierCurves,
    testing::Values(CurveCase{"EaseInOut", 0.42f, 0, 0.58f, 1}, CurveCase{"EaseOut", 0, 0, 0.58f, 1},
                    CurveCase{"FlatEnds", 0, 0, 1, 1}, CurveCase{"Overshoot", 0.3f, 1.6f, 0.6f, 1.2f},
                    CurveCase{"Straight", 1.0f / 3, 1.0f / 3, 2.0f / 3, 2.0f / 3}),
    [](const testing::TestParamInfo<CurveCase>& info) { return std::string(info.param.name); });

// With a stepped curve nothing moves until the next key's own time. At 0.75 s the leg is still at
// 5 + 0, and the further 0.25 s lands exactly on the key at 1 s, giving 5 + 100.
TEST(Animation, SteppedTranslateHoldsUntilTheNextKey) {
    SkeletonDataPtr data = ParseOrFail(AnimatedDocument("stepped"));
    ASSERT_TRUE(data);
    Skeleton skeleton(data);
    AnimationState state(data);
    state.SetAnimation(0, "ease", false);
    state.Update(0.75f);
    state.Apply(skeleton);
    EXPECT_FLOAT_EQ(skeleton.FindBone("leg")->x, 5);
    state.Update(0.25f);
    state.Apply(skeleton);
    EXPECT_FLOAT_EQ(skeleton.FindBone("leg")->x, 105);
}

// Each colour channel is interpolated by itself. Halfway from white to clear red, red stays at 1
// while green and alpha have both dropped to 0.5.
TEST(Animation, SlotColourFollowsItsKeys) {
    SkeletonDataPtr data = ParseOrFail(AnimatedDocument());
    ASSERT_TRUE(data);
    Skeleton skeleton(data);
    AnimationState state(data);
    state.SetAnimation(0, "blush", false);
    state.Update(0.5f);
    state.Apply(skeleton);
    Color c = skeleton.FindSlot("cheek")->color;
    EXPECT_NEAR(c.r, 1, 1e-5f);
    EXPECT_NEAR(c.g, 0.5f, 1e-5f);
    EXPECT_NEAR(c.a, 0.5f, 1e-5f);
}

TEST(AnimationStateTracks, LoopsCountCompletionsAndWrapTheirTime) {
    SkeletonDataPtr data = ParseOrFail(AnimatedDocument());
    ASSERT_TRUE(data);
    AnimationState state(data);
    TrackEntry* entry = state.SetAnimation(0, "swing", true);
    ASSERT_NE(entry, nullptr);
    int completions = 0;
    entry->onComplete = [&] { ++completions; };
    // Nine steps of 0.5 s make 4.5 s, which crosses the ends at 2 s and 4 s and leaves 0.5 s in
    // the third loop.
    for (int i = 0; i < 9; ++i)
        state.Update(0.5f);
    EXPECT_EQ(completions, 2);
    EXPECT_FLOAT_EQ(entry->AnimationTime(), 0.5f);
    EXPECT_FALSE(entry->IsComplete());
}

TEST(AnimationStateTracks, AnIdleLoopLeftRunningForHoursKeepsItsPace) {
    SkeletonDataPtr data = ParseOrFail(AnimatedDocument());
    ASSERT_TRUE(data);
    Skeleton skeleton(data);
    AnimationState state(data);
    TrackEntry* entry = state.SetAnimation(0, "swing", true);
    int completions = 0;
    entry->onComplete = [&] { ++completions; };
    // Three hours of 60 fps frames: 5400 loops of 2 s, ending on a loop boundary.
    constexpr int kFrames = 3 * 60 * 60 * 60;
    for (int i = 0; i < kFrames; ++i)
        state.Update(1.0f / 60.0f);
    // 648000 frames of 1/60 s are 10800 s, or 5400 loops of 2 s. The run stops right on a
    // boundary, so a small timing error would either lose the last completion or leave the
    // animation time near 2 instead of 0.
    EXPECT_EQ(completions, 5400);
    EXPECT_NEAR(entry->AnimationTime(), 0.0f, 1e-2f);
    // Frames still move the pose by their length: half a second in is halfway up the first key.
    for (int i = 0; i < 30; ++i)
        state.Update(1.0f / 60.0f);
    state.Apply(skeleton);
    EXPECT_NEAR(skeleton.FindBone("arm")->rotation, 15.0f, 0.1f);
}

TEST(AnimationStateTracks, WritingTrackTimeSeeks) {
    SkeletonDataPtr data = ParseOrFail(AnimatedDocument());
    ASSERT_TRUE(data);
    Skeleton skeleton(data);
    AnimationState state(data);
    TrackEntry* entry = state.SetAnimation(0, "swing", true);
    state.Update(0.25f);
    entry->trackTime = 1.75f;
    // A zero step lets the written time take effect without moving it. At 1.75 s the last segment
    // is halfway from 20 to 30, so the arm is at 10 + 25.
    state.Update(0.0f);
    state.Apply(skeleton);
    EXPECT_NEAR(skeleton.FindBone("arm")->rotation, 35.0f, 1e-3f);
    state.Update(0.5f);  // past the end of the loop: wraps to 0.25
    state.Apply(skeleton);
    EXPECT_NEAR(skeleton.FindBone("arm")->rotation, 12.5f, 1e-3f);
}

// Ten steps run to 5 s, well past the 2 s length. The callback fires on the step that reaches the
// end and stays silent on the later ones, and with nothing queued the finished entry remains on
// its track.
TEST(AnimationStateTracks, OnceCompletesOnceAndStaysCurrent) {
    SkeletonDataPtr data = ParseOrFail(AnimatedDocument());
    ASSERT_TRUE(data);
    AnimationState state(data);
    TrackEntry* entry = state.SetAnimation(0, "swing", false);
    int completions = 0;
    entry->onComplete = [&] { ++completions; };
    for (int i = 0; i < 10; ++i)
        state.Update(0.5f);
    EXPECT_EQ(completions, 1);
    EXPECT_TRUE(entry->IsComplete());
    EXPECT_EQ(state.GetCurrent(0), entry);
}

TEST(AnimationStateTracks, UnknownAnimationIsLoggedAndIgnored) {
    SkeletonDataPtr data = ParseOrFail(AnimatedDocument());
    ASSERT_TRUE(data);
    AnimationState state(data);
    // Kept so that the refused calls below can be shown to leave the running entry in place.
    TrackEntry* swing = state.SetAnimation(0, "swing", true);
    LogCatcher log;
    EXPECT_EQ(state.SetAnimation(0, "dance", true), nullptr);
    EXPECT_EQ(state.AddAnimation(0, "dance", true), nullptr);
    EXPECT_EQ(state.SetAnimation(-1, "swing", true), nullptr);
    EXPECT_EQ(state.SetAnimation(AnimationState::MAX_TRACKS, "swing", true), nullptr);
    EXPECT_EQ(state.GetCurrent(0), swing);
    EXPECT_EQ(log.Count("'dance'"), 1);
    // Four calls fail but three errors are logged: the second request for "dance" is silent
    // because that name was already reported, and each of the two bad track numbers adds one.
    // MAX_TRACKS itself is already out of range.
    EXPECT_EQ(log.Errors(), 3);
}

// Without a delay a queued entry waits for the end of the one before it. After 2.5 s the step has
// gone 0.5 s past the end of "swing", and "ease" starts with that leftover, so no time is lost at
// the change.
TEST(AnimationStateTracks, QueuedEntryStartsAtTheEndOfAOnceEntryCarryingTheLeftover) {
    SkeletonDataPtr data = ParseOrFail(AnimatedDocument());
    ASSERT_TRUE(data);
    AnimationState state(data);
    state.SetAnimation(0, "swing", false);
    state.AddAnimation(0, "ease", false);
    state.Update(1.5f);
    EXPECT_EQ(state.GetCurrent(0)->animation->name, "swing");
    state.Update(1.0f);
    ASSERT_EQ(state.GetCurrent(0)->animation->name, "ease");
    EXPECT_FLOAT_EQ(state.GetCurrent(0)->trackTime, 0.5f);
}

// The wait is for the end of the loop running when the entry is queued, here at 4 s and not the
// end already passed at 2 s. Time goes 2.5, 3.5, 4.5, so "ease" begins with 0.5 s.
TEST(AnimationStateTracks, QueuedAfterALoopWaitsForTheLoopInProgress) {
    SkeletonDataPtr data = ParseOrFail(AnimatedDocument());
    ASSERT_TRUE(data);
    AnimationState state(data);
    state.SetAnimation(0, "swing", true);
    state.Update(2.5f);  // into the second loop, which ends at 4
    state.AddAnimation(0, "ease", false);
    state.Update(1.0f);
    EXPECT_EQ(state.GetCurrent(0)->animation->name, "swing");
    state.Update(1.0f);
    ASSERT_EQ(state.GetCurrent(0)->animation->name, "ease");
    EXPECT_FLOAT_EQ(state.GetCurrent(0)->trackTime, 0.5f);
}

// A positive delay may cut a loop short: "ease" takes over 0.75 s after "swing" began, so at 1.0 s
// it has already run for 0.25 s.
TEST(AnimationStateTracks, PositiveDelayCountsFromThePreviousEntrysStart) {
    SkeletonDataPtr data = ParseOrFail(AnimatedDocument());
    ASSERT_TRUE(data);
    AnimationState state(data);
    state.SetAnimation(0, "swing", true);
    state.AddAnimation(0, "ease", false, 0.75f);
    state.Update(0.5f);
    EXPECT_EQ(state.GetCurrent(0)->animation->name, "swing");
    state.Update(0.5f);
    ASSERT_EQ(state.GetCurrent(0)->animation->name, "ease");
    EXPECT_FLOAT_EQ(state.GetCurrent(0)->trackTime, 0.25f);
}

// "ease" has no keys for the arm, so without a reset the arm would keep the 15 that "swing" left
// there. The test never calls a setup pose method itself; the second Apply has to bring the arm
// back to 10.
TEST(AnimationStateTracks, AReplacedAnimationReturnsItsPropertiesToSetup) {
    SkeletonDataPtr data = ParseOrFail(AnimatedDocument());
    ASSERT_TRUE(data);
    Skeleton skeleton(data);
    AnimationState state(data);
    state.SetAnimation(0, "swing", true);
    state.Update(0.5f);
    state.Apply(skeleton);
    EXPECT_FLOAT_EQ(skeleton.FindBone("arm")->rotation, 15);
    state.SetAnimation(0, "ease", true);
    state.Update(0.5f);
    state.Apply(skeleton);
    EXPECT_FLOAT_EQ(skeleton.FindBone("arm")->rotation, 10);
    EXPECT_GT(skeleton.FindBone("leg")->x, 5);
}

// "pose" on track 1 gives 10 + 90 = 100. Adding the tracks together would give 105, since "swing"
// stands at 5 then. After the clear, Apply alone shows track 0 at its unchanged 0.5 s.
TEST(AnimationStateTracks, HigherTracksOverrideLowerOnesUntilCleared) {
    SkeletonDataPtr data = ParseOrFail(AnimatedDocument());
    ASSERT_TRUE(data);
    Skeleton skeleton(data);
    AnimationState state(data);
    state.SetAnimation(0, "swing", true);
    state.SetAnimation(1, "pose", true);
    state.Update(0.5f);
    state.Apply(skeleton);
    EXPECT_FLOAT_EQ(skeleton.FindBone("arm")->rotation, 100);
    state.ClearTrack(1);
    state.Apply(skeleton);
    EXPECT_FLOAT_EQ(skeleton.FindBone("arm")->rotation, 15);
}

// The step is multiplied by both the state's scale and the entry's: 1 * 2 * 0.25 = 0.5 s.
TEST(AnimationStateTracks, TimeScalesMultiply) {
    SkeletonDataPtr data = ParseOrFail(AnimatedDocument());
    ASSERT_TRUE(data);
    AnimationState state(data);
    TrackEntry* entry = state.SetAnimation(0, "swing", true);
    state.timeScale = 2;
    entry->timeScale = 0.25f;
    state.Update(1.0f);
    EXPECT_FLOAT_EQ(entry->trackTime, 0.5f);
}

}  // namespace
