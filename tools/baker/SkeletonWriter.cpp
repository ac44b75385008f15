/*
 * Builds the skeleton JSON text for one layer of a Rig. WriteSkeletonJson writes bones, then
 * slots, then the layer's skins, and calls AnimationJson last, which samples the rig's sine waves
 * into evenly spaced keys. Positions, sizes and key values pass through Round on the way out, and
 * ordered_json keeps members in the order they are added, so equal input gives equal text. No
 * state is kept between calls.
 */
#include "SkeletonWriter.h"

#include <cmath>
#include <numbers>

#include <nlohmann/json.hpp>

namespace baker {
namespace {

using nlohmann::ordered_json;

// Three decimals keep files small and stable across runs.
double Round(double v) {
    double r = std::round(v * 1000.0) / 1000.0;
    // A small negative such as -0.0002 rounds to -0.0, which equals 0 and would be written with
    // its sign; it is swapped for plain 0.0.
    return r == 0 ? 0.0 : r;
}

double WaveValue(const Wave& w, double t, double duration) {
    // Cycles counts turns over the whole duration and phase is a fraction of a turn. With offset
    // 0, amplitude 10, cycles 1 and phase 0, a quarter of the duration gives 10.
    return w.offset + w.amplitude * std::sin(2.0 * std::numbers::pi * (w.cycles * t / duration + w.phase));
}

ordered_json AnimationJson(const Rig& rig) {
    const Animation& anim = rig.animation;
    // Waves on the same bone and timeline add up (a translate carries x and y).
    std::map<std::string, std::map<std::string, std::vector<const Wave*>>> byBone;
    for (const Wave& w : anim.waves) {
        // Whatever is not rotate or a translate axis lands in the scale timeline.
        std::string timeline = w.property == "rotate"                                       ? "rotate"
                               : (w.property == "translateX" || w.property == "translateY") ? "translate"
                                                                                            : "scale";
        byBone[w.bone][timeline].push_back(&w);
    }
    ordered_json bones = ordered_json::object();
    for (const Bone& bone : rig.bones) {
        // Walking rig.bones instead of the map keeps the rig's bone order. Bones without waves get
        // no entry, and a wave naming a bone the rig lacks is dropped.
        auto it = byBone.find(bone.name);
        if (it == byBone.end())
            continue;
        ordered_json timelines = ordered_json::object();
        for (const auto& [timeline, waves] : it->second) {
            ordered_json keys = ordered_json::array();
            // The last key repeats the first, so the loop closes exactly.
            for (int k = 0; k <= anim.keys; ++k) {
                // Duration 2 with 4 keys gives times 0, 0.5, 1, 1.5 and 2. anim.keys divides here,
                // so it has to be above zero.
                const double t = anim.duration * k / anim.keys;
                ordered_json key;
                key["time"] = Round(t);
                if (timeline == "rotate") {
                    double v = 0;
                    for (const Wave* w : waves)
                        v += WaveValue(*w, k == anim.keys ? 0 : t, anim.duration);
                    key["value"] = Round(v);
                } else {
                    const bool scale = timeline == "scale";
                    // These are the neutral values, 1 for a product and 0 for a sum, so an axis
                    // without a wave leaves the bone as it was.
                    double x = scale ? 1 : 0, y = scale ? 1 : 0;
                    for (const Wave* w : waves) {
                        double v = WaveValue(*w, k == anim.keys ? 0 : t, anim.duration);
                        bool isX = w->property.back() == 'X';
                        // Scale waves give the factor itself; several on one axis multiply.
                        if (scale) {
                            (isX ? x : y) *= v;
                        } else {
                            (isX ? x : y) += v;
                        }
                    }
                    key["x"] = Round(x);
                    key["y"] = Round(y);
                }
                keys.push_back(key);
            }
            timelines[timeline] = keys;
        }
        bones[bone.name] = timelines;
    }
    ordered_json animation;
    animation["duration"] = anim.duration;
    animation["bones"] = bones;
    ordered_json animations;
    animations[anim.name] = animation;
    return animations;
}

}  // namespace

std::string WriteSkeletonJson(const Rig& rig, int layerIndex, const LayerSkins& skins) {
    // The index is used unchecked and must name a layer of the rig.
    const Layer& layer = rig.layers[layerIndex];
    ordered_json doc;
    ordered_json bones = ordered_json::array();
    for (const Bone& bone : rig.bones) {
        ordered_json b;
        b["name"] = bone.name;
        double x = bone.x, y = bone.y;
        if (!bone.parent.empty()) {
            const Bone* parent = rig.FindBone(bone.parent);
            b["parent"] = bone.parent;
            // Rig positions are absolute, so taking off the direct parent is enough at any depth:
            // a parent at (100, 200) and a child at (110, 250) give (10, 50). The parent pointer
            // is used unchecked, so a named parent has to exist in the rig.
            x -= parent->x;
            y -= parent->y;
        }
        b["x"] = Round(x);
        b["y"] = Round(y);
        bones.push_back(b);
    }
    doc["bones"] = bones;
    ordered_json slots = ordered_json::array();
    for (const std::string& name : layer.slots) {
        slots.push_back(
            ordered_json{{"name", name}, {"bone", rig.FindSlot(name)->bone}, {"attachment", name}});
    }
    doc["slots"] = slots;
    ordered_json skinsJson = ordered_json::object();
    for (const auto& [skinName, attachments] : skins) {
        ordered_json skin = ordered_json::object();
        for (const AttachmentOut& a : attachments) {
            ordered_json region;
            region["type"] = "region";
            region["path"] = a.path;
            region["x"] = Round(a.x);
            region["y"] = Round(a.y);
            region["width"] = Round(a.width);
            region["height"] = Round(a.height);
            // The attachment is named after its slot: every skin fills the slot's setup attachment.
            skin[a.slot][a.slot] = region;
        }
        skinsJson[skinName] = skin;
    }
    doc["skins"] = skinsJson;
    doc["animations"] = AnimationJson(rig);
    return doc.dump() + "\n";
}

}  // namespace baker
