// Region attachments and skins.
//
// A skin maps (slot index, attachment name) to a region attachment. Skins
// compose: AddSkin copies every entry of another skin into this one, and an
// entry already present for the same slot and name is replaced, so the skin
// added last wins. The doll builds one empty skin per layer and adds the skin
// of every worn item to it in a fixed order.
//
// Attachments are shared, immutable data owned by the SkeletonData's skins;
// composed skins hold further references to the same objects.
#pragma once

#include <cstddef>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <utility>

#include "engine/core/Geometry.h"

namespace engine {

// A textured rectangle placed in its bone's space, centred on (x, y).
struct RegionAttachment {
    std::string name;  // the attachment's key in its skin
    std::string path;  // sprite path through Resources::LoadSprite; empty draws a flat colour quad
    float x = 0;       // offset from the bone, skeleton units
    float y = 0;
    float rotation = 0;  // degrees, counter-clockwise
    float scaleX = 1;
    float scaleY = 1;
    float width = 0;  // skeleton units, before scale
    float height = 0;
    Color color = Color::White();
    // Quad corners in bone space: bottom-left, bottom-right, top-right, top-left.
    Vec2 corners[4];

    // Recomputes corners from the fields above; call after changing them.
    void UpdateCorners();
};

using AttachmentPtr = std::shared_ptr<const RegionAttachment>;

class Skin {
public:
    explicit Skin(std::string name = {}) : _name(std::move(name)) {}

    const std::string& Name() const { return _name; }

    // Adds or replaces the attachment of a slot under a name. A null attachment removes the entry.
    void SetAttachment(int slotIndex, std::string_view name, AttachmentPtr attachment);
    // nullptr when this skin holds nothing for the slot under that name.
    const RegionAttachment* GetAttachment(int slotIndex, std::string_view name) const;
    // Copies every entry of `other`; entries of `other` override ours for the same slot and name.
    void AddSkin(const Skin& other);
    void Clear() { _entries.clear(); }
    size_t Count() const { return _entries.size(); }

    struct Key {
        int slot;
        std::string name;
    };
    struct KeyLess {
        using is_transparent = void;
        template <typename A, typename B>
        bool operator()(const A& a, const B& b) const {
            if (a.slot != b.slot)
                return a.slot < b.slot;
            return std::string_view(a.name) < std::string_view(b.name);
        }
    };
    using EntryMap = std::map<Key, AttachmentPtr, KeyLess>;
    // Entries ordered by slot index, then by name.
    const EntryMap& Entries() const { return _entries; }

private:
    std::string _name;
    EntryMap _entries;
};

}  // namespace engine
