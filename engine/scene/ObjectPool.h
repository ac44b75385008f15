// Reuses instances of template nodes for repeated effects (bullets, coins,
// rising texts, list rows) instead of building them from the prefab each time.
//
// Ownership: the pool owns no node. Every instance, spawned or idle, is a
// node of some tree and is deleted by that tree like any other node; the pool
// keeps non-owning references checked against each node's LifeToken. So an
// instance destroyed elsewhere (its screen closed, Destroy() on it) is simply
// forgotten, and so is everything made from a template that is deleted.
// Idle instances are inactive. With a storage node they wait under it, so
// they do not linger among their last parent's children; without one they
// stay where they were recycled. Destroying the pool touches no node: idle
// instances stay inactive in their tree until Clear() or their parent goes.
#pragma once

#include <cstddef>
#include <memory>
#include <unordered_map>
#include <vector>

#include "engine/scene/Node.h"

namespace engine {

class ObjectPool {
public:
    // storage: where recycled instances wait (may be null, may be set later).
    explicit ObjectPool(Node* storage = nullptr);
    ObjectPool(const ObjectPool&) = delete;
    ObjectPool& operator=(const ObjectPool&) = delete;

    void SetStorage(Node* storage);

    // An instance of templateNode under parent, as its last child, with
    // anchoredPosition = localPosition and active (OnEnable sees the final
    // parent and position). Reuses the most recently recycled idle instance of
    // that template, else clones it (Node::Clone: the template must come from
    // a prefab). nullptr (logged) without a template or parent, or when the
    // clone fails.
    Node* Spawn(const Node* templateNode, Node* parent, Vec2 localPosition);
    template <typename T>
    T* SpawnAs(const Node* templateNode, Node* parent, Vec2 localPosition) {
        return dynamic_cast<T*>(Spawn(templateNode, parent, localPosition));
    }

    // Deactivates an instance and makes it available to Spawn again (moving it
    // under the storage node when there is one). Recycling an idle instance
    // again does nothing; a node this pool did not make is only deactivated
    // (logged); a node whose destroy is pending is forgotten.
    void Recycle(Node* instance);

    // True for a live instance this pool made, spawned or idle.
    bool Owns(const Node* instance) const;
    // Idle instances of a template, ready to be spawned.
    size_t IdleCount(const Node* templateNode) const;

    // Destroys every idle instance (deferred, as Node::Destroy) and forgets every instance.
    void Clear();

private:
    struct Instance {
        std::weak_ptr<void> life;
        const Node* source = nullptr;
        std::weak_ptr<void> sourceLife;
        bool idle = false;
    };
    struct Slot {
        Node* node;
        std::weak_ptr<void> life;  // tells a stale slot from a new node at the same address
    };
    struct Bucket {
        std::weak_ptr<void> sourceLife;
        std::vector<Slot> idle;  // last recycled at the back
    };

    // The record of a live node made by this pool, or nullptr (a stale record is dropped).
    Instance* Lookup(const Node* node);
    // The template's bucket; one left by a deleted template at the same address is emptied first.
    Bucket& BucketFor(const Node* templateNode);
    // Destroys the bucket's live idle instances and forgets them.
    void DropIdle(Bucket& bucket);
    // Drops records of deleted nodes and destroys idle instances of deleted templates.
    void Purge();
    void PurgeIfLarge();
    Node* Storage() const;

    Node* _storage = nullptr;
    std::weak_ptr<void> _storageLife;
    std::unordered_map<const Node*, Instance> _instances;
    std::unordered_map<const Node*, Bucket> _buckets;
    size_t _purgeAt = 64;
};

}  // namespace engine
