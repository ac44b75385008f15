/*
 * Checks the tween helpers that act on scene nodes and widgets: moves, scales, turns, fades,
 * fills, scrolling, shakes and delayed calls. Each test starts tweens, advances the virtual clock
 * with Step, then compares node properties and the event log with values worked out by hand. A
 * second group covers lifetime: tweens are tied to their node, so destroying or killing the node's
 * tweens must silence them, even in the middle of an update. The shake and delay tests are
 * parameterised, running one body over a table of cases.
 */
#include <gtest/gtest.h>

#include <memory>

#include "TweenFixture.h"
#include "engine/core/Random.h"
#include "engine/scene/Node.h"
#include "engine/scene/Scene.h"
#include "engine/ui/Image.h"
#include "engine/ui/ScrollView.h"
#include "engine/ui/WidgetTweens.h"

namespace engine::testing {
namespace {

// A 400 x 400 panel with one child, enough to tell parent-relative from world results. The node
// pointers are borrowed from the scene, so a test that flushes a destroyed node must not read it
// afterwards.
class NodeTweens : public TweenTest {
protected:
    void SetUp() override {
        TweenTest::SetUp();
        scene = std::make_unique<Scene>();
        scene->SetCanvasSize({1080, 1920});
        panel = scene->Root()->Add<Node>("Panel");
        panel->Rect().sizeDelta = {400, 400};
        item = panel->Add<Node>("Item");
    }
    void TearDown() override {
        // The base class kills all tweens first, while the nodes they point to still exist; only
        // then is the scene freed.
        TweenTest::TearDown();
        scene.reset();
    }

    std::unique_ptr<Scene> scene;
    Node* panel = nullptr;
    Node* item = nullptr;
};

TEST_F(NodeTweens, DOMoveWorksInWorldUnitsOfAHundredCanvasUnits) {
    panel->Rect().anchoredPosition = {100, 0};
    // The target is (200, -100) in canvas units, while WorldPosition reports canvas units
    // directly. The item starts at its parent's (100, 0), so the move has to subtract the parent's
    // offset: it ends at world x 200 but anchored x 100.
    DOMove(item, Vec2{2.0f, -1.0f}, 1.0f).SetEase(Ease::Linear);
    Step(0.5f);
    EXPECT_NEAR(item->WorldPosition().x, 150.0f, 1e-3f);  // from (1, 0) halfway to (2, -1)
    EXPECT_NEAR(item->WorldPosition().y, -50.0f, 1e-3f);
    Step(0.5f);
    EXPECT_NEAR(item->WorldPosition().x, 200.0f, 1e-3f);
    EXPECT_NEAR(item->Rect().anchoredPosition.x, 100.0f, 1e-3f);
}

TEST_F(NodeTweens, DOLocalMoveUsesThePositionInTheParentNotTheAnchoredOffset) {
    // Anchored to the parent's top-right corner: local and anchored positions differ.
    item->Rect().anchorMin = item->Rect().anchorMax = {1.0f, 1.0f};
    item->Rect().anchoredPosition = {-50, -50};  // local (150, 150)
    // Two tweens run on one position at once, so each may write its own axis only, or the later
    // one would undo the earlier.
    DOLocalMoveX(item, 0.0f, 1.0f).SetEase(Ease::Linear);
    DOLocalMoveY(item, 50.0f, 1.0f).SetEase(Ease::Linear);
    Step(1.0f);
    EXPECT_NEAR(LocalPosition(item).x, 0.0f, 1e-3f);
    EXPECT_NEAR(LocalPosition(item).y, 50.0f, 1e-3f);
    // The corner lies at (200, 200) from the panel's centre, so local x 0 is anchored x 0 - 200 =
    // -200.
    EXPECT_NEAR(item->Rect().anchoredPosition.x, -200.0f, 1e-3f);
    DOLocalMove(item, Vec2{-100, -100}, 0.5f);
    // The parent moves during the item's own move. A local target ignores that: y ends at -100,
    // which is 300 below the corner at 200.
    DOAnchorPos(panel, Vec2{0, 300}, 0.5f);
    Step(0.5f);
    EXPECT_NEAR(LocalPosition(item).x, -100.0f, 1e-3f);
    EXPECT_NEAR(item->Rect().anchoredPosition.y, -300.0f, 1e-3f);
    EXPECT_EQ(panel->Rect().anchoredPosition, (Vec2{0, 300}));
}

TEST_F(NodeTweens, ScaleRotateColorAndFadeReachTheirTargets) {
    DOScale(item, 1.5f, 0.5f);
    DOScale(panel, Vec2{2.0f, 0.5f}, 0.5f);
    DORotate(item, 90.0f, 0.5f);
    DOColor(item, Color{1.0f, 0.0f, 0.0f, 1.0f}, 0.5f);
    // Linear, so that the halfway check is exactly 0.5; the other tweens are compared at their
    // end, where the ease no longer matters.
    DOFade(panel, 0.0f, 0.5f).SetEase(Ease::Linear);
    Step(0.25f);
    EXPECT_FLOAT_EQ(panel->alpha, 0.5f);
    Step(0.25f);
    EXPECT_EQ(item->Rect().localScale, (Vec2{1.5f, 1.5f}));
    EXPECT_EQ(panel->Rect().localScale, (Vec2{2.0f, 0.5f}));
    EXPECT_FLOAT_EQ(item->Rect().localRotation, 90.0f);
    EXPECT_EQ(item->color, (Color{1.0f, 0.0f, 0.0f, 1.0f}));
    EXPECT_FLOAT_EQ(panel->alpha, 0.0f);
}

TEST_F(NodeTweens, GenericWidgetHelpersAnimateThroughTheirAccessors) {
    float fill = 0.0f;
    Vec2 normalized{0.0f, 1.0f};
    DOFillAmount(
        item, [&] { return fill; }, [&](float v) { fill = v; }, 1.0f, 0.5f);
    DONormalizedPos(
        item, [&] { return normalized; }, [&](Vec2 v) { normalized = v; }, Vec2{1.0f, 0.0f}, 0.5f);
    Step(0.25f);
    // No ease is set, so the default OutQuad applies: halfway gives 1 - 0.5 * 0.5 = 0.75, and the
    // vector is 0.75 of the way from (0, 1) to (1, 0).
    EXPECT_FLOAT_EQ(fill, 0.75f);
    EXPECT_EQ(normalized, (Vec2{0.75f, 0.25f}));
    item->Destroy();
    Step(0.25f);  // bound to the item: it is going, so nothing moves any more
    EXPECT_FLOAT_EQ(fill, 0.75f);
    EXPECT_EQ(normalized, (Vec2{0.75f, 0.25f}));
}

TEST_F(NodeTweens, WidgetHelpersDriveFillAmountAndScrollPosition) {
    auto* bar = panel->Add<Image>("Bar");
    bar->SetFillAmount(0.0f);
    // A 400-unit viewport over 1000 units of rows, scrolled to the top (1).
    auto* scroll = panel->Add<ScrollView>("List");
    scroll->Rect().sizeDelta = {400, 400};
    Node* content = scroll->Add<Node>("Content");
    // Anchors and pivot pin the content to the viewport's top edge, so its anchored y is simply
    // the distance scrolled, 0 at the top.
    content->Rect().anchorMin = {0, 1};
    content->Rect().anchorMax = {1, 1};
    content->Rect().pivot = {0.5f, 1};
    content->Rect().sizeDelta = {0, 1000};
    scroll->SetContent(content);
    scroll->SetNormalizedPosition(1.0f);

    DOFillAmount(bar, 1.0f, 1.0f).SetEase(Ease::Linear);
    DONormalizedPos(scroll, 0.0f, 1.0f).SetEase(Ease::Linear);
    Step(0.25f);
    EXPECT_NEAR(bar->FillAmount(), 0.25f, 1e-5f);
    EXPECT_NEAR(scroll->NormalizedPosition(), 0.75f, 1e-4f);
    // 600 units of travel: a quarter of the way moves the content up by 150.
    EXPECT_NEAR(content->Rect().anchoredPosition.y, 150.0f, 1e-2f);
    Step(0.75f);
    EXPECT_FLOAT_EQ(bar->FillAmount(), 1.0f);
    EXPECT_NEAR(scroll->NormalizedPosition(), 0.0f, 1e-5f);
    // Bound to its widget: DOKill on the image finds it.
    DOFillAmount(bar, 0.0f, 1.0f).SetEase(Ease::Linear);
    Step(0.5f);
    // The first fill tween has already finished and is not counted. The image then keeps the value
    // reached at the kill, halfway from 1 to 0.
    EXPECT_EQ(DOKill(bar), 1);
    Step(0.5f);
    EXPECT_NEAR(bar->FillAmount(), 0.5f, 1e-5f);
}

TEST_F(NodeTweens, ADeletedNodesTweensNeverCallBack) {
    Tween move = DOAnchorPos(item, Vec2{100, 0}, 1.0f).OnUpdate(Note("update")).OnComplete(Note("complete"));
    Sequence seq = Sequence::Create();
    // An interval and a callback have no node of their own; SetTarget is what ties this sequence
    // to the item. Its callback falls due at 0.5 s, exactly in the step after Destroy.
    seq.AppendInterval(0.5f).AppendCallback(Note("seq callback")).SetTarget(item);
    Step(0.25f);
    // Drops the update logged while the node was alive, so that any entry left at the end came
    // after Destroy.
    log.clear();
    item->Destroy();
    Step(0.25f);  // destroy pending: already silent
    scene->FlushDestroyed();
    Step(1.0f);
    EXPECT_TRUE(log.empty());
    EXPECT_FALSE(move.IsActive());
    EXPECT_FALSE(seq.IsActive());
    EXPECT_EQ(TweenManager::Instance().ActiveCount(), 0u);
}

TEST_F(NodeTweens, DestroyingTheParentStopsTheChildsTweens) {
    DOScale(item, 2.0f, 1.0f).OnComplete(Note("complete"));
    panel->Destroy();
    // This step covers the whole duration, so a surviving tween would reach scale 2. The item can
    // still be read because the destroy has not been flushed.
    Step(1.0f);
    EXPECT_TRUE(log.empty());
    EXPECT_EQ(item->Rect().localScale, (Vec2{1.0f, 1.0f}));
}

TEST_F(NodeTweens, ACallbackThatDeletesTheNodeStopsItsOtherTweensInTheSamePass) {
    // A node outside any scene is deleted at once by Destroy.
    auto root = std::make_unique<Node>("Root");
    Node* loose = root->Add<Node>("Loose");
    // Created before the scale tween and with the same length, so both end in one update with the
    // fade handled first. The lambda copies the pointer, since the node is gone once it returns.
    DOFade(loose, 0.0f, 0.5f).OnComplete([loose] { loose->Destroy(); });
    DOScale(loose, 2.0f, 0.5f).OnUpdate(Note("scale update")).OnComplete(Note("scale complete"));
    Step(0.25f);
    log.clear();
    Step(0.25f);  // the fade completes first and deletes the node; the scale must not touch it
    EXPECT_EQ(root->ChildCount(), 0u);
    EXPECT_TRUE(log.empty());
}

TEST_F(NodeTweens, StepOnADeletedNodeInsideASequenceIsSkippedAndTheRestPlays) {
    auto root = std::make_unique<Node>("Root");
    Node* loose = root->Add<Node>("Loose");
    float other = 0.0f;
    Sequence seq = Sequence::Create();
    seq.Append(DOScale(loose, 2.0f, 0.5f).OnComplete(Note("scale complete")))
        .Append(Tween::To(&other, 1.0f, 0.5f))
        .OnComplete(Note("seq complete"));
    Step(0.25f);
    loose->Destroy();
    // The dead step keeps its 0.5 s on the timeline but reports no completion. At 1.25 s the
    // sequence is past its full 1 s, so the second step and the sequence's own callback have run.
    Step(1.0f);
    EXPECT_EQ(log, std::vector<std::string>{"seq complete"});
    EXPECT_FLOAT_EQ(other, 1.0f);
}

TEST_F(NodeTweens, DOKillStopsEveryTweenOnTheNodeIncludingSequenceSteps) {
    Tween scale = DOScale(item, 2.0f, 1.0f).OnComplete(Note("scale"));
    Tween fade = DOFade(item, 0.0f, 1.0f).OnComplete(Note("fade"));
    Tween other = DOFade(panel, 0.0f, 1.0f).OnComplete(Note("panel"));
    Sequence seq = Sequence::Create();
    seq.Append(DORotate(item, 45.0f, 1.0f).OnComplete(Note("rotate"))).OnComplete(Note("seq"));
    Step(0.5f);
    // Scale, fade and the nested rotation make 3. The sequence itself has no target, so it
    // outlives its killed step and still reports its end; the panel's fade is untouched.
    EXPECT_EQ(DOKill(item), 3);
    EXPECT_FALSE(scale.IsActive());
    EXPECT_FALSE(fade.IsActive());
    Step(1.0f);
    EXPECT_EQ(log, (std::vector<std::string>{"panel", "seq"}));
    EXPECT_LT(item->Rect().localRotation, 45.0f);
    EXPECT_EQ(DOKill(item), 0);
}

TEST_F(NodeTweens, DOKillWithCompleteJumpsToTheEnd) {
    DOScale(item, 2.0f, 1.0f).OnComplete(Note("scale"));
    Step(0.25f);
    // The jump and the callback happen inside the call; no further Step is needed before checking
    // them.
    EXPECT_EQ(DOKill(item, true), 1);
    EXPECT_EQ(item->Rect().localScale, (Vec2{2.0f, 2.0f}));
    EXPECT_EQ(log, std::vector<std::string>{"scale"});
}

TEST_F(NodeTweens, NullNodeGivesAnEmptyHandle) {
    Tween t = DOScale(nullptr, 2.0f, 1.0f);
    EXPECT_FALSE(t.IsActive());
    t.OnComplete(Note("never")).Kill(true);
    EXPECT_TRUE(log.empty());
    EXPECT_EQ(DOKill(nullptr), 0);
    // One warning in total for the null target; the calls on the empty handle and DOKill(nullptr)
    // add none. Taking it here also keeps TearDown from failing the test.
    EXPECT_EQ(TakeWarnings(), 1u);
}

// ---- shakes

enum class ShakeKind { Position, Rotation, Scale };

// One row per shaken property. The unit of strength follows the kind: canvas units, degrees or
// scale factor.
struct ShakeCase {
    const char* name;
    ShakeKind kind;
    float strength;
};
// GoogleTest finds this overload through the argument's namespace and prints the case name in
// failures instead of raw bytes.
void PrintTo(const ShakeCase& c, std::ostream* os) {
    *os << c.name;
}

class Shakes : public NodeTweens, public ::testing::WithParamInterface<ShakeCase> {
protected:
    // Rotation is packed into x with y left at 0, so the same vector checks serve all three kinds.
    Vec2 Read() const {
        switch (GetParam().kind) {
            case ShakeKind::Position:
                return item->Rect().anchoredPosition;
            case ShakeKind::Rotation:
                return {item->Rect().localRotation, 0.0f};
            case ShakeKind::Scale:
                return item->Rect().localScale;
        }
        return {};
    }

    // Runs a whole shake from a fresh node state and returns the values per frame.
    std::vector<Vec2> Record(uint64_t seed, bool fadeOut = true) {
        // These start values must match Rest(), which the tests use as the point the shake returns
        // to.
        item->Rect().anchoredPosition = {10, 20};
        item->Rect().localRotation = 30.0f;
        item->Rect().localScale = {1.0f, 1.0f};
        // Shakes draw from this shared engine, so it is seeded before the tween exists; otherwise
        // earlier draws would change the path.
        Random::Engine().Seed(seed);
        const ShakeCase& c = GetParam();
        Tween shake;
        switch (c.kind) {
            case ShakeKind::Position:
                shake = DOShakePosition(item, 1.0f, c.strength, 10, 90.0f, fadeOut);
                break;
            case ShakeKind::Rotation:
                shake = DOShakeRotation(item, 1.0f, c.strength, 10, 90.0f, fadeOut);
                break;
            case ShakeKind::Scale:
                shake = DOShakeScale(item, 1.0f, c.strength, 10, 90.0f, fadeOut);
                break;
        }
        std::vector<Vec2> values;
        // Each frame is read after its step, so the last entry is the value left by the update
        // that ended the shake. One second at 60 fps gives about 60 entries.
        while (shake.IsActive()) {
            Step(1.0f / 60.0f);
            values.push_back(Read());
        }
        return values;
    }

    // The undisturbed value for the current kind, packed in the same way as Read().
    Vec2 Rest() const {
        switch (GetParam().kind) {
            case ShakeKind::Position:
                return {10, 20};
            case ShakeKind::Rotation:
                return {30.0f, 0.0f};
            case ShakeKind::Scale:
                return {1.0f, 1.0f};
        }
        return {};
    }
};

TEST_P(Shakes, MovesWithinStrengthAndEndsExactlyAtTheStartValue) {
    const float strength = GetParam().strength;
    std::vector<Vec2> values = Record(7);
    // Stops the test here if too little was recorded, because back() and the last-fifth range
    // below rely on a filled list.
    ASSERT_GE(values.size(), 60u);
    float largest = 0.0f;
    for (const Vec2& v : values) {
        Vec2 off = v - Rest();
        // The limit holds per axis, with a little room for rounding; the length of a diagonal
        // offset may exceed strength.
        EXPECT_LE(std::fabs(off.x), strength * 1.0001f);
        EXPECT_LE(std::fabs(off.y), strength * 1.0001f);
        largest = std::max(largest, off.Length());
    }
    EXPECT_GT(largest, strength * 0.3f);  // it really shook
    EXPECT_EQ(values.back(), Rest());
    // Fading: the last fifth stays well inside the first shakes' reach.
    float late = 0.0f;
    // With 60 values this covers indices 48 to 59.
    for (size_t i = values.size() * 4 / 5; i < values.size(); ++i)
        late = std::max(late, (values[i] - Rest()).Length());
    EXPECT_LT(late, largest * 0.5f);
}

TEST_P(Shakes, SameSeedSamePathOtherSeedOtherPath) {
    std::vector<Vec2> first = Record(42);
    // Record resets the node on each run, so only the seed can make two paths differ.
    std::vector<Vec2> again = Record(42);
    std::vector<Vec2> other = Record(43);
    EXPECT_EQ(first, again);
    EXPECT_NE(first, other);
}

TEST_P(Shakes, WithoutFadeTheLastShakesAreAsStrongAsTheFirst) {
    std::vector<Vec2> values = Record(5, false);
    float late = 0.0f;
    // Leaves out the last six frames, as the value must be back at rest by the final one. With 60
    // values it checks indices 30 to 53.
    for (size_t i = values.size() / 2; i < values.size() - 6; ++i)
        late = std::max(late, (values[i] - Rest()).Length());
    EXPECT_GT(late, GetParam().strength * 0.3f);
    EXPECT_EQ(values.back(), Rest());
}

const ShakeCase kShakeCases[] = {
    {"Position", ShakeKind::Position, 30.0f},
    {"Rotation", ShakeKind::Rotation, 15.0f},
    {"Scale", ShakeKind::Scale, 0.2f},
};

INSTANTIATE_TEST_SUITE_P(Kinds, Shakes, ::testing::ValuesIn(kShakeCases),
                         [](const ::testing::TestParamInfo<ShakeCase>& info) {
                             // The name becomes part of the test's name, so it must be unique in
                             // the table and hold only letters, digits and underscores.
                             return std::string(info.param.name);
                         });

// ---- delayed calls

struct DelayCase {
    const char* name;
    float seconds;
    // Length of each simulated frame in seconds.
    float frame;
    // Counted from 1, so a call made at creation would show up as 0.
    int expectedFrame;
};
void PrintTo(const DelayCase& c, std::ostream* os) {
    *os << c.name;
}

class DelayedCalls : public TweenTest, public ::testing::WithParamInterface<DelayCase> {};

TEST_P(DelayedCalls, FiresOnceOnTheFrameThatReachesTheDelay) {
    const DelayCase& c = GetParam();
    std::vector<int> fired;
    int frame = 0;
    Sequence call = DelayedCall(c.seconds, [&] { fired.push_back(frame); });
    // Reuses the outer variable because the callback captured it by reference. The 30 extra frames
    // would reveal a second firing.
    for (frame = 1; frame <= c.expectedFrame + 30; ++frame)
        Step(c.frame);
    EXPECT_EQ(fired, std::vector<int>{c.expectedFrame});
    EXPECT_FALSE(call.IsActive());
}

// The expected frame is the first whose summed time reaches the delay: 0.25 s in 0.1 s frames
// passes 0.1 and 0.2 and fires on the third.
const DelayCase kDelayCases[] = {
    {"HalfSecondAt60Fps", 0.5f, 1.0f / 60.0f, 30},
    {"ThreeTenthsInTenths", 0.3f, 0.1f, 3},  // 3 x 0.1f is a hair short of 0.3f
    {"BetweenFrames", 0.25f, 0.1f, 3},
    {"ZeroIsTheNextFrame", 0.0f, 0.1f, 1},
    {"LongerThanAFrameInOne", 0.05f, 1.0f, 1},
};

INSTANTIATE_TEST_SUITE_P(Frames, DelayedCalls, ::testing::ValuesIn(kDelayCases),
                         [](const ::testing::TestParamInfo<DelayCase>& info) {
                             return std::string(info.param.name);
                         });

TEST_F(TweenTest, UnscaledDelayedCallFiresWhileTimeScaleIsZero) {
    int scaledCalls = 0;
    int unscaledCalls = 0;
    DelayedCall(0.5f, [&] { ++scaledCalls; });
    DelayedCall(
        0.5f, [&] { ++unscaledCalls; }, true);
    // Ten frames give 2.5 s of unscaled time, five times the delay, yet the call runs once. The
    // scaled call is still pending when the test ends, and TearDown drops it.
    StepPaused(0.25f, 10);
    EXPECT_EQ(scaledCalls, 0);
    EXPECT_EQ(unscaledCalls, 1);
}

}  // namespace
}  // namespace engine::testing
