/*
 * Turns the results of finished bake jobs into atlas sprites, loose pictures and skeleton skins.
 * Assemble walks the plan in order and hands each result to the code for its kind of output. Doll
 * parts have their slot checked first, then become a sprite and an attachment in _skins, which is
 * indexed by layer and then by skin name. The first failure ends the walk. ComposeLayers reads
 * _skins back, so it has to run after Assemble.
 */
#include "BakeRun.h"

namespace baker {

// The slot must already have passed CheckSlot, since the slot and its bone are used here without a
// test.
bool BakeRun::AddAttachment(int layer, const std::string& skin, const SlotPart& part, const std::string& path,
                            const std::string& label) {
    const Bone* bone = _rig.FindBone(_rig.FindSlot(part.slot)->bone);
    AttachmentOut a;
    a.slot = part.slot;
    a.path = path;
    a.width = part.image.width;
    a.height = part.image.height;
    // The part's corner is counted from the canvas's top-left with y down, while bones use y up,
    // so y is measured back from the canvas top. With canvasX -100, canvasY 0, canvasHeight 400, a
    // bone at (0, 300) and a 40x60 part at (50, 20), x is -100 + 50 + 20 - 0 = -30 and y is 0 +
    // 400 - (20 + 30) - 300 = 50. Dividing by 2.0 keeps the half pixel of odd sizes.
    a.x = _rig.canvasX + part.x + part.image.width / 2.0 - bone->x;
    a.y = _rig.canvasY + _rig.canvasHeight - (part.y + part.image.height / 2.0) - bone->y;
    std::vector<AttachmentOut>& list = _skins[layer][skin];
    // A skin holds one picture per slot. Item art and companion art can land in the same skin, so
    // the clash may come from two different source files.
    for (const AttachmentOut& other : list) {
        if (other.slot == a.slot) {
            return Fail(label + ": skin " + skin + " gets slot " + part.slot + " twice (also from " +
                        other.path + ")");
        }
    }
    list.push_back(a);
    return true;
}

// An unknown slot is reported here through Fail, so a caller that gets null only has to return
// false.
const SlotInfo* BakeRun::CheckSlot(const SlotPart& part, const std::string& label) {
    const SlotInfo* slot = _rig.FindSlot(part.slot);
    if (!slot) {
        Fail(label + ": slot '" + part.slot + "' is not a slot of the doll rig" +
             (part.slot.empty() ? " (art without slot groups needs a slot for its part)" : ""));
    }
    return slot;
}

bool BakeRun::AddItemParts(const ItemType& type, int number, const JobResult& r, const std::string& label) {
    const std::string name = ItemName(type.word, number);
    const int mainLayer = _rig.FindSlot(type.slot)->layer;
    for (const SlotPart& part : r.parts) {
        const SlotInfo* slot = CheckSlot(part, label);
        if (!slot)
            return false;
        std::string skin;
        const Layer& layer = _rig.layers[slot->layer];
        if (slot->layer == mainLayer) {
            skin = type.word + "/" + name;
        } else if (layer.companion && layer.companion->type == type.word) {
            // This layer's skins go by its own word, so the part is filed under that word with the
            // item's number. The sprite path below still uses the item's word.
            skin = layer.companion->skinWord + "/" + ItemName(layer.companion->skinWord, number);
        } else {
            return Fail(label + ": slot " + part.slot + " is on the " + layer.name + " layer, where " +
                        type.word + " items are not looked up");
        }
        // Only parts outside the type's own slot get a suffix. For a type Hat with slot hat, item
        // 7 gives Doll/Hat/Hat07, and its part in slot brim gives Doll/Hat/Hat07_brim.
        const std::string path =
            "Doll/" + type.word + "/" + name + (part.slot == type.slot ? "" : "_" + part.slot);
        if (!AddSprite("doll_" + type.word, path, part.image, label.c_str()) ||
            !AddAttachment(slot->layer, skin, part, path, label)) {
            return false;
        }
    }
    return true;
}

bool BakeRun::AddCompanionParts(const PlannedJob& pj, const JobResult& r) {
    const Layer& layer = _rig.layers[pj.layer];
    const std::string name = ItemName(pj.companionWord, pj.number);
    for (const SlotPart& part : r.parts) {
        const SlotInfo* slot = CheckSlot(part, pj.job.label);
        if (!slot)
            return false;
        if (slot->layer != pj.layer) {
            return Fail(pj.job.label + ": slot " + part.slot + " is not on the " + layer.name +
                        " layer, the only one " + pj.companionWord + " art draws on");
        }
        // The layer's first slot takes the bare name; it is also the default slot the planner sets
        // for companion art.
        const std::string path = "Doll/" + pj.companionWord + "/" + name +
                                 (part.slot == layer.slots.front() ? "" : "_" + part.slot);
        // On the pages of the item it goes with: the two are always worn together.
        if (!AddSprite("doll_" + layer.companion->type, path, part.image, pj.job.label.c_str()) ||
            !AddAttachment(pj.layer, pj.companionWord + "/" + name, part, path, pj.job.label)) {
            return false;
        }
    }
    return true;
}

bool BakeRun::AddBaseParts(const PlannedJob& pj, const JobResult& r) {
    for (const SlotPart& part : r.parts) {
        const SlotInfo* slot = CheckSlot(part, pj.job.label);
        if (!slot)
            return false;
        const std::string path = "Doll/Base/" + pj.baseStem + "_" + part.slot;
        if (!AddSprite("doll_base", path, part.image, pj.job.label.c_str()) ||
            !AddAttachment(slot->layer, pj.base->skin, part, path, pj.job.label)) {
            return false;
        }
    }
    return true;
}

bool BakeRun::Assemble() {
    // The Add methods index _skins by layer, so it needs its full size before the loop.
    _skins.resize(_rig.layers.size());
    for (size_t i = 0; i < _plan.jobs.size(); ++i) {
        const PlannedJob& pj = _plan.jobs[i];
        const JobResult& r = *_results[_jobOf[i]];
        const char* label = pj.job.label.c_str();
        // Only jobs for items have a type. For the others both preview strings stay empty and are
        // not used.
        std::string preview =
            pj.type ? "ItemData/" + pj.type->word + "/" + ItemName(pj.type->word, pj.number) : std::string();
        std::string previewGroup = pj.type ? "previews_" + pj.type->previews : std::string();
        bool ok = true;
        switch (pj.output) {
            case Output::ItemArt:
                // The preview is absent when the planner found a separate picture for it; an
                // ItemPreview job then supplies the sprite under the same name.
                ok = AddItemParts(*pj.type, pj.number, r, pj.job.label) &&
                     (!r.preview || AddSprite(previewGroup, preview, *r.preview, label));
                break;
            case Output::ItemPreview:
                ok = AddSprite(previewGroup, preview, *r.preview, label);
                break;
            case Output::Backdrop:
                ok = AddLoose(
                         "Background/" + pj.type->word + "/" + ItemName(pj.type->word, pj.number) + ".png",
                         *r.image, label) &&
                     (!pj.previewFromBackdrop || AddSprite(previewGroup, preview, *r.preview, label));
                break;
            case Output::Screen:
                ok = AddLoose(pj.resource + ".png", *r.image, label);
                break;
            case Output::Ui:
                ok = AddSprite(pj.group, pj.resource, *r.image, label, &r);
                break;
            case Output::Base:
                ok = AddBaseParts(pj, r);
                break;
            case Output::CompanionArt:
                ok = AddCompanionParts(pj, r);
                break;
            case Output::Emblem:
                break;  // after the doll, in AssembleEmblems
        }
        if (!ok)
            return false;
    }
    // Every item the doll can be dressed in has a skin, empty for 00 and for
    // hands that hold nothing.
    for (const auto& [type, number] : _plan.dollItems) {
        const int mainLayer = _rig.FindSlot(type->slot)->layer;
        // The bare operator[] does the work: it creates the skin if no part did, and leaves a
        // filled one as it is.
        _skins[mainLayer][type->word + "/" + ItemName(type->word, number)];
        for (size_t l = 0; l < _rig.layers.size(); ++l) {
            const auto& c = _rig.layers[l].companion;
            if (c && c->type == type->word)
                _skins[l][c->skinWord + "/" + ItemName(c->skinWord, number)];
        }
    }
    return true;
}

// The layers as the composer sees them: every skin with its attachments in doll space.
std::vector<ComposeLayer> BakeRun::ComposeLayers() const {
    std::vector<ComposeLayer> layers;
    for (size_t l = 0; l < _rig.layers.size(); ++l) {
        ComposeLayer layer;
        layer.name = _rig.layers[l].name;
        layer.slots = _rig.layers[l].slots;
        layer.tinted = _rig.layers[l].tinted;
        for (const auto& [skinName, attachments] : _skins[l]) {
            ComposeSkin& skin = layer.skins[skinName];
            for (const AttachmentOut& a : attachments) {
                const Bone* bone = _rig.FindBone(_rig.FindSlot(a.slot)->bone);
                // Adding the bone back undoes the subtraction in AddAttachment, which gives the
                // centre of the part in doll space.
                skin[a.slot] = ComposeAttachment{a.path, bone->x + a.x, bone->y + a.y,
                                                 static_cast<int>(a.width), static_cast<int>(a.height)};
            }
        }
        layers.push_back(std::move(layer));
    }
    return layers;
}

}  // namespace baker
