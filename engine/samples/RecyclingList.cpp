#include "engine/samples/RecyclingList.h"

#include <algorithm>
#include <cmath>

#include "engine/resources/Prefab.h"
#include "engine/resources/PrefabJson.h"

namespace engine {

RecyclingList::RecyclingList(std::string name) : ScrollView(std::move(name)) {
    SetDirection(Direction::Vertical);
}

void RecyclingList::SetRowCount(int count) {
    count = std::max(0, count);
    if (count == _rowCount)
        return;
    _rowCount = count;
    _dirty = true;
}

void RecyclingList::Layout() {
    Refresh();
    ScrollView::Layout();
}

void RecyclingList::Refresh() {
    Node* content = Content();
    Node* templ = _template.Get();
    if (!content || !templ)
        return;

    // The content hangs from the viewport's top edge and is as tall as every row.
    RectTransform& rt = content->Rect();
    float height = _rowCount > 0 ? padding * 2 + _rowCount * rowHeight + (_rowCount - 1) * spacing : 0.0f;
    if (!(rt.anchorMin == Vec2{0, 1}) || !(rt.anchorMax == Vec2{1, 1}) || !(rt.pivot == Vec2{0.5f, 1})) {
        rt.anchorMin = {0, 1};
        rt.anchorMax = {1, 1};
        rt.pivot = {0.5f, 1};
        rt.anchoredPosition.x = 0;
    }
    if (!(rt.sizeDelta == Vec2{0, height}))
        rt.sizeDelta = {0, height};

    // How far the content has scrolled up past the viewport's top; negative while pulled down.
    float scrolled = rt.anchoredPosition.y;
    float view = LocalRect().h;
    int first = 0, last = -1;
    if (_rowCount > 0 && view > 0) {
        // Row k covers [padding + k * pitch, + rowHeight] from the content's top; in view
        // when it overlaps [scrolled, scrolled + view].
        first = static_cast<int>(std::floor((scrolled - padding - rowHeight) / Pitch())) + 1;
        last = static_cast<int>(std::ceil((scrolled + view - padding) / Pitch())) - 1;
        first = std::clamp(first, 0, _rowCount - 1);
        last = std::clamp(last, 0, _rowCount - 1);
    }
    const bool refill = _dirty;
    _dirty = false;
    _rows.Show(
        first, last, refill, templ, content, "Row",
        [this](Node* row, int index) {
            RectTransform& r = row->Rect();
            r.anchorMin = {0, 1};
            r.anchorMax = {1, 1};
            r.pivot = {0.5f, 1};
            r.sizeDelta = {-2 * padding, rowHeight};
            r.anchoredPosition = {0, -(padding + index * Pitch())};
        },
        bindRow);
}

void RecyclingList::ApplyProps(const nlohmann::json& props, PrefabContext& context) {
    ScrollView::ApplyProps(props, context);
    if (GetDirection() != Direction::Vertical) {
        context.Error("a RecyclingList scrolls vertically");
        SetDirection(Direction::Vertical);
    }
    SetRowCount(PropInt(props, "rowCount", _rowCount, context));
    rowHeight = PropFloat(props, "rowHeight", rowHeight, context);
    spacing = PropFloat(props, "spacing", spacing, context);
    padding = PropFloat(props, "padding", padding, context);
    if (rowHeight <= 0) {
        context.Error("rowHeight must be above 0");
        rowHeight = 1;
    }
    _templatePath = PropString(props, "rowTemplate", _templatePath, context);
}

void RecyclingList::Bind(PrefabBinder& binder) {
    ScrollView::Bind(binder);
    Node* templ = nullptr;
    if (binder.Bind(this, _templatePath, templ)) {
        // The template itself never shows; instances are made from its prefab source.
        templ->SetActive(false);
        _template.Set(templ);
    }
    _dirty = true;
}

}  // namespace engine
