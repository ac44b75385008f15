// Atlas page descriptions (atlases/*.json, read by Resources on first use)
// over a real 64x32 page image. Input: the page description, then (after a
// "----" line) the index that lists pages; without one the index lists just
// "atlases/page.json".
//
// Checked: every sprite handed out lies inside its texture and has an area.
#include <cstdint>
#include <set>
#include <string>

#include <nlohmann/json.hpp>

#include "FuzzSupport.h"
#include "engine/render/Png.h"
#include "engine/resources/JsonLimits.h"
#include "engine/resources/Resources.h"

namespace {

const std::filesystem::path& Assets() {
    static const std::filesystem::path dir = [] {
        std::filesystem::path root = fuzz::ScratchDir() / "atlas-assets";
        std::filesystem::create_directories(root / "atlases");
        std::filesystem::create_directories(root / "UI");
        engine::PixelBuffer pixels;
        pixels.width = 64;
        pixels.height = 32;
        pixels.rgba.assign(64 * 32 * 4, 0x80);
        engine::WritePng((root / "atlases" / "page.png").string(), pixels);
        pixels.width = pixels.height = 2;
        pixels.rgba.assign(2 * 2 * 4, 0x40);
        engine::WritePng((root / "UI" / "Loose.png").string(), pixels);
        return root;
    }();
    return dir;
}

void CheckSprite(const engine::SpritePtr& sprite) {
    if (!sprite)
        return;
    FUZZ_CHECK(sprite->page);
    const engine::RectI& r = sprite->region;
    FUZZ_CHECK(r.w > 0 && r.h > 0 && r.x >= 0 && r.y >= 0);
    FUZZ_CHECK(r.x <= sprite->page->Width() - r.w && r.y <= sprite->page->Height() - r.h);
    // Drawing decodes the page, which must be as large as its header said.
    if (const engine::Texture* texture = sprite->DrawTexture())
        FUZZ_CHECK(texture->Width() == sprite->page->Width() && texture->Height() == sprite->page->Height());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::QuietLog();
    size_t found = 0;
    auto parts = fuzz::SplitParts(data, size, 2, &found);
    const auto& root = Assets();
    fuzz::WriteFile(root / "atlases" / "page.json", parts[0]);
    fuzz::WriteFile(root / "atlases" / "index.json",
                    found > 1 ? parts[1] : std::string(R"({"pages": ["atlases/page.json"]})"));

    // The sprite names the page claims, to ask for each of them.
    std::set<std::string> names = {"UI/Loose", "UI/Missing", ""};
    if (engine::JsonDepthWithin(parts[0])) {
        nlohmann::json page = nlohmann::json::parse(parts[0], nullptr, false);
        if (page.is_object() && page.contains("sprites") && page["sprites"].is_object()) {
            for (const auto& item : page["sprites"].items())
                names.insert(item.key());
        }
    }

    engine::Resources resources(root.string(), nullptr);
    for (const std::string& name : names) {
        resources.Exists(name);
        engine::SpritePtr sprite = resources.LoadSprite(name);
        CheckSprite(sprite);
        // Cached: asking again hands out the same sprite.
        FUZZ_CHECK(resources.LoadSprite(name) == sprite);
    }
    for (const char* folder : {"", "UI", "atlases"}) {
        for (const engine::SpritePtr& sprite : resources.LoadAllSprites(folder))
            CheckSprite(sprite);
    }
    resources.UnloadUnused();
    return 0;
}
