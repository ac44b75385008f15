/*
 * Composes round portraits of the dressed doll and adds them as sprites to the ui_avatars group.
 * BakeAvatars reads and checks the whole list first, then gives each portrait a cache key,
 * composes the ones that miss the cache in parallel, and adds the results in list order.
 * FramePortrait does the last drawing step for one portrait. The doll's skins and sprite images
 * come from _skins and _spriteImages, so the doll parts have to be assembled before this runs.
 */
#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <filesystem>

#include <nlohmann/json.hpp>

#include "BakeRun.h"
#include "Hash.h"
#include "ImageOps.h"
#include "ParallelFor.h"
#include "SvgDocument.h"

namespace baker {

namespace fs = std::filesystem;
using nlohmann::json;

// avatars.json: portraits of the doll in listed outfits, composed from the
// baked parts, so they follow the item art as it changes.
bool BakeRun::BakeAvatars() {
    // The list is optional: without it the bake goes on and reports success.
    const fs::path source = fs::path(_o.artDir) / "avatars.json";
    if (!fs::exists(source))
        return true;
    const std::string where = source.string() + ": ";
    // With exceptions off, malformed text gives a discarded value, which the is_object test
    // refuses along with arrays and plain values.
    json doc = json::parse(ReadFile(source.string()).value_or(""), nullptr, false);
    if (!doc.is_object())
        return Fail(where + "not valid JSON");
    const fs::path framePath = fs::path(_o.artDir) / "doll" / "AvatarFrame.svg";
    std::optional<std::string> frameBytes = ReadFile(framePath.string());
    if (!frameBytes)
        return Fail(framePath.string() + ": missing (the round frame of the avatars)");
    // One avatar with its links resolved. The outer index of worn is the rig layer, and each inner
    // list holds that layer's skin names in the order they were put on. The key is filled in only
    // after the whole list has passed its checks.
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
    // A missing key or a wrong type throws from at() or get(), and the single catch below turns
    // that into a failure naming the source file.
    try {
        size = doc.at("size").get<int>();
        const json& v = doc.at("view");
        // The view is square, with one size used for both sides, which is why the key below hashes
        // only its width.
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
            // Base links go first so that an avatar's own link of the same type replaces them in
            // byType.
            std::vector<std::string> links = base;
            for (const std::string& link : a.at("items").get<std::vector<std::string>>())
                links.push_back(link);
            for (const std::string& link : links) {
                const size_t slash = link.find('/');
                const ItemType* type =
                    slash == std::string::npos ? nullptr : _catalogue.Find(link.substr(0, slash));
                // The name is rebuilt from the last two characters and compared with everything
                // after the slash. 'Skin/Skin07' reads 7 and matches ItemName for 7, while
                // 'Skin/Skin7' reads "n7" as 0 and is refused. Later code can therefore take the
                // number from the last two characters without checking again.
                if (!type || link.size() < 2 ||
                    link.compare(slash + 1, std::string::npos,
                                 ItemName(type->word, std::atoi(link.c_str() + link.size() - 2))) != 0) {
                    return Fail(at + "'" + link + "' is not a skin link Word/WordNN of catalogue.json");
                }
                // An item not drawn yet leaves the earlier choice, so faces stay whole while art lands.
                if (type->kind == ItemKind::Doll) {
                    const auto& skins = _skins[_rig.FindSlot(type->slot)->layer];
                    auto drawn = skins.find(link);
                    // Assemble makes an empty skin for doll items without art, so finding the name
                    // is not enough to count as drawn.
                    if (drawn == skins.end() || drawn->second.empty())
                        continue;
                }
                byType[type->word] = link;
            }
            Portrait p;
            p.worn.resize(_rig.layers.size());
            // The head goes on before any item of its layer. A rig without a HeadPink slot gets it
            // on layer 0.
            p.worn[_rig.FindSlot("HeadPink") ? _rig.FindSlot("HeadPink")->layer : 0].push_back(
                "HeadPink/HeadPink");
            int skinCode = 1;
            // Walking the catalogue instead of byType puts the skins on in catalogue order, not in
            // the alphabetical order of the map.
            for (const ItemType& type : _catalogue.types) {
                auto it = byType.find(type.word);
                if (it == byType.end())
                    continue;
                const int number = std::atoi(it->second.c_str() + it->second.size() - 2);
                // Read before the kind test, so the type sets the tone even if it is not a doll
                // item.
                if (type.word == "Skin")
                    skinCode = number;
                if (type.kind != ItemKind::Doll)
                    continue;
                p.worn[_rig.FindSlot(type.slot)->layer].push_back(it->second);
                // An item may also own a skin on another layer. Item 7 of a type adds skin 7 of
                // the companion's word on each layer that names this type as its companion.
                for (size_t l = 0; l < _rig.layers.size(); ++l) {
                    const auto& c = _rig.layers[l].companion;
                    if (c && c->type == type.word)
                        p.worn[l].push_back(c->skinWord + "/" + ItemName(c->skinWord, number));
                }
            }
            ToneTint(static_cast<size_t>(std::max(skinCode - 1, 1)), p.tint);
            const std::vector<std::string> colours =
                a.value("backdrop", std::vector<std::string>{"#FFE3EF", "#FF8FB8"});
            // The count is tested first, as the two parses index into the list.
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
        // Image file names stand in for pixels: StoreImage names files after their key, so art
        // stored under a new key changes this hash as well.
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
                // Indexing may insert into _spriteImages, so this has to stay in the serial part;
                // the parallel jobs below only use find on that map.
                for (const auto& [slot, a] : it->second)
                    h.Add(slot).Add(_spriteImages[a.path].file);
            }
            // The default skin is not listed in worn, so its art has to be added to the key on its
            // own.
            if (auto d = layers[l].skins.find("default"); d != layers[l].skins.end()) {
                for (const auto& [slot, a] : d->second)
                    h.Add(slot).Add(_spriteImages[a.path].file);
            }
        }
        p.key = h.Hex();
    }
    // Each job writes only the elements at its own index, so these vectors need no lock. The drawn
    // counter is shared between jobs and is atomic for that reason.
    std::vector<std::optional<ImageRef>> images(portraits.size());
    std::vector<std::string> errors(portraits.size());
    std::atomic<int> drawn{0};
    ParallelFor(static_cast<int>(portraits.size()), Threads(), [&](int i) {
        Portrait& p = portraits[i];
        // A hit means that the listed files exist too, as Lookup checks them. Metadata without an
        // "image" entry falls through and the portrait is drawn again.
        if (std::optional<json> meta = _cache.Lookup(p.key)) {
            if (meta->contains("image")) {
                const json& im = (*meta)["image"];
                images[i] = ImageRef{im.value("file", ""), im.value("w", 0), im.value("h", 0)};
                return;
            }
        }
        std::string error;
        // Each job parses its own frame, so no SvgDocument is shared between threads.
        std::unique_ptr<SvgDocument> frame = SvgDocument::Load(*frameBytes, &error);
        std::optional<engine::PixelBuffer> ring =
            frame ? frame->Render(nullptr, size, size, size / frame->Width(), 0, 0, &error) : std::nullopt;
        // Covers a failed load as well as a failed render, since both leave ring empty and their
        // message in error.
        if (!ring) {
            errors[i] = framePath.string() + ": " + error;
            return;
        }
        engine::PixelBuffer doll = ComposeDoll(layers, p.worn, p.tint, view, [&](const ComposeAttachment& a) {
            auto it = _spriteImages.find(a.path);
            return it == _spriteImages.end() ? std::nullopt : _cache.LoadImage(it->second.file);
        });
        // FramePortrait takes its dimensions from the doll, so the doll must be brought to the
        // ring's size first.
        doll = ResizeArea(doll, size, size);
        engine::PixelBuffer out = FramePortrait(doll, *ring, p.backdrop);
        ImageRef ref;
        ref.file = _cache.StoreImage(p.key, 0, out);
        ref.width = out.width;
        ref.height = out.height;
        // The empty name is tested first, so metadata is not written for an image that failed to
        // store. In the metadata, "files" is what Lookup checks and "image" is what the hit branch
        // above reads.
        if (ref.file.empty() ||
            !_cache.StoreMeta(p.key,
                              json{{"files", {ref.file}},
                                   {"image", {{"file", ref.file}, {"w", ref.width}, {"h", ref.height}}}})) {
            errors[i] = "cannot write to the bake cache " + _cache.Folder();
            return;
        }
        images[i] = ref;
        ++drawn;
    });
    // Jobs only record their errors. Reporting the first one in list order keeps the message
    // independent of thread timing.
    for (const std::string& e : errors) {
        if (!e.empty())
            return Fail(e);
    }
    for (size_t i = 0; i < portraits.size(); ++i) {
        char name[32];
        // Numbers start at 1 and follow the list, so inserting an avatar in the middle renames
        // those after it.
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
engine::PixelBuffer BakeRun::FramePortrait(const engine::PixelBuffer& doll, const engine::PixelBuffer& ring,
                                           const int backdrop[2][4]) {
    // Both inputs must be square and of the same size, as the doll's width is used for every
    // dimension.
    const int size = doll.width;
    engine::PixelBuffer out;
    out.width = out.height = size;
    out.rgba.assign(static_cast<size_t>(size) * size * 4, 0);
    const double c = size / 2.0, radius = size * 0.445;
    // Both buffers start fully transparent, and pixels outside the circle stay so until the ring
    // is drawn.
    engine::PixelBuffer disc = out;
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            const double dx = x + 0.5 - c, dy = y + 0.5 - c;
            const double d = std::sqrt(dx * dx + dy * dy);
            // Gives the circle a soft edge one pixel wide: a pixel centre exactly on the radius
            // gets 0.5, half a pixel further in gets 1, half a pixel further out gets 0.
            const double coverage = std::clamp(radius - d + 0.5, 0.0, 1.0);
            if (coverage <= 0)
                continue;
            // Lighter towards the upper left, like the rest of the art's light.
            const double t = std::clamp(std::sqrt((dx + radius * 0.3) * (dx + radius * 0.3) +
                                                  (dy + radius * 0.4) * (dy + radius * 0.4)) /
                                            (radius * 1.5),
                                        0.0, 1.0);
            uint8_t* p = disc.At(x, y);
            // Blends from the first colour at t 0 to the second at t 1. The gradient's origin is
            // off centre, so the middle of the disc is already at t = 0.5 / 1.5, a third of the
            // way.
            for (int k = 0; k < 3; ++k) {
                p[k] =
                    static_cast<uint8_t>(std::lround(backdrop[0][k] + (backdrop[1][k] - backdrop[0][k]) * t));
            }
            p[3] = static_cast<uint8_t>(std::lround(coverage * 255));
            uint8_t* o = out.At(x, y);
            const uint8_t* s = doll.At(x, y);
            std::memcpy(o, s, 4);
            // Only alpha is scaled and the colour stays as it is, so the doll ends on the same
            // soft edge as the disc: alpha 200 at coverage 0.5 becomes 100.
            o[3] = static_cast<uint8_t>(std::lround(s[3] * coverage));
        }
    }
    // The order is the layering: the doll goes over the backdrop, and the ring comes last so that
    // it covers the edge of both.
    AlphaOver(disc, out, 0, 0);
    AlphaOver(disc, ring, 0, 0);
    return disc;
}

}  // namespace baker
