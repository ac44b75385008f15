/*
 * Draws PNG sheets from a finished bake so that people can look over the art. WriteReviewSheets
 * loads the catalogue, the rig, the atlas index and the skeleton scene in that order, since the
 * later steps lean on the earlier ones. It then draws a contact sheet per item type and one for
 * avatars, and dresses twelve dolls that are saved singly and again as thumbnails on one sheet.
 * BakedAssets supplies the pixels throughout and keeps decoded pages, so sheets sharing a page
 * decode it once. A failed load stops the run, while a failed save lets the remaining sheets go on
 * and turns the result false.
 */
#include "ReviewSheets.h"

#include <cairo.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <map>
#include <optional>
#include <ostream>
#include <set>
#include <vector>

#include <nlohmann/json.hpp>

#include "BakeCache.h"
#include "BakePlan.h"
#include "Config.h"
#include "DollComposer.h"
#include "ImageOps.h"
#include "engine/render/Png.h"

namespace review {
namespace {

namespace fs = std::filesystem;
using engine::PixelBuffer;
using nlohmann::json;

// Captions for looks 1 to 12, read at index k - 1. They have no say in what a look wears.
const char* const kLookNames[12] = {"school uniform", "witch",  "maid",     "princess",
                                    "idol singer",    "ninja",  "pirate",   "fairy",
                                    "vampire",        "sailor", "cat girl", "winter snow"};

// Sprites of the bake, read from its atlas pages as the game reads them.
class BakedAssets {
public:
    explicit BakedAssets(std::string root) : _root(std::move(root)) {}

    // Fills _sprites, so it must succeed before Sprite or List can find anything. A page
    // description that is not a JSON object is passed over, and its sprites then count as absent.
    bool Index(std::string* error) {
        json index = ReadJson("atlases/index.json");
        if (!index.is_object() || !index.contains("pages")) {
            *error = _root + "/atlases/index.json: missing or unreadable (bake first)";
            return false;
        }
        for (const json& page : index["pages"]) {
            json desc = ReadJson(page.get<std::string>());
            if (!desc.is_object())
                continue;
            const std::string image = desc.value("image", "");
            const json sprites = desc.value("sprites", json::object());
            for (const auto& [path, entry] : sprites.items()) {
                Entry e{image, {}, entry.value("flip", false), {}};
                if (entry.contains("pieces")) {
                    // A part stored as pieces is put back together whole.
                    const json& size = entry.at("size");
                    e.rect = engine::RectI{0, 0, size[0].get<int>(), size[1].get<int>()};
                    for (const json& q : entry["pieces"]) {
                        // The six numbers are x, y, width and height inside the sprite, then x and
                        // y on the page. The size is given once because a piece is stored
                        // unscaled.
                        e.pieces.push_back(Piece{
                            engine::RectI{q[0].get<int>(), q[1].get<int>(), q[2].get<int>(), q[3].get<int>()},
                            q[4].get<int>(), q[5].get<int>()});
                    }
                } else {
                    const json& r = entry.at("rect");
                    e.rect =
                        engine::RectI{r[0].get<int>(), r[1].get<int>(), r[2].get<int>(), r[3].get<int>()};
                }
                // If two pages name the same path, the one read later wins.
                _sprites[path] = std::move(e);
            }
        }
        return true;
    }

    // Parsing runs with exceptions off: text that is not valid JSON comes back as a discarded
    // value, so callers test is_object() before using the result.
    json ReadJson(const std::string& rel) const {
        return json::parse(baker::ReadFile(_root + "/" + rel).value_or(""), nullptr, false);
    }

    // Decodes a file on first request and returns a copy of the cached pixels. A failure is cached
    // as nullopt too, so a bad file is not read again.
    std::optional<PixelBuffer> Picture(const std::string& rel) {
        auto it = _pictures.find(rel);
        if (it == _pictures.end()) {
            std::optional<std::string> bytes = baker::ReadFile(_root + "/" + rel);
            std::optional<PixelBuffer> image;
            if (bytes)
                image =
                    engine::DecodePng(reinterpret_cast<const uint8_t*>(bytes->data()), bytes->size(), rel);
            it = _pictures.emplace(rel, std::move(image)).first;
        }
        return it->second;
    }

    // Cuts a sprite out of its page afresh on each call; only the page is cached. Returns nullopt
    // for an unknown path or a page that cannot be read or decoded.
    std::optional<PixelBuffer> Sprite(const std::string& path) {
        auto it = _sprites.find(path);
        if (it == _sprites.end())
            return std::nullopt;
        auto it2 = _pictures.find(it->second.image);
        // Called for its effect on the cache. The page is then used by reference from the map,
        // which avoids copying a whole atlas page for one sprite.
        if (it2 == _pictures.end())
            Picture(it->second.image);
        const std::optional<PixelBuffer>& page = _pictures[it->second.image];
        if (!page)
            return std::nullopt;
        PixelBuffer sprite;
        if (it->second.pieces.empty()) {
            sprite = baker::Crop(*page, it->second.rect);
        } else {
            sprite.width = it->second.rect.w;
            sprite.height = it->second.rect.h;
            // Starts fully transparent, so the areas that no piece covers stay clear.
            sprite.rgba.assign(static_cast<size_t>(sprite.width) * sprite.height * 4, 0);
            for (const Piece& p : it->second.pieces) {
                // Takes the piece from its page position and copies it row by row to its place in
                // the sprite, four bytes a texel.
                const PixelBuffer part =
                    baker::Crop(*page, engine::RectI{p.pageX, p.pageY, p.part.w, p.part.h});
                for (int y = 0; y < part.height; ++y)
                    std::copy_n(part.At(0, y), part.width * 4, sprite.At(p.part.x, p.part.y + y));
            }
        }
        // Mirroring waits until the sprite is whole, because piece positions refer to the
        // unflipped layout.
        if (it->second.flip)
            baker::FlipHorizontal(sprite);
        return sprite;
    }

    // Sprites directly inside `folder`, by name, as Resources lists them.
    std::vector<std::string> List(const std::string& folder) const {
        // The map is sorted, so paths sharing the prefix sit together and the scan can stop at the
        // first one without it. A further slash after the prefix marks a subfolder's sprite, which
        // is skipped.
        std::vector<std::string> out;
        const std::string prefix = folder + "/";
        for (auto it = _sprites.lower_bound(prefix); it != _sprites.end() && it->first.rfind(prefix, 0) == 0;
             ++it) {
            if (it->first.find('/', prefix.size()) == std::string::npos)
                out.push_back(it->first);
        }
        return out;
    }

private:
    // Has no page size of its own: Sprite crops part.w x part.h at this page position.
    struct Piece {
        engine::RectI part;  // in the sprite
        int pageX = 0, pageY = 0;
    };
    // Where one sprite's pixels lie. An empty pieces list means that rect is a true page
    // rectangle, and Sprite chooses its path by that test.
    struct Entry {
        std::string image;
        engine::RectI rect;  // on the page; a pieced sprite's is {0, 0, width, height}
        bool flip = false;   // a twin drawn from the other side's pixels
        std::vector<Piece> pieces;
    };
    std::string _root;
    std::map<std::string, Entry> _sprites;
    // Decoded files by relative path; a stored nullopt records a failed load.
    std::map<std::string, std::optional<PixelBuffer>> _pictures;
};

// Straight RGBA -> a cairo surface (premultiplied native-endian ARGB).
cairo_surface_t* ToSurface(const PixelBuffer& image) {
    // The caller owns the returned surface and must destroy it.
    cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, image.width, image.height);
    // Cairo wants a flush before its pixels are touched directly and a mark_dirty afterwards, or
    // it may work from stale contents.
    cairo_surface_flush(s);
    unsigned char* data = cairo_image_surface_get_data(s);
    // Rows are stepped by cairo's stride, which may be wider than width * 4.
    const int stride = cairo_image_surface_get_stride(s);
    for (int y = 0; y < image.height; ++y) {
        uint32_t* row = reinterpret_cast<uint32_t*>(data + static_cast<size_t>(y) * stride);
        for (int x = 0; x < image.width; ++x) {
            const uint8_t* p = image.At(x, y);
            const uint32_t a = p[3];
            // Adding 127 before dividing by 255 rounds to the nearest value: colour 200 at alpha
            // 128 gives (25600 + 127) / 255 = 100.
            row[x] = (a << 24) | ((p[0] * a + 127) / 255 << 16) | ((p[1] * a + 127) / 255 << 8) |
                     ((p[2] * a + 127) / 255);
        }
    }
    cairo_surface_mark_dirty(s);
    return s;
}

// Places the image's top-left corner at (x, y) in the caller's coordinates. Save and restore keep
// the shift, the scale and the source from leaking into later drawing.
void DrawImage(cairo_t* cr, const PixelBuffer& image, double x, double y, double scale) {
    if (image.Empty())
        return;
    cairo_surface_t* s = ToSurface(image);
    cairo_save(cr);
    cairo_translate(cr, x, y);
    cairo_scale(cr, scale, scale);
    cairo_set_source_surface(cr, s, 0, 0);
    // The filter belongs to the source pattern, so it has to be set after the source is chosen.
    cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_GOOD);
    cairo_paint(cr);
    cairo_restore(cr);
    cairo_surface_destroy(s);
}

void Hex(cairo_t* cr, uint32_t rgb, double alpha = 1) {
    cairo_set_source_rgba(cr, ((rgb >> 16) & 255) / 255.0, ((rgb >> 8) & 255) / 255.0, (rgb & 255) / 255.0,
                          alpha);
}

// Only builds the path; the caller fills or strokes it. The new sub-path stops cairo from joining
// an earlier current point to the first arc, and cairo itself draws the straight sides between
// arcs.
void RoundRect(cairo_t* cr, double x, double y, double w, double h, double r) {
    cairo_new_sub_path(cr);
    cairo_arc(cr, x + w - r, y + r, r, -M_PI / 2, 0);
    cairo_arc(cr, x + w - r, y + h - r, r, 0, M_PI / 2);
    cairo_arc(cr, x + r, y + h - r, r, M_PI / 2, M_PI);
    cairo_arc(cr, x + r, y + r, r, M_PI, 3 * M_PI / 2);
    cairo_close_path(cr);
}

void Text(cairo_t* cr, const std::string& text, double cx, double baseline, double size, bool bold,
          uint32_t colour = 0x4A2C5A) {
    cairo_select_font_face(cr, "Noto Sans", CAIRO_FONT_SLANT_NORMAL,
                           bold ? CAIRO_FONT_WEIGHT_BOLD : CAIRO_FONT_WEIGHT_NORMAL);
    cairo_set_font_size(cr, size);
    cairo_text_extents_t e;
    cairo_text_extents(cr, text.c_str(), &e);
    Hex(cr, colour);
    // Centres the visible ink, not the pen position: with cx 100, width 40 and bearing 2 the pen
    // starts at 78, and the ink spans 80 to 120.
    cairo_move_to(cr, cx - e.width / 2 - e.x_bearing, baseline);
    cairo_show_text(cr, text.c_str());
}

// Reports the outcome but leaves the surface to the caller, who still has to destroy it.
bool Save(cairo_surface_t* surface, const fs::path& path, std::ostream& out, std::ostream& err) {
    if (cairo_surface_write_to_png(surface, path.string().c_str()) != CAIRO_STATUS_SUCCESS) {
        err << "doll_review: cannot write " << path.string() << "\n";
        return false;
    }
    out << "review: wrote " << path.string() << "\n";
    return true;
}

// All previews of one folder with their names, in the order the game lists them.
bool ContactSheet(BakedAssets& assets, const std::string& folder, const std::string& title, int cellImage,
                  const fs::path& path, std::ostream& out, std::ostream& err) {
    const std::vector<std::string> sprites = assets.List(folder);
    // A cell is the picture square plus room for the card's edge and the name. For a 192 pixel
    // square that is 226 x 250, making the sheet 2 * 24 + 8 * 226 = 1856 wide.
    const int columns = 8, cellW = cellImage + 34, cellH = cellImage + 58, margin = 24, head = 70;
    // Rounds up to full rows, so 17 sprites take 3. An empty folder still gets one row, which
    // holds the notice.
    const int rows = std::max(1, (static_cast<int>(sprites.size()) + columns - 1) / columns);
    const int width = margin * 2 + columns * cellW, height = head + margin + rows * cellH;
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
    cairo_t* cr = cairo_create(surface);
    Hex(cr, 0xFFF4E8);
    cairo_paint(cr);
    Text(cr, title + "  (" + std::to_string(sprites.size()) + ")", width / 2.0, 46, 30, true);
    if (sprites.empty())
        Text(cr, "no pictures baked", width / 2.0, head + 40, 22, false, 0xC0392B);
    for (size_t i = 0; i < sprites.size(); ++i) {
        const double x = margin + static_cast<double>(i % columns) * cellW;
        const double y = head + static_cast<double>(i / columns) * cellH;
        RoundRect(cr, x + 4, y + 4, cellW - 8, cellH - 8, 16);
        Hex(cr, 0xFFFFFF);
        // Keeps the path so that the same outline can be stroked next.
        cairo_fill_preserve(cr);
        Hex(cr, 0xE7D3E6);
        cairo_set_line_width(cr, 2);
        cairo_stroke(cr);
        // A sprite that cannot be loaded leaves a card with just its name and does not fail the
        // sheet.
        if (std::optional<PixelBuffer> image = assets.Sprite(sprites[i])) {
            // Fits the longer side into the square and never enlarges: 384 x 192 in a 192 square
            // is drawn at 0.5, while a smaller picture keeps its size and is centred.
            const double scale =
                std::min(1.0, static_cast<double>(cellImage) / std::max(image->width, image->height));
            DrawImage(cr, *image, x + (cellW - image->width * scale) / 2,
                      y + 12 + (cellImage - image->height * scale) / 2, scale);
        }
        Text(cr, sprites[i].substr(sprites[i].rfind('/') + 1), x + cellW / 2.0, y + cellH - 18, 16, false);
    }
    cairo_destroy(cr);
    const bool ok = Save(surface, path, out, err);
    cairo_surface_destroy(surface);
    return ok;
}

// What LoadScene gathers for DressLook. layers runs parallel to rig.layers, so a layer number from
// the rig indexes both; tones are RGBA values of 0 to 255.
struct DollScene {
    std::vector<baker::ComposeLayer> layers;
    std::vector<std::array<int, 4>> tones;
    std::vector<std::string> defaults;  // the outfit every doll starts from
    // Types a look picture leaves off, by look number (looks.json): worn all at once, face coverings
    // and glasses on every look would hide the faces the looks are told apart by.
    std::map<std::string, std::set<int>> leaveOff;
};

// The seven layers from the baked skeleton files: setup-pose bone positions and every skin.
bool LoadScene(BakedAssets& assets, const baker::Rig& rig, const std::string& artDir, DollScene* scene,
               std::string* error) {
    for (const baker::Layer& l : rig.layers) {
        json doc = assets.ReadJson(l.file + ".json");
        if (!doc.is_object()) {
            *error = l.file + ".json: missing or unreadable in the bake";
            return false;
        }
        // Bone positions are summed from parent to child by translation alone: a child at (10, 20)
        // under a parent at (0, 100) lands at (10, 120). Parents must come first in the list,
        // since a name not yet seen reads as (0, 0).
        std::map<std::string, std::pair<double, double>> world;
        for (const json& b : doc.at("bones")) {
            double x = b.value("x", 0.0), y = b.value("y", 0.0);
            if (b.contains("parent") && b["parent"].is_string()) {
                const auto& p = world[b["parent"].get<std::string>()];
                x += p.first;
                y += p.second;
            }
            world[b.at("name").get<std::string>()] = {x, y};
        }
        std::map<std::string, std::string> boneOf;
        baker::ComposeLayer layer;
        layer.name = l.name;
        layer.tinted = l.tinted;
        // Slots go before skins because an attachment finds its bone through boneOf.
        for (const json& s : doc.at("slots")) {
            layer.slots.push_back(s.at("name").get<std::string>());
            boneOf[layer.slots.back()] = s.at("bone").get<std::string>();
        }
        for (const auto& [skinName, slots] : doc.at("skins").items()) {
            baker::ComposeSkin& skin = layer.skins[skinName];
            for (const auto& [slot, attachments] : slots.items()) {
                for (const auto& [name, a] : attachments.items()) {
                    const auto& b = world[boneOf[slot]];
                    // Moves the attachment from bone-relative to doll coordinates. When a slot
                    // lists several attachments, the last one stays.
                    skin[slot] = baker::ComposeAttachment{
                        a.value("path", ""), b.first + a.value("x", 0.0), b.second + a.value("y", 0.0),
                        static_cast<int>(a.value("width", 0.0)), static_cast<int>(a.value("height", 0.0))};
                }
            }
        }
        scene->layers.push_back(std::move(layer));
    }
    json tones = assets.ReadJson("Json/ListSkinColor.json");
    const json list = tones.is_object() ? tones.value("ListSkinColor", json::array()) : json::array();
    for (const json& c : list) {
        // Channels are stored as fractions and scaled to bytes, so 0.5 becomes 128. Alpha is fixed
        // at 255.
        scene->tones.push_back({static_cast<int>(std::lround(c[0].get<double>() * 255)),
                                static_cast<int>(std::lround(c[1].get<double>() * 255)),
                                static_cast<int>(std::lround(c[2].get<double>() * 255)), 255});
    }
    // DressLook picks tones from index 1 upward, so a list of one would leave it nothing to pick.
    if (scene->tones.size() < 2) {
        *error = "Json/ListSkinColor.json: missing or too short in the bake";
        return false;
    }
    // Read from the art folder, not from the bake. When it does not parse to an object, the
    // defaults stay empty and the load goes on.
    json avatars = json::parse(baker::ReadFile(artDir + "/avatars.json").value_or(""), nullptr, false);
    if (avatars.is_object())
        scene->defaults = avatars.value("base", std::vector<std::string>());
    const std::string looksPath = artDir + "/looks.json";
    // The file may be absent, but one that is present must have the right shape, so that a typing
    // mistake is reported and not silently ignored.
    if (std::optional<std::string> text = baker::ReadFile(looksPath)) {
        json looks = json::parse(*text, nullptr, false);
        if (!looks.is_object() || !looks.value("leaveOff", json::object()).is_object()) {
            *error = looksPath + ": wants {\"leaveOff\": {\"<Word>\": [look numbers]}}";
            return false;
        }
        // Without a leaveOff entry this lookup adds a null, which has no items, so the loop does
        // nothing.
        for (const auto& [word, numbers] : looks["leaveOff"].items()) {
            if (!numbers.is_array()) {
                *error = looksPath + ": leaveOff." + word + " must list look numbers";
                return false;
            }
            for (const json& n : numbers) {
                if (!n.is_number_integer()) {
                    *error = looksPath + ": leaveOff." + word + " must list look numbers";
                    return false;
                }
                // Being a set, it absorbs repeated numbers. A number outside 1 to 12 matches no
                // look.
                scene->leaveOff[word].insert(n.get<int>());
            }
        }
    }
    return true;
}

// Look k: item k of every drawn type but those looks.json leaves off (the default outfit where k is
// not drawn), tone k.
PixelBuffer DressLook(BakedAssets& assets, const baker::Catalogue& catalogue, const baker::Rig& rig,
                      const DollScene& scene, int k, std::vector<std::string>* missing) {
    // One list of skin names per rig layer, filled by wear and handed to ComposeDoll.
    std::vector<std::vector<std::string>> worn(rig.layers.size());
    // Puts a "Word/Name" link on its type's layer. Returns false, with nothing worn, when the type
    // is unknown or not a doll item, or the layer has no such skin; the callers use that to fall
    // back or report.
    auto wear = [&](const std::string& link) {
        const std::string word = link.substr(0, link.find('/'));
        const baker::ItemType* type = catalogue.Find(word);
        if (!type || type->kind != baker::ItemKind::Doll)
            return false;
        const int layer = rig.FindSlot(type->slot)->layer;
        if (!scene.layers[layer].skins.count(link))
            return false;
        worn[layer].push_back(link);
        // The last two characters number the matching companion skin, so an item ending in 07
        // brings skinWord/skinWord07 on the layers whose companion names this type.
        const std::string code = link.substr(link.size() - 2);
        for (size_t l = 0; l < rig.layers.size(); ++l) {
            const auto& c = rig.layers[l].companion;
            if (c && c->type == word)
                worn[l].push_back(c->skinWord + "/" + c->skinWord + code);
        }
        return true;
    };
    // Added before any item, so it stands first in its layer's list.
    if (const baker::SlotInfo* pink = rig.FindSlot("HeadPink"))
        worn[pink->layer].push_back("HeadPink/HeadPink");
    // Types that got item k. The rest, including those left off, are open to a default link below.
    std::set<std::string> dressed;
    for (const baker::ItemType& type : catalogue.types) {
        // Left-off types still show on their own contact sheets.
        auto off = scene.leaveOff.find(type.word);
        if (type.kind != baker::ItemKind::Doll || (off != scene.leaveOff.end() && off->second.count(k)))
            continue;
        const std::string link = type.word + "/" + baker::ItemName(type.word, k);
        if (wear(link)) {
            dressed.insert(type.word);
        } else if (k <= type.last) {
            // Reported only within the type's own range: a type whose last item is 8 is not
            // missing anything in look 9.
            missing->push_back(baker::ItemName(type.word, k));
        }
    }
    for (const std::string& link : scene.defaults) {
        if (!dressed.count(link.substr(0, link.find('/'))))
            wear(link);
    }
    // A look number past the last skin falls back to code 1.
    const baker::ItemType* skin = catalogue.Find("Skin");
    const int code = skin && k <= skin->last ? k : 1;
    // Code 5 reads index 4. The lower bound of 1 passes over the first entry, and the upper bound
    // keeps a short list in range.
    const std::array<int, 4>& tone =
        scene.tones[std::min<size_t>(std::max(code - 1, 1), scene.tones.size() - 1)];
    return baker::ComposeDoll(scene.layers, worn, tone.data(), baker::ComposeView{},
                              [&](const baker::ComposeAttachment& a) { return assets.Sprite(a.path); });
}

// The doll standing on its scenery, as a 1080 x 1920 screen.
cairo_surface_t* LookPicture(BakedAssets& assets, const PixelBuffer& doll, int k) {
    // The surface passes to the caller, who destroys it once it is saved and copied to the sheet.
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 1080, 1920);
    cairo_t* cr = cairo_create(surface);
    Hex(cr, 0xF3E6F7);
    cairo_paint(cr);
    char scenery[64];
    std::snprintf(scenery, sizeof scenery, "Background/Scenery/Scenery%02d.png", k);
    // Scenery is a picture file of its own, so it goes through Picture and not the atlas. If it
    // cannot be loaded, the plain colour remains behind the doll.
    if (std::optional<PixelBuffer> back = assets.Picture(scenery)) {
        // The larger ratio covers the screen and crops the excess evenly: a 540 x 1200 picture is
        // scaled by 2 to 1080 x 2400 and starts at y = -240.
        const double scale = std::max(1080.0 / back->width, 1920.0 / back->height);
        DrawImage(cr, *back, (1080 - back->width * scale) / 2, (1920 - back->height * scale) / 2, scale);
    }
    // For a doll picture of 1000 x 1700 this leaves 40 pixels at either side and 110 above and
    // below.
    DrawImage(cr, doll, 40, 1920 - 1700 - 110, 1.0);
    cairo_destroy(cr);
    return surface;
}

}  // namespace

bool WriteReviewSheets(const ReviewOptions& o, std::ostream& out, std::ostream& err) {
    std::string error;
    baker::Catalogue catalogue;
    baker::Rig rig;
    BakedAssets assets(o.assetDir);
    DollScene scene;
    // The chain stops at the first failure, so error holds that step's message. LoadRig needs the
    // catalogue, and LoadScene needs the rig's layers.
    if (!baker::LoadCatalogue(o.artDir + "/catalogue.json", &catalogue, &error) ||
        !baker::LoadRig(o.artDir + "/doll/rig.json", catalogue, &rig, &error) || !assets.Index(&error) ||
        !LoadScene(assets, rig, o.artDir, &scene, &error)) {
        err << "doll_review: " << error << "\n";
        return false;
    }
    std::error_code ec;
    // The error code form does not throw. If the folder cannot be made, the saves below fail and
    // Save names the path.
    fs::create_directories(o.outDir, ec);
    const fs::path dir = o.outDir;
    bool ok = true;
    for (const baker::ItemType& type : catalogue.types) {
        // The call stands left of && so that a sheet is still drawn after an earlier one has
        // failed.
        ok = ContactSheet(assets, "ItemData/" + type.word, type.word, catalogue.previewSize,
                          dir / (type.word + ".png"), out, err) &&
             ok;
    }
    ok = ContactSheet(assets, "UI/Avatars", "Avatars", 192, dir / "Avatars.png", out, err) && ok;

    // The twelve looks, each on its own and side by side.
    const int thumbW = 360, thumbH = 640, label = 56;
    // Six columns by two rows, with a caption strip above each thumbnail: 2160 x 1392 pixels.
    cairo_surface_t* sheet =
        cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 6 * thumbW, 2 * (thumbH + label));
    cairo_t* sc = cairo_create(sheet);
    Hex(sc, 0xFFF4E8);
    cairo_paint(sc);
    for (int k = 1; k <= 12; ++k) {
        std::vector<std::string> missing;
        PixelBuffer doll = DressLook(assets, catalogue, rig, scene, k, &missing);
        cairo_surface_t* look = LookPicture(assets, doll, k);
        char name[32];
        std::snprintf(name, sizeof name, "Look%02d.png", k);
        ok = Save(look, dir / name, out, err) && ok;
        // Missing items are listed as information and do not change the result.
        if (!missing.empty()) {
            out << "review: look " << k << " lacks";
            for (const std::string& m : missing)
                out << " " << m;
            out << "\n";
        }
        // Look 8 falls in column 1 of row 1, at x = 360 and y = 696.
        const double x = ((k - 1) % 6) * thumbW, y = ((k - 1) / 6) * (thumbH + label);
        cairo_save(sc);
        cairo_translate(sc, x, y + label);
        // Both factors are one third, so the 1080 x 1920 look shrinks without distortion.
        cairo_scale(sc, thumbW / 1080.0, thumbH / 1920.0);
        cairo_set_source_surface(sc, look, 0, 0);
        cairo_pattern_set_filter(cairo_get_source(sc), CAIRO_FILTER_GOOD);
        cairo_paint(sc);
        cairo_restore(sc);
        char caption[64];
        std::snprintf(caption, sizeof caption, "%d  %s", k, kLookNames[k - 1]);
        // Drawn after the restore, so the caption keeps its full size.
        Text(sc, caption, x + thumbW / 2.0, y + 38, 26, true);
        // Released within the pass, so full-size looks do not pile up in memory.
        cairo_surface_destroy(look);
    }
    cairo_destroy(sc);
    ok = Save(sheet, dir / "Looks.png", out, err) && ok;
    cairo_surface_destroy(sheet);
    return ok;
}

}  // namespace review
