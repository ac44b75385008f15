// The gallery's scrolling grid of cards. Only the cards in view exist: each
// is an instance of the inactive "CardTemplate" child, spawned from a pool
// when its row scrolls into view and recycled when it leaves, so the node
// count and the frame cost follow the viewport, not the number of saved
// avatars. The scroll content ("Track") is an empty node sized for every row;
// the cards are direct children of the list, named "Card<index>" while they
// show that index, and follow the track's offset. Idle cards wait under the
// inactive "Pool" child. The owner fills a card through bindCard.
#pragma once

#include <functional>
#include <string>
#include <utility>

#include "engine/scene/PooledRange.h"
#include "engine/ui/NodeRef.h"
#include "engine/ui/ScrollView.h"

class GalleryList : public engine::ScrollView {
public:
    explicit GalleryList(std::string name = "GalleryList");
    const char* TypeName() const override { return "GalleryList"; }

    int CardCount() const { return _cardCount; }
    // A new count; every card in view is filled again (entries may have moved).
    void SetCardCount(int count);
    int columns = 3;
    // Canvas units: a card's size, the gap between cards and the space around the grid.
    engine::Vec2 cardSize{320, 460};
    float spacing = 24;
    float padding = 24;

    // Fills a card for an index; called whenever a card starts showing another index.
    std::function<void(engine::Node* card, int index)> bindCard;

    // The card showing `index`, or nullptr when it is out of view.
    engine::Node* CardAt(int index) const { return _cards.At(index); }
    // Rows in view, first to last card index (first > last when there are no cards).
    std::pair<int, int> VisibleRange() const { return {_cards.First(), _cards.Last()}; }
    // Cards ever made: the pool's size, bounded by the viewport.
    int BuiltCards() const { return _cards.Built(); }
    // The top of the grid shows.
    void ScrollToTop();
    // Scrolls as little as it takes for the card of index to show whole.
    void ScrollToCard(int index);
    // Places the cards for the current scroll offset now (the draw does it every frame).
    void Refresh();

    void Layout() override;
    // ScrollView props plus columns, cardSize, spacing, padding.
    void ApplyProps(const nlohmann::json& props, engine::PrefabContext& context) override;
    void Bind(engine::PrefabBinder& binder) override;

private:
    float Pitch() const { return cardSize.y + spacing; }
    int RowCount() const { return (_cardCount + columns - 1) / columns; }
    engine::Vec2 CardPosition(int index, float scrolled) const;

    int _cardCount = 0;
    engine::NodeRef<engine::Node> _template;
    engine::PooledRange _cards;
    bool _dirty = true;
};
