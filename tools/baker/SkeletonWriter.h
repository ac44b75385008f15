// Writes one doll layer's skeleton data in the engine's JSON format
// (engine/skeleton/SkeletonJson.cpp): every layer carries the whole bone set
// and the same idle animation, so the seven layers move as one doll.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "Config.h"

namespace baker {

struct AttachmentOut {
    std::string slot;
    std::string path;     // sprite resource path
    double x = 0, y = 0;  // centre relative to the slot's bone, doll units
    double width = 0, height = 0;
};

// Skin name -> attachments; "default" holds the bare doll.
using LayerSkins = std::map<std::string, std::vector<AttachmentOut>>;

std::string WriteSkeletonJson(const Rig& rig, int layerIndex, const LayerSkins& skins);

}  // namespace baker
