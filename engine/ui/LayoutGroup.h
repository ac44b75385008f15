// Layout groups place their active children in a row, a column or a grid.
//
// Model: every child is placed at the group's upper-left anchor with the
// size it asks for (Node::PreferredSize: its current size unless the widget
// knows better); child scale is ignored, so a pressed button shrinking does
// not move its neighbours. Force expand on the cross axis stretches the
// children across the group; on the main axis it shares the spare length out
// between the children's slots (the children keep their length and sit in
// their slot by the alignment). Grid cells are all cellSize.
//
// Fitting (what a content size fitter does elsewhere): horizontalFit /
// verticalFit = PreferredSize makes the group as large as its children need
// on that axis, so a scroll view's content grows with its rows; a group that
// fits reports that size as its own PreferredSize to an enclosing group.
//
// Layout runs in the scene's layout pass (parents first) and at once through
// ForceLayout. Each pass reads every child's size and writes only what
// changed: no allocation, no work below the direct children, so a long list
// costs one comparison a row per frame while nothing moves.
#pragma once

#include <string>
#include <vector>

#include "engine/scene/Node.h"
#include "engine/ui/Alignment.h"

namespace engine {

class LayoutGroup : public Node {
public:
    using Alignment = engine::Alignment;
    enum class FitMode { Unconstrained, PreferredSize };
    // Canvas units between the group's edges and its children.
    struct Padding {
        float left = 0;
        float right = 0;
        float top = 0;
        float bottom = 0;
    };

    explicit LayoutGroup(std::string name);

    Padding padding;
    Alignment childAlignment = Alignment::UpperLeft;
    bool childForceExpandWidth = false;
    bool childForceExpandHeight = false;
    FitMode horizontalFit = FitMode::Unconstrained;
    FitMode verticalFit = FitMode::Unconstrained;

    void Layout() override;
    // Lays out this group and everything below it now (after adding rows, before reading positions).
    void ForceLayout();
    Vec2 PreferredSize() const override;
    // The size the active children need, padding included.
    Vec2 ContentSize() const;

    // padding ([left, right, top, bottom] or {left, right, top, bottom}), childAlignment
    // ("UpperLeft" .. "LowerRight"), childForceExpandWidth, childForceExpandHeight,
    // horizontalFit / verticalFit ("Unconstrained" | "PreferredSize").
    void ApplyProps(const nlohmann::json& props, PrefabContext& context) override;

protected:
    struct Item {
        Node* node;
        Vec2 size;
    };
    // Fills _items with the active children and the sizes they ask for.
    void Gather() const;
    virtual Vec2 ContentSizeOf(const std::vector<Item>& items) const = 0;
    // `size` is the group's own size.
    virtual void Place(const std::vector<Item>& items, Vec2 size) = 0;
    // Puts a child with its upper-left corner `fromLeft` right of and `fromTop`
    // below the group's upper-left corner.
    static void PlaceChild(Node* child, float fromLeft, float fromTop, Vec2 size);
    // 0, 0.5 or 1 of the spare width (x) and height (y, from the top) before the children.
    Vec2 AlignmentFactors() const;

    mutable std::vector<Item> _items;
};

// A row (HorizontalLayout) or a column (VerticalLayout) of children, first child left / on top.
class LinearLayout : public LayoutGroup {
public:
    LinearLayout(std::string name, bool vertical);
    bool IsVertical() const { return _vertical; }
    // Canvas units between neighbours.
    float spacing = 0.0f;

    // LayoutGroup props and spacing.
    void ApplyProps(const nlohmann::json& props, PrefabContext& context) override;

protected:
    Vec2 ContentSizeOf(const std::vector<Item>& items) const override;
    void Place(const std::vector<Item>& items, Vec2 size) override;

private:
    bool _vertical;
};

class HorizontalLayout : public LinearLayout {
public:
    explicit HorizontalLayout(std::string name = "HorizontalLayout") : LinearLayout(std::move(name), false) {}
    const char* TypeName() const override { return "HorizontalLayout"; }
};

class VerticalLayout : public LinearLayout {
public:
    explicit VerticalLayout(std::string name = "VerticalLayout") : LinearLayout(std::move(name), true) {}
    const char* TypeName() const override { return "VerticalLayout"; }
};

// Equal cells filled row by row (or column by column), the block placed by the alignment.
class GridLayout : public LayoutGroup {
public:
    enum class Constraint { Flexible, FixedColumnCount, FixedRowCount };
    enum class Axis { Horizontal, Vertical };

    explicit GridLayout(std::string name = "GridLayout");
    const char* TypeName() const override { return "GridLayout"; }

    Vec2 cellSize{100.0f, 100.0f};
    Vec2 spacing{0.0f, 0.0f};
    // Flexible fits as many columns as the width allows.
    Constraint constraint = Constraint::Flexible;
    int constraintCount = 2;
    // Horizontal fills a row before starting the next.
    Axis startAxis = Axis::Horizontal;

    // LayoutGroup props and cellSize, spacing ([x, y]), constraint ("Flexible" |
    // "FixedColumnCount" | "FixedRowCount"), constraintCount, startAxis ("Horizontal" | "Vertical").
    void ApplyProps(const nlohmann::json& props, PrefabContext& context) override;

protected:
    Vec2 ContentSizeOf(const std::vector<Item>& items) const override;
    void Place(const std::vector<Item>& items, Vec2 size) override;

private:
    // Columns and rows for `count` cells in a group `width` wide.
    void Shape(int count, float width, int& columns, int& rows) const;
};

// Runs Layout on `root` and every active node below it, parents first, as the
// scene does before drawing.
void LayoutTree(Node* root);

}  // namespace engine
