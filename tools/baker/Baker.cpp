#include "Baker.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <ostream>
#include <set>
#include <thread>

#include <nlohmann/json.hpp>

#include "AtlasPacker.h"
#include "BakeCache.h"
#include "BakePlan.h"
#include "Config.h"
#include "DollComposer.h"
#include "Hash.h"
#include "ImageOps.h"
#include "ParallelFor.h"
#include "SkeletonWriter.h"
#include "SvgDocument.h"
#include "engine/render/Png.h"
#include "engine/skeleton/SkeletonData.h"

namespace baker {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// Bump when the page layout or the page description changes.
constexpr int kAtlasVersion = 1;

struct SpriteOut {
    std::string path;  // resource path
    ImageRef image;
    double pivot[2] = {0.5, 0.5};
    float border[4] = {0, 0, 0, 0};
};

struct PageTask {
    std::string group;
    int index = 0;
    int width = 0, height = 0;
    std::vector<const SpriteOut*> sprites;
    std::vector<int> x, y;
};

double Round4(double v) {
    return std::round(v * 10000.0) / 10000.0;
}

std::string PageName(const std::string& group, int index) {
    return group + "_" + std::to_string(index);
}

class BakeRun {
public:
    BakeRun(const BakeOptions& options, BakeSummary* summary, std::ostream& out, std::ostream& err)
        : _o(options), _summary(summary), _out(out), _err(err), _cache(options.cacheDir) {}

    bool Run() {
        const auto start = std::chrono::steady_clock::now();
        std::string error;
        const fs::path art = _o.artDir;
        if (!LoadCatalogue((art / "catalogue.json").string(), &_catalogue, &error) ||
            !LoadRig((art / "doll" / "rig.json").string(), _catalogue, &_rig, &error) ||
            !LoadSkinTones((art / "doll" / "skin_tones.json").string(), &_tones, &error) ||
            !PlanBake(_o.artDir, _catalogue, _rig, &_plan, &error)) {
            return Fail(error);
        }
        if (!CheckTones() || !RenderAll() || !Assemble() || !AssembleEmblems() || !BakeAvatars() ||
            !WriteOutputs()) {
            return false;
        }
        const double seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        if (!_o.quiet) {
            char line[256];
            std::snprintf(
                line, sizeof line,
                "bake: %d sources (%d rendered), %d atlas pages (%d written), %d backdrops, %d skeletons "
                "in %.1f s\n",
                _summary->sources, _summary->rendered, _summary->pages, _summary->pagesWritten,
                _summary->backdrops, _summary->skeletons, seconds);
            _out << line << std::flush;
        }
        return true;
    }

private:
    bool Fail(const std::string& message) {
        _err << "doll_baker: error: " << message << "\n" << std::flush;
        return false;
    }

    int Threads() const {
        if (_o.threads > 0)
            return _o.threads;
        return std::max(1u, std::thread::hardware_concurrency());
    }

    std::string Shown(const std::string& path) const {
        std::error_code ec;
        fs::path rel = fs::relative(path, _o.artDir, ec);
        return ec || rel.empty() ? path : rel.generic_string();
    }

    // Identical jobs (the shared "none" preview) run once.
    bool RenderAll() {
        std::map<std::string, int> byIdentity;
        for (const PlannedJob& pj : _plan.jobs) {
            const Job& j = pj.job;
            std::string id = std::to_string(static_cast<int>(j.kind)) + "|" + j.source + "|" +
                             std::to_string(j.mirror) + "|" + j.defaultSlot + "|" +
                             std::to_string(j.withPreview);
            auto [it, added] = byIdentity.emplace(id, static_cast<int>(_unique.size()));
            if (added)
                _unique.push_back(&j);
            _jobOf.push_back(it->second);
        }
        const int count = static_cast<int>(_unique.size());
        _results.resize(count);
        std::vector<std::string> errors(count);
        std::atomic<int> rendered{0};
        std::mutex printLock;
        ParallelFor(count, Threads(), [&](int i) {
            _results[i] = RunJob(*_unique[i], _cache, &errors[i]);
            if (_results[i] && !_results[i]->fromCache) {
                int n = ++rendered;
                if (!_o.quiet) {
                    std::lock_guard lock(printLock);
                    _out << "bake: rendered " << Shown(_unique[i]->label) << " (" << n << ")\n" << std::flush;
                }
            }
        });
        _summary->sources = count;
        _summary->rendered = rendered;
        bool ok = true;
        for (int i = 0; i < count; ++i) {
            if (!_results[i])
                ok = Fail(_unique[i]->label + ": " + errors[i]);
        }
        return ok;
    }

    // Every tone index a skin code can ask for (code - 1, at least 1) must exist.
    bool CheckTones() {
        const ItemType* skin = _catalogue.Find("Skin");
        const size_t needed = skin ? static_cast<size_t>(std::max(skin->last - 1, 1)) + 1 : 2;
        if (_tones.targets.size() < needed) {
            return Fail(_o.artDir + "/doll/skin_tones.json: " + std::to_string(_tones.targets.size()) +
                        " tones, but skin codes up to " + std::to_string(skin ? skin->last : 1) + " need " +
                        std::to_string(needed));
        }
        return true;
    }

    // The tint that turns the body art's base colour into tone `index`'s colour.
    void ToneTint(size_t index, int tint[4]) const {
        int base[4], target[4];
        ParseHexColour(_tones.base, base);
        ParseHexColour(_tones.targets[std::min(index, _tones.targets.size() - 1)], target);
        for (int c = 0; c < 3; ++c) {
            tint[c] = base[c] == 0
                          ? 255
                          : std::min(255, static_cast<int>(std::lround(target[c] * 255.0 / base[c])));
        }
        tint[3] = 255;
    }

    bool AddSprite(const std::string& group, const std::string& path, const ImageRef& image,
                   const char* label, const JobResult* ui = nullptr) {
        auto [it, added] = _spriteOwner.emplace(path, label);
        if (!added)
            return Fail(std::string(label) + ": sprite " + path + " is also made by " + it->second);
        _spriteImages[path] = image;
        SpriteOut s;
        s.path = path;
        s.image = image;
        if (ui) {
            s.pivot[0] = ui->pivotX;
            s.pivot[1] = ui->pivotY;
            std::copy(ui->border, ui->border + 4, s.border);
        }
        _groups[group].push_back(s);
        return true;
    }

    bool AddLoose(const std::string& rel, const ImageRef& image, const char* label) {
        auto [it, added] = _looseOwner.emplace(rel, label);
        if (!added)
            return Fail(std::string(label) + ": picture " + rel + " is also made by " + it->second);
        _loose[rel] = image;
        return true;
    }

    bool AddAttachment(int layer, const std::string& skin, const SlotPart& part, const std::string& path,
                       const std::string& label) {
        const Bone* bone = _rig.FindBone(_rig.FindSlot(part.slot)->bone);
        AttachmentOut a;
        a.slot = part.slot;
        a.path = path;
        a.width = part.image.width;
        a.height = part.image.height;
        a.x = _rig.canvasX + part.x + part.image.width / 2.0 - bone->x;
        a.y = _rig.canvasY + _rig.canvasHeight - (part.y + part.image.height / 2.0) - bone->y;
        std::vector<AttachmentOut>& list = _skins[layer][skin];
        for (const AttachmentOut& other : list) {
            if (other.slot == a.slot) {
                return Fail(label + ": skin " + skin + " gets slot " + part.slot + " twice (also from " +
                            other.path + ")");
            }
        }
        list.push_back(a);
        return true;
    }

    const SlotInfo* CheckSlot(const SlotPart& part, const std::string& label) {
        const SlotInfo* slot = _rig.FindSlot(part.slot);
        if (!slot) {
            Fail(label + ": slot '" + part.slot + "' is not a slot of the doll rig" +
                 (part.slot.empty() ? " (art without slot groups needs a slot for its part)" : ""));
        }
        return slot;
    }

    bool AddItemParts(const ItemType& type, int number, const JobResult& r, const std::string& label) {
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
                skin = layer.companion->skinWord + "/" + ItemName(layer.companion->skinWord, number);
            } else {
                return Fail(label + ": slot " + part.slot + " is on the " + layer.name + " layer, where " +
                            type.word + " items are not looked up");
            }
            const std::string path =
                "Doll/" + type.word + "/" + name + (part.slot == type.slot ? "" : "_" + part.slot);
            if (!AddSprite("doll_" + type.word, path, part.image, label.c_str()) ||
                !AddAttachment(slot->layer, skin, part, path, label)) {
                return false;
            }
        }
        return true;
    }

    bool AddCompanionParts(const PlannedJob& pj, const JobResult& r) {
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
            const std::string path = "Doll/" + pj.companionWord + "/" + name +
                                     (part.slot == layer.slots.front() ? "" : "_" + part.slot);
            if (!AddSprite("doll_" + pj.companionWord, path, part.image, pj.job.label.c_str()) ||
                !AddAttachment(pj.layer, pj.companionWord + "/" + name, part, path, pj.job.label)) {
                return false;
            }
        }
        return true;
    }

    bool AddBaseParts(const PlannedJob& pj, const JobResult& r) {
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

    bool Assemble() {
        _skins.resize(_rig.layers.size());
        for (size_t i = 0; i < _plan.jobs.size(); ++i) {
            const PlannedJob& pj = _plan.jobs[i];
            const JobResult& r = *_results[_jobOf[i]];
            const char* label = pj.job.label.c_str();
            std::string preview = pj.type
                                      ? "ItemData/" + pj.type->word + "/" + ItemName(pj.type->word, pj.number)
                                      : std::string();
            std::string previewGroup = pj.type ? "previews_" + pj.type->previews : std::string();
            bool ok = true;
            switch (pj.output) {
                case Output::ItemArt:
                    ok = AddItemParts(*pj.type, pj.number, r, pj.job.label) &&
                         (!r.preview || AddSprite(previewGroup, preview, *r.preview, label));
                    break;
                case Output::ItemPreview:
                    ok = AddSprite(previewGroup, preview, *r.preview, label);
                    break;
                case Output::Backdrop:
                    ok = AddLoose("Background/" + pj.type->word + "/" + ItemName(pj.type->word, pj.number) +
                                      ".png",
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
            _skins[mainLayer][type->word + "/" + ItemName(type->word, number)];
            for (size_t l = 0; l < _rig.layers.size(); ++l) {
                const auto& c = _rig.layers[l].companion;
                if (c && c->type == type->word)
                    _skins[l][c->skinWord + "/" + ItemName(c->skinWord, number)];
            }
        }
        return true;
    }

    // An emblem's skeleton: its parts as the default skin, bones and animations from its rig.
    bool AssembleEmblems() {
        for (size_t i = 0; i < _plan.jobs.size(); ++i) {
            const PlannedJob& pj = _plan.jobs[i];
            if (pj.output != Output::Emblem)
                continue;
            const EmblemRig& rig = _plan.emblems[pj.emblem];
            const JobResult& r = *_results[_jobOf[i]];
            const std::string where = rig.source + ": ";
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
                    if (b.contains("parent") && b["parent"].is_string()) {
                        auto parent = world.find(b["parent"].get<std::string>());
                        if (parent == world.end())
                            return Fail(where + "bone " + name + " has an unknown parent");
                        out["x"] = Round4(x - parent->second.first);
                        out["y"] = Round4(y - parent->second.second);
                    }
                    world[name] = {x, y};
                    bones.push_back(out);
                }
                std::set<std::string> drawn;
                for (const SlotPart& part : r.parts)
                    drawn.insert(part.slot);
                for (const json& sl : rig.doc.at("slots")) {
                    const std::string name = sl.at("name").get<std::string>();
                    const std::string bone = sl.at("bone").get<std::string>();
                    if (!drawn.count(name)) {
                        return Fail(pj.job.label + ": no group id=\"slot:" + name + "\" for slot " + name +
                                    " of " + rig.source);
                    }
                    json out = sl;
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
                        return Fail(pj.job.label + ": group slot:" + name + " is not a slot of " +
                                    rig.source);
                }
                doc["bones"] = bones;
                doc["slots"] = slots;
                doc["skins"] = {{"default", skin}};
                doc["animations"] = rig.doc.value("animations", json::object());
            } catch (const json::exception& e) {
                return Fail(where + e.what());
            }
            std::string error;
            if (!engine::SkeletonData::Parse(doc, rig.file, &error))
                return Fail(where + error);
            _textOutputs[rig.file + ".json"] = doc.dump() + "\n";
        }
        return true;
    }

    // The layers as the composer sees them: every skin with its attachments in doll space.
    std::vector<ComposeLayer> ComposeLayers() const {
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
                    skin[a.slot] = ComposeAttachment{a.path, bone->x + a.x, bone->y + a.y,
                                                     static_cast<int>(a.width), static_cast<int>(a.height)};
                }
            }
            layers.push_back(std::move(layer));
        }
        return layers;
    }

    // avatars.json: portraits of the doll in listed outfits, composed from the
    // baked parts, so they follow the item art as it changes.
    bool BakeAvatars() {
        const fs::path source = fs::path(_o.artDir) / "avatars.json";
        if (!fs::exists(source))
            return true;
        const std::string where = source.string() + ": ";
        json doc = json::parse(ReadFile(source.string()).value_or(""), nullptr, false);
        if (!doc.is_object())
            return Fail(where + "not valid JSON");
        const fs::path framePath = fs::path(_o.artDir) / "doll" / "AvatarFrame.svg";
        std::optional<std::string> frameBytes = ReadFile(framePath.string());
        if (!frameBytes)
            return Fail(framePath.string() + ": missing (the round frame of the avatars)");
        struct Portrait {
            std::vector<std::vector<std::string>> worn;
            int tint[4];
            int backdrop[2][4];
            std::string key;
            std::vector<std::string> files;
        };
        std::vector<Portrait> portraits;
        int size = 0;
        ComposeView view;
        try {
            size = doc.at("size").get<int>();
            const json& v = doc.at("view");
            view = ComposeView{v.at("x").get<double>(), v.at("y").get<double>(), v.at("size").get<double>(),
                               v.at("size").get<double>()};
            if (size < 16 || size > 1024 || view.width < 16)
                return Fail(where + "size or view out of range");
            const std::vector<std::string> base = doc.value("base", std::vector<std::string>());
            const auto& avatars = doc.at("avatars");
            for (size_t i = 0; i < avatars.size(); ++i) {
                const json& a = avatars[i];
                const std::string at = where + "avatar " + std::to_string(i + 1) + ": ";
                // Links by type, the list over the base outfit, as the game dresses a doll.
                std::map<std::string, std::string> byType;
                std::vector<std::string> links = base;
                for (const std::string& link : a.at("items").get<std::vector<std::string>>())
                    links.push_back(link);
                for (const std::string& link : links) {
                    const size_t slash = link.find('/');
                    const ItemType* type =
                        slash == std::string::npos ? nullptr : _catalogue.Find(link.substr(0, slash));
                    if (!type || link.size() < 2 ||
                        link.compare(slash + 1, std::string::npos,
                                     ItemName(type->word, std::atoi(link.c_str() + link.size() - 2))) != 0) {
                        return Fail(at + "'" + link + "' is not a skin link Word/WordNN of catalogue.json");
                    }
                    // An item not drawn yet leaves the earlier choice, so faces stay whole while art lands.
                    if (type->kind == ItemKind::Doll) {
                        const auto& skins = _skins[_rig.FindSlot(type->slot)->layer];
                        auto drawn = skins.find(link);
                        if (drawn == skins.end() || drawn->second.empty())
                            continue;
                    }
                    byType[type->word] = link;
                }
                Portrait p;
                p.worn.resize(_rig.layers.size());
                p.worn[_rig.FindSlot("HeadPink") ? _rig.FindSlot("HeadPink")->layer : 0].push_back(
                    "HeadPink/HeadPink");
                int skinCode = 1;
                for (const ItemType& type : _catalogue.types) {
                    auto it = byType.find(type.word);
                    if (it == byType.end())
                        continue;
                    const int number = std::atoi(it->second.c_str() + it->second.size() - 2);
                    if (type.word == "Skin")
                        skinCode = number;
                    if (type.kind != ItemKind::Doll)
                        continue;
                    p.worn[_rig.FindSlot(type.slot)->layer].push_back(it->second);
                    for (size_t l = 0; l < _rig.layers.size(); ++l) {
                        const auto& c = _rig.layers[l].companion;
                        if (c && c->type == type.word)
                            p.worn[l].push_back(c->skinWord + "/" + ItemName(c->skinWord, number));
                    }
                }
                ToneTint(static_cast<size_t>(std::max(skinCode - 1, 1)), p.tint);
                const std::vector<std::string> colours =
                    a.value("backdrop", std::vector<std::string>{"#FFE3EF", "#FF8FB8"});
                if (colours.size() != 2 || !ParseHexColour(colours[0], p.backdrop[0]) ||
                    !ParseHexColour(colours[1], p.backdrop[1])) {
                    return Fail(at + "backdrop must be two #RRGGBB colours, centre and edge");
                }
                portraits.push_back(std::move(p));
            }
        } catch (const json::exception& e) {
            return Fail(where + e.what());
        }
        if (portraits.size() > 99)
            return Fail(where + "at most 99 avatars (two-digit names)");
        const std::vector<ComposeLayer> layers = ComposeLayers();
        // Each portrait's key covers everything it is drawn from, so unchanged ones come from the cache.
        for (Portrait& p : portraits) {
            Hasher h;
            h.Add("avatar").AddInt(2).AddInt(size).Add(*frameBytes);
            h.AddFloat(view.x).AddFloat(view.y).AddFloat(view.width);
            for (int c = 0; c < 4; ++c)
                h.AddInt(p.tint[c]).AddInt(p.backdrop[0][c]).AddInt(p.backdrop[1][c]);
            for (size_t l = 0; l < layers.size(); ++l) {
                for (const std::string& slot : layers[l].slots)
                    h.Add(slot);
                for (const std::string& skin : p.worn[l]) {
                    h.Add(skin);
                    auto it = layers[l].skins.find(skin);
                    if (it == layers[l].skins.end())
                        continue;
                    for (const auto& [slot, a] : it->second)
                        h.Add(slot).Add(_spriteImages[a.path].file);
                }
                if (auto d = layers[l].skins.find("default"); d != layers[l].skins.end()) {
                    for (const auto& [slot, a] : d->second)
                        h.Add(slot).Add(_spriteImages[a.path].file);
                }
            }
            p.key = h.Hex();
        }
        std::vector<std::optional<ImageRef>> images(portraits.size());
        std::vector<std::string> errors(portraits.size());
        std::atomic<int> drawn{0};
        ParallelFor(static_cast<int>(portraits.size()), Threads(), [&](int i) {
            Portrait& p = portraits[i];
            if (std::optional<json> meta = _cache.Lookup(p.key)) {
                if (meta->contains("image")) {
                    const json& im = (*meta)["image"];
                    images[i] = ImageRef{im.value("file", ""), im.value("w", 0), im.value("h", 0)};
                    return;
                }
            }
            std::string error;
            std::unique_ptr<SvgDocument> frame = SvgDocument::Load(*frameBytes, &error);
            std::optional<engine::PixelBuffer> ring =
                frame ? frame->Render(nullptr, size, size, size / frame->Width(), 0, 0, &error)
                      : std::nullopt;
            if (!ring) {
                errors[i] = framePath.string() + ": " + error;
                return;
            }
            engine::PixelBuffer doll =
                ComposeDoll(layers, p.worn, p.tint, view, [&](const ComposeAttachment& a) {
                    auto it = _spriteImages.find(a.path);
                    return it == _spriteImages.end() ? std::nullopt : _cache.LoadImage(it->second.file);
                });
            doll = ResizeArea(doll, size, size);
            engine::PixelBuffer out = FramePortrait(doll, *ring, p.backdrop);
            ImageRef ref;
            ref.file = _cache.StoreImage(p.key, 0, out);
            ref.width = out.width;
            ref.height = out.height;
            if (ref.file.empty() ||
                !_cache.StoreMeta(
                    p.key, json{{"files", {ref.file}},
                                {"image", {{"file", ref.file}, {"w", ref.width}, {"h", ref.height}}}})) {
                errors[i] = "cannot write to the bake cache " + _cache.Folder();
                return;
            }
            images[i] = ref;
            ++drawn;
        });
        for (const std::string& e : errors) {
            if (!e.empty())
                return Fail(e);
        }
        for (size_t i = 0; i < portraits.size(); ++i) {
            char name[32];
            std::snprintf(name, sizeof name, "UI/Avatars/Avatar%02d", static_cast<int>(i + 1));
            if (!AddSprite("ui_avatars", name, *images[i], "avatars.json"))
                return false;
            _extraKeys.insert(portraits[i].key);
        }
        if (!_o.quiet && drawn > 0)
            _out << "bake: composed " << drawn << " avatar portraits\n" << std::flush;
        return true;
    }

    // Backdrop disc, the doll clipped to the frame's opening, then the frame.
    static engine::PixelBuffer FramePortrait(const engine::PixelBuffer& doll, const engine::PixelBuffer& ring,
                                             const int backdrop[2][4]) {
        const int size = doll.width;
        engine::PixelBuffer out;
        out.width = out.height = size;
        out.rgba.assign(static_cast<size_t>(size) * size * 4, 0);
        const double c = size / 2.0, radius = size * 0.445;
        engine::PixelBuffer disc = out;
        for (int y = 0; y < size; ++y) {
            for (int x = 0; x < size; ++x) {
                const double dx = x + 0.5 - c, dy = y + 0.5 - c;
                const double d = std::sqrt(dx * dx + dy * dy);
                const double coverage = std::clamp(radius - d + 0.5, 0.0, 1.0);
                if (coverage <= 0)
                    continue;
                // Lighter towards the upper left, like the rest of the art's light.
                const double t = std::clamp(std::sqrt((dx + radius * 0.3) * (dx + radius * 0.3) +
                                                      (dy + radius * 0.4) * (dy + radius * 0.4)) /
                                                (radius * 1.5),
                                            0.0, 1.0);
                uint8_t* p = disc.At(x, y);
                for (int k = 0; k < 3; ++k) {
                    p[k] = static_cast<uint8_t>(
                        std::lround(backdrop[0][k] + (backdrop[1][k] - backdrop[0][k]) * t));
                }
                p[3] = static_cast<uint8_t>(std::lround(coverage * 255));
                uint8_t* o = out.At(x, y);
                const uint8_t* s = doll.At(x, y);
                std::memcpy(o, s, 4);
                o[3] = static_cast<uint8_t>(std::lround(s[3] * coverage));
            }
        }
        AlphaOver(disc, out, 0, 0);
        AlphaOver(disc, ring, 0, 0);
        return disc;
    }

    std::string GroupDigest(const std::string& group, const std::vector<SpriteOut>& sprites) const {
        Hasher h;
        h.AddInt(kAtlasVersion).AddInt(_catalogue.pageSize).AddInt(_catalogue.padding).Add(group);
        for (const SpriteOut& s : sprites) {
            h.Add(s.path).Add(s.image.file).AddFloat(s.pivot[0]).AddFloat(s.pivot[1]);
            for (float b : s.border)
                h.AddFloat(b);
        }
        return h.Hex();
    }

    bool Exists(const std::string& rel) const {
        std::error_code ec;
        return fs::is_regular_file(fs::path(_o.outDir) / rel, ec);
    }

    bool WritePage(const PageTask& task, std::string* error) const {
        engine::PixelBuffer page;
        page.width = task.width;
        page.height = task.height;
        page.rgba.assign(static_cast<size_t>(task.width) * task.height * 4, 0);
        json sprites = json::object();
        for (size_t i = 0; i < task.sprites.size(); ++i) {
            const SpriteOut& s = *task.sprites[i];
            std::optional<engine::PixelBuffer> image = _cache.LoadImage(s.image.file);
            if (!image || image->width != s.image.width || image->height != s.image.height) {
                *error =
                    _cache.PathOf(s.image.file) + ": cached image is unreadable; delete the cache folder";
                return false;
            }
            BlitExtruded(page, *image, task.x[i], task.y[i], _catalogue.padding);
            sprites[s.path] = json{{"rect", {task.x[i], task.y[i], s.image.width, s.image.height}},
                                   {"pivot", {Round4(s.pivot[0]), Round4(s.pivot[1])}},
                                   {"border", {s.border[0], s.border[1], s.border[2], s.border[3]}}};
        }
        const std::string name = PageName(task.group, task.index);
        const json desc = {{"image", "atlases/" + name + ".png"},
                           {"width", task.width},
                           {"height", task.height},
                           {"sprites", sprites}};
        std::vector<uint8_t> png = engine::EncodePng(page);
        const fs::path dir = fs::path(_o.outDir) / "atlases";
        if (png.empty() ||
            !WriteFileIfChanged((dir / (name + ".png")).string(), std::string(png.begin(), png.end())) ||
            !WriteFileIfChanged((dir / (name + ".json")).string(), desc.dump(1) + "\n")) {
            *error = (dir / name).string() + ": cannot write the atlas page";
            return false;
        }
        return true;
    }

    bool WriteOutputs() {
        const fs::path manifestPath = fs::path(_o.cacheDir) / "manifest.json";
        json old = json::parse(ReadFile(manifestPath.string()).value_or("{}"), nullptr, false);
        if (!old.is_object())
            old = json::object();
        json manifest = {{"groups", json::object()}, {"loose", json::object()}};
        std::vector<std::string> outputs;
        std::vector<std::string> pages;

        // Atlas groups: repack only those whose sprites changed.
        std::vector<PageTask> tasks;
        for (auto& [group, sprites] : _groups) {
            std::sort(sprites.begin(), sprites.end(),
                      [](const SpriteOut& a, const SpriteOut& b) { return a.path < b.path; });
            const std::string digest = GroupDigest(group, sprites);
            std::vector<std::string> groupPages;
            const json& before = old.value("groups", json::object()).value(group, json::object());
            bool reuse = before.value("digest", "") == digest && before.contains("pages");
            if (reuse) {
                for (const json& p : before["pages"]) {
                    const std::string page = p.get<std::string>();
                    const std::string image = page.substr(0, page.size() - 5) + ".png";
                    reuse = reuse && Exists(page) && Exists(image);
                    groupPages.push_back(page);
                }
            }
            if (!reuse) {
                groupPages.clear();
                std::vector<PackSize> sizes;
                for (const SpriteOut& s : sprites)
                    sizes.push_back(PackSize{s.image.width, s.image.height});
                int tooLarge = -1;
                std::optional<PackLayout> layout =
                    PackSprites(sizes, _catalogue.pageSize, _catalogue.padding, &tooLarge);
                if (!layout) {
                    const SpriteOut& s = sprites[tooLarge];
                    return Fail(_spriteOwner[s.path] + ": " + s.path + " (" + std::to_string(s.image.width) +
                                "x" + std::to_string(s.image.height) + ") does not fit an atlas page of " +
                                std::to_string(_catalogue.pageSize) + " with its padding");
                }
                for (size_t p = 0; p < layout->pages.size(); ++p) {
                    PageTask task;
                    task.group = group;
                    task.index = static_cast<int>(p);
                    task.width = layout->pages[p].width;
                    task.height = layout->pages[p].height;
                    for (int id : layout->pages[p].sprites) {
                        task.sprites.push_back(&sprites[id]);
                        task.x.push_back(layout->x[id]);
                        task.y.push_back(layout->y[id]);
                    }
                    tasks.push_back(std::move(task));
                    groupPages.push_back("atlases/" + PageName(group, static_cast<int>(p)) + ".json");
                }
            }
            manifest["groups"][group] = {{"digest", digest}, {"pages", groupPages}};
            for (const std::string& page : groupPages) {
                pages.push_back(page);
                outputs.push_back(page);
                outputs.push_back(page.substr(0, page.size() - 5) + ".png");
            }
        }
        std::vector<std::string> errors(tasks.size());
        ParallelFor(static_cast<int>(tasks.size()), Threads(), [&](int i) {
            if (WritePage(tasks[i], &errors[i]) && !_o.quiet) {
                std::lock_guard lock(_printLock);
                _out << "bake: packed atlases/" << PageName(tasks[i].group, tasks[i].index) << ".png ("
                     << tasks[i].width << "x" << tasks[i].height << ", " << tasks[i].sprites.size()
                     << " sprites)\n"
                     << std::flush;
            }
        });
        for (const std::string& e : errors) {
            if (!e.empty())
                return Fail(e);
        }
        _summary->pages = static_cast<int>(pages.size());
        _summary->pagesWritten = static_cast<int>(tasks.size());

        // Backdrops are whole pictures, too big to share a page.
        for (const auto& [rel, image] : _loose) {
            const json& before = old.value("loose", json::object());
            const bool same = before.value(rel, "") == image.file && Exists(rel);
            if (!same) {
                std::optional<std::string> bytes = ReadFile(_cache.PathOf(image.file));
                if (!bytes || !WriteFileIfChanged((fs::path(_o.outDir) / rel).string(), *bytes)) {
                    return Fail((fs::path(_o.outDir) / rel).string() + ": cannot write the backdrop");
                }
            }
            manifest["loose"][rel] = image.file;
            outputs.push_back(rel);
        }
        _summary->backdrops = static_cast<int>(_loose.size());

        for (size_t l = 0; l < _rig.layers.size(); ++l) {
            const std::string rel = _rig.layers[l].file + ".json";
            const std::string text = WriteSkeletonJson(_rig, static_cast<int>(l), _skins[l]);
            // The engine's own reader is the judge of the format.
            std::string error;
            if (!engine::SkeletonData::Parse(json::parse(text), _rig.layers[l].file, &error)) {
                return Fail(_o.artDir + "/doll/rig.json: the " + _rig.layers[l].name +
                            " layer's skeleton is refused: " + error);
            }
            _textOutputs[rel] = text;
        }
        _summary->skeletons = static_cast<int>(_rig.layers.size() + _plan.emblems.size());
        json colours = json::array();
        for (size_t i = 0; i < _tones.targets.size(); ++i) {
            int tint[4];
            ToneTint(i, tint);
            colours.push_back(
                {Round4(tint[0] / 255.0), Round4(tint[1] / 255.0), Round4(tint[2] / 255.0), 1.0});
        }
        _textOutputs["Json/ListSkinColor.json"] = json{{"ListSkinColor", colours}}.dump() + "\n";
        for (const auto& [rel, text] : _textOutputs) {
            if (!WriteFileIfChanged((fs::path(_o.outDir) / rel).string(), text)) {
                return Fail((fs::path(_o.outDir) / rel).string() + ": cannot write");
            }
            outputs.push_back(rel);
        }

        std::sort(pages.begin(), pages.end());
        const std::string indexRel = "atlases/index.json";
        if (!WriteFileIfChanged((fs::path(_o.outDir) / indexRel).string(),
                                json{{"pages", pages}}.dump(1) + "\n")) {
            return Fail(indexRel + ": cannot write the atlas index");
        }
        outputs.push_back(indexRel);

        // Outputs of the last bake that this one no longer makes.
        std::set<std::string> now(outputs.begin(), outputs.end());
        for (const json& rel : old.value("outputs", json::array())) {
            if (rel.is_string() && !now.count(rel.get<std::string>())) {
                std::error_code ec;
                fs::remove(fs::path(_o.outDir) / rel.get<std::string>(), ec);
            }
        }
        manifest["outputs"] = outputs;
        if (!WriteFileIfChanged(manifestPath.string(), manifest.dump(1) + "\n")) {
            return Fail(manifestPath.string() + ": cannot write the bake manifest");
        }
        std::set<std::string> keep = _extraKeys;
        for (const auto& r : _results)
            keep.insert(r->key);
        _cache.Prune(keep);
        return true;
    }

    const BakeOptions& _o;
    BakeSummary* _summary;
    std::ostream& _out;
    std::ostream& _err;
    BakeCache _cache;
    Catalogue _catalogue;
    Rig _rig;
    BakePlan _plan;
    std::vector<const Job*> _unique;
    std::vector<int> _jobOf;  // per planned job: index into _unique
    std::vector<std::optional<JobResult>> _results;
    std::map<std::string, std::string> _spriteOwner;  // sprite path -> source that made it
    std::map<std::string, std::vector<SpriteOut>> _groups;
    std::map<std::string, ImageRef> _loose;          // asset-relative file -> cached picture
    std::map<std::string, std::string> _looseOwner;  // asset-relative file -> source that made it
    std::vector<LayerSkins> _skins;
    std::mutex _printLock;
    SkinTones _tones;
    std::map<std::string, ImageRef> _spriteImages;    // sprite path -> cached picture
    std::map<std::string, std::string> _textOutputs;  // asset-relative file -> contents
    std::set<std::string> _extraKeys;                 // cache entries kept besides the jobs' (avatars)
};

}  // namespace

bool Bake(const BakeOptions& options, BakeSummary* summary, std::ostream& out, std::ostream& err) {
    *summary = BakeSummary{};
    return BakeRun(options, summary, out, err).Run();
}

}  // namespace baker
