// The two files that steer the bake: the item catalogue (content/art/catalogue.json:
// the 33 item types, where each draws, preview groups, mirror pairs, page
// settings) and the doll rig (content/art/doll/rig.json: bones, the seven
// layers and their slots in draw order, the bare doll's parts, the idle
// animation). docs/CONTENT.md describes both.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace baker {

enum class ItemKind {
    Doll,      // drawn on the doll; previews rendered from the same art
    Preview,   // no doll piece (skin tones): the art is the preview
    Backdrop,  // full-screen pictures behind the doll
};

struct ItemType {
    std::string word;  // folder word, e.g. "FrontHair"
    ItemKind kind = ItemKind::Doll;
    std::string slot;      // Doll: slot the art draws into unless it names slot groups
    std::string previews;  // preview atlas group suffix ("face" -> previews_face)
    std::string mirror;    // folder word of the mirror-image type, or empty
    bool none = true;      // number 00 exists (an empty item)
    int last = 0;          // highest name number the game's tables may name
};

struct Catalogue {
    int previewSize = 120;  // units on the longer side of an item preview
    int pageSize = 2048;    // atlas page edge, pixels
    int padding = 2;        // extruded pixels around every packed sprite
    // The canvas a full-screen picture stretches over (units = pixels at scale 1).
    int screenWidth = 1080, screenHeight = 1920;
    std::vector<ItemType> types;
    // UI sprites (top-level names) packed apart from the rest, by page group word: what the first
    // screens show ("home") then loads without every other screen's art.
    std::map<std::string, std::string> uiPage;

    const ItemType* Find(const std::string& word) const;
};

struct Bone {
    std::string name;
    std::string parent;   // empty for the root
    double x = 0, y = 0;  // setup position in doll space (units, y-up)
};

struct Companion {
    std::string type;      // item type whose numbers this layer follows ("LeftHand")
    std::string skinWord;  // skin names "<skinWord>/<skinWord>NN"
};

struct Layer {
    std::string name;                // "back", "body", "front", "leftHand", ...
    std::string file;                // resource path of the skeleton data, e.g. "Skeleton/DollFront"
    std::vector<std::string> slots;  // draw order, back to front
    std::optional<Companion> companion;
    bool tinted = false;  // the game tints it with the skin tone
};

struct SlotInfo {
    std::string bone;
    int layer = 0;  // index into Rig::layers
};

struct BasePart {
    std::string source;  // relative to the art folder
    bool mirror = false;
    std::string skin;  // "default" or a fixed skin name such as "HeadPink/HeadPink"
    std::string slot;  // slot for art without slot groups
};

// One sine track of the idle loop: value(t) = offset + amplitude * sin(2 pi (cycles t / duration + phase)).
struct Wave {
    std::string bone;
    std::string property;  // rotate (degrees), translateX/Y (units), scaleX/Y
    double offset = 0, amplitude = 0, phase = 0;
    int cycles = 1;
};

struct Animation {
    std::string name = "animation";
    double duration = 3.0;  // seconds
    int keys = 24;          // keys per track over one loop
    std::vector<Wave> waves;
};

// The skin tones the doll's body and hands are tinted with, as the colours
// the skin should show; the tint is that colour divided by the body art's base.
struct SkinTones {
    std::string base;                  // "#RRGGBB" the body art is drawn in
    std::vector<std::string> targets;  // entry i: the skin colour of tone index i
};

struct Rig {
    double canvasX = -500, canvasY = 0, canvasWidth = 1000, canvasHeight = 1700;  // doll units
    std::vector<Bone> bones;                                                      // parents before children
    std::vector<Layer> layers;
    std::map<std::string, SlotInfo> slots;
    std::vector<BasePart> base;
    Animation animation;

    const Bone* FindBone(const std::string& name) const;
    const SlotInfo* FindSlot(const std::string& name) const;
};

bool LoadCatalogue(const std::string& path, Catalogue* catalogue, std::string* error);
// Checks the rig on its own and against the catalogue (every slot a type names exists).
bool LoadRig(const std::string& path, const Catalogue& catalogue, Rig* rig, std::string* error);
bool LoadSkinTones(const std::string& path, SkinTones* tones, std::string* error);

// "#RRGGBB" or "#RRGGBBAA" -> 0..255 channels; false when malformed.
bool ParseHexColour(const std::string& text, int rgba[4]);

}  // namespace baker
