// The instances of one template that show a window [first, last] of a long
// indexed list, drawn from an ObjectPool: instances that leave the window are
// recycled, indexes that enter it get one (reused when an idle one waits), so
// a list builds only what is in view. Scrolling lists (rows, card grids) keep
// one and place what it shows.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "engine/scene/ObjectPool.h"

namespace engine {

class PooledRange {
public:
    struct Shown {
        int index;
        Node* node;
    };

    void SetStorage(Node* storage) { _pool.SetStorage(storage); }

    // Shows [first, last] (nothing when first > last) as instances of templateNode under parent, each
    // named namePrefix + index. With refill every instance is filled again (the entries moved);
    // otherwise only the indexes that entered the window are. place sets up a new or reused instance
    // for its index; fill puts the entry in it. False when nothing changed.
    bool Show(int first, int last, bool refill, const Node* templateNode, Node* parent,
              const std::string& namePrefix, const std::function<void(Node*, int)>& place,
              const std::function<void(Node*, int)>& fill);

    Node* At(int index) const;
    int IndexOf(const Node* node) const;
    const std::vector<Shown>& Items() const { return _shown; }
    int First() const { return _first; }
    int Last() const { return _last; }
    // Instances ever made: the pool's size.
    int Built() const { return _built; }

private:
    ObjectPool _pool;
    std::vector<Shown> _shown;
    int _first = 0;
    int _last = -1;
    int _built = 0;
    bool _shownOnce = false;
};

}  // namespace engine
