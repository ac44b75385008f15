// Reader of the skeleton JSON format (docs/CONTENT.md, "Skeleton format").
// Every field is type-checked; the first problem ends the read with a message
// naming the file and the place in it.
#include <cmath>

#include <nlohmann/json.hpp>

#include "engine/resources/PrefabJson.h"
#include "engine/skeleton/SkeletonData.h"

namespace engine {

using nlohmann::json;

// Fills one SkeletonData from a parsed document. Read runs the sections in dependency order, and
// each helper returns false as soon as something fails, which its caller passes straight up.
// Records are added to the data one by one, so after a failure it is partly filled and must be
// discarded, as Parse does.
struct SkeletonJsonReader {
    SkeletonData& data;
    std::string error;

    // Keeps the first message only, and returns false so that callers can write "return
    // Fail(...)". For data named "hero", a slot with an unknown bone gives: skeleton 'hero':
    // slots[2]: bone 'arm' does not exist.
    bool Fail(const std::string& where, const std::string& what) {
        if (error.empty())
            error = "skeleton '" + data._name + "': " + where + ": " + what;
        return false;
    }

    // An optional number; a present value of another type (or not finite) fails.
    bool Number(const json& obj, const char* key, float& out, const std::string& where) {
        // An absent key succeeds and leaves out untouched, so the value the caller put there
        // beforehand acts as the default. An explicit null is not a number and fails.
        auto it = obj.find(key);
        if (it == obj.end())
            return true;
        if (!it->is_number())
            return Fail(where, std::string("'") + key + "' must be a number");
        double v = it->get<double>();
        float f = static_cast<float>(v);
        // Tested after narrowing to float: 1e39 is finite as a double but becomes infinite as a
        // float, and is refused.
        if (!std::isfinite(f))
            return Fail(where, std::string("'") + key + "' is out of range");
        out = f;
        return true;
    }

    // Unlike Number and ColorField, this field is required: a missing key, another type and an
    // empty string all fail with the same message.
    bool Name(const json& obj, const char* key, std::string& out, const std::string& where) {
        auto it = obj.find(key);
        if (it == obj.end() || !it->is_string() || it->get_ref<const std::string&>().empty()) {
            return Fail(where, std::string("'") + key + "' must be a non-empty string");
        }
        out = it->get<std::string>();
        return true;
    }

    // Absence counts as success and keeps the caller's colour, so a caller that needs the key must
    // check for it first, as the colour case in ReadKeys does.
    bool ColorField(const json& obj, const char* key, Color& out, const std::string& where) {
        auto it = obj.find(key);
        if (it == obj.end())
            return true;
        if (!ReadColor(*it, out))
            return Fail(where, std::string("'") + key + "' must be \"#RRGGBBAA\"");
        return true;
    }

    // The order matters because names are turned into indices while reading: slots look up bones,
    // skins look up slots, and animations look up both. Bones are required; the other sections may
    // be absent.
    bool Read(const json& doc) {
        if (!doc.is_object())
            return Fail("document", "must be an object");
        auto bones = doc.find("bones");
        if (bones == doc.end() || !bones->is_array() || bones->empty()) {
            return Fail("bones", "must be a non-empty array");
        }
        for (size_t i = 0; i < bones->size(); ++i) {
            if (!ReadBone((*bones)[i], "bones[" + std::to_string(i) + "]"))
                return false;
        }
        if (auto slots = doc.find("slots"); slots != doc.end()) {
            if (!slots->is_array())
                return Fail("slots", "must be an array");
            for (size_t i = 0; i < slots->size(); ++i) {
                if (!ReadSlot((*slots)[i], "slots[" + std::to_string(i) + "]"))
                    return false;
            }
        }
        if (auto skins = doc.find("skins"); skins != doc.end()) {
            if (!skins->is_object())
                return Fail("skins", "must be an object");
            // The json type keeps object keys sorted and unique, so skins arrive in name order
            // whatever the order in the file, and no duplicate check is needed, unlike for the
            // bone and slot arrays.
            for (auto it = skins->begin(); it != skins->end(); ++it) {
                if (!ReadSkin(it.key(), it.value()))
                    return false;
            }
        }
        // Looked up once the skins have been read. The raw pointer refers to a skin owned by the
        // _skins map, so it stays valid only while that entry exists.
        if (auto it = data._skins.find("default"); it != data._skins.end())
            data._defaultSkin = it->second.get();
        if (auto animations = doc.find("animations"); animations != doc.end()) {
            if (!animations->is_object())
                return Fail("animations", "must be an object");
            // Sorted keys also decide animation indices: a file listing "walk" before "idle" still
            // stores "idle" at index 0.
            for (auto it = animations->begin(); it != animations->end(); ++it) {
                if (!ReadAnimation(it.key(), it.value()))
                    return false;
            }
        }
        return true;
    }

    // Appends one bone, whose index equals its position in _bones. The bone is registered only at
    // the end, after its fields have passed.
    bool ReadBone(const json& j, const std::string& where) {
        if (!j.is_object())
            return Fail(where, "must be an object");
        BoneData b;
        b.index = static_cast<int>(data._bones.size());
        if (!Name(j, "name", b.name, where))
            return false;
        if (data._boneIndex.count(b.name))
            return Fail(where, "duplicate bone '" + b.name + "'");
        if (auto p = j.find("parent"); p != j.end() && !p->is_null()) {
            if (!p->is_string())
                return Fail(where, "'parent' must be a bone name");
            // The lookup finds only bones already added, so a parent's index is lower than its
            // child's. That rules out cycles and a bone being its own parent, and lets one forward
            // pass visit parents before children.
            int parent = data.FindBoneIndex(p->get_ref<const std::string&>());
            if (parent < 0)
                return Fail(where, "parent '" + p->get<std::string>() + "' is not an earlier bone");
            b.parent = parent;
        }
        // Each absent number keeps its BoneData default; the chain stops at the first bad one.
        if (!Number(j, "x", b.x, where) || !Number(j, "y", b.y, where) ||
            !Number(j, "rotation", b.rotation, where) || !Number(j, "scaleX", b.scaleX, where) ||
            !Number(j, "scaleY", b.scaleY, where) || !Number(j, "length", b.length, where)) {
            return false;
        }
        // The name is copied into the index before the next line moves the bone away; swapping the
        // two lines would register a moved-from name.
        data._boneIndex.emplace(b.name, b.index);
        data._bones.push_back(std::move(b));
        return true;
    }

    // Appends one slot at the index equal to its place in the array. Skins and colour timelines
    // later refer to it by that index, so the order of the array must be preserved.
    bool ReadSlot(const json& j, const std::string& where) {
        if (!j.is_object())
            return Fail(where, "must be an object");
        SlotData s;
        s.index = static_cast<int>(data._slots.size());
        if (!Name(j, "name", s.name, where))
            return false;
        if (data._slotIndex.count(s.name))
            return Fail(where, "duplicate slot '" + s.name + "'");
        std::string bone;
        if (!Name(j, "bone", bone, where))
            return false;
        s.bone = data.FindBoneIndex(bone);
        if (s.bone < 0)
            return Fail(where, "bone '" + bone + "' does not exist");
        if (!ColorField(j, "color", s.color, where))
            return false;
        if (auto a = j.find("attachment"); a != j.end() && !a->is_null()) {
            if (!a->is_string())
                return Fail(where, "'attachment' must be a name or null");
            // Only the name is stored. Skins are read later, so it is not checked here against the
            // attachments they hold.
            s.attachment = a->get<std::string>();
        }
        data._slotIndex.emplace(s.name, s.index);
        data._slots.push_back(std::move(s));
        return true;
    }

    // Reads a two-level object, slot name and then attachment name, into one flat skin keyed by
    // slot index and name. The skin joins the data only after its last attachment has been read,
    // so a failure drops it whole.
    bool ReadSkin(const std::string& skinName, const json& j) {
        std::string where = "skins." + skinName;
        if (skinName.empty())
            return Fail("skins", "a skin has an empty name");
        if (!j.is_object())
            return Fail(where, "must be an object of slots");
        auto skin = std::make_unique<Skin>(skinName);
        for (auto slotIt = j.begin(); slotIt != j.end(); ++slotIt) {
            std::string slotWhere = where + "." + slotIt.key();
            int slot = data.FindSlotIndex(slotIt.key());
            if (slot < 0)
                return Fail(slotWhere, "slot does not exist");
            if (!slotIt->is_object())
                return Fail(slotWhere, "must be an object of attachments");
            for (auto aIt = slotIt->begin(); aIt != slotIt->end(); ++aIt) {
                std::string aWhere = slotWhere + "." + aIt.key();
                if (aIt.key().empty())
                    return Fail(slotWhere, "an attachment has an empty name");
                auto attachment = std::make_shared<RegionAttachment>();
                if (!ReadAttachment(aIt.value(), *attachment, aWhere))
                    return false;
                // The name comes from the object key, not from a field of the attachment. It has
                // to be set before the next line, which hands the attachment over as shared const
                // data.
                attachment->name = aIt.key();
                skin->SetAttachment(slot, aIt.key(), std::move(attachment));
            }
        }
        data._skins.emplace(skinName, std::move(skin));
        return true;
    }

    bool ReadAttachment(const json& j, RegionAttachment& a, const std::string& where) {
        if (!j.is_object())
            return Fail(where, "must be an object");
        // A missing type means region; any other value, including null, is refused.
        if (auto t = j.find("type"); t != j.end() && !(t->is_string() && t->get<std::string>() == "region")) {
            return Fail(where, "'type' must be \"region\"");
        }
        if (!Number(j, "x", a.x, where) || !Number(j, "y", a.y, where) ||
            !Number(j, "rotation", a.rotation, where) || !Number(j, "scaleX", a.scaleX, where) ||
            !Number(j, "scaleY", a.scaleY, where) || !Number(j, "width", a.width, where) ||
            !Number(j, "height", a.height, where)) {
            return false;
        }
        // Zero is accepted and gives a quad with no area. Scale has no such check, so a mirrored
        // attachment is written with a negative scaleX or scaleY and a positive size.
        if (a.width < 0 || a.height < 0)
            return Fail(where, "'width' and 'height' must not be negative");
        if (auto p = j.find("path"); p != j.end() && !p->is_null()) {
            if (!p->is_string())
                return Fail(where, "'path' must be a sprite path or null");
            a.path = p->get<std::string>();
        }
        if (!ColorField(j, "color", a.color, where))
            return false;
        // Comes last because the corners are derived from the position, rotation, scale and size
        // read above.
        a.UpdateCorners();
        return true;
    }

    // An absent or null curve leaves the one already in the key. A string picks linear or stepped,
    // and four numbers make a Bezier.
    bool ReadCurve(const json& key, Curve& c, const std::string& where) {
        auto it = key.find("curve");
        if (it == key.end() || it->is_null())
            return true;
        if (it->is_string()) {
            const std::string& s = it->get_ref<const std::string&>();
            if (s == "linear") {
                c.type = Curve::Type::Linear;
            } else if (s == "stepped") {
                c.type = Curve::Type::Stepped;
            } else {
                return Fail(where, "unknown curve '" + s + "'");
            }
            return true;
        }
        if (!it->is_array() || it->size() != 4) {
            return Fail(where, "'curve' must be \"linear\", \"stepped\" or [cx1, cy1, cx2, cy2]");
        }
        float v[4];
        for (int i = 0; i < 4; ++i) {
            const json& n = (*it)[i];
            if (!n.is_number() || !std::isfinite(n.get<double>()))
                return Fail(where, "curve values must be numbers");
            v[i] = n.get<float>();
        }
        // Only the x values, entries 0 and 2, are limited; the y values may go beyond 0..1. So
        // [0.3, -0.5, 0.7, 1.5] passes, while [0.3, 0, 1.2, 1] fails on its third number.
        if (v[0] < 0 || v[0] > 1 || v[2] < 0 || v[2] > 1)
            return Fail(where, "curve x values must lie in 0..1");
        c.type = Curve::Type::Bezier;
        c.cx1 = v[0];
        c.cy1 = v[1];
        c.cx2 = v[2];
        c.cy2 = v[3];
        return true;
    }

    // The caller must set the timeline's kind first, since it selects the fields read from each
    // key. Success guarantees at least one key, which is why ReadAnimation can call keys.back()
    // without a check.
    bool ReadKeys(const json& j, Timeline& tl, const std::string& where) {
        if (!j.is_array() || j.empty())
            return Fail(where, "must be a non-empty array of keys");
        tl.keys.reserve(j.size());
        for (size_t i = 0; i < j.size(); ++i) {
            const json& k = j[i];
            std::string kWhere = where + "[" + std::to_string(i) + "]";
            if (!k.is_object())
                return Fail(kWhere, "must be an object");
            Keyframe key;
            if (!Number(k, "time", key.time, kWhere))
                return false;
            if (key.time < 0)
                return Fail(kWhere, "'time' must not be negative");
            // Equal times are allowed and going back is not: 0, 0.5, 0.5 passes, and a following
            // 0.4 fails. The last key is therefore also the latest.
            if (!tl.keys.empty() && key.time < tl.keys.back().time)
                return Fail(kWhere, "keys must be in time order");
            switch (tl.kind) {
                case Timeline::Kind::Rotate:
                    if (!Number(k, "value", key.values[0], kWhere))
                        return false;
                    break;
                case Timeline::Kind::Translate:
                    if (!Number(k, "x", key.values[0], kWhere) || !Number(k, "y", key.values[1], kWhere))
                        return false;
                    break;
                case Timeline::Kind::Scale:
                    // A missing axis must mean unscaled, so both start at 1 before the reads: a
                    // key with only x = 2 stores 2 and 1.
                    key.values[0] = key.values[1] = 1.0f;
                    if (!Number(k, "x", key.values[0], kWhere) || !Number(k, "y", key.values[1], kWhere))
                        return false;
                    break;
                case Timeline::Kind::SlotColor: {
                    Color c;
                    // ColorField would accept a missing colour and leave c at its default, so the
                    // key's presence is checked here.
                    if (!k.contains("color"))
                        return Fail(kWhere, "'color' is missing");
                    if (!ColorField(k, "color", c, kWhere))
                        return false;
                    key.values[0] = c.r;
                    key.values[1] = c.g;
                    key.values[2] = c.b;
                    key.values[3] = c.a;
                    break;
                }
            }
            if (!ReadCurve(k, key.curve, kWhere))
                return false;
            tl.keys.push_back(key);
        }
        return true;
    }

    // Gathers bone and slot timelines into one list, each holding its target's index, and tracks
    // the latest key time over both groups. The animation is added to the data only when complete.
    bool ReadAnimation(const std::string& animName, const json& j) {
        std::string where = "animations." + animName;
        if (animName.empty())
            return Fail("animations", "an animation has an empty name");
        if (!j.is_object())
            return Fail(where, "must be an object");
        Animation anim;
        anim.name = animName;
        float lastKey = 0;
        if (auto bones = j.find("bones"); bones != j.end()) {
            if (!bones->is_object())
                return Fail(where + ".bones", "must be an object");
            for (auto b = bones->begin(); b != bones->end(); ++b) {
                std::string bWhere = where + ".bones." + b.key();
                int bone = data.FindBoneIndex(b.key());
                if (bone < 0)
                    return Fail(bWhere, "bone does not exist");
                if (!b->is_object())
                    return Fail(bWhere, "must be an object of timelines");
                for (auto t = b->begin(); t != b->end(); ++t) {
                    Timeline tl;
                    tl.target = bone;
                    // The kind is settled before ReadKeys runs, because the same "x" and "y"
                    // fields have different defaults for translate and scale. An unknown timeline
                    // name is an error and is not skipped.
                    if (t.key() == "rotate") {
                        tl.kind = Timeline::Kind::Rotate;
                    } else if (t.key() == "translate") {
                        tl.kind = Timeline::Kind::Translate;
                    } else if (t.key() == "scale") {
                        tl.kind = Timeline::Kind::Scale;
                    } else {
                        return Fail(bWhere, "unknown timeline '" + t.key() + "'");
                    }
                    if (!ReadKeys(t.value(), tl, bWhere + "." + t.key()))
                        return false;
                    lastKey = std::max(lastKey, tl.keys.back().time);
                    anim.timelines.push_back(std::move(tl));
                }
            }
        }
        if (auto slots = j.find("slots"); slots != j.end()) {
            if (!slots->is_object())
                return Fail(where + ".slots", "must be an object");
            for (auto s = slots->begin(); s != slots->end(); ++s) {
                std::string sWhere = where + ".slots." + s.key();
                int slot = data.FindSlotIndex(s.key());
                if (slot < 0)
                    return Fail(sWhere, "slot does not exist");
                if (!s->is_object())
                    return Fail(sWhere, "must be an object of timelines");
                for (auto t = s->begin(); t != s->end(); ++t) {
                    if (t.key() != "color")
                        return Fail(sWhere, "unknown timeline '" + t.key() + "'");
                    Timeline tl;
                    tl.kind = Timeline::Kind::SlotColor;
                    tl.target = slot;
                    if (!ReadKeys(t.value(), tl, sWhere + ".color"))
                        return false;
                    lastKey = std::max(lastKey, tl.keys.back().time);
                    anim.timelines.push_back(std::move(tl));
                }
            }
        }
        // The latest key is the default that Number may overwrite. Bone keys ending at 1.2 and
        // slot keys at 0.8 give 1.2, but a "duration" of 2 in the file gives 2. An explicit
        // duration shorter than the last key is accepted as well.
        anim.duration = lastKey;
        if (!Number(j, "duration", anim.duration, where))
            return false;
        if (anim.duration < 0)
            return Fail(where, "'duration' must not be negative");
        // The size before the push is the index the animation is about to get.
        data._animationIndex.emplace(animName, static_cast<int>(data._animations.size()));
        data._animations.push_back(std::move(anim));
        return true;
    }
};

// Returns the finished data, or null with the message copied to error when the caller passed a
// pointer. On success error is left untouched.
SkeletonDataPtr SkeletonData::Parse(const json& document, const std::string& name, std::string* error) {
    auto data = std::make_shared<SkeletonData>();
    // Set before reading, because Fail puts this name into its messages.
    data->_name = name;
    SkeletonJsonReader reader{*data, {}};
    if (!reader.Read(document)) {
        if (error)
            *error = reader.error;
        // The partly filled data is released here with its only shared pointer, so callers do not
        // see it.
        return nullptr;
    }
    return data;
}

}  // namespace engine
