/*
 * Moves a window over an indexed list by recycling before spawning, so instances that leave can
 * serve the indexes that enter. Show keeps the index and node pairs in _shown; At and IndexOf scan
 * that vector, one in each direction.
 */
#include "engine/scene/PooledRange.h"

namespace engine {

bool PooledRange::Show(int first, int last, bool refill, const Node* templateNode, Node* parent,
                       const std::string& namePrefix, const std::function<void(Node*, int)>& place,
                       const std::function<void(Node*, int)>& fill) {
    // _shownOnce lets a first call for 0..-1 through, though it equals the initial fields.
    if (_shownOnce && !refill && first == _first && last == _last)
        return false;
    _shownOnce = true;
    // Recycle what left the window (or everything, when every entry must be filled again).
    for (size_t i = 0; i < _shown.size();) {
        const Shown& s = _shown[i];
        if (refill || s.index < first || s.index > last) {
            _pool.Recycle(s.node);
            // The last entry fills the gap, so i stays put to test it, and _shown is not in index
            // order.
            _shown[i] = _shown.back();
            _shown.pop_back();
        } else {
            ++i;
        }
    }
    _first = first;
    _last = last;
    // Going from 0..4 to 2..6 without refill skips 2 to 4 here and spawns 5 and 6.
    for (int index = first; index <= last; ++index) {
        if (At(index))
            continue;
        // Read before Spawn, which may use up the idle instance.
        const bool reused = _pool.IdleCount(templateNode) > 0;
        Node* node = _pool.Spawn(templateNode, parent, Vec2{});
        if (!node)
            return true;  // logged by the pool
        if (!reused)
            ++_built;
        if (place)
            place(node, index);
        node->SetName(namePrefix + std::to_string(index));
        // Recorded before fill runs, so At and IndexOf already find the node there, but not yet
        // inside place.
        _shown.push_back({index, node});
        if (fill)
            fill(node, index);
    }
    return true;
}

Node* PooledRange::At(int index) const {
    for (const Shown& s : _shown) {
        if (s.index == index)
            return s.node;
    }
    return nullptr;
}

int PooledRange::IndexOf(const Node* node) const {
    for (const Shown& s : _shown) {
        if (s.node == node)
            return s.index;
    }
    return -1;
}

}  // namespace engine
