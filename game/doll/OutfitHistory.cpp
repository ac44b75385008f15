/*
 * Keeps the outfits in a deque with an index into it, and lets undo and redo share one search that
 * walks from that index in either direction. Ownership is judged against the outfit under the
 * cursor, not against the neighbour in the line. Record seeds an empty line itself, so Start need
 * not have been called first.
 */
#include "game/doll/OutfitHistory.h"

namespace {

constexpr size_t kNone = static_cast<size_t>(-1);

// Nothing worn and a type's none item ("...00") draw the same doll.
bool IsNone(const std::string& link) {
    return link.empty() || (link.size() >= 2 && link.compare(link.size() - 2, 2, "00") == 0);
}

bool SameLook(const OutfitHistory::Outfit& a, const OutfitHistory::Outfit& b) {
    for (size_t t = 0; t < a.size(); ++t) {
        if (a[t] != b[t] && !(IsNone(a[t]) && IsNone(b[t])))
            return false;
    }
    return true;
}

}  // namespace

void OutfitHistory::Start(const Outfit& worn) {
    _outfits.clear();
    _outfits.push_back(worn);
    _cursor = 0;
}

bool OutfitHistory::Record(const Outfit& worn) {
    if (_outfits.empty()) {
        Start(worn);
        return false;
    }
    if (SameLook(_outfits[_cursor], worn))
        return false;
    // With outfits 0 to 4 and the cursor on 2, outfits 3 and 4 go and the new one becomes 3.
    _outfits.erase(_outfits.begin() + static_cast<std::ptrdiff_t>(_cursor) + 1, _outfits.end());
    _outfits.push_back(worn);
    // Fifty steps need 51 outfits, as the first is only a starting point. The cursor is set after
    // this trim, because removing the front shifts the indices.
    if (_outfits.size() > static_cast<size_t>(MAX_STEPS) + 1)
        _outfits.pop_front();
    _cursor = _outfits.size() - 1;
    return true;
}

// Needs a line that is not empty, which Find checks first. Without an owns function, a changed
// link passes only if it is empty.
bool OutfitHistory::Wearable(const Outfit& target, const Owns& owns) const {
    const Outfit& worn = _outfits[_cursor];
    for (size_t t = 0; t < target.size(); ++t) {
        // What is worn already is not given: a default item the player never unlocked may stay on.
        if (target[t] != worn[t] && !target[t].empty() &&
            !(owns && owns(static_cast<Configs::ITEM_TYPE>(t), target[t])))
            return false;
    }
    return true;
}

size_t OutfitHistory::Find(int step, const Owns& owns) const {
    if (_outfits.empty())
        return kNone;
    // The ends are tested before moving, since i is unsigned and stepping back from 0 would wrap
    // round.
    for (size_t i = _cursor;;) {
        if (step < 0 && i == 0)
            return kNone;
        if (step > 0 && i + 1 >= _outfits.size())
            return kNone;
        i = step < 0 ? i - 1 : i + 1;
        if (Wearable(_outfits[i], owns))
            return i;
    }
}

const OutfitHistory::Outfit* OutfitHistory::Undo(const Owns& owns) {
    const size_t i = Find(-1, owns);
    if (i == kNone)
        return nullptr;
    _cursor = i;
    // Points into the deque, so a later Start or Record may drop the outfit behind it.
    return &_outfits[i];
}

const OutfitHistory::Outfit* OutfitHistory::Redo(const Owns& owns) {
    const size_t i = Find(+1, owns);
    if (i == kNone)
        return nullptr;
    _cursor = i;
    return &_outfits[i];
}

bool OutfitHistory::CanUndo(const Owns& owns) const {
    return Find(-1, owns) != kNone;
}

bool OutfitHistory::CanRedo(const Owns& owns) const {
    return Find(+1, owns) != kNone;
}
