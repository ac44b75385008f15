#include "Baker.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <map>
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
#include "Hash.h"
#include "ImageOps.h"
#include "ParallelFor.h"
#include "SkeletonWriter.h"
#include "engine/render/Png.h"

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

double Round4(double v) { return std::round(v * 10000.0) / 10000.0; }

std::string PageName(const std::string& group, int index) { return group + "_" + std::to_string(index); }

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
            !PlanBake(_o.artDir, _catalogue, _rig, &_plan, &error)) {
            return Fail(error);
        }
        if (!RenderAll() || !Assemble() || !WriteOutputs()) return false;
        const double seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        if (!_o.quiet) {
            char line[256];
            std::snprintf(line, sizeof line,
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
        if (_o.threads > 0) return _o.threads;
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
                             std::to_string(j.mirror) + "|" + j.defaultSlot + "|" + std::to_string(j.withPreview);
            auto [it, added] = byIdentity.emplace(id, static_cast<int>(_unique.size()));
            if (added) _unique.push_back(&j);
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
            if (!_results[i]) ok = Fail(_unique[i]->label + ": " + errors[i]);
        }
        return ok;
    }

    bool AddSprite(const std::string& group, const std::string& path, const ImageRef& image, const char* label,
                   const JobResult* ui = nullptr) {
        auto [it, added] = _spriteOwner.emplace(path, label);
        if (!added) return Fail(std::string(label) + ": sprite " + path + " is also made by " + it->second);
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
            if (!slot) return false;
            std::string skin;
            const Layer& layer = _rig.layers[slot->layer];
            if (slot->layer == mainLayer) {
                skin = type.word + "/" + name;
            } else if (layer.companion && layer.companion->type == type.word) {
                skin = layer.companion->skinWord + "/" + ItemName(layer.companion->skinWord, number);
            } else {
                return Fail(label + ": slot " + part.slot + " is on the " + layer.name + " layer, where " + type.word +
                            " items are not looked up");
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

    bool AddBaseParts(const PlannedJob& pj, const JobResult& r) {
        for (const SlotPart& part : r.parts) {
            const SlotInfo* slot = CheckSlot(part, pj.job.label);
            if (!slot) return false;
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
            std::string preview = pj.type ? "ItemData/" + pj.type->word + "/" + ItemName(pj.type->word, pj.number)
                                          : std::string();
            std::string previewGroup = pj.type ? "previews_" + pj.type->previews : std::string();
            bool ok = true;
            switch (pj.output) {
                case Output::ItemArt:
                    ok = AddItemParts(*pj.type, pj.number, r, pj.job.label) &&
                         (!r.preview || AddSprite(previewGroup, preview, *r.preview, label));
                    break;
                case Output::ItemPreview: ok = AddSprite(previewGroup, preview, *r.preview, label); break;
                case Output::Backdrop:
                    _loose["Background/" + pj.type->word + "/" + ItemName(pj.type->word, pj.number) + ".png"] =
                        *r.image;
                    ok = !pj.previewFromBackdrop || AddSprite(previewGroup, preview, *r.preview, label);
                    break;
                case Output::Ui: ok = AddSprite(pj.group, pj.resource, *r.image, label, &r); break;
                case Output::Base: ok = AddBaseParts(pj, r); break;
            }
            if (!ok) return false;
        }
        // Every item the doll can be dressed in has a skin, empty for 00 and for
        // hands that hold nothing.
        for (const auto& [type, number] : _plan.dollItems) {
            const int mainLayer = _rig.FindSlot(type->slot)->layer;
            _skins[mainLayer][type->word + "/" + ItemName(type->word, number)];
            for (size_t l = 0; l < _rig.layers.size(); ++l) {
                const auto& c = _rig.layers[l].companion;
                if (c && c->type == type->word) _skins[l][c->skinWord + "/" + ItemName(c->skinWord, number)];
            }
        }
        return true;
    }

    std::string GroupDigest(const std::string& group, const std::vector<SpriteOut>& sprites) const {
        Hasher h;
        h.AddInt(kAtlasVersion).AddInt(_catalogue.pageSize).AddInt(_catalogue.padding).Add(group);
        for (const SpriteOut& s : sprites) {
            h.Add(s.path).Add(s.image.file).AddFloat(s.pivot[0]).AddFloat(s.pivot[1]);
            for (float b : s.border) h.AddFloat(b);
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
                *error = _cache.PathOf(s.image.file) + ": cached image is unreadable; delete the cache folder";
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
        if (png.empty() || !WriteFileIfChanged((dir / (name + ".png")).string(), std::string(png.begin(), png.end())) ||
            !WriteFileIfChanged((dir / (name + ".json")).string(), desc.dump(1) + "\n")) {
            *error = (dir / name).string() + ": cannot write the atlas page";
            return false;
        }
        return true;
    }

    bool WriteOutputs() {
        const fs::path manifestPath = fs::path(_o.cacheDir) / "manifest.json";
        json old = json::parse(ReadFile(manifestPath.string()).value_or("{}"), nullptr, false);
        if (!old.is_object()) old = json::object();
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
                for (const SpriteOut& s : sprites) sizes.push_back(PackSize{s.image.width, s.image.height});
                int tooLarge = -1;
                std::optional<PackLayout> layout =
                    PackSprites(sizes, _catalogue.pageSize, _catalogue.padding, &tooLarge);
                if (!layout) {
                    const SpriteOut& s = sprites[tooLarge];
                    return Fail(_spriteOwner[s.path] + ": " + s.path + " (" + std::to_string(s.image.width) + "x" +
                                std::to_string(s.image.height) + ") does not fit an atlas page of " +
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
            if (!e.empty()) return Fail(e);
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
            if (!WriteFileIfChanged((fs::path(_o.outDir) / rel).string(), WriteSkeletonJson(_rig, static_cast<int>(l), _skins[l]))) {
                return Fail((fs::path(_o.outDir) / rel).string() + ": cannot write the skeleton");
            }
            outputs.push_back(rel);
        }
        _summary->skeletons = static_cast<int>(_rig.layers.size());

        std::sort(pages.begin(), pages.end());
        const std::string indexRel = "atlases/index.json";
        if (!WriteFileIfChanged((fs::path(_o.outDir) / indexRel).string(), json{{"pages", pages}}.dump(1) + "\n")) {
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
        std::set<std::string> keep;
        for (const auto& r : _results) keep.insert(r->key);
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
    std::map<std::string, ImageRef> _loose;  // asset-relative file -> cached picture
    std::vector<LayerSkins> _skins;
    std::mutex _printLock;
};

}  // namespace

bool Bake(const BakeOptions& options, BakeSummary* summary, std::ostream& out, std::ostream& err) {
    *summary = BakeSummary{};
    return BakeRun(options, summary, out, err).Run();
}

}  // namespace baker
