/*
 * Stores attachments by slot and name, merges skins entry by entry, and derives the quad corners
 * of an attachment.
 */
#include "engine/skeleton/Skin.h"

namespace engine {
namespace {

// Has the members KeyLess compares but borrows the name, so lookups need not build a std::string.
struct KeyView {
    int slot;
    std::string_view name;
};

}  // namespace

// Width 4 and height 2 at (10, 0), unrotated at scale 1, give (8, -1), (12, -1), (12, 1) and (8,
// 1).
void RegionAttachment::UpdateCorners() {
    Affine m = Affine::Trs({x, y}, rotation, {scaleX, scaleY});
    float hw = width * 0.5f, hh = height * 0.5f;
    corners[0] = m.Apply({-hw, -hh});
    corners[1] = m.Apply({hw, -hh});
    corners[2] = m.Apply({hw, hh});
    corners[3] = m.Apply({-hw, hh});
}

void Skin::SetAttachment(int slotIndex, std::string_view name, AttachmentPtr attachment) {
    auto it = _entries.find(KeyView{slotIndex, name});
    if (!attachment) {
        if (it != _entries.end())
            _entries.erase(it);
        return;
    }
    if (it != _entries.end()) {
        it->second = std::move(attachment);
    } else {
        _entries.emplace(Key{slotIndex, std::string(name)}, std::move(attachment));
    }
}

const RegionAttachment* Skin::GetAttachment(int slotIndex, std::string_view name) const {
    auto it = _entries.find(KeyView{slotIndex, name});
    return it == _entries.end() ? nullptr : it->second.get();
}

void Skin::AddSkin(const Skin& other) {
    if (&other == this)
        return;
    for (const auto& [key, attachment] : other._entries)
        _entries.insert_or_assign(key, attachment);
}

}  // namespace engine
