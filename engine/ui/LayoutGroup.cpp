/*
 * Sizes and places the active children of rows, columns and grids by writing their RectTransforms.
 * Layout gathers each child's preferred size into _items, resizes the group itself on fitted axes,
 * then hands the same items to the subclass's Place, which turns them into PlaceChild calls.
 * ContentSizeOf and Place must agree on the arrangement, since on a fitted axis the first decides
 * the room the second gets. PreferredSize takes the same measurement without writing a rect, so a
 * parent's Gather can size a nested fitting group before that group's own Layout runs.
 */
#include "engine/ui/LayoutGroup.h"

#include <algorithm>
#include <cmath>

#include "engine/resources/Prefab.h"
#include "engine/resources/PrefabJson.h"

namespace engine {
namespace {

// An absent value keeps `out` and counts as success; an unknown one also keeps it, but reports an
// error and returns false.
bool ReadFit(const nlohmann::json& props, const char* key, LayoutGroup::FitMode& out,
             PrefabContext& context) {
    std::string value = PropString(props, key, "", context);
    if (value.empty())
        return true;
    if (value == "Unconstrained") {
        out = LayoutGroup::FitMode::Unconstrained;
    } else if (value == "PreferredSize") {
        out = LayoutGroup::FitMode::PreferredSize;
    } else {
        context.Error(std::string(key) + " must be \"Unconstrained\" or \"PreferredSize\"");
        return false;
    }
    return true;
}

// Parents go first because Place may resize a child group, whose own Layout then works from the
// new size. An inactive or dying node is skipped with everything below it.
void LayoutSubtree(Node* node) {
    if (!node->ActiveSelf() || node->IsDestroyPending())
        return;
    node->Layout();
    for (size_t i = 0; i < node->ChildCount(); ++i)
        LayoutSubtree(node->Child(i));
}

}  // namespace

LayoutGroup::LayoutGroup(std::string name) : Node(std::move(name)) {}

// Clearing keeps the vector's capacity, so repeated passes reuse it. Nothing may call this while
// iterating over _items; a nested group asked for its size fills its own _items, not these.
void LayoutGroup::Gather() const {
    _items.clear();
    for (size_t i = 0; i < ChildCount(); ++i) {
        Node* child = Child(i);
        if (!child->ActiveSelf() || child->IsDestroyPending())
            continue;
        _items.push_back({child, child->PreferredSize()});
    }
}

Vec2 LayoutGroup::ContentSize() const {
    Gather();
    return ContentSizeOf(_items);
}

Vec2 LayoutGroup::PreferredSize() const {
    Vec2 current = Size();
    // With neither axis fitted the answer does not depend on the children, so they are not
    // measured.
    if (horizontalFit == FitMode::Unconstrained && verticalFit == FitMode::Unconstrained)
        return current;
    Vec2 content = ContentSize();
    return {horizontalFit == FitMode::PreferredSize ? content.x : current.x,
            verticalFit == FitMode::PreferredSize ? content.y : current.y};
}

void LayoutGroup::Layout() {
    Gather();
    if (horizontalFit == FitMode::PreferredSize || verticalFit == FitMode::PreferredSize) {
        Vec2 content = ContentSizeOf(_items);
        RectTransform& rt = Rect();
        // Without a parent the span is zero and sizeDelta becomes the content size itself. With
        // content 300 wide and anchors 0 to 1 across a parent 200 wide, the span is 200 and
        // sizeDelta 100.
        Vec2 parentSize = Parent() ? Parent()->Size() : Vec2{0, 0};
        // sizeDelta is what the anchors' span leaves to fill.
        Vec2 span = (rt.anchorMax - rt.anchorMin).Scaled(parentSize);
        if (horizontalFit == FitMode::PreferredSize && rt.sizeDelta.x != content.x - span.x) {
            rt.sizeDelta.x = content.x - span.x;
        }
        if (verticalFit == FitMode::PreferredSize && rt.sizeDelta.y != content.y - span.y) {
            rt.sizeDelta.y = content.y - span.y;
        }
    }
    // The size is read after the fit above, so Place works with the fitted size.
    Place(_items, Size());
}

void LayoutGroup::ForceLayout() {
    LayoutSubtree(this);
}

void LayoutTree(Node* root) {
    if (root)
        LayoutSubtree(root);
}

// Both anchors sit on one corner, so sizeDelta is the child's full size. y points up, hence the
// minus, and the pivot is kept and compensated for: size 100 x 40, pivot (0.5, 0.5), 10 from the
// left and 20 from the top gives position (60, -40).
void LayoutGroup::PlaceChild(Node* child, float fromLeft, float fromTop, Vec2 size) {
    RectTransform& rt = child->Rect();
    Vec2 corner{0.0f, 1.0f};
    Vec2 position{fromLeft + rt.pivot.x * size.x, -(fromTop + (1.0f - rt.pivot.y) * size.y)};
    // Compare first: an unchanged list writes nothing.
    if (!(rt.anchorMin == corner))
        rt.anchorMin = corner;
    if (!(rt.anchorMax == corner))
        rt.anchorMax = corner;
    if (!(rt.sizeDelta == size))
        rt.sizeDelta = size;
    if (!(rt.anchoredPosition == position))
        rt.anchoredPosition = position;
}

// Relies on Alignment listing its values row by row, three to a row from UpperLeft. Index 5 gives
// column 2 and row 1, so (1, 0.5): right edge, middle height. The row division must stay an
// integer one.
Vec2 LayoutGroup::AlignmentFactors() const {
    int index = static_cast<int>(childAlignment);
    return {(index % 3) * 0.5f, (index / 3) * 0.5f};
}

void LayoutGroup::ApplyProps(const nlohmann::json& props, PrefabContext& context) {
    if (props.contains("padding")) {
        const auto& p = props["padding"];
        bool ok = false;
        // Numbers are read into a scratch array first, so an array with one bad entry leaves the
        // old padding whole.
        float side[4] = {0, 0, 0, 0};
        if (p.is_array() && p.size() == 4 && ReadNumber(p[0], side[0]) && ReadNumber(p[1], side[1]) &&
            ReadNumber(p[2], side[2]) && ReadNumber(p[3], side[3])) {
            padding = {side[0], side[1], side[2], side[3]};
            ok = true;
        } else if (p.is_object()) {
            padding.left = PropFloat(p, "left", padding.left, context);
            padding.right = PropFloat(p, "right", padding.right, context);
            padding.top = PropFloat(p, "top", padding.top, context);
            padding.bottom = PropFloat(p, "bottom", padding.bottom, context);
            ok = true;
        }
        if (!ok)
            context.Error("padding must be [left, right, top, bottom] or {left, right, top, bottom}");
    }
    std::string alignment = PropString(props, "childAlignment", "", context);
    if (!alignment.empty() && !ParseAlignment(alignment, childAlignment))
        context.Error("childAlignment '" + alignment + "' is not an alignment (UpperLeft .. LowerRight)");
    childForceExpandWidth = PropBool(props, "childForceExpandWidth", childForceExpandWidth, context);
    childForceExpandHeight = PropBool(props, "childForceExpandHeight", childForceExpandHeight, context);
    ReadFit(props, "horizontalFit", horizontalFit, context);
    ReadFit(props, "verticalFit", verticalFit, context);
}

// ---- rows and columns

LinearLayout::LinearLayout(std::string name, bool vertical)
    : LayoutGroup(std::move(name)), _vertical(vertical) {}

Vec2 LinearLayout::ContentSizeOf(const std::vector<Item>& items) const {
    float main = 0.0f;
    float cross = 0.0f;
    for (const Item& item : items) {
        main += _vertical ? item.size.y : item.size.x;
        cross = std::max(cross, _vertical ? item.size.x : item.size.y);
    }
    // The count is unsigned, so without this check an empty list would wrap to a huge number of
    // gaps.
    if (!items.empty())
        main += spacing * static_cast<float>(items.size() - 1);
    float width = padding.left + padding.right + (_vertical ? cross : main);
    float height = padding.top + padding.bottom + (_vertical ? main : cross);
    return {width, height};
}

void LinearLayout::Place(const std::vector<Item>& items, Vec2 size) {
    if (items.empty())
        return;
    Vec2 align = AlignmentFactors();
    float available =
        _vertical ? size.y - padding.top - padding.bottom : size.x - padding.left - padding.right;
    float availableCross =
        _vertical ? size.x - padding.left - padding.right : size.y - padding.top - padding.bottom;
    float alignMain = _vertical ? align.y : align.x;
    float alignCross = _vertical ? align.x : align.y;
    bool expandMain = _vertical ? childForceExpandHeight : childForceExpandWidth;
    bool expandCross = _vertical ? childForceExpandWidth : childForceExpandHeight;

    float total = spacing * static_cast<float>(items.size() - 1);
    for (const Item& item : items)
        total += _vertical ? item.size.y : item.size.x;
    // Negative when the children overflow the group. Alignment still applies then: upper or left
    // alignment spills past the far end, centring spills equally at both ends.
    float spare = available - total;
    // Two children of 100 with spacing 20 in a length of 300 leave 80 spare, so each slot grows by
    // 40 to 140. Centred children then start at 20 and 180.
    float slotExtra = expandMain && spare > 0.0f ? spare / static_cast<float>(items.size()) : 0.0f;
    // Expanded slots fill the length, so only unexpanded rows are aligned as a block.
    float at = (_vertical ? padding.top : padding.left) + (slotExtra > 0.0f ? 0.0f : spare * alignMain);
    float crossStart = _vertical ? padding.left : padding.top;

    for (const Item& item : items) {
        // A copy, because the references below write through to it and the gathered item must stay
        // unchanged.
        Vec2 childSize = item.size;
        float& length = _vertical ? childSize.y : childSize.x;
        float& thickness = _vertical ? childSize.x : childSize.y;
        if (expandCross)
            thickness = availableCross;
        float slot = length + slotExtra;
        float mainPos = at + (slot - length) * alignMain;
        float crossPos = crossStart + (availableCross - thickness) * alignCross;
        if (_vertical) {
            PlaceChild(item.node, crossPos, mainPos, childSize);
        } else {
            PlaceChild(item.node, mainPos, crossPos, childSize);
        }
        at += slot + spacing;
    }
}

void LinearLayout::ApplyProps(const nlohmann::json& props, PrefabContext& context) {
    LayoutGroup::ApplyProps(props, context);
    spacing = PropFloat(props, "spacing", spacing, context);
}

// ---- grid

GridLayout::GridLayout(std::string name) : LayoutGroup(std::move(name)) {}

// Both results are at least 1 whenever count is positive, which Place needs because it divides by
// them.
void GridLayout::Shape(int count, float width, int& columns, int& rows) const {
    columns = rows = 0;
    if (count <= 0)
        return;
    switch (constraint) {
        case Constraint::FixedColumnCount:
            columns = std::max(1, constraintCount);
            // Rounds up so a partly filled last row counts: 7 cells in 3 columns give (7 + 2) / 3
            // = 3 rows.
            rows = (count + columns - 1) / columns;
            break;
        case Constraint::FixedRowCount:
            rows = std::max(1, constraintCount);
            columns = (count + rows - 1) / rows;
            break;
        case Constraint::Flexible: {
            // With cells of 100, spacing 10 and 320 available, (320 + 10) / 110 gives 3 columns. A
            // step of zero or less puts all cells in one row, and a group narrower than one cell
            // still gets one column.
            float step = cellSize.x + spacing.x;
            float available = width - padding.left - padding.right;
            // The last cell needs no spacing after it; a hair of slack absorbs rounding.
            columns =
                step > 0.0f ? static_cast<int>(std::floor((available + spacing.x + 0.001f) / step)) : count;
            columns = std::clamp(columns, 1, count);
            rows = (count + columns - 1) / columns;
            break;
        }
    }
}

// Flexible columns follow the group's current width, so the height asked for changes with it. A
// fixed row count likewise asks for all its rows, even with fewer children.
Vec2 GridLayout::ContentSizeOf(const std::vector<Item>& items) const {
    int columns = 0, rows = 0;
    Shape(static_cast<int>(items.size()), Size().x, columns, rows);
    // A fixed column count asks for all its columns even when a row is short.
    if (constraint == Constraint::Flexible || constraint == Constraint::FixedRowCount) {
        columns = std::min(columns, static_cast<int>(items.size()));
    }
    auto extent = [](int cells, float cell, float gap) {
        // Zero cells must give 0, not minus one gap, so an empty grid asks for its padding alone.
        return cells > 0 ? cells * cell + (cells - 1) * gap : 0.0f;
    };
    return {padding.left + padding.right + extent(columns, cellSize.x, spacing.x),
            padding.top + padding.bottom + extent(rows, cellSize.y, spacing.y)};
}

void GridLayout::Place(const std::vector<Item>& items, Vec2 size) {
    int count = static_cast<int>(items.size());
    if (count == 0)
        return;
    int columns = 0, rows = 0;
    Shape(count, size.x, columns, rows);
    auto cellOf = [&](int i, int& column, int& row) {
        if (startAxis == Axis::Horizontal) {
            column = i % columns;
            row = i / columns;
        } else {
            row = i % rows;
            column = i / rows;
        }
    };
    // Counts the columns and rows really occupied, so that alignment moves the visible block and
    // not the nominal grid. Two children under a fixed count of 4 columns, filled horizontally,
    // are centred as a block 2 wide, although ContentSizeOf asks for 4.
    int usedColumns = 0, usedRows = 0;
    for (int i = 0; i < count; ++i) {
        int column = 0, row = 0;
        cellOf(i, column, row);
        usedColumns = std::max(usedColumns, column + 1);
        usedRows = std::max(usedRows, row + 1);
    }
    float blockWidth = usedColumns * cellSize.x + (usedColumns - 1) * spacing.x;
    float blockHeight = usedRows * cellSize.y + (usedRows - 1) * spacing.y;
    Vec2 align = AlignmentFactors();
    float left = padding.left + (size.x - padding.left - padding.right - blockWidth) * align.x;
    float top = padding.top + (size.y - padding.top - padding.bottom - blockHeight) * align.y;
    for (int i = 0; i < count; ++i) {
        int column = 0, row = 0;
        cellOf(i, column, row);
        PlaceChild(items[i].node, left + column * (cellSize.x + spacing.x),
                   top + row * (cellSize.y + spacing.y), cellSize);
    }
}

void GridLayout::ApplyProps(const nlohmann::json& props, PrefabContext& context) {
    LayoutGroup::ApplyProps(props, context);
    cellSize = PropVec2(props, "cellSize", cellSize, context);
    spacing = PropVec2(props, "spacing", spacing, context);
    std::string value = PropString(props, "constraint", "", context);
    if (value == "Flexible") {
        constraint = Constraint::Flexible;
    } else if (value == "FixedColumnCount") {
        constraint = Constraint::FixedColumnCount;
    } else if (value == "FixedRowCount") {
        constraint = Constraint::FixedRowCount;
    } else if (!value.empty()) {
        context.Error("constraint must be Flexible, FixedColumnCount or FixedRowCount");
    }
    constraintCount = PropInt(props, "constraintCount", constraintCount, context);
    // Checked even when the prop is absent, so a bad value set earlier from code is reported and
    // raised to 1 here too.
    if (constraintCount < 1) {
        context.Error("constraintCount must be at least 1");
        constraintCount = 1;
    }
    std::string axis = PropString(props, "startAxis", "", context);
    if (axis == "Horizontal") {
        startAxis = Axis::Horizontal;
    } else if (axis == "Vertical") {
        startAxis = Axis::Vertical;
    } else if (!axis.empty()) {
        context.Error("startAxis must be \"Horizontal\" or \"Vertical\"");
    }
}

}  // namespace engine
