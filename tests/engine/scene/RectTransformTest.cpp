// Anchored layout: world rectangles and pivot positions of a child inside a
// 400 x 200 parent centred on the canvas origin (parent rect x -200..200,
// y -100..100), then the same child moved by SetWorldPosition.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/scene/Node.h"
#include "engine/scene/Scene.h"

using engine::Node;
using engine::Rect;
using engine::Vec2;

namespace {

// Feeds a table of anchor, pivot, position, size, scale and rotation settings through one fixture,
// which applies a row to a fresh child and compares the resulting bounds and pivot with the
// numbers in that row. One parameterised test reads the layout; the other drives it backwards
// through SetWorldPosition. The plain tests after the table cover what a single level cannot show:
// scale and rotation inherited from a parent, a canvas that changes size, and offsets turned into
// size and position. Y grows upwards, and a rectangle's x and y are its lower left corner.
struct LayoutCase {
    const char* label;
    // The table fills these fields by position, so inserting or reordering a Vec2 here would still
    // compile and silently shift the meaning of the rows.
    Vec2 anchorMin, anchorMax, pivot, pos, size;
    Vec2 scale{1, 1};
    // Degrees, counterclockwise: in "turn about the pivot" 90 sends the corner (100, 0) to (0,
    // 100).
    float rotation = 0;
    Rect worldRect;  // expected axis-aligned bounds in canvas units
    // Expected place of the pivot, which need not be the centre of worldRect: "top right corner"
    // expects (190, 80), the upper right corner of bounds that span x 140..190 and y 50..80.
    Vec2 worldPosition;
};

// GoogleTest finds this overload through the argument's namespace and prints the label for a
// failing parameter; without it the struct would be dumped as raw bytes.
void PrintTo(const LayoutCase& c, std::ostream* os) {
    *os << c.label;
}

// Absorbs the float rounding that sine, cosine and the division by a scale bring in; the expected
// values are tens or hundreds of units, so a real layout error is far larger.
constexpr float kTol = 1e-3f;

// Compares one component at a time, so a failure shows which of position or size is off, and the
// remaining components are still reported.
void ExpectRectNear(const Rect& actual, const Rect& expected) {
    EXPECT_NEAR(actual.x, expected.x, kTol);
    EXPECT_NEAR(actual.y, expected.y, kTol);
    EXPECT_NEAR(actual.w, expected.w, kTol);
    EXPECT_NEAR(actual.h, expected.h, kTol);
}

class RectTransformLayout : public testing::TestWithParam<LayoutCase> {
protected:
    void SetUp() override {
        // This node has no parent to stretch against, so sizeDelta is its whole size: 400 x 200
        // around the origin.
        parent.Rect().sizeDelta = {400, 200};
        const LayoutCase& c = GetParam();
        // The parent owns the child; the fixture keeps only a borrowed pointer, valid as long as
        // the parent member lives.
        child = parent.Add<Node>("Child");
        auto& rt = child->Rect();
        rt.anchorMin = c.anchorMin;
        rt.anchorMax = c.anchorMax;
        rt.pivot = c.pivot;
        rt.anchoredPosition = c.pos;
        rt.sizeDelta = c.size;
        rt.localScale = c.scale;
        rt.localRotation = c.rotation;
    }
    Node parent{"Parent"};
    Node* child = nullptr;
};

// Bounds and pivot are checked separately because the same rectangle can come from different
// pivots: "turn about the pivot" has its pivot on the lower right corner of the turned bounds, not
// in their middle.
TEST_P(RectTransformLayout, WorldRectAndPosition) {
    const LayoutCase& c = GetParam();
    ExpectRectNear(child->WorldRect(), c.worldRect);
    EXPECT_NEAR(child->WorldPosition().x, c.worldPosition.x, kTol);
    EXPECT_NEAR(child->WorldPosition().y, c.worldPosition.y, kTol);
}

// Runs the layout in reverse: anchoredPosition must absorb the whole move. For "top right corner"
// the pivot starts at (190, 80), so the move is (-176.5, -87.25) and anchoredPosition goes from
// (-10, -20) to (-186.5, -107.25).
TEST_P(RectTransformLayout, SetWorldPositionLandsThePivot) {
    Vec2 target{13.5f, -7.25f};
    child->SetWorldPosition(target);
    EXPECT_NEAR(child->WorldPosition().x, target.x, kTol);
    EXPECT_NEAR(child->WorldPosition().y, target.y, kTol);
    // Only the position moved: size and anchors are as they were.
    EXPECT_EQ(child->Rect().sizeDelta, GetParam().size);
    // Exact equality is right here, since a move has no reason to recompute these fields and even
    // a rounding difference would mean they were written.
    EXPECT_EQ(child->Rect().anchorMin, GetParam().anchorMin);
}

// Diagonal of a 100 x 100 square, about 141.42: the width and height of its bounds after a 45
// degree turn. It is const because std::sqrt is not constexpr in standard C++, and it stands
// before the table that uses it.
const float kDiag = 100.0f * std::sqrt(2.0f);

// The anchors mark out a box in the parent, sizeDelta is added to that box's size, and the pivot
// sits at its own fraction of the box plus pos. In "split anchors, pivot on the right" the box is
// x -100..100; pivot 1 gives 100 + 5 = 105, and with a width of 200 + 0 the left edge is 105 - 200
// = -95. Scale and rotation then act about the pivot: in "scale about a corner pivot" the corner
// stays at (-200, 100) while 100 x 100 becomes 200 x 50.
INSTANTIATE_TEST_SUITE_P(RectTransform, RectTransformLayout,
                         testing::Values(LayoutCase{"centred",
                                                    {0.5f, 0.5f},
                                                    {0.5f, 0.5f},
                                                    {0.5f, 0.5f},
                                                    {0, 0},
                                                    {100, 50},
                                                    {1, 1},
                                                    0,
                                                    {-50, -25, 100, 50},
                                                    {0, 0}},
                                         LayoutCase{"top right corner",
                                                    {1, 1},
                                                    {1, 1},
                                                    {1, 1},
                                                    {-10, -20},
                                                    {50, 30},
                                                    {1, 1},
                                                    0,
                                                    {140, 50, 50, 30},
                                                    {190, 80}},
                                         LayoutCase{"bottom left corner",
                                                    {0, 0},
                                                    {0, 0},
                                                    {0, 0},
                                                    {0, 0},
                                                    {10, 10},
                                                    {1, 1},
                                                    0,
                                                    {-200, -100, 10, 10},
                                                    {-200, -100}},
                                         LayoutCase{"stretch with insets",
                                                    {0, 0},
                                                    {1, 1},
                                                    {0.5f, 0.5f},
                                                    {0, 0},
                                                    {-20, -40},
                                                    {1, 1},
                                                    0,
                                                    {-190, -80, 380, 160},
                                                    {0, 0}},
                                         LayoutCase{"stretch with corner pivot",
                                                    {0, 0},
                                                    {1, 1},
                                                    {0, 0},
                                                    {10, 5},
                                                    {-20, -10},
                                                    {1, 1},
                                                    0,
                                                    {-190, -95, 380, 190},
                                                    {-190, -95}},
                                         LayoutCase{"horizontal stretch",
                                                    {0, 0.5f},
                                                    {1, 0.5f},
                                                    {0.5f, 0},
                                                    {0, 10},
                                                    {0, 40},
                                                    {1, 1},
                                                    0,
                                                    {-200, 10, 400, 40},
                                                    {0, 10}},
                                         LayoutCase{"split anchors, pivot on the right",
                                                    {0.25f, 0},
                                                    {0.75f, 1},
                                                    {1, 0.5f},
                                                    {5, 0},
                                                    {0, 0},
                                                    {1, 1},
                                                    0,
                                                    {-95, -100, 200, 200},
                                                    {105, 0}},
                                         LayoutCase{"scale about a corner pivot",
                                                    {0, 1},
                                                    {0, 1},
                                                    {0, 1},
                                                    {0, 0},
                                                    {100, 100},
                                                    {2, 0.5f},
                                                    0,
                                                    {-200, 50, 200, 50},
                                                    {-200, 100}},
                                         LayoutCase{"mirrored by negative scale",
                                                    {0.5f, 0.5f},
                                                    {0.5f, 0.5f},
                                                    {0, 0.5f},
                                                    {0, 0},
                                                    {100, 20},
                                                    {-1, 1},
                                                    0,
                                                    {-100, -10, 100, 20},
                                                    {0, 0}},
                                         LayoutCase{"quarter turn",
                                                    {0.5f, 0.5f},
                                                    {0.5f, 0.5f},
                                                    {0.5f, 0.5f},
                                                    {30, 0},
                                                    {100, 50},
                                                    {1, 1},
                                                    90,
                                                    {5, -50, 50, 100},
                                                    {30, 0}},
                                         LayoutCase{"eighth turn bounds",
                                                    {0.5f, 0.5f},
                                                    {0.5f, 0.5f},
                                                    {0.5f, 0.5f},
                                                    {0, 0},
                                                    {100, 100},
                                                    {1, 1},
                                                    45,
                                                    {-kDiag / 2, -kDiag / 2, kDiag, kDiag},
                                                    {0, 0}},
                                         LayoutCase{"turn about the pivot",
                                                    {0.5f, 0.5f},
                                                    {0.5f, 0.5f},
                                                    {0, 0},
                                                    {0, 0},
                                                    {100, 50},
                                                    {1, 1},
                                                    90,
                                                    {-50, 0, 50, 100},
                                                    {0, 0}}),
                         [](const testing::TestParamInfo<LayoutCase>& info) {
                             // GoogleTest allows only letters, digits and underscores in a
                             // parameter name and needs the names to be unique, so labels must
                             // still differ after the replacement. "top right corner" becomes
                             // top_right_corner.
                             std::string name;
                             // The cast matters because std::isalnum is undefined for negative
                             // values, which a plain char may hold.
                             for (const char* p = info.param.label; *p; ++p)
                                 name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
                             return name;
                         });

// A child placed inside a scaled, anchored panel inside the canvas.
TEST(RectTransformNested, ScaledPanelInCanvas) {
    engine::Scene scene;  // canvas 1080 x 1920: x -540..540, y -960..960
    Node* panel = scene.Root()->Add<Node>("Panel");
    // Equal anchors pin the panel to one point, the canvas's top left corner (-540, 960), so
    // sizeDelta is its full size.
    panel->Rect().anchorMin = panel->Rect().anchorMax = {0, 1};
    panel->Rect().pivot = {0, 1};
    panel->Rect().anchoredPosition = {40, -60};
    panel->Rect().sizeDelta = {400, 300};
    // Scales about the top left pivot, so that corner stays put and the panel grows right and
    // down.
    panel->Rect().localScale = {2, 2};
    Node* badge = panel->Add<Node>("Badge");
    // Pins the badge to the panel's lower right corner, which is (400, -300) from the panel's
    // pivot in unscaled panel units.
    badge->Rect().anchorMin = badge->Rect().anchorMax = {1, 0};
    badge->Rect().pivot = {1, 0};
    badge->Rect().anchoredPosition = {-10, 10};
    badge->Rect().sizeDelta = {50, 50};

    // The pivot lies at (-540 + 40, 960 - 60) = (-500, 900); 300 doubled to 600 puts the lower
    // edge at 300.
    ExpectRectNear(panel->WorldRect(), {-500, 300, 800, 600});
    // The badge's pivot is (390, -290) in panel units; doubled and added to (-500, 900) it gives
    // (280, 320).
    EXPECT_NEAR(badge->WorldPosition().x, 280, kTol);
    EXPECT_NEAR(badge->WorldPosition().y, 320, kTol);
    // The inherited scale doubles the badge from 50 to 100, and its lower right pivot makes it
    // extend left and up from (280, 320).
    ExpectRectNear(badge->WorldRect(), {180, 320, 100, 100});

    // The world move of (-280, -320) has to be divided by the panel's scale before it reaches
    // anchoredPosition, giving (-140, -160) on top of (-10, 10).
    badge->SetWorldPosition({0, 0});
    EXPECT_NEAR(badge->WorldPosition().x, 0, kTol);
    EXPECT_NEAR(badge->WorldPosition().y, 0, kTol);
    // One canvas unit in the world is half a unit of the panel's space.
    EXPECT_NEAR(badge->Rect().anchoredPosition.x, -10 - 140, kTol);
    EXPECT_NEAR(badge->Rect().anchoredPosition.y, 10 - 160, kTol);
}

// The hand inherits the arm's turn although its own rotation is left alone, and both hit testing
// and SetWorldPosition have to undo that turn.
TEST(RectTransformNested, RotatedParentCarriesChild) {
    Node root("Root");
    root.Rect().sizeDelta = {1000, 1000};
    Node* arm = root.Add<Node>("Arm");
    arm->Rect().sizeDelta = {200, 100};
    arm->Rect().localRotation = 90;
    Node* hand = arm->Add<Node>("Hand");
    hand->Rect().anchorMin = hand->Rect().anchorMax = {1, 0.5f};
    hand->Rect().sizeDelta = {20, 20};
    // The arm's right edge (100, 0) turns to the top (0, 100).
    ExpectRectNear(hand->WorldRect(), {-10, 90, 20, 20});
    // The second point lies inside the square the hand would cover if the arm were not turned, x
    // 90..110, so a test that ignored the rotation would swap the two answers.
    EXPECT_TRUE(hand->ContainsWorldPoint({0, 95}));
    EXPECT_FALSE(hand->ContainsWorldPoint({95, 0}));

    // The target is off both axes of the arm, so a wrong sign or swapped axis in the inverse
    // rotation would show up.
    hand->SetWorldPosition({-30, 60});
    EXPECT_NEAR(hand->WorldPosition().x, -30, kTol);
    EXPECT_NEAR(hand->WorldPosition().y, 60, kTol);
}

TEST(RectTransformNested, ParentSizeChangesReachChildren) {
    engine::Scene scene;
    Node* bar = scene.Root()->Add<Node>("Bar");
    // Stretches on both axes first; the next lines then replace only the vertical part, leaving
    // the bar full width and pinned to the top edge.
    bar->Rect().SetStretch(0, 0, 0, 0);
    bar->Rect().anchorMin.y = bar->Rect().anchorMax.y = 1;
    bar->Rect().sizeDelta.y = 100;
    // Half the height, downwards: the pivot sits mid-bar at 960 - 50 = 910, so the bar spans
    // 860..960 and touches the top.
    bar->Rect().anchoredPosition.y = -50;
    ExpectRectNear(bar->WorldRect(), {-540, 860, 1080, 100});
    scene.SetCanvasSize({1080, 2400});  // a taller phone
    // No field of the bar changed, yet the top edge is now at 1200, so the world rectangle must
    // follow the new canvas size rather than an earlier result.
    ExpectRectNear(bar->WorldRect(), {-540, 1100, 1080, 100});
}

// Offsets are the distances of the rectangle's lower left and upper right corners from the
// matching anchors, so setting them must work out sizeDelta and anchoredPosition for whatever
// pivot is in place.
TEST(RectTransformOffsets, SetOffsetsKeepsPivotAndRoundTrips) {
    engine::RectTransform rt;
    rt.anchorMin = {0, 0};
    rt.anchorMax = {1, 1};
    rt.pivot = {0, 1};
    rt.SetOffsets({10, 20}, {-30, -40});
    // The pivot is an input to the conversion; the off-centre {0, 1} would expose code that
    // assumes or resets a centred one.
    EXPECT_EQ(rt.pivot, (Vec2{0, 1}));
    EXPECT_EQ(rt.OffsetMin(), (Vec2{10, 20}));
    EXPECT_EQ(rt.OffsetMax(), (Vec2{-30, -40}));
    Rect local = rt.LocalRectIn({400, 200});
    Vec2 pivotAt = rt.PivotPositionIn({-200, -100, 400, 200});
    // The local rectangle is relative to the pivot, so the pivot's place in the parent is added
    // back. Here the pivot is at (-190, 60) and the local rectangle is {0, -140, 360, 140}: the
    // left edge is -200 + 10, the width 400 - 10 - 30 and the height 200 - 20 - 40.
    ExpectRectNear({local.x + pivotAt.x, local.y + pivotAt.y, local.w, local.h}, {-190, -80, 360, 140});
}

}  // namespace
