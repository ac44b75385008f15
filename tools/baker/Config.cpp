/*
 * Loads the catalogue, rig and skin tone JSON into plain structs and checks them as it goes. Every
 * loader parses through ReadJson, fills the caller's struct while reading, and on the first
 * problem returns false with a message that starts with the path. A failed load therefore leaves
 * the struct partly filled. The catalogue must be loaded before the rig, because LoadRig looks
 * item types up in it. Both of those loaders append to what the struct already holds, so they
 * expect a fresh one.
 */
#include "Config.h"

#include <algorithm>
#include <fstream>
#include <set>
#include <sstream>

#include <nlohmann/json.hpp>

namespace baker {
namespace {

using nlohmann::json;

// Loaders call this outside their try blocks, so both ways it can fail come back as false plus a
// message.
bool ReadJson(const std::string& path, json* out, std::string* error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        *error = path + ": cannot open";
        return false;
    }
    std::stringstream text;
    text << in.rdbuf();
    *out = json::parse(text.str(), nullptr, false);
    // The last argument of parse turns exceptions off, so bad text arrives here as a discarded
    // value instead of a throw.
    if (out->is_discarded()) {
        *error = path + ": not valid JSON";
        return false;
    }
    return true;
}

}  // namespace

// The result points into the types vector and goes stale when a type is added. LoadCatalogue only
// tests it for null while the vector still grows.
const ItemType* Catalogue::Find(const std::string& word) const {
    for (const ItemType& t : types) {
        if (t.word == word)
            return &t;
    }
    return nullptr;
}

// Points into the bones vector, so adding a bone can invalidate it. Names are unique once LoadRig
// has run, so the first match is the only one.
const Bone* Rig::FindBone(const std::string& name) const {
    for (const Bone& b : bones) {
        if (b.name == name)
            return &b;
    }
    return nullptr;
}

// Uses find rather than operator[], which would insert an empty slot for an unknown name.
const SlotInfo* Rig::FindSlot(const std::string& name) const {
    auto it = slots.find(name);
    return it == slots.end() ? nullptr : &it->second;
}

bool LoadCatalogue(const std::string& path, Catalogue* catalogue, std::string* error) {
    json doc;
    if (!ReadJson(path, &doc, error))
        return false;
    // at() throws on a missing key and get() on a wrong type, and the single catch below turns
    // both into a message. value() supplies its default only when the key is absent; a present key
    // of the wrong type still throws.
    try {
        catalogue->previewSize = doc.value("previewSize", 120);
        catalogue->pageSize = doc.value("pageSize", 2048);
        catalogue->padding = doc.value("padding", 2);
        if (doc.contains("screen")) {
            catalogue->screenWidth = doc["screen"].at(0).get<int>();
            catalogue->screenHeight = doc["screen"].at(1).get<int>();
        }
        if (doc.contains("uiPages")) {
            for (const auto& [word, names] : doc["uiPages"].items()) {
                // An empty group word is refused first, since all_of is true for an empty range.
                const bool plain = !word.empty() && std::all_of(word.begin(), word.end(), [](char c) {
                    return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
                });
                if (!plain) {
                    *error = path + ": uiPages group '" + word + "' is not lower-case letters and digits";
                    return false;
                }
                for (const json& n : names) {
                    const std::string name = n.get<std::string>();
                    // The map is keyed by sprite name, so emplace fails whether the repeat is in
                    // the same group or another one. A sprite thus belongs to at most one group.
                    if (!catalogue->uiPage.emplace(name, word).second) {
                        *error = path + ": uiPages lists '" + name + "' twice";
                        return false;
                    }
                }
            }
        }
        for (const json& t : doc.at("types")) {
            ItemType type;
            type.word = t.at("word").get<std::string>();
            std::string kind = t.at("kind").get<std::string>();
            if (kind == "doll") {
                type.kind = ItemKind::Doll;
            } else if (kind == "preview") {
                type.kind = ItemKind::Preview;
            } else if (kind == "backdrop") {
                type.kind = ItemKind::Backdrop;
            } else {
                *error = path + ": type " + type.word + " has unknown kind '" + kind + "'";
                return false;
            }
            type.slot = t.value("slot", std::string());
            type.previews = t.at("previews").get<std::string>();
            type.mirror = t.value("mirror", std::string());
            type.none = t.value("none", true);
            type.last = t.at("last").get<int>();
            // Keeps item numbers within two digits and at least 1, so a type with only number 00
            // is refused.
            if (type.last < 1 || type.last > 99) {
                *error = path + ": type " + type.word + " needs \"last\" between 1 and 99";
                return false;
            }
            if (type.kind == ItemKind::Doll && type.slot.empty()) {
                *error = path + ": doll type " + type.word + " needs a slot";
                return false;
            }
            // Tested before the push, otherwise the type would find itself.
            if (catalogue->Find(type.word)) {
                *error = path + ": type " + type.word + " listed twice";
                return false;
            }
            catalogue->types.push_back(type);
        }
    } catch (const json::exception& e) {
        *error = path + ": " + e.what();
        return false;
    }
    // Mirrors are resolved only after the whole list is read, because a type may name one that
    // stands further down. The two must share a kind.
    for (const ItemType& t : catalogue->types) {
        const ItemType* m = t.mirror.empty() ? nullptr : catalogue->Find(t.mirror);
        if (!t.mirror.empty() && (!m || m->kind != t.kind)) {
            *error = path + ": type " + t.word + " mirrors unknown or different type '" + t.mirror + "'";
            return false;
        }
    }
    // Runs after parsing so that given values and defaults pass the same limits. A padding of 0 is
    // allowed, a pageSize of 63 is not.
    if (catalogue->previewSize < 8 || catalogue->pageSize < 64 || catalogue->padding < 0 ||
        catalogue->screenWidth < 1 || catalogue->screenHeight < 1) {
        *error = path + ": previewSize, pageSize, padding or screen out of range";
        return false;
    }
    return true;
}

// Sections are read in dependency order: bones, then the layers whose slots name bones, then base
// parts that name slots, then waves that name bones.
bool LoadRig(const std::string& path, const Catalogue& catalogue, Rig* rig, std::string* error) {
    json doc;
    if (!ReadJson(path, &doc, error))
        return false;
    try {
        // The canvas is optional as a whole, but once present it must give all four numbers.
        if (doc.contains("canvas")) {
            const json& c = doc["canvas"];
            rig->canvasX = c.at("x").get<double>();
            rig->canvasY = c.at("y").get<double>();
            rig->canvasWidth = c.at("width").get<double>();
            rig->canvasHeight = c.at("height").get<double>();
        }
        for (const json& b : doc.at("bones")) {
            Bone bone;
            bone.name = b.at("name").get<std::string>();
            bone.parent = b.value("parent", std::string());
            bone.x = b.value("x", 0.0);
            bone.y = b.value("y", 0.0);
            if (rig->FindBone(bone.name)) {
                *error = path + ": bone " + bone.name + " listed twice";
                return false;
            }
            // The bone itself is not in the list yet, so this refuses a bone that is its own
            // parent as well as any cycle, and keeps parents ahead of children.
            if (!bone.parent.empty() && !rig->FindBone(bone.parent)) {
                *error =
                    path + ": bone " + bone.name + " names parent '" + bone.parent + "' before it is listed";
                return false;
            }
            // Together with the parent check this makes the first bone the one and only root.
            if (bone.parent.empty() && !rig->bones.empty()) {
                *error = path + ": only the first bone may lack a parent (" + bone.name + ")";
                return false;
            }
            rig->bones.push_back(bone);
        }
        for (const json& l : doc.at("layers")) {
            Layer layer;
            layer.name = l.at("name").get<std::string>();
            layer.file = l.at("file").get<std::string>();
            layer.tinted = l.value("tinted", false);
            // A companion must follow a Doll type; a preview or backdrop type is refused just like
            // an unknown word.
            if (l.contains("companion")) {
                layer.companion = Companion{l["companion"].at("type").get<std::string>(),
                                            l["companion"].at("skinWord").get<std::string>()};
                const ItemType* t = catalogue.Find(layer.companion->type);
                if (!t || t->kind != ItemKind::Doll) {
                    *error = path + ": layer " + layer.name + " follows unknown type '" +
                             layer.companion->type + "'";
                    return false;
                }
            }
            for (const json& s : l.at("slots")) {
                std::string name = s.at("name").get<std::string>();
                std::string bone = s.at("bone").get<std::string>();
                if (!rig->FindBone(bone)) {
                    *error = path + ": slot " + name + " names unknown bone '" + bone + "'";
                    return false;
                }
                // One map serves all layers, so a slot name must be unique across the whole rig
                // and not just within its layer.
                if (rig->slots.count(name)) {
                    *error = path + ": slot " + name + " listed twice";
                    return false;
                }
                // The layer is pushed only after its slots, so the current size is the index it
                // will get: with two layers stored, the slots of the third record 2.
                rig->slots[name] = SlotInfo{bone, static_cast<int>(rig->layers.size())};
                layer.slots.push_back(name);
            }
            rig->layers.push_back(layer);
        }
        // The base list may be missing, which gives a doll without base parts.
        for (const json& b : doc.value("base", json::array())) {
            BasePart part;
            part.source = b.at("source").get<std::string>();
            part.mirror = b.value("mirror", false);
            part.skin = b.at("skin").get<std::string>();
            part.slot = b.value("slot", std::string());
            // An empty slot is let through, since art with slot groups needs none here.
            if (!part.slot.empty() && !rig->FindSlot(part.slot)) {
                *error = path + ": base part " + part.source + " names unknown slot '" + part.slot + "'";
                return false;
            }
            rig->base.push_back(part);
        }
        // The animation object and its waves array are required, though the array may be empty;
        // name, duration and keys fall back to defaults.
        const json& a = doc.at("animation");
        rig->animation.name = a.value("name", std::string("animation"));
        rig->animation.duration = a.value("duration", 3.0);
        rig->animation.keys = a.value("keys", 24);
        for (const json& w : a.at("waves")) {
            Wave wave;
            wave.bone = w.at("bone").get<std::string>();
            wave.property = w.at("property").get<std::string>();
            wave.offset = w.value("offset", 0.0);
            wave.amplitude = w.value("amplitude", 0.0);
            wave.phase = w.value("phase", 0.0);
            wave.cycles = w.value("cycles", 1);
            static const std::set<std::string> properties = {"rotate", "translateX", "translateY", "scaleX",
                                                             "scaleY"};
            // The property must match one of these five words exactly, including case.
            if (!rig->FindBone(wave.bone) || !properties.count(wave.property)) {
                *error = path + ": animation wave on unknown bone or property (" + wave.bone + " " +
                         wave.property + ")";
                return false;
            }
            rig->animation.waves.push_back(wave);
        }
        if (!(rig->animation.duration > 0) || rig->animation.keys < 2) {
            *error = path + ": animation needs a positive duration and at least 2 keys";
            return false;
        }
    } catch (const json::exception& e) {
        *error = path + ": " + e.what();
        return false;
    }
    // Only Doll types need a slot in the rig. The check waits until every layer has been read, as
    // any of them may hold the slot.
    for (const ItemType& t : catalogue.types) {
        if (t.kind == ItemKind::Doll && !rig->FindSlot(t.slot)) {
            *error = path + ": no slot '" + t.slot + "' for item type " + t.word;
            return false;
        }
    }
    return true;
}

// Accepts upper and lower case digits. On failure rgba may already be partly overwritten, so it
// should be used only after a true result.
bool ParseHexColour(const std::string& text, int rgba[4]) {
    if ((text.size() != 7 && text.size() != 9) || text[0] != '#')
        return false;
    // Opaque by default; only the nine-character form has a fourth pair that replaces this.
    rgba[3] = 255;
    // i steps over the digit pairs at 1, 3, 5 and perhaps 7 while c counts channels, so "#FF8000"
    // gives 255, 128, 0 and alpha 255.
    for (size_t i = 1, c = 0; i < text.size(); i += 2, ++c) {
        int v = 0;
        for (size_t k = i; k < i + 2; ++k) {
            const char ch = text[k];
            int d = ch >= '0' && ch <= '9'   ? ch - '0'
                    : ch >= 'a' && ch <= 'f' ? ch - 'a' + 10
                    : ch >= 'A' && ch <= 'F' ? ch - 'A' + 10
                                             : -1;
            if (d < 0)
                return false;
            // The first digit ends up worth sixteen times the second: "80" goes from 8 to 8 * 16 +
            // 0 = 128.
            v = v * 16 + d;
        }
        rgba[c] = v;
    }
    return true;
}

// The colours stay stored as text; they are parsed here only to prove that they are well formed.
bool LoadSkinTones(const std::string& path, SkinTones* tones, std::string* error) {
    json doc;
    if (!ReadJson(path, &doc, error))
        return false;
    try {
        tones->base = doc.at("base").get<std::string>();
        tones->targets = doc.at("tones").get<std::vector<std::string>>();
    } catch (const json::exception& e) {
        *error = path + ": " + e.what();
        return false;
    }
    // Scratch space for the checks, its contents are not used.
    int rgba[4];
    if (!ParseHexColour(tones->base, rgba)) {
        *error = path + ": base '" + tones->base + "' is not a #RRGGBB colour";
        return false;
    }
    for (const std::string& t : tones->targets) {
        if (!ParseHexColour(t, rgba)) {
            *error = path + ": tone '" + t + "' is not a #RRGGBB colour";
            return false;
        }
    }
    // Tone index 1 must exist, and that takes two entries because the list counts from 0.
    if (tones->targets.size() < 2) {
        *error = path + ": needs at least two tones (index 1 is the smallest a skin asks for)";
        return false;
    }
    return true;
}

}  // namespace baker
