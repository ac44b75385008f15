/*
 * Writes the bake to disk: atlas pages, loose backdrops, skeletons and other text files, the page
 * index and the manifest. WriteOutputs compares each atlas group with the manifest of the last
 * bake, lays out the changed ones as page tasks, and has worker threads draw them with WritePage.
 * Each path written or reused is collected in one list, which decides what old output gets
 * deleted. The manifest is saved after the outputs, and the cache is pruned last.
 */
#include <algorithm>
#include <filesystem>

#include <nlohmann/json.hpp>

#include "AtlasPacker.h"
#include "BakeRun.h"
#include "Hash.h"
#include "ImageOps.h"
#include "ParallelFor.h"
#include "PieceCutter.h"
#include "engine/render/Png.h"
#include "engine/render/Sprite.h"
#include "engine/skeleton/SkeletonData.h"

namespace baker {

namespace fs = std::filesystem;
using nlohmann::json;

// Bump when the page layout or the page description changes.
constexpr int kAtlasVersion = 5;

// Doll parts smaller than this are kept whole: their pieces' aprons would eat what cutting saves.
constexpr long kMinCutArea = 96 * 96;

// The doll's groups are shown an item at a time; the bare doll is always shown whole.
bool PackedByItem(const std::string& group) {
    // Searching backwards from position 0 makes this a prefix test. The doll_base group passes it
    // too, and stays together because ItemOf gives all its sprites the same number.
    return group.rfind("doll_", 0) == 0;
}

// Takes the first number after the last slash: Doll/Hat/Hat07_brim gives 7, as atoi stops at the
// underscore. A companion sprite with number 7 in the same group also gives 7, which puts it on
// the page of the item it goes with. Base parts and names without a digit share -1.
int ItemOf(const std::string& path) {
    const size_t slash = path.rfind('/');
    const size_t digit = path.find_first_of("0123456789", slash == std::string::npos ? 0 : slash);
    if (digit == std::string::npos || path.rfind("Doll/Base/", 0) == 0)
        return -1;
    return std::atoi(path.c_str() + digit);
}

// Pages of tiny items (a mouth, a nose) may grow to a sixteenth of the page size square (128 x 128 at
// 2048), so they are not one file each.
long MinItemPageArea(int pageSize) {
    const long side = pageSize / 16;
    return side * side;
}

// Covers what decides a group's pages and their descriptions. The cached file name stands for the
// pixels, because it starts with the key hashed from what they were made of. Sprites have to be
// sorted beforehand, since their order changes the digest.
std::string BakeRun::GroupDigest(const std::string& group, const std::vector<SpriteOut>& sprites) const {
    Hasher h;
    h.AddInt(kAtlasVersion).AddInt(_catalogue.pageSize).AddInt(_catalogue.padding).Add(group);
    for (const SpriteOut& s : sprites) {
        h.Add(s.path).Add(s.image.file).Add(s.mirrorOf).AddFloat(s.pivot[0]).AddFloat(s.pivot[1]);
        for (float b : s.border)
            h.AddFloat(b);
    }
    return h.Hex();
}

// The error_code overload makes a path that cannot be examined count as absent instead of
// throwing.
bool BakeRun::Exists(const std::string& rel) const {
    std::error_code ec;
    return fs::is_regular_file(fs::path(_o.outDir) / rel, ec);
}

// Runs on several threads at once, so it changes no member and reports through its own error
// string. The sprites, x, y and pieces vectors of the task run in parallel: index i means the same
// sprite in each.
bool BakeRun::WritePage(const PageTask& task, std::string* error) const {
    engine::PixelBuffer page;
    page.width = task.width;
    page.height = task.height;
    // Zero bytes are transparent pixels, so whatever no sprite covers stays clear.
    page.rgba.assign(static_cast<size_t>(task.width) * task.height * 4, 0);
    json sprites = json::object();
    for (size_t i = 0; i < task.sprites.size(); ++i) {
        const SpriteOut& s = *task.sprites[i];
        if (!s.mirrorOf.empty()) {
            // Its twin's pixels, placed just before it, drawn mirrored.
            if (!task.pieces[i].empty()) {
                json pieces = json::array();
                // Six numbers per piece: its rectangle within the sprite, then its top-left on the
                // page. The full sprite size is written beside them, because the pieces alone do
                // not tell it.
                for (const PiecePlace& p : task.pieces[i])
                    pieces.push_back({p.part.x, p.part.y, p.part.w, p.part.h, p.x, p.y});
                sprites[s.path] = json{{"size", {s.image.width, s.image.height}},
                                       {"pieces", pieces},
                                       {"pivot", {Round4(s.pivot[0]), Round4(s.pivot[1])}},
                                       {"flip", true}};
                continue;
            }
            // The rectangle is the twin's own place. Nothing is loaded or drawn for a mirror, only
            // described with the flip flag.
            sprites[s.path] = json{{"rect", {task.x[i], task.y[i], s.image.width, s.image.height}},
                                   {"pivot", {Round4(s.pivot[0]), Round4(s.pivot[1])}},
                                   {"flip", true}};
            continue;
        }
        std::optional<engine::PixelBuffer> image = _cache.LoadImage(s.image.file);
        // The layout was made from the recorded size, so an image of any other size would not
        // match the place kept for it.
        if (!image || image->width != s.image.width || image->height != s.image.height) {
            *error = _cache.PathOf(s.image.file) + ": cached image is unreadable; delete the cache folder";
            return false;
        }
        if (!task.pieces[i].empty()) {
            json pieces = json::array();
            for (const PiecePlace& p : task.pieces[i]) {
                BlitPiece(page, *image, p.part, p.x, p.y, engine::SpritePiece::kApron);
                pieces.push_back({p.part.x, p.part.y, p.part.w, p.part.h, p.x, p.y});
            }
            sprites[s.path] = json{{"size", {s.image.width, s.image.height}},
                                   {"pieces", pieces},
                                   {"pivot", {Round4(s.pivot[0]), Round4(s.pivot[1])}}};
            continue;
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
    // The tests run left to right, so the description is written only once the image has been
    // encoded and stored.
    if (png.empty() ||
        !WriteFileIfChanged((dir / (name + ".png")).string(), std::string(png.begin(), png.end())) ||
        !WriteFileIfChanged((dir / (name + ".json")).string(), desc.dump(1) + "\n")) {
        *error = (dir / name).string() + ": cannot write the atlas page";
        return false;
    }
    return true;
}

bool BakeRun::WriteOutputs() {
    const fs::path manifestPath = fs::path(_o.cacheDir) / "manifest.json";
    // Parsing with exceptions off turns a broken manifest into a value that is not an object. That
    // and a missing file both end up as an empty manifest, so every group is packed again.
    json old = json::parse(ReadFile(manifestPath.string()).value_or("{}"), nullptr, false);
    if (!old.is_object())
        old = json::object();
    json manifest = {{"groups", json::object()}, {"loose", json::object()}};
    std::vector<std::string> outputs;
    std::vector<std::string> pages;

    // Atlas groups: repack only those whose sprites changed.
    std::vector<PageTask> tasks;
    for (auto& [group, sprites] : _groups) {
        // Sorting by path makes the digest and the placement independent of the order in which
        // jobs added their sprites.
        std::sort(sprites.begin(), sprites.end(),
                  [](const SpriteOut& a, const SpriteOut& b) { return a.path < b.path; });
        const std::string digest = GroupDigest(group, sprites);
        std::vector<std::string> groupPages;
        const json& before = old.value("groups", json::object()).value(group, json::object());
        // A matching digest is not enough: the loop below also wants each page's description and
        // image on disk. One missing file repacks the whole group.
        bool reuse = before.value("digest", "") == digest && before.contains("pages");
        if (reuse) {
            for (const json& p : before["pages"]) {
                const std::string page = p.get<std::string>();
                // Drops the five characters of ".json" to get from a page's description to its
                // image.
                const std::string image = page.substr(0, page.size() - 5) + ".png";
                reuse = reuse && Exists(page) && Exists(image);
                groupPages.push_back(page);
            }
        }
        if (!reuse) {
            groupPages.clear();
            // Mirrored twins take no room: they follow their twin onto its page.
            std::vector<const SpriteOut*> packed;
            std::map<std::string, std::vector<const SpriteOut*>> mirrors;  // twin path -> its mirror images
            for (const SpriteOut& s : sprites) {
                if (s.mirrorOf.empty()) {
                    packed.push_back(&s);
                } else {
                    mirrors[s.mirrorOf].push_back(&s);
                }
            }
            // Large doll parts go on their pages as the pieces of them that hold ink.
            const bool byItem = PackedByItem(group);
            std::vector<std::vector<engine::RectI>> cuts(packed.size());
            // Pieces are drawn with an apron around them, so cutting needs a padding at least that
            // wide. Otherwise all sprites are placed whole.
            if (byItem && _catalogue.padding >= engine::SpritePiece::kApron) {
                // Each worker writes only to its own index of unreadable and cuts, so no lock is
                // needed. Errors are raised after the loop, back on the calling thread.
                std::vector<std::string> unreadable(packed.size());
                ParallelFor(static_cast<int>(packed.size()), Threads(), [&](int i) {
                    const SpriteOut& s = *packed[i];
                    // Leaving cuts[i] empty means the sprite is placed whole. A 95x96 part has
                    // 9120 pixels and stays whole; a 96x96 part has 9216, exactly the limit, and
                    // is cut.
                    if (static_cast<long>(s.image.width) * s.image.height < kMinCutArea)
                        return;
                    std::optional<engine::PixelBuffer> image = _cache.LoadImage(s.image.file);
                    if (!image || image->width != s.image.width || image->height != s.image.height) {
                        unreadable[i] = _cache.PathOf(s.image.file) +
                                        ": cached image is unreadable; delete the cache folder";
                        return;
                    }
                    cuts[i] = CutIntoPieces(*image, _catalogue.padding);
                });
                for (const std::string& e : unreadable) {
                    if (!e.empty())
                        return Fail(e);
                }
            }
            // What the packer places: whole sprites and pieces. Item pages keep every side even, so
            // every place is even, as a page decoded at half size needs.
            auto even = [&](int v) { return byItem ? (v + 1) & ~1 : v; };
            std::vector<PackSize> sizes;
            // These map what the packer places back to sprites. If sprite 0 is whole and sprite 1
            // is cut into three, there are four units: unitSprite is 0, 1, 1, 1 and unitPiece is
            // -1, 0, 1, 2.
            std::vector<int> unitSprite, unitPiece;
            for (size_t i = 0; i < packed.size(); ++i) {
                if (cuts[i].empty()) {
                    // Only the reserved room is rounded up, so 33 becomes 34 and 34 stays. The
                    // page description still gets the true size.
                    sizes.push_back(PackSize{even(packed[i]->image.width), even(packed[i]->image.height)});
                    unitSprite.push_back(static_cast<int>(i));
                    unitPiece.push_back(-1);
                    continue;
                }
                for (size_t k = 0; k < cuts[i].size(); ++k) {
                    sizes.push_back(PackSize{even(cuts[i][k].w), even(cuts[i][k].h)});
                    unitSprite.push_back(static_cast<int>(i));
                    unitPiece.push_back(static_cast<int>(k));
                }
            }
            int tooLarge = -1;
            std::optional<PackLayout> layout;
            if (byItem) {
                std::vector<int> items;
                for (int i : unitSprite)
                    items.push_back(ItemOf(packed[i]->path));
                layout = PackItems(sizes, items, _catalogue.pageSize, _catalogue.padding,
                                   MinItemPageArea(_catalogue.pageSize), &tooLarge);
            } else {
                layout = PackSprites(sizes, _catalogue.pageSize, _catalogue.padding, &tooLarge);
            }
            if (!layout) {
                // tooLarge is the index of a unit, which may be a piece, so it goes through
                // unitSprite to find the sprite to name.
                const SpriteOut& s = *packed[unitSprite[tooLarge]];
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
                // An item's units share its page; a sprite's pieces follow each other.
                int last = -1;
                // The page lists its units in input order and a sprite's pieces were added in a
                // row, so a change of sprite index is enough to start a new entry.
                for (int id : layout->pages[p].sprites) {
                    const int i = unitSprite[id];
                    if (i != last) {
                        task.sprites.push_back(packed[i]);
                        // For a cut sprite this is only the place of its first piece. WritePage
                        // uses the pieces list instead whenever it is not empty.
                        task.x.push_back(layout->x[id]);
                        task.y.push_back(layout->y[id]);
                        task.pieces.emplace_back();
                        last = i;
                    }
                    if (unitPiece[id] >= 0)
                        task.pieces.back().push_back(
                            PiecePlace{cuts[i][unitPiece[id]], layout->x[id], layout->y[id]});
                }
                // The count is fixed before mirrors are appended to the same vectors, so the loop
                // visits only the sprites that were packed.
                const size_t own = task.sprites.size();
                for (size_t k = 0; k < own; ++k) {
                    for (const SpriteOut* mirror : mirrors[task.sprites[k]->path]) {
                        // The mirror gets copies of its twin's place and pieces. They are taken
                        // before the vectors grow.
                        const int x = task.x[k], y = task.y[k];
                        std::vector<PiecePlace> pieces = task.pieces[k];
                        task.sprites.push_back(mirror);
                        task.x.push_back(x);
                        task.y.push_back(y);
                        task.pieces.push_back(std::move(pieces));
                    }
                }
                tasks.push_back(std::move(task));
                groupPages.push_back("atlases/" + PageName(group, static_cast<int>(p)) + ".json");
            }
        }
        manifest["groups"][group] = {{"digest", digest}, {"pages", groupPages}};
        // Reused pages are listed as well. Without that, the index would lose them and the cleanup
        // at the end would delete their files.
        for (const std::string& page : groupPages) {
            pages.push_back(page);
            outputs.push_back(page);
            outputs.push_back(page.substr(0, page.size() - 5) + ".png");
        }
    }
    // One string per task lets the workers report without sharing anything; the first one that is
    // not empty fails the bake. Only the progress line needs the lock.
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
    // Counts the pages that were laid out again, even where the bytes turned out equal and the
    // file was left alone.
    _summary->pagesWritten = static_cast<int>(tasks.size());

    // Backdrops are whole pictures, too big to share a page.
    for (const auto& [rel, image] : _loose) {
        const json& before = old.value("loose", json::object());
        // The cached file name changes with the picture's key, so an equal name and an existing
        // output mean there is nothing to copy.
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
        // The text is only queued here. All layers must pass the reader below before any of
        // _textOutputs is written.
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
        // Tints run from 0 to 255 and are stored as fractions, so 204 becomes 0.8. The list keeps
        // the order of the tone targets, and alpha is fixed at 1.
        ToneTint(i, tint);
        colours.push_back({Round4(tint[0] / 255.0), Round4(tint[1] / 255.0), Round4(tint[2] / 255.0), 1.0});
    }
    _textOutputs["Json/ListSkinColor.json"] = json{{"ListSkinColor", colours}}.dump() + "\n";
    for (const auto& [rel, text] : _textOutputs) {
        if (!WriteFileIfChanged((fs::path(_o.outDir) / rel).string(), text)) {
            return Fail((fs::path(_o.outDir) / rel).string() + ": cannot write");
        }
        outputs.push_back(rel);
    }

    // Sorted, so the index does not depend on the order in which groups were walked.
    std::sort(pages.begin(), pages.end());
    const std::string indexRel = "atlases/index.json";
    if (!WriteFileIfChanged((fs::path(_o.outDir) / indexRel).string(),
                            json{{"pages", pages}}.dump(1) + "\n")) {
        return Fail(indexRel + ": cannot write the atlas index");
    }
    outputs.push_back(indexRel);

    // Outputs of the last bake that this one no longer makes.
    std::set<std::string> now(outputs.begin(), outputs.end());
    // Only paths recorded by the last manifest are candidates, so other files in the output folder
    // are left alone. This comes after the new outputs are written, so a bake that fails earlier
    // deletes nothing. A failed removal is ignored.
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
    // Keys of this bake's results and the extra keys survive. Pruning is reached only on success,
    // so a failed bake keeps its cached images for the next try.
    std::set<std::string> keep = _extraKeys;
    for (const auto& r : _results)
        keep.insert(r->key);
    _cache.Prune(keep);
    return true;
}

}  // namespace baker
