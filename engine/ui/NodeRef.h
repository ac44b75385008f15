// A non-owning link to a node that may be deleted before its holder (a
// widget's bound child that game code destroys). Reads as null once the
// node is gone, through the node's life token.
#pragma once

#include <memory>

#include "engine/scene/Node.h"

namespace engine {

template <typename T>
class NodeRef {
public:
    NodeRef() = default;
    NodeRef(T* node) { Set(node); }  // NOLINT: implicit on purpose, reads like a pointer

    void Set(T* node) {
        _node = node;
        _life = node ? node->LifeToken() : std::weak_ptr<void>{};
    }
    T* Get() const { return _node && !_life.expired() ? _node : nullptr; }
    T* operator->() const { return Get(); }
    explicit operator bool() const { return Get() != nullptr; }

private:
    T* _node = nullptr;
    std::weak_ptr<void> _life;
};

}  // namespace engine
