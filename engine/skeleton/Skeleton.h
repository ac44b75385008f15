// Per-instance pose of a skeleton: bone values, slot colours and attachments,
// the current skin and the world transforms. Many skeletons share one
// SkeletonData.
//
// World transforms: each bone's local matrix is translate * rotate * scale of
// its (x, y, rotation, scaleX, scaleY); its world matrix is its parent's world
// matrix times that, and a root bone starts from the skeleton's own placement
// (x, y, flip). Bones are stored parents first, so one pass computes them all.
//
// Attachments are found in the current skin first, then in the data's
// "default" skin.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Geometry.h"
#include "engine/skeleton/SkeletonData.h"

namespace engine {

struct Bone {
    const BoneData* data = nullptr;
    int parent = -1;
    float x = 0;
    float y = 0;
    float rotation = 0;  // degrees
    float scaleX = 1;
    float scaleY = 1;
    Affine world;  // bone space -> skeleton space, valid after UpdateWorldTransform

    void SetToSetupPose();
    Vec2 WorldPosition() const { return {world.tx, world.ty}; }
    // Degrees of the bone's x axis in skeleton space.
    float WorldRotation() const;
};

struct Slot {
    const SlotData* data = nullptr;
    int bone = 0;
    Color color = Color::White();
    const RegionAttachment* attachment = nullptr;
    std::string attachmentName;  // empty when nothing is attached
};

class Skeleton {
public:
    explicit Skeleton(SkeletonDataPtr data);

    const SkeletonData& Data() const { return *_data; }
    const SkeletonDataPtr& DataPtr() const { return _data; }

    std::vector<Bone>& Bones() { return _bones; }
    const std::vector<Bone>& Bones() const { return _bones; }
    // Slots in draw order.
    std::vector<Slot>& Slots() { return _slots; }
    const std::vector<Slot>& Slots() const { return _slots; }
    Bone* FindBone(std::string_view name);
    Slot* FindSlot(std::string_view name);

    // The skin is not owned: it must outlive its use here (the data's skins
    // live as long as the data). Every slot looks its current attachment name
    // up again in the new skin; a name the new skin lacks leaves the slot empty
    // (the name is kept, so a later skin that has it shows it again).
    // nullptr leaves only the default skin.
    void SetSkin(const Skin* skin);
    // By name from the data; false (logged once per name, skin unchanged) when absent.
    bool SetSkin(std::string_view name);
    const Skin* GetSkin() const { return _skin; }

    void SetToSetupPose();
    void SetBonesToSetupPose();
    // Setup colours and setup attachments (through the current skin).
    void SetSlotsToSetupPose();

    // The attachment of a slot under a name through the skin, then the default skin.
    const RegionAttachment* GetAttachment(int slotIndex, std::string_view name) const;
    // Attaches by name; an empty name clears the slot. False (slot unchanged)
    // when the slot or the attachment does not exist.
    bool SetAttachment(std::string_view slotName, std::string_view attachmentName);

    void UpdateWorldTransform();

    // Placement of the root bones, skeleton units.
    float x = 0;
    float y = 0;
    bool flipX = false;
    bool flipY = false;
    // Tint multiplied into every slot's colour when drawn.
    Color color = Color::White();

private:
    void Attach(Slot& slot, std::string_view name);

    SkeletonDataPtr _data;
    std::vector<Bone> _bones;
    std::vector<Slot> _slots;
    const Skin* _skin = nullptr;
};

}  // namespace engine
