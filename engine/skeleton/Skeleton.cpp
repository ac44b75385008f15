/*
 * Holds the changeable pose of one skeleton on top of shared, read-only data. The constructor
 * mirrors the data's bones and slots, takes the setup pose and computes the first world matrices.
 * Later changes to local values or placement show up in world matrices only after
 * UpdateWorldTransform. A slot keeps both its attachment name and the pointer found for it, and a
 * skin change looks the pointer up again from the name.
 */
#include "engine/skeleton/Skeleton.h"

#include <cassert>
#include <cmath>

#include "engine/core/Log.h"

namespace engine {

void Bone::SetToSetupPose() {
    x = data->x;
    y = data->y;
    rotation = data->rotation;
    scaleX = data->scaleX;
    scaleY = data->scaleY;
}

float Bone::WorldRotation() const {
    // The angle of the transformed x axis (a, b), in -180..180. Scale length cancels out: a = 0
    // and b = 2 give 90.
    return std::atan2(world.b, world.a) * 180.0f / 3.14159265358979f;
}

Skeleton::Skeleton(SkeletonDataPtr data) : _data(std::move(data)) {
    assert(_data);
    _bones.resize(_data->Bones().size());
    for (size_t i = 0; i < _bones.size(); ++i) {
        // Points into the data's own vector; the shared _data reference keeps it alive as long as
        // this skeleton.
        _bones[i].data = &_data->Bones()[i];
        _bones[i].parent = _bones[i].data->parent;
    }
    _slots.resize(_data->Slots().size());
    for (size_t i = 0; i < _slots.size(); ++i) {
        _slots[i].data = &_data->Slots()[i];
        _slots[i].bone = _slots[i].data->bone;
    }
    SetToSetupPose();
    UpdateWorldTransform();
}

Bone* Skeleton::FindBone(std::string_view name) {
    int i = _data->FindBoneIndex(name);
    return i < 0 ? nullptr : &_bones[i];
}

Slot* Skeleton::FindSlot(std::string_view name) {
    int i = _data->FindSlotIndex(name);
    return i < 0 ? nullptr : &_slots[i];
}

void Skeleton::SetSkin(const Skin* skin) {
    _skin = skin;
    for (Slot& slot : _slots) {
        if (slot.attachmentName.empty())
            continue;
        // Moved out first, so the view given to Attach does not refer to the string Attach
        // overwrites.
        std::string name = std::move(slot.attachmentName);
        Attach(slot, name);
    }
}

bool Skeleton::SetSkin(std::string_view name) {
    const Skin* skin = _data->FindSkin(name);
    if (!skin)
        return false;
    SetSkin(skin);
    return true;
}

void Skeleton::SetToSetupPose() {
    SetBonesToSetupPose();
    SetSlotsToSetupPose();
}

void Skeleton::SetBonesToSetupPose() {
    for (Bone& bone : _bones)
        bone.SetToSetupPose();
}

void Skeleton::SetSlotsToSetupPose() {
    for (Slot& slot : _slots) {
        slot.color = slot.data->color;
        // An empty setup name resolves to no attachment, which clears whatever the slot showed.
        Attach(slot, slot.data->attachment);
    }
}

const RegionAttachment* Skeleton::GetAttachment(int slotIndex, std::string_view name) const {
    if (name.empty())
        return nullptr;
    if (_skin) {
        if (const RegionAttachment* a = _skin->GetAttachment(slotIndex, name))
            return a;
    }
    const Skin* fallback = _data->DefaultSkin();
    // Skips a second search when the default skin is itself the current one.
    if (fallback && fallback != _skin)
        return fallback->GetAttachment(slotIndex, name);
    return nullptr;
}

bool Skeleton::SetAttachment(std::string_view slotName, std::string_view attachmentName) {
    int index = _data->FindSlotIndex(slotName);
    if (index < 0) {
        LOG_WARN("Skeleton", "skeleton '%s' has no slot '%.*s'", _data->Name().c_str(),
                 static_cast<int>(slotName.size()), slotName.data());
        return false;
    }
    Slot& slot = _slots[index];
    if (attachmentName.empty()) {
        slot.attachment = nullptr;
        slot.attachmentName.clear();
        return true;
    }
    const RegionAttachment* a = GetAttachment(index, attachmentName);
    // Unlike Attach, an explicit request for an unknown name changes nothing, so the slot goes on
    // showing what it had.
    if (!a) {
        LOG_WARN("Skeleton", "skeleton '%s' slot '%.*s' has no attachment '%.*s'", _data->Name().c_str(),
                 static_cast<int>(slotName.size()), slotName.data(), static_cast<int>(attachmentName.size()),
                 attachmentName.data());
        return false;
    }
    slot.attachment = a;
    slot.attachmentName.assign(attachmentName);
    return true;
}

void Skeleton::Attach(Slot& slot, std::string_view name) {
    slot.attachment = GetAttachment(slot.data->index, name);
    // The name stays even when the skin lacks it, so a later skin that has it shows it.
    slot.attachmentName.assign(name);
}

void Skeleton::UpdateWorldTransform() {
    // Placement and flip enter only here and reach children through their parents. With x = 10 and
    // flipX, a root bone at (5, 0) lands at 10 - 5 = 5.
    Affine root{flipX ? -1.0f : 1.0f, 0, 0, flipY ? -1.0f : 1.0f, x, y};
    for (Bone& bone : _bones) {
        Affine local = Affine::Trs({bone.x, bone.y}, bone.rotation, {bone.scaleX, bone.scaleY});
        // The parent's matrix must already be from this pass; a child stored before its parent
        // would pick up the previous one.
        const Affine& parent = bone.parent >= 0 ? _bones[bone.parent].world : root;
        bone.world = parent * local;
    }
}

}  // namespace engine
