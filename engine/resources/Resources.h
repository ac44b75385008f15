// Loads assets by path from the asset folder through SDL_RWops, so the same
// code reads a desktop folder or an Android APK. Paths use '/' or '\' and
// carry no extension ("ItemData/LeftEye/LeftEye03", "Popups\\PopupShop").
// Sprites come from atlas pages (atlases/*.json, see docs/CONTENT.md) or from
// loose PNG files. A missing resource is a logged error naming the path and
// an empty result, never a crash.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <typeinfo>
#include <unordered_map>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/RunContext.h"
#include "engine/render/RenderDevice.h"
#include "engine/render/Sprite.h"
#include "engine/resources/TextureStore.h"

struct SDL_RWops;

namespace engine {

class Resources {
public:
    // assetRoot: folder holding the baked assets. device may be null for tools
    // that only read text (sprites then load without textures).
    Resources(std::string assetRoot, RenderDevice* device);
    ~Resources();

    // '\' becomes '/', repeated and trailing slashes fold, "./" and a leading '/' go.
    static std::string NormalizePath(std::string_view path);

    const std::string& AssetRoot() const { return _assetRoot; }
    RenderDevice* Device() const { return _device; }

    // Raw bytes of a file, path relative to the asset root with its extension.
    std::optional<std::vector<uint8_t>> LoadBytes(std::string_view fileWithExtension, bool logMissing = true);
    // The file opened for reading as it goes (music streams this way); nullptr when missing. The caller
    // closes it.
    SDL_RWops* OpenStream(std::string_view fileWithExtension, bool logMissing = true);
    // Text asset: tries "<path>.json", "<path>.txt" then the path as given.
    std::optional<std::string> LoadText(std::string_view path);
    // Parsed JSON asset (depth-limited parse); nullopt when missing or malformed (logged).
    std::optional<nlohmann::json> LoadJson(std::string_view path);
    bool Exists(std::string_view path);
    // A value read from the assets once per Resources and shared by every later reader (the
    // settings several services read): `read(*this)` runs on the first call for this type and key,
    // so what it logs about a bad file is logged once.
    template <typename T, typename Read>
    const T& ReadOnce(const std::string& key, Read read) {
        std::shared_ptr<const void>& slot = _readOnce[std::string(typeid(T).name()) + '\n' + key];
        if (!slot)
            slot = std::make_shared<const T>(read(*this));
        return *static_cast<const T*>(slot.get());
    }

    // A sprite by path; nullptr when missing (logged once per path).
    SpritePtr LoadSprite(std::string_view path);
    // Every sprite directly inside a folder, sorted by name.
    std::vector<SpritePtr> LoadAllSprites(std::string_view folder);

    // Drops textures nothing else references (on memory warnings, screen changes).
    void UnloadUnused();

    // Bytes of RGBA the resident pages and loose pictures hold.
    size_t ResidentBytes() const { return _textures->ResidentBytes(); }
    // The pages and loose pictures: budget, residency, decoding.
    TextureStore& Textures() { return *_textures; }
    // Starts decoding the page of a sprite about to be shown.
    void Prefetch(const Sprite& sprite);

private:
    void IndexAtlases();
    void IndexPage(const std::string& pageFile);
    TexturePagePtr LoadPage(const std::string& file, bool logMissing);
    // The first `count` bytes of a file (fewer when it is shorter).
    std::optional<std::vector<uint8_t>> LoadHead(const std::string& rel, size_t count, bool logMissing);
    SDL_RWops* Open(const std::string& rel, bool logMissing);
    std::string FullPath(const std::string& rel) const;

    struct AtlasEntry {
        std::string page;  // page PNG file relative to the asset root
        RectI region;
        Vec2 pivot{0.5f, 0.5f};
        float border[4] = {0, 0, 0, 0};
        bool flipX = false;
        std::vector<SpritePiece> pieces;
    };

    std::string _assetRoot;
    RenderDevice* _device;
    bool _indexed = false;
    std::map<std::string, AtlasEntry> _atlasIndex;  // sorted: folder listings walk a range
    std::unique_ptr<TextureStore> _textures;
    std::unordered_map<std::string, SpritePtr> _sprites;
    std::unordered_map<std::string, std::shared_ptr<const void>> _readOnce;
    std::unordered_map<std::string, bool> _reportedMissing;
};

}  // namespace engine
