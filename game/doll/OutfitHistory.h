// The play doll's dressing steps, for undo and redo: a line of whole outfits
// (one link per item type) with a cursor on the one worn. A step is one
// player action (a choice, a mix, a reset), however many types it changed;
// a new step drops what lay ahead of the cursor, and past MAX_STEPS the
// oldest outfit goes.
//
// Undo and redo skip an outfit that would put on an item the player does not
// own (a step back to a locked item); the skipped outfit stays in the line, so
// it is reachable again once the item is unlocked.
#pragma once

#include <array>
#include <cstddef>
#include <deque>
#include <functional>
#include <string>

#include "game/data/Configs.h"

class OutfitHistory {
public:
    using Outfit = std::array<std::string, Configs::ITEM_TYPE_COUNT>;
    // True when the player may be given the item of that link (empty: nothing worn).
    using Owns = std::function<bool(Configs::ITEM_TYPE type, const std::string& link)>;

    static constexpr int MAX_STEPS = 50;

    // Forgets every step: the outfit worn now is the whole line.
    void Start(const Outfit& worn);
    // A step ending in `worn`; nothing when it looks like the outfit under the cursor (a type's none
    // item and nothing worn look alike). True when recorded.
    bool Record(const Outfit& worn);
    // The nearest earlier (later) outfit whose changes from the one under the cursor the player owns;
    // the cursor moves onto it. Nothing (and no move) when there is none.
    const Outfit* Undo(const Owns& owns);
    const Outfit* Redo(const Owns& owns);
    bool CanUndo(const Owns& owns) const;
    bool CanRedo(const Owns& owns) const;

    // Steps kept behind and ahead of the cursor, skipped ones included.
    size_t StepsBack() const { return _cursor; }
    size_t StepsAhead() const { return _outfits.empty() ? 0 : _outfits.size() - 1 - _cursor; }
    const Outfit* Current() const { return _outfits.empty() ? nullptr : &_outfits[_cursor]; }

private:
    // Index of the outfit undo (step -1) or redo (step +1) would reach; npos when none.
    size_t Find(int step, const Owns& owns) const;
    bool Wearable(const Outfit& target, const Owns& owns) const;

    std::deque<Outfit> _outfits;
    size_t _cursor = 0;
};
