/*
 * Reads the art folders and turns them into a list of jobs, without rendering anything. The item
 * and background folders are scanned first into _folders, by word and then by number. Items,
 * companions, UI pictures, emblems and base parts are then planned one after the other. The
 * companion step goes back over the item jobs to extend their previews, so items have to be
 * planned before it. The first problem ends planning with a message in the caller's error string.
 */
#include "BakePlan.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <map>
#include <set>

#include "BakeCache.h"

namespace baker {
namespace {

namespace fs = std::filesystem;

// ui/<this>/<Name>.svg are full-screen pictures (the loading and transition screens).
constexpr const char* kScreenFolder = "Backdrop";

// An empty string means there is no such file. ScanItemFolder adds an entry only when it has a
// file for it, so at least one of the two is set in a scanned folder.
struct ItemFiles {
    std::string art;      // <Word>NN.svg
    std::string preview;  // <Word>NN_preview.svg
};
using ItemFolder = std::map<int, ItemFiles>;

// Directory order is unspecified, so sorting keeps the job order and the first reported error the
// same from run to run. A folder that is missing gives an empty list.
std::vector<fs::path> SortedEntries(const fs::path& dir) {
    std::vector<fs::path> entries;
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(dir, ec))
        entries.push_back(e.path());
    std::sort(entries.begin(), entries.end());
    return entries;
}

// A path that is missing or cannot be examined counts as no directory; nothing is thrown.
bool IsDir(const fs::path& p) {
    std::error_code ec;
    return fs::is_directory(p, ec);
}

bool IsFile(const fs::path& p) {
    std::error_code ec;
    return fs::is_regular_file(p, ec);
}

// Reads items/<Word>/ or backgrounds/<Word>/; every .svg must be <Word>NN.svg or <Word>NN_preview.svg.
bool ScanItemFolder(const fs::path& dir, const std::string& word, ItemFolder* folder, std::string* error) {
    for (const fs::path& p : SortedEntries(dir)) {
        if (IsDir(p)) {
            *error = p.string() + ": unexpected folder inside an item folder";
            return false;
        }
        // Files of other kinds may lie beside the art and are passed over.
        if (p.extension() != ".svg")
            continue;
        const std::string stem = p.stem().string();
        // What follows the word decides the kind of file. For the word Hat, Hat07 leaves "07", and
        // Hat07_preview leaves "07_preview", which is 2 + 8 = 10 characters. A stem that does not
        // start with the word leaves nothing and fails the length test, which comes first so that
        // both digits exist when they are read.
        std::string rest = stem.rfind(word, 0) == 0 ? stem.substr(word.size()) : std::string();
        const bool isPreview = rest.size() == 10 && rest.compare(2, 8, "_preview") == 0;
        if ((rest.size() != 2 && !isPreview) || !std::isdigit(static_cast<unsigned char>(rest[0])) ||
            !std::isdigit(static_cast<unsigned char>(rest[1]))) {
            *error =
                p.string() + ": name must be " + word + "NN.svg or " + word + "NN_preview.svg (two digits)";
            return false;
        }
        // Two digits limit item numbers to 0 through 99. Art and preview of the same number meet
        // in one entry, whichever is read first.
        const int number = (rest[0] - '0') * 10 + (rest[1] - '0');
        (isPreview ? (*folder)[number].preview : (*folder)[number].art) = p.string();
    }
    return true;
}

// Dots are refused too, so a file such as a.b.svg, whose name is still a.b without its extension,
// is rejected. The cast keeps isalnum defined for characters above 127.
bool ValidName(const std::string& name) {
    return !name.empty() && std::all_of(name.begin(), name.end(), [](char c) {
        return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '-';
    });
}

// Works for a single plan. It keeps references to the catalogue and the rig, and the jobs it makes
// point at item types and base parts inside them, so both must outlive the plan and stay
// unchanged.
class Planner {
public:
    Planner(const std::string& artDir, const Catalogue& catalogue, const Rig& rig, BakePlan* plan,
            std::string* error)
        : _art(artDir), _catalogue(catalogue), _rig(rig), _plan(plan), _error(error) {
        _canvas.x = rig.canvasX;
        // The rig measures y up from the canvas bottom, while jobs use y down from its top. With
        // canvasY -20 and canvasHeight 500, the top edge is at 480 going up, so the job's canvas
        // starts at -480.
        _canvas.y = -(rig.canvasY + rig.canvasHeight);
        _canvas.width = rig.canvasWidth;
        _canvas.height = rig.canvasHeight;
    }

    // Both scans must finish before any planning, since an item may take its art from the folder
    // of its mirror type.
    bool Run() {
        return ScanTypeFolders("items") && ScanTypeFolders("backgrounds") && PlanItems() &&
               PlanCompanions() && PlanUi() && PlanEmblems() && PlanBase();
    }

private:
    bool Fail(const std::string& message) {
        *_error = message;
        return false;
    }

    bool ScanTypeFolders(const std::string& root) {
        const bool backdrops = root == "backgrounds";
        for (const fs::path& p : SortedEntries(_art / root)) {
            const std::string name = p.filename().string();
            if (!IsDir(p)) {
                // The shared picture for 00 items is the one SVG allowed directly in items/.
                // AddNone looks it up by path.
                if (!backdrops && name == "None_preview.svg")
                    continue;
                if (p.extension() == ".svg")
                    return Fail(p.string() + ": art belongs in a folder named after its type");
                continue;
            }
            const ItemType* type = _catalogue.Find(name);
            // A companion's word need not be an item type. Its folder is scanned under that word
            // here and planned later by PlanCompanions.
            if (!type && !backdrops && CompanionLayer(name) >= 0) {
                if (!ScanItemFolder(p, name, &_folders[name], _error))
                    return false;
                continue;
            }
            // Refuses unknown names and also types on the wrong side: a backdrop type under
            // items/, or any other type under backgrounds/.
            if (!type || (type->kind == ItemKind::Backdrop) != backdrops) {
                return Fail(p.string() + ": not an item type of catalogue.json" +
                            (type ? std::string(backdrops ? " with backdrop art"
                                                          : " drawn on the doll (backdrops go in "
                                                            "backgrounds/)")
                                  : std::string()));
            }
            if (!ScanItemFolder(p, name, &_folders[name], _error))
                return false;
        }
        return true;
    }

    // Index of the layer whose skins are "<word>/<word>NN", or -1.
    int CompanionLayer(const std::string& word) const {
        for (size_t l = 0; l < _rig.layers.size(); ++l) {
            if (_rig.layers[l].companion && _rig.layers[l].companion->skinWord == word)
                return static_cast<int>(l);
        }
        return -1;
    }

    // Index of the layer that follows `type`'s numbers, or -1.
    int LayerFollowing(const std::string& type) const {
        for (size_t l = 0; l < _rig.layers.size(); ++l) {
            if (_rig.layers[l].companion && _rig.layers[l].companion->type == type)
                return static_cast<int>(l);
        }
        return -1;
    }

    // A number beyond what the game's tables can name would never be shown.
    bool CheckRange(const ItemFolder& folder, const std::string& word, int last) {
        // With a last item of 12, a file numbered 13 is refused. The message names the art if
        // there is some, else the preview.
        for (const auto& [n, files] : folder) {
            if (n > last) {
                return Fail((files.art.empty() ? files.preview : files.art) + ": number " +
                            std::to_string(n) + " is beyond the last item " + ItemName(word, last) +
                            " of catalogue.json");
            }
        }
        return true;
    }

    // Companion art (what hand NN holds): its own file, else the mirror side's mirrored.
    // Numbers without art get an empty skin from the hand items themselves.
    bool PlanCompanions() {
        for (size_t l = 0; l < _rig.layers.size(); ++l) {
            const Layer& layer = _rig.layers[l];
            if (!layer.companion)
                continue;
            const std::string& word = layer.companion->skinWord;
            const ItemType* follows = _catalogue.Find(layer.companion->type);
            // operator[] gives a word without a folder an empty entry. References into a std::map
            // stay valid when the lookup of the other side inserts one.
            const ItemFolder& own = _folders[word];
            if (!CheckRange(own, word, follows->last))
                return false;
            // The other side is found through the type this layer follows: its mirror type, then
            // the layer that follows that one. Without either, there is nothing to borrow.
            const int mirrorLayer = follows->mirror.empty() ? -1 : LayerFollowing(follows->mirror);
            const ItemFolder empty;
            const ItemFolder& other =
                mirrorLayer < 0 ? empty : _folders[_rig.layers[mirrorLayer].companion->skinWord];
            // Own files are entered first, so the other side only fills gaps. If this side has 03
            // and the other has 03 and 05, then 03 is drawn from its own file and 05 from the
            // other side's, mirrored.
            std::map<int, std::pair<std::string, bool>> art;  // number -> source, mirrored
            for (const auto& [n, files] : own) {
                if (!files.preview.empty()) {
                    return Fail(files.preview + ": what a hand holds has no button picture of its own; the " +
                                follows->word + " preview shows it");
                }
                if (n == 0)
                    return Fail(files.art + ": hand 00 holds nothing");
                art[n] = {files.art, false};
            }
            for (const auto& [n, files] : other) {
                if (!files.art.empty() && n != 0 && !art.count(n))
                    art[n] = {files.art, true};
            }
            for (const auto& [n, source] : art) {
                PlannedJob pj;
                pj.job = MakeJob(JobKind::DollPart, source.first, source.second);
                pj.job.defaultSlot = layer.slots.front();
                pj.output = Output::CompanionArt;
                pj.number = n;
                pj.layer = static_cast<int>(l);
                pj.companionWord = word;
                _plan->jobs.push_back(pj);
                // Kept for the loop below, under the type this layer follows, with the same
                // mirroring as the art itself.
                _companionArt[layer.companion->type][n] = PreviewOverlay{source.first, source.second};
            }
        }
        // Hand previews show what the hand holds.
        for (PlannedJob& pj : _plan->jobs) {
            // Only previews rendered from the item's art get the overlay. Where a preview file is
            // used, withPreview is false and the picture stays as drawn.
            if (pj.output != Output::ItemArt || !pj.job.withPreview)
                continue;
            auto byType = _companionArt.find(pj.type->word);
            if (byType == _companionArt.end())
                continue;
            auto it = byType->second.find(pj.number);
            if (it != byType->second.end())
                pj.job.previewOverlays.push_back(it->second);
        }
        return true;
    }

    // Sets what all jobs share. Callers then change what differs, such as the default slot or a
    // screen's canvas. The label is the source path, so later errors name the file.
    Job MakeJob(JobKind kind, const std::string& source, bool mirror) const {
        Job job;
        job.kind = kind;
        job.source = source;
        job.label = source;
        job.mirror = mirror;
        job.previewSize = _catalogue.previewSize;
        job.canvas = _canvas;
        return job;
    }

    void AddPreview(const ItemType& type, int number, const std::string& source, bool mirror) {
        PlannedJob pj;
        pj.job = MakeJob(JobKind::Preview, source, mirror);
        pj.output = Output::ItemPreview;
        pj.type = &type;
        pj.number = number;
        _plan->jobs.push_back(pj);
    }

    // The 00 item: its own preview, the mirror type's, or the shared "none" picture.
    bool AddNone(const ItemType& type, const ItemFiles& own, const ItemFiles& mirrored) {
        // The order of these tests is the order of preference. The mirror type's picture is
        // flipped, the shared one is not.
        if (!own.art.empty()) {
            return Fail(own.art + ": the 00 item draws nothing; its button picture is " + type.word +
                        "00_preview.svg");
        }
        if (!own.preview.empty()) {
            AddPreview(type, 0, own.preview, false);
        } else if (!mirrored.preview.empty()) {
            AddPreview(type, 0, mirrored.preview, true);
        } else {
            const fs::path none = _art / "items" / "None_preview.svg";
            if (!IsFile(none)) {
                return Fail(none.string() +
                            ": missing (the preview of every 00 item that has none of its own)");
            }
            // Each such item plans a job of its own for the shared picture, because Assemble files
            // previews under the item's name.
            AddPreview(type, 0, none.string(), false);
        }
        return true;
    }

    bool PlanItems() {
        for (const ItemType& type : _catalogue.types) {
            const ItemFolder& own = _folders[type.word];
            if (!CheckRange(own, type.word, type.last))
                return false;
            const ItemFolder empty;
            const ItemFolder& other = type.mirror.empty() ? empty : _folders[type.mirror];
            std::vector<int> numbers;
            for (const auto& [n, files] : own)
                numbers.push_back(n);
            // Only doll items borrow from the mirror type, and only its art makes a number exist;
            // a preview alone does not. With own files for 1 and 3, mirror art for 2 and 3, and a
            // 00 item, the list is 1, 3, 2, 3, 0 and becomes 0, 1, 2, 3.
            if (type.kind == ItemKind::Doll) {
                for (const auto& [n, files] : other) {
                    if (!files.art.empty())
                        numbers.push_back(n);
                }
            }
            if (type.none)
                numbers.push_back(0);
            std::sort(numbers.begin(), numbers.end());
            // unique only drops neighbours that are equal, so it needs the sort before it.
            numbers.erase(std::unique(numbers.begin(), numbers.end()), numbers.end());
            for (int n : numbers) {
                auto find = [n](const ItemFolder& f) {
                    auto it = f.find(n);
                    return it == f.end() ? ItemFiles{} : it->second;
                };
                // A number one side lacks gives two empty names, so the code below only tests for
                // empty strings.
                const ItemFiles o = find(own), m = find(other);
                if (n == 0) {
                    if (!type.none) {
                        return Fail((o.art.empty() ? o.preview : o.art) + ": " + type.word +
                                    " has no 00 item");
                    }
                    if (!AddNone(type, o, m))
                        return false;
                    // The 00 item draws nothing but is still listed, so that Assemble gives it an
                    // empty skin.
                    if (type.kind == ItemKind::Doll)
                        _plan->dollItems.emplace_back(&type, 0);
                    continue;
                }
                if (!PlanNumbered(type, n, o, m))
                    return false;
            }
        }
        return true;
    }

    // Here n is above 0, as the caller deals with 00 itself. Only doll items look at the mirror
    // side's files, m.
    bool PlanNumbered(const ItemType& type, int n, const ItemFiles& o, const ItemFiles& m) {
        switch (type.kind) {
            case ItemKind::Preview: {
                if (!o.art.empty() && !o.preview.empty()) {
                    return Fail(o.preview + ": " + type.word +
                                " art is its own preview; keep one of the two files");
                }
                // Either file name will do for a type that is only a picture, but not both.
                AddPreview(type, n, o.art.empty() ? o.preview : o.art, false);
                return true;
            }
            case ItemKind::Backdrop: {
                if (o.art.empty())
                    return Fail(o.preview + ": a preview without its backdrop " + ItemName(type.word, n));
                PlannedJob pj;
                pj.job = MakeJob(JobKind::Backdrop, o.art, false);
                pj.output = Output::Backdrop;
                pj.type = &type;
                pj.number = n;
                // The backdrop also supplies the preview unless a file for it exists, so each
                // backdrop gets one preview and not two.
                pj.previewFromBackdrop = o.preview.empty();
                _plan->jobs.push_back(pj);
                if (!o.preview.empty())
                    AddPreview(type, n, o.preview, false);
                return true;
            }
            case ItemKind::Doll:
                break;
        }
        const bool mirror = o.art.empty();
        const std::string art = mirror ? m.art : o.art;
        // Reached when this side has just a preview and the mirror side has no art for the number
        // either.
        if (art.empty())
            return Fail(o.preview + ": a preview without its art " + ItemName(type.word, n) + ".svg");
        // A hand-made preview of this side wins; a mirrored item otherwise takes the other side's, mirrored.
        std::string preview = o.preview;
        bool previewMirror = false;
        // The other side's preview is taken only together with its art. An item with art of its
        // own and no preview file has its preview rendered from that art.
        if (preview.empty() && mirror && !m.preview.empty()) {
            preview = m.preview;
            previewMirror = true;
        }
        PlannedJob pj;
        pj.job = MakeJob(JobKind::DollPart, art, mirror);
        pj.job.defaultSlot = type.slot;
        // Either the art job renders the preview or AddPreview plans it below. Both would add a
        // sprite of the same name.
        pj.job.withPreview = preview.empty();
        pj.output = Output::ItemArt;
        pj.type = &type;
        pj.number = n;
        _plan->jobs.push_back(pj);
        if (!preview.empty())
            AddPreview(type, n, preview, previewMirror);
        _plan->dollItems.emplace_back(&type, n);
        return true;
    }

    // For ui/Shop/Icons/Buy.svg the resource is UI/Shop/Icons/Buy and the group is ui_shop: only
    // the first folder names the group, in lower case.
    bool PlanUi() {
        const fs::path root = _art / "ui";
        if (!IsDir(root))
            return true;
        std::vector<fs::path> files;
        std::error_code ec;
        for (const auto& e : fs::recursive_directory_iterator(root, ec)) {
            if (e.is_regular_file() && e.path().extension() == ".svg")
                files.push_back(e.path());
        }
        std::sort(files.begin(), files.end());
        std::set<std::string> paged;  // listed in the catalogue's uiPages and found
        for (const fs::path& p : files) {
            fs::path rel = fs::relative(p, root);
            rel.replace_extension();
            std::string group = "ui";
            int depth = 0;
            for (const fs::path& part : rel) {
                if (!ValidName(part.string())) {
                    return Fail(p.string() + ": UI names use letters, digits, '_' and '-' only");
                }
                // A file directly in ui/ has its own name as the first part, so has_parent_path
                // keeps that name out of the group.
                if (depth++ == 0 && rel.has_parent_path()) {
                    std::string sub = part.string();
                    std::transform(sub.begin(), sub.end(), sub.begin(),
                                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
                    group += "_" + sub;
                }
            }
            PlannedJob pj;
            if (rel.has_parent_path() && rel.begin()->string() == kScreenFolder) {
                // Each would fill an atlas page of its own; as loose pictures they
                // load only while their screen shows.
                if (std::distance(rel.begin(), rel.end()) != 2) {
                    return Fail(p.string() + ": ui/" + kScreenFolder +
                                "/ holds full-screen pictures <Name>.svg only, no folders");
                }
                // The canvas is the catalogue's screen size in place of the doll's. A picture
                // Loading becomes the resource Background/UI/Loading, to which Assemble adds
                // ".png".
                pj.job = MakeJob(JobKind::Screen, p.string(), false);
                pj.job.canvas = DollCanvas{0, 0, static_cast<double>(_catalogue.screenWidth),
                                           static_cast<double>(_catalogue.screenHeight)};
                pj.output = Output::Screen;
                pj.resource = "Background/UI/" + rel.filename().string();
                _plan->jobs.push_back(pj);
                continue;
            }
            // Top-level pictures can be given a page word in the catalogue: a listed Coin with the
            // word hud goes to the group ui_hud. Unlisted ones stay in ui.
            if (!rel.has_parent_path()) {
                auto listed = _catalogue.uiPage.find(rel.string());
                if (listed != _catalogue.uiPage.end()) {
                    group += "_" + listed->second;
                    paged.insert(listed->first);
                }
            }
            pj.job = MakeJob(JobKind::Ui, p.string(), false);
            pj.output = Output::Ui;
            pj.resource = "UI/" + rel.generic_string();
            pj.group = group;
            _plan->jobs.push_back(pj);
        }
        // Without this check, a misspelt name in the catalogue would go unnoticed and its picture
        // would stay in the general group.
        for (const auto& [name, word] : _catalogue.uiPage) {
            if (!paged.count(name))
                return Fail("catalogue.json: uiPages." + word + " lists '" + name +
                            "', which is no ui/<Name>.svg");
        }
        return true;
    }

    bool PlanEmblems() {
        const fs::path root = _art / "emblems";
        if (!IsDir(root))
            return true;
        for (const fs::path& p : SortedEntries(root)) {
            // SVG files are passed over because each is reached through the JSON that names it.
            if (p.extension() == ".svg")
                continue;
            if (p.extension() != ".json")
                return Fail(p.string() + ": emblems/ holds <Name>.json and its SVG only");
            EmblemRig rig;
            rig.name = p.stem().string();
            rig.source = p.string();
            std::optional<std::string> text = ReadFile(p.string());
            // With exceptions off, a file that is unreadable, empty or malformed gives a value
            // that is not an object, so the check below reports all of these alike.
            rig.doc = nlohmann::json::parse(text.value_or(""), nullptr, false);
            if (!rig.doc.is_object() || !rig.doc.contains("art") || !rig.doc["art"].is_string() ||
                !rig.doc.contains("file") || !rig.doc["file"].is_string()) {
                return Fail(p.string() + ": not a JSON object with \"file\" and \"art\"");
            }
            rig.file = rig.doc["file"].get<std::string>();
            const fs::path art = root / rig.doc["art"].get<std::string>();
            if (!IsFile(art))
                return Fail(art.string() + ": missing (the art of " + p.filename().string() + ")");
            PlannedJob pj;
            pj.job = MakeJob(JobKind::DollPart, art.string(), false);
            pj.job.ownCanvas = true;
            pj.output = Output::Emblem;
            // Taken before the rig is added, so it is the index the rig is about to get. The rig
            // is moved from after that and must not be used again.
            pj.emblem = static_cast<int>(_plan->emblems.size());
            _plan->emblems.push_back(std::move(rig));
            _plan->jobs.push_back(pj);
        }
        return true;
    }

    bool PlanBase() {
        for (const BasePart& part : _rig.base) {
            const fs::path source = _art / part.source;
            if (!IsFile(source))
                return Fail(source.string() + ": missing (a base part of the doll rig)");
            PlannedJob pj;
            pj.job = MakeJob(JobKind::DollPart, source.string(), part.mirror);
            pj.job.defaultSlot = part.slot;
            pj.output = Output::Base;
            pj.base = &part;
            // The stem becomes part of the sprite path in AddBaseParts, so a source used both as
            // drawn and mirrored needs two different stems.
            pj.baseStem = part.mirror ? SwapSides(source.stem().string()) : source.stem().string();
            _plan->jobs.push_back(pj);
        }
        return true;
    }

    fs::path _art;
    const Catalogue& _catalogue;
    const Rig& _rig;
    BakePlan* _plan;
    std::string* _error;
    DollCanvas _canvas;
    // Keyed by item type or by a companion's word.
    std::map<std::string, ItemFolder> _folders;
    std::map<std::string, std::map<int, PreviewOverlay>> _companionArt;  // hand type -> number -> art
};

}  // namespace

// Pads to the two digits the art files use: 7 gives 07 and 12 stays 12. Sixteen characters hold
// any 32-bit int.
std::string ItemName(const std::string& word, int number) {
    char digits[16];
    std::snprintf(digits, sizeof digits, "%02d", number);
    return word + digits;
}

// On failure the plan may already hold some jobs, so it should be used only when this returns
// true.
bool PlanBake(const std::string& artDir, const Catalogue& catalogue, const Rig& rig, BakePlan* plan,
              std::string* error) {
    return Planner(artDir, catalogue, rig, plan, error).Run();
}

}  // namespace baker
