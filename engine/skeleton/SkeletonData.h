// The read-only, shared description of a skeleton: bones, slots in draw
// order, skins and animations, loaded from our JSON format (docs/CONTENT.md,
// "Skeleton format"). Every Skeleton built from it shares one instance, so it
// is handed out as std::shared_ptr<const SkeletonData>. Attachments carry only
// sprite paths; the sprites load when a graphic first draws them.
#pragma once

#include <map>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "engine/core/Geometry.h"
#include "engine/skeleton/Animation.h"
#include "engine/skeleton/Skin.h"

namespace engine {

struct BoneData {
    std::string name;
    int index = 0;
    int parent = -1;  // index of an earlier bone, -1 for a root
    float x = 0;      // skeleton units, in the parent's space
    float y = 0;
    float rotation = 0;  // degrees, counter-clockwise
    float scaleX = 1;
    float scaleY = 1;
    float length = 0;  // informational, skeleton units
};

struct SlotData {
    std::string name;
    int index = 0;
    int bone = 0;
    Color color = Color::White();
    std::string attachment;  // setup attachment name, empty for none
};

class SkeletonData {
public:
    // Loads "<path>.json" through RunContext::Current().resources, cached by asset folder
    // and path. nullptr when missing or malformed (logged with the file name).
    static std::shared_ptr<const SkeletonData> Load(std::string_view path);
    // Builds from a parsed document; `name` appears in messages. nullptr on
    // error, with the reason in *error when given (not logged).
    static std::shared_ptr<const SkeletonData> Parse(const nlohmann::json& document, const std::string& name,
                                                     std::string* error = nullptr);
    // Forgets cached data (screens hold their own references).
    static void ClearCache();

    const std::string& Name() const { return _name; }
    const std::vector<BoneData>& Bones() const { return _bones; }
    const std::vector<SlotData>& Slots() const { return _slots; }
    const std::vector<Animation>& Animations() const { return _animations; }

    // -1 when absent.
    int FindBoneIndex(std::string_view name) const;
    int FindSlotIndex(std::string_view name) const;
    // nullptr when absent; a missing name is logged once per name.
    const Skin* FindSkin(std::string_view name) const;
    const Animation* FindAnimation(std::string_view name) const;
    // The skin named "default", or nullptr. Attachments not found in a
    // skeleton's own skin are looked up here.
    const Skin* DefaultSkin() const { return _defaultSkin; }
    // Every skin by name.
    const std::map<std::string, std::unique_ptr<Skin>, std::less<>>& Skins() const { return _skins; }

private:
    friend struct SkeletonJsonReader;
    void ReportMissing(const char* what, std::string_view name) const;

    std::string _name;
    std::vector<BoneData> _bones;
    std::vector<SlotData> _slots;
    std::map<std::string, std::unique_ptr<Skin>, std::less<>> _skins;
    const Skin* _defaultSkin = nullptr;
    std::vector<Animation> _animations;
    std::map<std::string, int, std::less<>> _boneIndex;
    std::map<std::string, int, std::less<>> _slotIndex;
    std::map<std::string, int, std::less<>> _animationIndex;
    // Names already reported missing; the data is shared and used on the main thread only.
    mutable std::set<std::string, std::less<>> _reportedMissing;
};

using SkeletonDataPtr = std::shared_ptr<const SkeletonData>;

}  // namespace engine
