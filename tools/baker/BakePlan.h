// The list of jobs a bake runs, built by walking the art folder:
//   items/<Word>/<Word>NN.svg          doll art (or the preview itself for a preview-only type)
//   items/<Word>/<Word>NN_preview.svg  hand-made preview replacing the rendered one
//   items/<Acc>/<Acc>NN.svg            what hand NN holds, <Acc> a companion layer's skin word
//   items/None_preview.svg             preview of every 00 item without its own
//   backgrounds/<Word>/<Word>NN.svg    backdrops (+ optional _preview.svg)
//   ui/Backdrop/<Name>.svg             full-screen pictures Background/UI/<Name> (loose, not in an atlas)
//   ui/**/<Name>.svg                   UI sprites
//   emblems/<Name>.json + its SVG      a small animated skeleton (the "VS" emblem)
//   the rig's base parts               the bare doll
// A name that fits none of these stops the bake, so a typo is never skipped.
#pragma once

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "Config.h"
#include "RenderJob.h"

namespace baker {

enum class Output {
    ItemArt,       // doll parts of item `type`/`number`, plus its preview when the job renders one
    CompanionArt,  // parts of skin <companionWord>/<companionWord>NN on layer `layer`
    ItemPreview,   // preview of item `type`/`number`
    Backdrop,      // Background/<Word>/<Word>NN picture + its preview
    Ui,            // `resource` in atlas group `group`
    Screen,        // the loose picture `resource`.png
    Base,          // the bare doll's parts, skin `base->skin`
    Emblem,        // the parts of emblem `emblem`
};

// emblems/<Name>.json: bones (x, y in the art's units from its origin, y up),
// slots in draw order (each drawn by the art's group id="slot:<Name>") and
// animations in the engine's skeleton format.
struct EmblemRig {
    std::string name;    // file stem, e.g. "Vs"
    std::string source;  // the .json
    std::string file;    // resource path of the skeleton data, e.g. "Skeleton/Vs"
    nlohmann::json doc;
};

struct PlannedJob {
    Job job;
    Output output = Output::ItemArt;
    const ItemType* type = nullptr;
    int number = -1;
    bool previewFromBackdrop = true;  // Backdrop: false when a hand-made preview replaces it
    std::string resource;             // Ui, Screen
    std::string group;                // Ui
    const BasePart* base = nullptr;
    std::string baseStem;       // Base: file stem after mirroring ("RightHand")
    int emblem = -1;            // Emblem: index into BakePlan::emblems
    int layer = -1;             // CompanionArt
    std::string companionWord;  // CompanionArt: "LeftHandAcc"
};

struct BakePlan {
    std::vector<PlannedJob> jobs;
    // Every (doll type, number) the skeletons need a skin for, 00 included.
    std::vector<std::pair<const ItemType*, int>> dollItems;
    std::vector<EmblemRig> emblems;
};

// false with *error naming the offending file or folder.
bool PlanBake(const std::string& artDir, const Catalogue& catalogue, const Rig& rig, BakePlan* plan,
              std::string* error);

// "FrontHair07"
std::string ItemName(const std::string& word, int number);

}  // namespace baker
