/*
 * Hands out copies of template nodes and takes them back for reuse, through two maps keyed by raw
 * node address. One map records which template an instance came from and whether it is idle; the
 * other gives each template a stack of idle slots. Spawn pops that stack and clones when it runs
 * dry, while Recycle deactivates a node and pushes it back. An address can be reused after a
 * deletion, so entries also carry life tokens, and a slot counts only while its record is idle
 * with the same token.
 */
#include "engine/scene/ObjectPool.h"

#include <algorithm>

#include "engine/core/Log.h"

namespace engine {
namespace {

constexpr const char* kTag = "Pool";

// Compares control blocks, not objects, so it still tells two tokens apart after both have
// expired, when lock() would give null for each. Two empty tokens compare equal.
bool SameOwner(const std::weak_ptr<void>& a, const std::weak_ptr<void>& b) {
    return !a.owner_before(b) && !b.owner_before(a);
}

}  // namespace

ObjectPool::ObjectPool(Node* storage) {
    SetStorage(storage);
}

// Nodes already idle stay where they are; only later recycles go to the new storage.
void ObjectPool::SetStorage(Node* storage) {
    _storage = storage;
    _storageLife = storage ? storage->LifeToken() : std::weak_ptr<void>{};
}

Node* ObjectPool::Storage() const {
    return _storage && !_storageLife.expired() ? _storage : nullptr;
}

ObjectPool::Instance* ObjectPool::Lookup(const Node* node) {
    auto it = _instances.find(node);
    if (it == _instances.end())
        return nullptr;
    // An expired record belongs to a deleted node that happened to live at this address.
    if (it->second.life.expired()) {
        _instances.erase(it);
        return nullptr;
    }
    return &it->second;
}

ObjectPool::Bucket& ObjectPool::BucketFor(const Node* templateNode) {
    // A first request creates a bucket with an empty token, which takes the branch below with
    // nothing to drop and gets its stamp there.
    Bucket& bucket = _buckets[templateNode];
    std::weak_ptr<void> life = templateNode->LifeToken();
    if (!SameOwner(bucket.sourceLife, life)) {
        // Left by a deleted template: nothing can spawn those instances any more.
        DropIdle(bucket);
        bucket.sourceLife = life;
    }
    return bucket;
}

void ObjectPool::DropIdle(Bucket& bucket) {
    for (const Slot& slot : bucket.idle) {
        if (slot.life.expired())
            continue;
        auto record = _instances.find(slot.node);
        if (record == _instances.end() || !record->second.idle ||
            !SameOwner(record->second.life, slot.life)) {
            continue;
        }
        // The record goes even when a destroy is already pending; only the second Destroy call is
        // skipped.
        _instances.erase(record);
        if (!slot.node->IsDestroyPending())
            slot.node->Destroy();
    }
    bucket.idle.clear();
}

Node* ObjectPool::Spawn(const Node* templateNode, Node* parent, Vec2 localPosition) {
    if (!templateNode || !parent) {
        LOG_ERROR(kTag, "spawn needs a template and a parent (template %s, parent %s)",
                  templateNode ? templateNode->Name().c_str() : "null",
                  parent ? parent->Name().c_str() : "null");
        return nullptr;
    }
    // Runs before the bucket is fetched, since a purge can erase buckets and leave the reference
    // dangling.
    PurgeIfLarge();
    Bucket& bucket = BucketFor(templateNode);
    // Stale slots are discarded on the way: with A, B, C stacked and C deleted, C is popped and
    // skipped, B is returned and A stays.
    while (!bucket.idle.empty()) {
        Slot slot = bucket.idle.back();
        bucket.idle.pop_back();
        if (slot.life.expired())
            continue;
        Node* node = slot.node;
        Instance* record = Lookup(node);
        if (!record || !record->idle || !SameOwner(record->life, slot.life))
            continue;
        if (node->IsDestroyPending() || !node->Parent()) {
            // Dying, or taken out of its tree by someone else: no longer ours to hand out.
            _instances.erase(node);
            continue;
        }
        if (node->Parent() == parent) {
            node->SetAsLastSibling();
        } else {
            node->SetParent(parent);
            if (node->Parent() != parent) {
                LOG_ERROR(kTag, "cannot spawn '%s' under its own descendant '%s'", node->Name().c_str(),
                          parent->Name().c_str());
                // The record is still marked idle here, so returning the slot keeps the two in
                // agreement.
                bucket.idle.push_back(slot);
                return nullptr;
            }
        }
        // Cleared before activation, so an OnEnable that recycles this node is not turned away as
        // already idle.
        record->idle = false;
        node->Rect().anchoredPosition = localPosition;
        node->SetActive(true);
        return node;
    }

    std::unique_ptr<Node> copy = templateNode->Clone();
    if (!copy) {
        LOG_ERROR(kTag, "cannot make an instance of '%s'", templateNode->Name().c_str());
        return nullptr;
    }
    // Placed while inactive so OnEnable runs once, with the final parent and position.
    copy->SetActive(false);
    copy->Rect().anchoredPosition = localPosition;
    Node* node = parent->AddChild(std::move(copy));
    // Recorded before activation, so hooks already find the node in the pool. Assignment also
    // replaces a stale record left at this address.
    _instances[node] = Instance{node->LifeToken(), templateNode, bucket.sourceLife, false};
    node->SetActive(true);
    return node;
}

void ObjectPool::Recycle(Node* instance) {
    if (!instance)
        return;
    Instance* record = Lookup(instance);
    if (!record) {
        LOG_WARN(kTag, "'%s' was not made by this pool; deactivated only", instance->Name().c_str());
        instance->SetActive(false);
        return;
    }
    // A second slot for the same node would make IdleCount count it twice.
    if (record->idle)
        return;
    if (instance->IsDestroyPending()) {
        _instances.erase(instance);
        return;
    }
    instance->SetActive(false);
    if (instance->IsDestroyPending()) {  // its OnDisable destroyed it
        _instances.erase(instance);
        return;
    }
    // The source pointer may dangle by now; it serves only as a key and is not dereferenced.
    auto bucket = _buckets.find(record->source);
    if (bucket == _buckets.end() || record->sourceLife.expired() ||
        !SameOwner(bucket->second.sourceLife, record->sourceLife)) {
        // Its template is gone, so it can never be spawned again; nor can the idle ones.
        if (bucket != _buckets.end() && bucket->second.sourceLife.expired()) {
            DropIdle(bucket->second);
            _buckets.erase(bucket);
        }
        _instances.erase(instance);
        instance->Destroy();
        return;
    }
    if (Node* storage = Storage(); storage && instance->Parent() != storage)
        instance->SetParent(storage);
    record->idle = true;
    bucket->second.idle.push_back({instance, instance->LifeToken()});
    // Comes after the last use of record and bucket, because a purge can erase entries from both
    // maps.
    PurgeIfLarge();
}

bool ObjectPool::Owns(const Node* instance) const {
    auto it = _instances.find(instance);
    return it != _instances.end() && !it->second.life.expired();
}

size_t ObjectPool::IdleCount(const Node* templateNode) const {
    auto it = _buckets.find(templateNode);
    // Spawn rejects null templates, so no bucket has a null key and a null argument returns before
    // this dereference.
    if (it == _buckets.end() || !SameOwner(it->second.sourceLife, templateNode->LifeToken()))
        return 0;
    size_t count = 0;
    for (const Slot& slot : it->second.idle) {
        if (slot.life.expired())
            continue;
        auto record = _instances.find(slot.node);
        if (record != _instances.end() && record->second.idle && SameOwner(record->second.life, slot.life) &&
            !slot.node->IsDestroyPending()) {
            ++count;
        }
    }
    return count;
}

void ObjectPool::Clear() {
    // Must precede clearing the records, as DropIdle destroys only nodes whose record it can still
    // find. Spawned instances stay in their trees, but the pool no longer knows them.
    for (auto& [source, bucket] : _buckets)
        DropIdle(bucket);
    _buckets.clear();
    _instances.clear();
    _purgeAt = 64;
}

void ObjectPool::PurgeIfLarge() {
    if (_instances.size() + _buckets.size() < _purgeAt)
        return;
    Purge();
    // Doubling spaces the sweeps out as the maps grow: 50 entries left set the next one at 100,
    // while 20 left give 64, the minimum.
    _purgeAt = std::max<size_t>(64, 2 * (_instances.size() + _buckets.size()));
}

void ObjectPool::Purge() {
    std::erase_if(_instances, [](const auto& entry) { return entry.second.life.expired(); });
    for (auto it = _buckets.begin(); it != _buckets.end();) {
        Bucket& bucket = it->second;
        if (bucket.sourceLife.expired()) {
            // Changes the instance map and this bucket's slots but not the bucket map, so the
            // iterator stays valid.
            DropIdle(bucket);
            it = _buckets.erase(it);
            continue;
        }
        // Keeps the order of the remaining slots, so the last recycled is still at the back.
        std::erase_if(bucket.idle, [](const Slot& slot) { return slot.life.expired(); });
        ++it;
    }
}

}  // namespace engine
