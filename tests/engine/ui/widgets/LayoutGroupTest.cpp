/*
 * Checks where layout groups place their children and how large groups become when they fit their
 * content. A table of cases feeds one parameterised test, which builds a group, adds badly placed
 * children, runs the layout and compares each active child with an expected box. Positions are set
 * by the layout run and not by adding a child, so ForceLayout() or a scene draw must come before
 * any measurement. Further tests cover groups that grow with their rows, groups nested in groups,
 * and properties read from JSON, including values that must make loading fail.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/render/DrawContext.h"
#include "engine/render/RecordingDevice.h"
#include "engine/resources/Prefab.h"
#include "engine/scene/Scene.h"
#include "engine/ui/LayoutGroup.h"
#include "engine/ui/Widgets.h"

namespace engine {
namespace {

// A child's place as a designer reads it: from the group's upper-left corner, y down.
struct Box {
    float left, top, w, h;
};

// Used in the failure messages below. It sits in the same namespace as Box so that
// argument-dependent lookup finds it when gtest streams one.
std::ostream& operator<<(std::ostream& os, const Box& b) {
    return os << "{" << b.left << ", " << b.top << ", " << b.w << ", " << b.h << "}";
}

// World rectangles have their origin at the lower left with y up, so the top offset is the
// distance between the two upper edges. For a group from y = 0 to 300 and a child from 230 to 280,
// top is 300 - 280 = 20. Working from world rectangles also lets the child be a grandchild of the
// group.
Box BoxIn(const Node& group, const Node& child) {
    Rect g = group.WorldRect();
    Rect c = child.WorldRect();
    return {c.x - g.x, (g.y + g.h) - (c.y + c.h), c.w, c.h};
}

enum class Kind { Horizontal, Vertical, Grid };

// Filled by position, so the order of the members is part of the table: inserting or moving one
// shifts the values in the cases. The grid members come last and have defaults, which lets a case
// stop after its expected boxes. Writing {} for one of them gives an empty Vec2 and not the
// default; HorizontalChildPivotCorner does so for the two sizes that a horizontal group does not
// use.
struct LayoutCase {
    const char* name;
    Kind kind;
    Vec2 groupSize;
    // Given as left, right, top, bottom. In VerticalLowerRightPadded {0, 10, 0, 10} puts a 100 x
    // 50 child at left 400 - 10 - 100 = 290 and top 300 - 10 - 50 = 240.
    LayoutGroup::Padding padding;
    // Goes between neighbours and not before the first or after the last. With top padding 20, a
    // 50 tall child ends at 70 and the next starts at 80.
    float spacing;  // rows and columns; grids use gridSpacing
    // Applies to the children as a block along the stacking axis and to each child by itself
    // across it. In HorizontalLowerCenterMixedHeights the block is 100 + 10 + 100 = 210 wide and
    // starts at (400 - 210) / 2 = 95, while the tops differ, 230 and 200, so that both bottoms
    // meet the padding. A block that is too large is neither shrunk nor moved back inside: 600
    // units aligned right in 400 start at -200.
    LayoutGroup::Alignment alignment;
    // Across the stacking axis expanding resizes the child: a column 400 wide with padding 10 and
    // 30 makes its rows 360 wide. Along the axis it shares out the room and the child keeps its
    // size. Two 50 tall children in a height of 300 get slots of 150 each and, aligned to the
    // middle, sit at 50 and 200.
    bool expandWidth, expandHeight;
    // Grid cases give 1 x 1 here because a grid sets the size of its cells itself; the expected
    // boxes are all cellSize.
    std::vector<Vec2> children;  // sizes; a negative width marks an inactive child
    // Listed in child order with the inactive ones left out, so an index here can differ from the
    // index in children.
    std::vector<Box> expected;   // active children only
    // Grid only.
    Vec2 cellSize{100, 50};
    // x separates columns and y separates rows. With the default cells the second column starts at
    // 110 and the second row at 55.
    Vec2 gridSpacing{10, 5};
    // Flexible takes as many columns as fit, with no gap after the last. A width of 400 holds
    // three cells, 320 in all, since four need 430. At exactly 430 the fourth must still fit,
    // which is what GridFlexibleExactWidth guards against rounding down.
    GridLayout::Constraint constraint = GridLayout::Constraint::Flexible;
    // Counts columns or rows, depending on the constraint. Flexible does not use it: those cases
    // leave it at 2 and get three or four columns.
    int constraintCount = 2;
    // Decides which way cells are filled. With Vertical and two rows, the third child starts the
    // second column at {110, 0}.
    GridLayout::Axis startAxis = GridLayout::Axis::Horizontal;
    // The expected box does not depend on this: the layout has to allow for the pivot when it
    // turns a box into an anchored position. The corner case repeats an ordinary row with pivot
    // {0, 0} to show it.
    Vec2 childPivot{0.5f, 0.5f};
};

// gtest finds this by argument-dependent lookup and prints the case's name in a failure, instead
// of the raw bytes of the struct.
void PrintTo(const LayoutCase& c, std::ostream* os) {
    *os << c.name;
}

// The generator at the end of the table turns each case's name into the test name, so names must
// be unique and made of letters, digits or underscores.
class LayoutTable : public ::testing::TestWithParam<LayoutCase> {};

// Alignment in a grid acts on the block of cells in use. GridCentredBlock has three columns and
// two rows, 320 x 105, so it starts at {40, 97.5}, and its short last row begins at the block's
// left edge, not in the middle. GridShortRowRightAligned allows three columns but fills two, so
// 210 units end at the right padding: 400 - 20 - 210 = 170.
TEST_P(LayoutTable, PlacesChildren) {
    const LayoutCase& c = GetParam();
    Scene scene;
    LayoutGroup* group = nullptr;
    switch (c.kind) {
        case Kind::Horizontal:
            group = scene.Root()->Add<HorizontalLayout>();
            break;
        case Kind::Vertical:
            group = scene.Root()->Add<VerticalLayout>();
            break;
        case Kind::Grid:
            group = scene.Root()->Add<GridLayout>();
            break;
    }
    // Off centre and scaled parentage must not matter.
    group->Rect().anchoredPosition = {37, -51};
    group->Rect().sizeDelta = c.groupSize;
    group->padding = c.padding;
    group->childAlignment = c.alignment;
    group->childForceExpandWidth = c.expandWidth;
    group->childForceExpandHeight = c.expandHeight;
    // Rows and columns share this base and have one number for spacing, while a grid has a Vec2.
    // The cast gives null for the other kind, so exactly one of the two blocks runs.
    if (auto* linear = dynamic_cast<LinearLayout*>(group))
        linear->spacing = c.spacing;
    if (auto* grid = dynamic_cast<GridLayout*>(group)) {
        grid->cellSize = c.cellSize;
        grid->spacing = c.gridSpacing;
        grid->constraint = c.constraint;
        grid->constraintCount = c.constraintCount;
        grid->startAxis = c.startAxis;
    }
    std::vector<Node*> active;
    for (size_t i = 0; i < c.children.size(); ++i) {
        Node* child = group->Add<Node>("C" + std::to_string(i));
        // Authored anywhere, stretched even: the layout decides.
        child->Rect().anchorMin = {0.2f, 0.1f};
        child->Rect().anchorMax = {0.2f, 0.1f};
        child->Rect().anchoredPosition = {999, 999};
        child->Rect().pivot = c.childPivot;
        if (c.children[i].x < 0) {
            // The sign is only a marker and is taken off again, so the hidden child has a real
            // size. Were it counted by mistake in VerticalSkipsInactive, the last child would land
            // at 120 instead of 60.
            child->Rect().sizeDelta = {-c.children[i].x, c.children[i].y};
            child->SetActive(false);
        } else {
            child->Rect().sizeDelta = c.children[i];
            active.push_back(child);
        }
    }
    // Runs after all the settings and children are in place, as the boxes are measured straight
    // afterwards with no draw in between.
    group->ForceLayout();
    // Has to stop the test on a mismatch, because the loop uses one index for both lists.
    ASSERT_EQ(active.size(), c.expected.size());
    for (size_t i = 0; i < active.size(); ++i) {
        Box got = BoxIn(*group, *active[i]);
        const Box& want = c.expected[i];
        EXPECT_NEAR(got.left, want.left, 1e-3f) << "child " << i << " got " << got << " want " << want;
        EXPECT_NEAR(got.top, want.top, 1e-3f) << "child " << i << " got " << got << " want " << want;
        EXPECT_NEAR(got.w, want.w, 1e-3f) << "child " << i << " got " << got << " want " << want;
        EXPECT_NEAR(got.h, want.h, 1e-3f) << "child " << i << " got " << got << " want " << want;
    }
}

using A = LayoutGroup::Alignment;
using GC = GridLayout::Constraint;

// Group 400 x 300 unless said otherwise.
INSTANTIATE_TEST_SUITE_P(
    Cases, LayoutTable,
    ::testing::Values(
        LayoutCase{"VerticalSpacingPadding",
                   Kind::Vertical,
                   {400, 300},
                   {5, 5, 20, 0},
                   10,
                   A::UpperLeft,
                   false,
                   false,
                   {{100, 50}, {80, 40}},
                   {{5, 20, 100, 50}, {5, 80, 80, 40}}},
        LayoutCase{"VerticalMiddleCenter",
                   Kind::Vertical,
                   {400, 300},
                   {},
                   0,
                   A::MiddleCenter,
                   false,
                   false,
                   {{100, 50}, {100, 50}},
                   {{150, 100, 100, 50}, {150, 150, 100, 50}}},
        LayoutCase{"VerticalLowerRightPadded",
                   Kind::Vertical,
                   {400, 300},
                   {0, 10, 0, 10},
                   0,
                   A::LowerRight,
                   false,
                   false,
                   {{100, 50}},
                   {{290, 240, 100, 50}}},
        LayoutCase{"VerticalSkipsInactive",
                   Kind::Vertical,
                   {400, 300},
                   {},
                   10,
                   A::UpperLeft,
                   false,
                   false,
                   {{100, 50}, {-100, 50}, {100, 50}},
                   {{0, 0, 100, 50}, {0, 60, 100, 50}}},
        LayoutCase{"VerticalExpandWidthStretchesRows",
                   Kind::Vertical,
                   {400, 300},
                   {10, 30, 0, 0},
                   0,
                   A::UpperCenter,
                   true,
                   false,
                   {{100, 50}, {200, 40}},
                   {{10, 0, 360, 50}, {10, 50, 360, 40}}},
        LayoutCase{"VerticalExpandHeightSharesSlots",
                   Kind::Vertical,
                   {400, 300},
                   {},
                   0,
                   A::MiddleLeft,
                   false,
                   true,
                   {{100, 50}, {100, 50}},
                   {{0, 50, 100, 50}, {0, 200, 100, 50}}},
        LayoutCase{"HorizontalSpacing",
                   Kind::Horizontal,
                   {400, 300},
                   {},
                   20,
                   A::UpperLeft,
                   false,
                   false,
                   {{100, 50}, {60, 80}},
                   {{0, 0, 100, 50}, {120, 0, 60, 80}}},
        LayoutCase{"HorizontalMiddleCenter",
                   Kind::Horizontal,
                   {400, 300},
                   {},
                   0,
                   A::MiddleCenter,
                   false,
                   false,
                   {{100, 50}, {100, 50}},
                   {{100, 125, 100, 50}, {200, 125, 100, 50}}},
        LayoutCase{"HorizontalLowerCenterMixedHeights",
                   Kind::Horizontal,
                   {400, 300},
                   {0, 0, 0, 20},
                   10,
                   A::LowerCenter,
                   false,
                   false,
                   {{100, 50}, {100, 80}},
                   {{95, 230, 100, 50}, {205, 200, 100, 80}}},
        LayoutCase{"HorizontalExpandWidthUpperLeft",
                   Kind::Horizontal,
                   {400, 300},
                   {},
                   0,
                   A::UpperLeft,
                   true,
                   false,
                   {{100, 50}, {100, 50}},
                   {{0, 0, 100, 50}, {200, 0, 100, 50}}},
        LayoutCase{"HorizontalExpandWidthCentred",
                   Kind::Horizontal,
                   {400, 300},
                   {},
                   0,
                   A::MiddleCenter,
                   true,
                   false,
                   {{100, 50}, {100, 50}},
                   {{50, 125, 100, 50}, {250, 125, 100, 50}}},
        LayoutCase{"HorizontalOverfullRightAligned",
                   Kind::Horizontal,
                   {400, 300},
                   {},
                   0,
                   A::UpperRight,
                   false,
                   false,
                   {{300, 50}, {300, 50}},
                   {{-200, 0, 300, 50}, {100, 0, 300, 50}}},
        LayoutCase{"HorizontalChildPivotCorner",
                   Kind::Horizontal,
                   {400, 300},
                   {10, 0, 10, 0},
                   5,
                   A::UpperLeft,
                   false,
                   false,
                   {{100, 50}, {100, 50}},
                   {{10, 10, 100, 50}, {115, 10, 100, 50}},
                   {},
                   {},
                   GC::Flexible,
                   2,
                   GridLayout::Axis::Horizontal,
                   {0, 0}},
        LayoutCase{
            "GridFixedColumns",
            Kind::Grid,
            {400, 300},
            {},
            0,
            A::UpperLeft,
            false,
            false,
            {{1, 1}, {1, 1}, {1, 1}, {1, 1}, {1, 1}},
            {{0, 0, 100, 50}, {110, 0, 100, 50}, {220, 0, 100, 50}, {0, 55, 100, 50}, {110, 55, 100, 50}},
            {100, 50},
            {10, 5},
            GC::FixedColumnCount,
            3},
        LayoutCase{"GridFixedRowsColumnFirst",
                   Kind::Grid,
                   {400, 300},
                   {},
                   0,
                   A::UpperLeft,
                   false,
                   false,
                   {{1, 1}, {1, 1}, {1, 1}},
                   {{0, 0, 100, 50}, {0, 55, 100, 50}, {110, 0, 100, 50}},
                   {100, 50},
                   {10, 5},
                   GC::FixedRowCount,
                   2,
                   GridLayout::Axis::Vertical},
        LayoutCase{"GridFlexibleFitsColumns",
                   Kind::Grid,
                   {400, 300},
                   {},
                   0,
                   A::UpperLeft,
                   false,
                   false,
                   {{1, 1}, {1, 1}, {1, 1}, {1, 1}},
                   {{0, 0, 100, 50}, {110, 0, 100, 50}, {220, 0, 100, 50}, {0, 55, 100, 50}}},
        LayoutCase{
            "GridFlexibleExactWidth",
            Kind::Grid,
            {430, 300},
            {},
            0,
            A::UpperLeft,
            false,
            false,
            {{1, 1}, {1, 1}, {1, 1}, {1, 1}, {1, 1}},
            {{0, 0, 100, 50}, {110, 0, 100, 50}, {220, 0, 100, 50}, {330, 0, 100, 50}, {0, 55, 100, 50}}},
        LayoutCase{
            "GridCentredBlock",
            Kind::Grid,
            {400, 300},
            {},
            0,
            A::MiddleCenter,
            false,
            false,
            {{1, 1}, {1, 1}, {1, 1}, {1, 1}},
            {{40, 97.5f, 100, 50}, {150, 97.5f, 100, 50}, {260, 97.5f, 100, 50}, {40, 152.5f, 100, 50}}},
        LayoutCase{"GridShortRowRightAligned",
                   Kind::Grid,
                   {400, 300},
                   {0, 20, 10, 0},
                   0,
                   A::UpperRight,
                   false,
                   false,
                   {{1, 1}, {1, 1}},
                   {{170, 10, 100, 50}, {280, 10, 100, 50}},
                   {100, 50},
                   {10, 5},
                   GC::FixedColumnCount,
                   3},
        LayoutCase{"GridPaddingAndInactive",
                   Kind::Grid,
                   {400, 300},
                   {15, 0, 25, 0},
                   0,
                   A::UpperLeft,
                   false,
                   false,
                   {{1, 1}, {-1, 1}, {1, 1}},
                   {{15, 25, 100, 50}, {125, 25, 100, 50}},
                   {100, 50},
                   {10, 5},
                   GC::FixedColumnCount,
                   2}),
    [](const ::testing::TestParamInfo<LayoutCase>& info) { return std::string(info.param.name); });

// A column of rows inside a list's content that fits its height to them.
TEST(LayoutFit, ContentGrowsWithItsRowsAndReportsItsSize) {
    Scene scene;
    Node* viewport = scene.Root()->Add<Node>("Viewport");
    viewport->Rect().sizeDelta = {500, 600};
    auto* content = viewport->Add<VerticalLayout>("Content");
    // The anchors span the full width of the viewport's top edge and the pivot lies on the
    // content's own top edge. Width therefore follows the viewport, and a change in height moves
    // just the bottom.
    content->Rect().anchorMin = {0, 1};
    content->Rect().anchorMax = {1, 1};
    content->Rect().pivot = {0.5f, 1};
    content->Rect().sizeDelta = {0, 0};
    content->padding = {0, 0, 10, 10};
    content->spacing = 5;
    content->verticalFit = LayoutGroup::FitMode::PreferredSize;
    for (int i = 0; i < 3; ++i)
        content->Add<Node>()->Rect().sizeDelta = {200, 50};
    content->ForceLayout();
    // The height is 10 + 3 * 50 + 2 * 5 + 10 = 180. The width is not fitted, so it stays at the
    // viewport's 500, and the preferred size reports that too, not the 200 of the rows.
    EXPECT_EQ(content->Size(), (Vec2{500, 180}));
    EXPECT_EQ(content->PreferredSize(), (Vec2{500, 180}));
    // The top stays put as it grows.
    Rect before = content->WorldRect();
    content->Add<Node>()->Rect().sizeDelta = {200, 50};
    content->ForceLayout();
    // One more row adds its height and one gap: 180 + 50 + 5 = 235.
    EXPECT_FLOAT_EQ(content->Size().y, 235.0f);
    EXPECT_FLOAT_EQ(content->WorldRect().y + content->WorldRect().h, before.y + before.h);
    // Hidden rows give their room back.
    content->Child(0)->SetActive(false);
    content->ForceLayout();
    // Hiding a row takes away its gap as well as its height, or the result would be 185.
    EXPECT_FLOAT_EQ(content->Size().y, 180.0f);
}

TEST(LayoutFit, NestedFittingRowsSizeTheirColumn) {
    Scene scene;
    auto* column = scene.Root()->Add<VerticalLayout>("Column");
    column->spacing = 10;
    column->horizontalFit = column->verticalFit = LayoutGroup::FitMode::PreferredSize;
    for (int r = 0; r < 2; ++r) {
        auto* row = column->Add<HorizontalLayout>("Row" + std::to_string(r));
        row->spacing = 4;
        row->padding = {6, 6, 2, 2};
        row->horizontalFit = row->verticalFit = LayoutGroup::FitMode::PreferredSize;
        // Row 0 gets one cell and row 1 gets two, so the rows differ in width and the column has
        // to pick the wider.
        for (int i = 0; i <= r; ++i)
            row->Add<Node>()->Rect().sizeDelta = {40, 30};
    }
    // Called on the column alone, yet it must size the rows too, and before the column takes its
    // own size from them.
    column->ForceLayout();
    // Row 0: 6 + 40 + 6 = 52 wide; row 1: 6 + 40 + 4 + 40 + 6 = 96; both 34 tall.
    EXPECT_EQ(column->Find("Row0")->Size(), (Vec2{52, 34}));
    EXPECT_EQ(column->Find("Row1")->Size(), (Vec2{96, 34}));
    // As wide as the wider row, and 34 + 10 + 34 = 78 tall.
    EXPECT_EQ(column->Size(), (Vec2{96, 78}));
    EXPECT_FLOAT_EQ(BoxIn(*column, *column->Find("Row1")).top, 44.0f);
    // The second row's second cell, from the column's corner.
    Box cell = BoxIn(*column, *column->Find("Row1")->Child(1));
    // Left is 6 + 40 + 4 = 50 inside the row, which itself starts at the column's left edge. Top
    // is the row's 44 plus its own padding of 2.
    EXPECT_FLOAT_EQ(cell.left, 50.0f);
    EXPECT_FLOAT_EQ(cell.top, 46.0f);
}

TEST(LayoutFit, SceneDrawPassLaysOutParentsFirst) {
    Scene scene;
    auto* column = scene.Root()->Add<VerticalLayout>("Column");
    column->Rect().sizeDelta = {300, 300};
    column->childAlignment = LayoutGroup::Alignment::UpperLeft;
    auto* row = column->Add<HorizontalLayout>("Row");
    row->horizontalFit = LayoutGroup::FitMode::PreferredSize;
    // The authored width of 10 is deliberately wrong for a 120 wide cell, so the checks fail
    // unless the row has been fitted.
    row->Rect().sizeDelta = {10, 40};
    Node* cell = row->Add<Node>("Cell");
    cell->Rect().sizeDelta = {120, 40};
    RecordingDevice device(1080, 1920);
    DrawContext context(device, {1080, 1920}, 1.0f);
    // Nothing calls ForceLayout() here; drawing the scene has to lay out both levels in a single
    // pass. The recording device is there to make drawing possible, and what it records is not
    // examined.
    scene.Draw(context);
    EXPECT_FLOAT_EQ(row->Size().x, 120.0f);
    EXPECT_FLOAT_EQ(BoxIn(*column, *cell).left, 0.0f);
    EXPECT_FLOAT_EQ(BoxIn(*column, *cell).top, 0.0f);
}

TEST(LayoutPrefab, ReadsPropsAndRejectsBadValues) {
    RegisterEngineTypes();
    auto grid = std::make_shared<const nlohmann::json>(nlohmann::json::parse(R"({
        "type": "GridLayout", "name": "Items",
        "props": {"cellSize": [180, 220], "spacing": [12, 14], "constraint": "FixedColumnCount",
                  "constraintCount": 4, "startAxis": "Vertical", "padding": {"left": 8, "top": 6},
                  "childAlignment": "UpperCenter", "verticalFit": "PreferredSize"}
    })"));
    std::unique_ptr<Node> node = Prefab::InstantiateJson(grid, "Test/Items");
    auto* g = dynamic_cast<GridLayout*>(node.get());
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(g->cellSize, (Vec2{180, 220}));
    EXPECT_EQ(g->spacing, (Vec2{12, 14}));
    EXPECT_EQ(g->constraint, GridLayout::Constraint::FixedColumnCount);
    EXPECT_EQ(g->constraintCount, 4);
    EXPECT_EQ(g->startAxis, GridLayout::Axis::Vertical);
    // Padding may be an object that names some of the sides, as here, or an array of four numbers,
    // as in the row below.
    EXPECT_FLOAT_EQ(g->padding.left, 8.0f);
    EXPECT_FLOAT_EQ(g->padding.top, 6.0f);
    EXPECT_EQ(g->childAlignment, LayoutGroup::Alignment::UpperCenter);
    EXPECT_EQ(g->verticalFit, LayoutGroup::FitMode::PreferredSize);

    auto row = std::make_shared<const nlohmann::json>(nlohmann::json::parse(
        R"({"type": "HorizontalLayout", "props": {"spacing": 7, "padding": [1, 2, 3, 4], "childForceExpandHeight": true}})"));
    // Assigning to node destroys the grid, so g must not be used from here on. This prefab has no
    // name and still loads, so a missing name is not what makes the cases below fail.
    node = Prefab::InstantiateJson(row, "Test/Row");
    auto* h = dynamic_cast<HorizontalLayout*>(node.get());
    ASSERT_NE(h, nullptr);
    EXPECT_FLOAT_EQ(h->spacing, 7.0f);
    // The last of the four numbers is the bottom, in keeping with the order left, right, top,
    // bottom.
    EXPECT_FLOAT_EQ(h->padding.bottom, 4.0f);
    EXPECT_TRUE(h->childForceExpandHeight);

    // Each entry has one bad property: an unknown alignment, two padding numbers where four are
    // needed, an unknown constraint, a count below 1, and a boolean where a mode's name belongs.
    for (const char* bad : {R"({"type": "VerticalLayout", "props": {"childAlignment": "Sideways"}})",
                            R"({"type": "VerticalLayout", "props": {"padding": [1, 2]}})",
                            R"({"type": "GridLayout", "props": {"constraint": "Fixed"}})",
                            R"({"type": "GridLayout", "props": {"constraintCount": 0}})",
                            R"({"type": "VerticalLayout", "props": {"verticalFit": true}})"}) {
        // Made anew for each entry, so a message left by an earlier one cannot satisfy the check.
        std::string error;
        auto json = std::make_shared<const nlohmann::json>(nlohmann::json::parse(bad));
        EXPECT_EQ(Prefab::InstantiateJson(json, "Test/Bad", &error), nullptr) << bad;
        EXPECT_FALSE(error.empty()) << bad;
    }
}

}  // namespace
}  // namespace engine
