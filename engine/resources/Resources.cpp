#include "engine/resources/Resources.h"

#include <SDL2/SDL.h>

#include <algorithm>
#include <filesystem>

#include "engine/app/Log.h"
#include "engine/render/Png.h"

namespace engine {
namespace {

constexpr const char* kTag = "Resources";
constexpr int kMaxJsonDepth = 64;
Resources* gCurrent = nullptr;

// The JSON library recurses without a limit; reject deep documents before parsing.
bool DepthWithin(const std::string& text, int limit) {
    int depth = 0;
    bool inString = false, escaped = false;
    for (char c : text) {
        if (inString) {
            if (escaped) {
                escaped = false;
            } else if (c == '\\') {
                escaped = true;
            } else if (c == '"') {
                inString = false;
            }
            continue;
        }
        if (c == '"') {
            inString = true;
        } else if (c == '{' || c == '[') {
            if (++depth > limit) return false;
        } else if (c == '}' || c == ']') {
            --depth;
        }
    }
    return true;
}

std::string FileName(const std::string& path) {
    size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace

Resources::Resources(std::string assetRoot, RenderDevice* device) : _assetRoot(std::move(assetRoot)), _device(device) {
    while (!_assetRoot.empty() && _assetRoot.back() == '/') _assetRoot.pop_back();
}

Resources::~Resources() {
    if (gCurrent == this) gCurrent = nullptr;
}

Resources* Resources::Current() { return gCurrent; }
void Resources::SetCurrent(Resources* resources) { gCurrent = resources; }

std::string Resources::NormalizePath(std::string_view path) {
    std::string out;
    out.reserve(path.size());
    for (char c : path) {
        char ch = c == '\\' ? '/' : c;
        if (ch == '/' && (out.empty() || out.back() == '/')) continue;
        out.push_back(ch);
    }
    // Drop "./" segments.
    std::string cleaned;
    size_t start = 0;
    while (start <= out.size()) {
        size_t slash = out.find('/', start);
        std::string part = out.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
        if (!part.empty() && part != ".") {
            if (!cleaned.empty()) cleaned.push_back('/');
            cleaned += part;
        }
        if (slash == std::string::npos) break;
        start = slash + 1;
    }
    return cleaned;
}

std::optional<std::vector<uint8_t>> Resources::LoadBytes(std::string_view fileWithExtension, bool logMissing) {
    std::string rel = NormalizePath(fileWithExtension);
    // Paths climbing out of the asset folder are refused.
    if (rel.rfind("../", 0) == 0 || rel.find("/../") != std::string::npos || rel == "..") {
        LOG_ERROR(kTag, "refused path outside the assets: '%s'", rel.c_str());
        return std::nullopt;
    }
    std::string full = _assetRoot.empty() ? rel : _assetRoot + "/" + rel;
    SDL_RWops* rw = SDL_RWFromFile(full.c_str(), "rb");
    if (!rw) {
        if (logMissing) LOG_ERROR(kTag, "missing resource '%s'", rel.c_str());
        return std::nullopt;
    }
    std::vector<uint8_t> data;
    Sint64 size = SDL_RWsize(rw);
    if (size > 0) {
        data.resize(static_cast<size_t>(size));
        size_t read = SDL_RWread(rw, data.data(), 1, data.size());
        data.resize(read);
    } else {
        uint8_t buffer[4096];
        size_t n;
        while ((n = SDL_RWread(rw, buffer, 1, sizeof buffer)) > 0) data.insert(data.end(), buffer, buffer + n);
    }
    SDL_RWclose(rw);
    return data;
}

std::optional<std::string> Resources::LoadText(std::string_view path) {
    std::string rel = NormalizePath(path);
    for (const char* ext : {".json", ".txt", ""}) {
        if (*ext == '\0' && rel.find('.') == std::string::npos) continue;
        auto bytes = LoadBytes(rel + ext, false);
        if (bytes) return std::string(bytes->begin(), bytes->end());
    }
    LOG_ERROR(kTag, "missing text resource '%s'", rel.c_str());
    return std::nullopt;
}

std::optional<nlohmann::json> Resources::LoadJson(std::string_view path) {
    std::optional<std::string> text = LoadText(path);
    if (!text) return std::nullopt;
    if (!DepthWithin(*text, kMaxJsonDepth)) {
        LOG_ERROR(kTag, "'%s' nests deeper than %d levels", std::string(path).c_str(), kMaxJsonDepth);
        return std::nullopt;
    }
    nlohmann::json j = nlohmann::json::parse(*text, nullptr, false);
    if (j.is_discarded()) {
        LOG_ERROR(kTag, "'%s' is not valid JSON", std::string(path).c_str());
        return std::nullopt;
    }
    return j;
}

bool Resources::Exists(std::string_view path) {
    std::string rel = NormalizePath(path);
    IndexAtlases();
    if (_atlasIndex.count(rel)) return true;
    for (const char* ext : {".png", ".json", ".txt", ""}) {
        std::string full = _assetRoot + "/" + rel + ext;
        SDL_RWops* rw = SDL_RWFromFile(full.c_str(), "rb");
        if (rw) {
            SDL_RWclose(rw);
            return true;
        }
    }
    return false;
}

void Resources::IndexAtlases() {
    if (_indexed) return;
    _indexed = true;
    auto bytes = LoadBytes("atlases/index.json", false);
    if (!bytes) return;  // no baked atlases: loose files only
    nlohmann::json index = nlohmann::json::parse(bytes->begin(), bytes->end(), nullptr, false);
    if (!index.is_object() || !index["pages"].is_array()) {
        LOG_ERROR(kTag, "atlases/index.json is malformed");
        return;
    }
    for (const auto& pageName : index["pages"]) {
        if (!pageName.is_string()) continue;
        auto pageBytes = LoadBytes(pageName.get<std::string>());
        if (!pageBytes) continue;
        nlohmann::json page = nlohmann::json::parse(pageBytes->begin(), pageBytes->end(), nullptr, false);
        if (!page.is_object() || !page["image"].is_string() || !page["sprites"].is_object()) {
            LOG_ERROR(kTag, "atlas page '%s' is malformed", pageName.get<std::string>().c_str());
            continue;
        }
        std::string image = page["image"].get<std::string>();
        for (auto it = page["sprites"].begin(); it != page["sprites"].end(); ++it) {
            const auto& s = it.value();
            const auto& r = s["rect"];
            if (!r.is_array() || r.size() != 4) continue;
            AtlasEntry e;
            e.page = image;
            e.region = RectI{r[0].get<int>(), r[1].get<int>(), r[2].get<int>(), r[3].get<int>()};
            if (s.contains("pivot") && s["pivot"].is_array() && s["pivot"].size() == 2) {
                e.pivot = {s["pivot"][0].get<float>(), s["pivot"][1].get<float>()};
            }
            if (s.contains("border") && s["border"].is_array() && s["border"].size() == 4) {
                for (int i = 0; i < 4; ++i) e.border[i] = s["border"][i].get<float>();
            }
            _atlasIndex[NormalizePath(it.key())] = e;
        }
    }
}

TexturePtr Resources::LoadPage(const std::string& file) {
    auto it = _pages.find(file);
    if (it != _pages.end()) {
        if (TexturePtr live = it->second.lock()) return live;
    }
    auto bytes = LoadBytes(file);
    if (!bytes) return nullptr;
    std::optional<PixelBuffer> pixels = DecodePng(bytes->data(), bytes->size(), file);
    if (!pixels) return nullptr;
    TexturePtr texture;
    if (_device) {
        texture = _device->CreateTexture(*pixels, file);
    } else {
        texture = std::make_shared<Texture>(nullptr, 0, pixels->width, pixels->height, file);
    }
    _pages[file] = texture;
    return texture;
}

SpritePtr Resources::LoadSprite(std::string_view path) {
    std::string rel = NormalizePath(path);
    if (auto it = _sprites.find(rel); it != _sprites.end()) return it->second;
    IndexAtlases();
    auto sprite = std::make_shared<Sprite>();
    sprite->path = rel;
    sprite->name = FileName(rel);
    if (auto it = _atlasIndex.find(rel); it != _atlasIndex.end()) {
        const AtlasEntry& e = it->second;
        sprite->texture = LoadPage(e.page);
        if (!sprite->texture) return nullptr;
        sprite->region = e.region;
        sprite->pivot = e.pivot;
        sprite->borderLeft = e.border[0];
        sprite->borderBottom = e.border[1];
        sprite->borderRight = e.border[2];
        sprite->borderTop = e.border[3];
    } else {
        std::string file = rel.size() > 4 && rel.compare(rel.size() - 4, 4, ".png") == 0 ? rel : rel + ".png";
        if (!LoadBytes(file, false)) {
            if (!_reportedMissing[rel]) {
                _reportedMissing[rel] = true;
                LOG_ERROR(kTag, "missing sprite '%s'", rel.c_str());
            }
            return nullptr;
        }
        sprite->texture = LoadPage(file);
        if (!sprite->texture) return nullptr;
        sprite->region = RectI{0, 0, sprite->texture->Width(), sprite->texture->Height()};
        if (file == rel) sprite->name = FileName(rel.substr(0, rel.size() - 4));
    }
    _sprites[rel] = sprite;
    return sprite;
}

std::vector<SpritePtr> Resources::LoadAllSprites(std::string_view folder) {
    std::string prefix = NormalizePath(folder);
    if (!prefix.empty()) prefix += "/";
    IndexAtlases();
    std::vector<std::string> names;
    for (auto it = _atlasIndex.lower_bound(prefix); it != _atlasIndex.end(); ++it) {
        if (it->first.compare(0, prefix.size(), prefix) != 0) break;
        if (it->first.find('/', prefix.size()) == std::string::npos) names.push_back(it->first);
    }
    // Loose PNGs beside the atlases (desktop folders; an APK lists only atlases).
    std::error_code ec;
    std::filesystem::path dir = std::filesystem::path(_assetRoot) / prefix;
    if (std::filesystem::is_directory(dir, ec)) {
        for (const auto& entry : std::filesystem::directory_iterator(dir, ec)) {
            if (!entry.is_regular_file() || entry.path().extension() != ".png") continue;
            std::string rel = prefix + entry.path().stem().string();
            if (std::find(names.begin(), names.end(), rel) == names.end()) names.push_back(rel);
        }
    }
    std::sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) {
        return FileName(a) < FileName(b);
    });
    std::vector<SpritePtr> out;
    out.reserve(names.size());
    for (const auto& n : names) {
        if (SpritePtr s = LoadSprite(n)) out.push_back(std::move(s));
    }
    if (out.empty()) LOG_WARN(kTag, "no sprites in folder '%s'", std::string(folder).c_str());
    return out;
}

void Resources::UnloadUnused() {
    for (auto it = _sprites.begin(); it != _sprites.end();) {
        if (it->second.use_count() == 1) {
            it = _sprites.erase(it);
        } else {
            ++it;
        }
    }
}

}  // namespace engine
