/*
 * Lays out a vertical grid by index arithmetic, so cards exist just for the rows that meet the
 * viewport. Changes to the count or scroll position mark the list dirty, and Refresh does the
 * work: it sizes the track, turns the track's offset into an index range, has the pool show that
 * range and places the cards. Layout runs Refresh around the base class's own pass, so a change
 * reaches the screen at the next layout unless the caller refreshes at once.
 */
#include "game/gallery/GalleryList.h"

#include <algorithm>
#include <cmath>

#include "engine/resources/Prefab.h"
#include "engine/resources/PrefabJson.h"

GalleryList::GalleryList(std::string name) : engine::ScrollView(std::move(name)) {
    SetDirection(Direction::Vertical);
}

void GalleryList::SetCardCount(int count) {
    _cardCount = std::max(0, count);
    _dirty = true;
}

void GalleryList::ScrollToTop() {
    if (engine::Node* track = Content())
        track->Rect().anchoredPosition.y = 0;
    StopMovement();
    _dirty = true;
}

// Works out the full height itself, because the track may still have its old size if the count has
// just changed. With the default sizes, card 7 is in row 2, covering 992 to 1452; in a view of
// 1000 at offset 0 the offset becomes 1452 + 24 - 1000 = 476.
void GalleryList::ScrollToCard(int index) {
    engine::Node* track = Content();
    if (!track || index < 0 || index >= _cardCount)
        return;
    const int rows = RowCount();
    const float height = padding * 2 + rows * cardSize.y + (rows - 1) * spacing;
    const float view = LocalRect().h;
    const float rowTop = padding + (index / columns) * Pitch();
    float& scrolled = track->Rect().anchoredPosition.y;
    if (rowTop < scrolled)
        scrolled = rowTop - padding;
    else if (rowTop + cardSize.y > scrolled + view)
        scrolled = rowTop + cardSize.y + padding - view;
    scrolled = std::clamp(scrolled, 0.0f, std::max(0.0f, height - view));
    StopMovement();
    _dirty = true;
}

// The second pass places the cards at whatever offset the base layout settled on.
void GalleryList::Layout() {
    // The track first gets its height, so the scroll view clamps against every row.
    Refresh();
    engine::ScrollView::Layout();
    Refresh();
}

// The result is the card's centre relative to the list's centre, y up. Three default columns make
// a grid 1008 wide, with x at -344, 0 and 344.
engine::Vec2 GalleryList::CardPosition(int index, float scrolled) const {
    const int row = index / columns, column = index % columns;
    const float gridWidth = columns * cardSize.x + (columns - 1) * spacing;
    const float x = -gridWidth / 2 + cardSize.x / 2 + column * (cardSize.x + spacing);
    // Measured down from the list's top edge, moved up by the scroll.
    const float top = padding + row * Pitch() - scrolled;
    return {x, LocalRect().h / 2 - top - cardSize.y / 2};
}

void GalleryList::Refresh() {
    engine::Node* track = Content();
    engine::Node* templ = _template.Get();
    if (!track || !templ)
        return;

    engine::RectTransform& rt = track->Rect();
    const int rows = RowCount();
    const float height = rows > 0 ? padding * 2 + rows * cardSize.y + (rows - 1) * spacing : 0.0f;
    rt.anchorMin = {0, 1};
    rt.anchorMax = {1, 1};
    rt.pivot = {0.5f, 1};
    rt.anchoredPosition.x = 0;
    rt.sizeDelta = {0, height};

    // How far the track has scrolled up past the list's top; negative while pulled down.
    const float scrolled = rt.anchoredPosition.y;
    const float view = LocalRect().h;
    int first = 0, last = -1;
    // A row that only touches an edge is left out: at offset 484, row 0 ends exactly at the top,
    // so firstRow is floor(0 / 484) + 1 = 1.
    if (rows > 0 && view > 0) {
        // Row r covers [padding + r * pitch, + card height] from the track's top.
        int firstRow = static_cast<int>(std::floor((scrolled - padding - cardSize.y) / Pitch())) + 1;
        int lastRow = static_cast<int>(std::ceil((scrolled + view - padding) / Pitch())) - 1;
        // Pulling far past either end gives rows outside the grid; the clamp keeps the nearest
        // real row.
        firstRow = std::clamp(firstRow, 0, rows - 1);
        lastRow = std::clamp(lastRow, 0, rows - 1);
        first = firstRow * columns;
        // The last row may be part full: with 10 cards, row 3 would end at index 11 and is cut to
        // 9.
        last = std::min(_cardCount - 1, lastRow * columns + columns - 1);
    }
    // Cleared before the cards are filled, so a count set from inside bindCard still causes
    // another refill.
    const bool refill = _dirty;
    _dirty = false;
    _cards.Show(
        first, last, refill, templ, this, "Card",
        [this](engine::Node* card, int) {
            engine::RectTransform& r = card->Rect();
            r.anchorMin = r.anchorMax = r.pivot = {0.5f, 0.5f};
            r.sizeDelta = cardSize;
        },
        bindCard);
    // The cards are not the track's children: they follow its offset here.
    for (const engine::PooledRange::Shown& s : _cards.Items())
        s.node->Rect().anchoredPosition = CardPosition(s.index, scrolled);
}

void GalleryList::ApplyProps(const nlohmann::json& props, engine::PrefabContext& context) {
    engine::ScrollView::ApplyProps(props, context);
    if (GetDirection() != Direction::Vertical) {
        context.Error("the gallery list scrolls vertically");
        SetDirection(Direction::Vertical);
    }
    columns = engine::PropInt(props, "columns", columns, context);
    // Row and column arithmetic divides by columns, so zero must not get through.
    if (columns < 1) {
        context.Error("columns must be at least 1");
        columns = 1;
    }
    cardSize = engine::PropVec2(props, "cardSize", cardSize, context);
    if (cardSize.x <= 0 || cardSize.y <= 0) {
        context.Error("cardSize must be above 0");
        cardSize = {320, 460};
    }
    spacing = engine::PropFloat(props, "spacing", spacing, context);
    padding = engine::PropFloat(props, "padding", padding, context);
}

void GalleryList::Bind(engine::PrefabBinder& binder) {
    engine::ScrollView::Bind(binder);
    engine::Node* templ = nullptr;
    if (binder.Bind(this, "CardTemplate", templ)) {
        // The template never shows; cards are made from its prefab source.
        templ->SetActive(false);
        _template.Set(templ);
    }
    engine::Node* pool = nullptr;
    if (binder.Bind(this, "Pool", pool)) {
        pool->SetActive(false);
        _cards.SetStorage(pool);
    }
    _dirty = true;
}
