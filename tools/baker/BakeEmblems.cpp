/*
 * Builds one skeleton document for each emblem job from its rig and its drawn parts. Bones are
 * made relative to their parents first, then each slot gets its sprite and a region attachment
 * placed against its bone, and last the engine's own parser has to accept the whole. The text is
 * only collected in _textOutputs here. Any mismatch between rig and art stops the run with a
 * message naming the source.
 */
#include <filesystem>

#include <nlohmann/json.hpp>

#include "BakeRun.h"
#include "engine/skeleton/SkeletonData.h"

namespace baker {

namespace fs = std::filesystem;
using nlohmann::json;

// An emblem's skeleton: its parts as the default skin, bones and animations from its rig.
bool BakeRun::AssembleEmblems() {
    for (size_t i = 0; i < _plan.jobs.size(); ++i) {
        const PlannedJob& pj = _plan.jobs[i];
        if (pj.output != Output::Emblem)
            continue;
        const EmblemRig& rig = _plan.emblems[pj.emblem];
        const JobResult& r = *_results[_jobOf[i]];
        const std::string where = rig.source + ": ";
        // Position of each bone as the rig lists it, before it is made relative. Both child bones
        // and attachments are measured against these values.
        std::map<std::string, std::pair<double, double>> world;
        json doc = json::object();
        json bones = json::array();
        json slots = json::array();
        json skin = json::object();
        try {
            for (const json& b : rig.doc.at("bones")) {
                const std::string name = b.at("name").get<std::string>();
                const double x = b.value("x", 0.0), y = b.value("y", 0.0);
                json out = b;
                // A bone without a parent name is a root and keeps its listed position.
                if (b.contains("parent") && b["parent"].is_string()) {
                    auto parent = world.find(b["parent"].get<std::string>());
                    // The map is filled while walking the list, so a parent has to be listed
                    // before its children; one that comes later counts as unknown.
                    if (parent == world.end())
                        return Fail(where + "bone " + name + " has an unknown parent");
                    out["x"] = Round4(x - parent->second.first);
                    // The rig gives positions in one common space and the skeleton wants offsets:
                    // a bone at y 140 under a parent at 100 is written as 40.
                    out["y"] = Round4(y - parent->second.second);
                }
                // Stores the listed position, not the offset just written, or bones further down
                // the chain would be measured from the wrong point.
                world[name] = {x, y};
                bones.push_back(out);
            }
            std::set<std::string> drawn;
            for (const SlotPart& part : r.parts)
                drawn.insert(part.slot);
            for (const json& sl : rig.doc.at("slots")) {
                const std::string name = sl.at("name").get<std::string>();
                const std::string bone = sl.at("bone").get<std::string>();
                // Rig and art must match both ways. Here each rig slot needs a drawn group; the
                // loop over drawn below refuses groups that the rig does not list.
                if (!drawn.count(name)) {
                    return Fail(pj.job.label + ": no group id=\"slot:" + name + "\" for slot " + name +
                                " of " + rig.source);
                }
                json out = sl;
                // The attachment is named after its slot, which must agree with the skin entry
                // written below.
                out["attachment"] = name;
                slots.push_back(out);
                for (const SlotPart& part : r.parts) {
                    if (part.slot != name)
                        continue;
                    auto b = world.find(bone);
                    if (b == world.end())
                        return Fail(where + "slot " + name + " names unknown bone " + bone);
                    const std::string path = "Emblems/" + rig.name + "/" + name;
                    if (!AddSprite("emblems", path, part.image, pj.job.label.c_str()))
                        return false;
                    const double cx = r.canvas.x + part.x + part.image.width / 2.0;
                    // Drawing coordinates run down and the skeleton's run up, hence the minus.
                    // With canvas.y -50, part.y 20 and a height of 40 the centre is at -10, so cy
                    // is 10; a bone at 4 leaves an offset of 6.
                    const double cy = -(r.canvas.y + part.y + part.image.height / 2.0);
                    skin[name][name] = {{"type", "region"},
                                        {"path", path},
                                        {"x", Round4(cx - b->second.first)},
                                        {"y", Round4(cy - b->second.second)},
                                        {"width", part.image.width},
                                        {"height", part.image.height}};
                }
            }
            for (const std::string& name : drawn) {
                bool listed = false;
                for (const json& sl : slots)
                    listed = listed || sl["name"] == name;
                if (!listed)
                    return Fail(pj.job.label + ": group slot:" + name + " is not a slot of " + rig.source);
            }
            doc["bones"] = bones;
            doc["slots"] = slots;
            doc["skins"] = {{"default", skin}};
            doc["animations"] = rig.doc.value("animations", json::object());
        } catch (const json::exception& e) {
            return Fail(where + e.what());
        }
        std::string error;
        // The parsed skeleton is thrown away. The call is there so that a document the engine
        // cannot read fails the bake instead of being put out.
        if (!engine::SkeletonData::Parse(doc, rig.file, &error))
            return Fail(where + error);
        _textOutputs[rig.file + ".json"] = doc.dump() + "\n";
    }
    return true;
}

}  // namespace baker
