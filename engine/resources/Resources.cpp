/*
 * Turns asset paths into bytes, text, JSON and sprites under one asset root. Paths are normalized
 * first, then Open refuses climbing paths and hands the file to SDL. A sprite request checks the
 * cache, then the atlas index, then a loose PNG; only the PNG header is read at that point, and
 * TextureStore later calls back into LoadBytes for the pixels. The atlas index is built lazily, so
 * code that consults _atlasIndex must call IndexAtlases before it. Broken content is logged and
 * skipped entry by entry, so one bad sprite does not cost the rest of its page.
 */
#include "engine/resources/Resources.h"

#include <SDL2/SDL.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <set>

#include "engine/core/Log.h"
#include "engine/render/Png.h"
#include "engine/render/SpritePieces.h"
#include "engine/resources/JsonLimits.h"

namespace engine {
namespace {

constexpr const char* kTag = "Resources";

std::string FileName(const std::string& path) {
    size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Parses with the depth limit; a discarded value on any failure.
nlohmann::json ParseLimited(const std::vector<uint8_t>& bytes) {
    std::string text(bytes.begin(), bytes.end());
    // Checked before parsing. A discarded value is not an object, so callers catch this failure,
    // and a syntax error below, with their is_object() test.
    if (!JsonDepthWithin(text))
        return nlohmann::json(nlohmann::json::value_t::discarded);
    // The last argument turns exceptions off: bad syntax yields a discarded value instead of a
    // throw.
    return nlohmann::json::parse(text, nullptr, false);
}

// A whole number that fits an int (JSON writers may emit 12.0).
bool ReadInt(const nlohmann::json& j, int& out) {
    if (j.is_number_integer()) {
        // The parser stores non-negative integers as unsigned. Those are compared as uint64_t,
        // because a value above INT64_MAX read as int64_t would wrap negative and slip under the
        // upper bound.
        if (j.is_number_unsigned() ? j.get<uint64_t>() > INT32_MAX
                                   : j.get<int64_t>() < INT32_MIN || j.get<int64_t>() > INT32_MAX) {
            return false;
        }
        out = j.get<int>();
        return true;
    }
    if (j.is_number_float()) {
        double v = j.get<double>();
        // 12.0 passes and becomes 12, while 12.5 differs from its floor and fails. The range test
        // must precede the cast, since converting a double outside int's range is undefined
        // behaviour.
        if (v != std::floor(v) || v < INT32_MIN || v > INT32_MAX)
            return false;
        out = static_cast<int>(v);
        return true;
    }
    return false;
}

// Wants exactly `count` numbers. On failure `out` may already hold the leading elements, so a
// caller must drop the whole entry, as IndexPage does for pivot and border.
bool ReadFloats(const nlohmann::json& j, float* out, size_t count) {
    if (!j.is_array() || j.size() != count)
        return false;
    for (size_t i = 0; i < count; ++i) {
        if (!j[i].is_number())
            return false;
        out[i] = j[i].get<float>();
    }
    return true;
}

// Whether every piece, with its apron, lies on a page of that size.
bool PiecesOnPage(const std::vector<SpritePiece>& pieces, int pageWidth, int pageHeight) {
    constexpr int a = SpritePiece::kApron;
    return std::all_of(pieces.begin(), pieces.end(), [&](const SpritePiece& p) {
        // The lower bounds come first, so pageX - a cannot go negative. With an apron of 1, a part
        // 10 wide on a page 64 wide needs pageX - 1 <= 64 - 12, so pageX is at most 53 and the
        // right apron ends exactly at 64.
        return p.pageX >= a && p.pageY >= a && p.pageX - a <= pageWidth - (p.part.w + 2 * a) &&
               p.pageY - a <= pageHeight - (p.part.h + 2 * a);
    });
}

// A sprite stored as pieces: "size": [w, h] and "pieces": [[x, y, w, h, pageX, pageY], ...]. Empty when
// sound, else what is wrong.
std::string ReadPieces(const nlohmann::json& s, bool sized, int pageWidth, int pageHeight, RectI& region,
                       std::vector<SpritePiece>& pieces) {
    if (s.contains("rect"))
        return "a sprite has a \"rect\" or \"pieces\", not both";
    // Here the region gets only its width and height, the size of the assembled sprite; where the
    // pixels lie on the page is told by each piece.
    const auto size = s.find("size");
    if (size == s.end() || !size->is_array() || size->size() != 2 || !ReadInt((*size)[0], region.w) ||
        !ReadInt((*size)[1], region.h) || region.w <= 0 || region.h <= 0)
        return "size must be [w, h], positive whole pixels";
    // operator[] on a const object requires the key to exist. IndexPage calls this only after
    // finding "pieces".
    const auto& list = s["pieces"];
    if (!list.is_array() || list.empty())
        return "pieces must be a list of [x, y, w, h, pageX, pageY]";
    for (const auto& q : list) {
        SpritePiece p;
        if (!q.is_array() || q.size() != 6 || !ReadInt(q[0], p.part.x) || !ReadInt(q[1], p.part.y) ||
            !ReadInt(q[2], p.part.w) || !ReadInt(q[3], p.part.h) || !ReadInt(q[4], p.pageX) ||
            !ReadInt(q[5], p.pageY))
            return "pieces must be a list of [x, y, w, h, pageX, pageY]";
        pieces.push_back(p);
    }
    std::string error;
    // Runs on the complete list, because it links the pieces with one another and checks them
    // against the sprite's size. Its error text goes back to the caller to be logged.
    if (!LinkPieces(pieces, region.w, region.h, &error))
        return error;
    // A page file may leave out its size. The test then waits for LoadSprite, which knows the size
    // from the PNG header.
    if (sized && !PiecesOnPage(pieces, pageWidth, pageHeight))
        return "a piece with its apron lies outside the page";
    return {};
}

// Splits on '/' only, so the path must be normalized first. Whole segments are compared: "a/../b"
// is caught, while "a..b" and "..." are ordinary names.
bool HasParentSegment(const std::string& rel) {
    size_t start = 0;
    // start may equal the length, which is the empty segment after a trailing slash; compare
    // accepts that position.
    while (start <= rel.size()) {
        size_t slash = rel.find('/', start);
        size_t end = slash == std::string::npos ? rel.size() : slash;
        if (rel.compare(start, end - start, "..") == 0 && end - start == 2)
            return true;
        if (slash == std::string::npos)
            break;
        start = slash + 1;
    }
    return false;
}

// Larger files are not assets; reading one would only exhaust memory.
constexpr Sint64 kMaxFileBytes = Sint64{512} << 20;

}  // namespace

Resources::Resources(std::string assetRoot, RenderDevice* device)
    : _assetRoot(std::move(assetRoot)), _device(device) {
    // FullPath adds its own slash, so trailing ones are cut here.
    while (!_assetRoot.empty() && _assetRoot.back() == '/')
        _assetRoot.pop_back();
    // With streaming on, this reader runs on worker threads. LoadBytes and Open therefore use no
    // member except _assetRoot, which does not change after construction; keep the caches and the
    // atlas index out of them. _textures is declared after _assetRoot, so it is destroyed first
    // and its workers stop while the root still exists.
    _textures =
        std::make_unique<TextureStore>(device, [this](const std::string& file) { return LoadBytes(file); });
}

Resources::~Resources() {
    // Cleared only if it still points here, so a newer Resources that has taken the slot keeps it.
    if (RunContext::Current().resources == this)
        RunContext::Current().resources = nullptr;
}

// Works in two passes: the first unifies and folds slashes, the second drops "." segments.
// "\Popups//./Shop/" becomes "Popups/./Shop/" and then "Popups/Shop". ".." segments stay in the
// result, so that HasParentSegment can find them. The result is the key of _sprites and
// _atlasIndex, so different spellings of a path meet in one entry.
std::string Resources::NormalizePath(std::string_view path) {
    std::string out;
    out.reserve(path.size());
    for (char c : path) {
        char ch = c == '\\' ? '/' : c;
        if (ch == '/' && (out.empty() || out.back() == '/'))
            continue;
        out.push_back(ch);
    }
    // Drop "./" segments.
    std::string cleaned;
    size_t start = 0;
    while (start <= out.size()) {
        size_t slash = out.find('/', start);
        std::string part = out.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
        if (!part.empty() && part != ".") {
            if (!cleaned.empty())
                cleaned.push_back('/');
            cleaned += part;
        }
        if (slash == std::string::npos)
            break;
        start = slash + 1;
    }
    return cleaned;
}

std::string Resources::FullPath(const std::string& rel) const {
    return _assetRoot.empty() ? rel : _assetRoot + "/" + rel;
}

// Expects a normalized path. The caller owns the returned handle and must close it. A refused path
// is logged even when logMissing is false.
SDL_RWops* Resources::Open(const std::string& rel, bool logMissing) {
    // Paths climbing out of the asset folder are refused.
    if (HasParentSegment(rel)) {
        LOG_ERROR(kTag, "refused path outside the assets: '%s'", rel.c_str());
        return nullptr;
    }
    std::string full = FullPath(rel);
    // A folder opens as a file on desktop systems and reports a nonsense size.
    std::error_code ec;
    // An empty path would name the asset root itself. The error_code overload does not throw: when
    // the file system cannot see the path, as inside an APK, it answers false and SDL gets to try.
    SDL_RWops* rw =
        rel.empty() || std::filesystem::is_directory(full, ec) ? nullptr : SDL_RWFromFile(full.c_str(), "rb");
    if (!rw && logMissing)
        LOG_ERROR(kTag, "missing resource '%s'", rel.c_str());
    return rw;
}

SDL_RWops* Resources::OpenStream(std::string_view fileWithExtension, bool logMissing) {
    return Open(NormalizePath(fileWithExtension), logMissing);
}

// An empty file gives an empty vector; nullopt means missing, refused or too large.
std::optional<std::vector<uint8_t>> Resources::LoadBytes(std::string_view fileWithExtension,
                                                         bool logMissing) {
    std::string rel = NormalizePath(fileWithExtension);
    SDL_RWops* rw = Open(rel, logMissing);
    if (!rw)
        return std::nullopt;
    std::vector<uint8_t> data;
    // SDL reports a negative size when it does not know it. That passes both size tests, and the
    // read loop then finds the real end.
    Sint64 size = SDL_RWsize(rw);
    if (size > kMaxFileBytes) {
        SDL_RWclose(rw);
        LOG_ERROR(kTag, "resource '%s' is too large (%lld bytes)", rel.c_str(), static_cast<long long>(size));
        return std::nullopt;
    }
    if (size > 0)
        data.reserve(static_cast<size_t>(size));
    uint8_t buffer[16384];
    size_t n;
    while ((n = SDL_RWread(rw, buffer, 1, sizeof buffer)) > 0) {
        data.insert(data.end(), buffer, buffer + n);
        // Repeated while reading, because the reported size may be unknown or wrong. The limit is
        // 512 MiB.
        if (static_cast<Sint64>(data.size()) > kMaxFileBytes) {
            SDL_RWclose(rw);
            LOG_ERROR(kTag, "resource '%s' is too large", rel.c_str());
            return std::nullopt;
        }
    }
    SDL_RWclose(rw);
    return data;
}

// Takes a path that is already normalized, unlike LoadBytes.
std::optional<std::vector<uint8_t>> Resources::LoadHead(const std::string& rel, size_t count,
                                                        bool logMissing) {
    SDL_RWops* rw = Open(rel, logMissing);
    if (!rw)
        return std::nullopt;
    std::vector<uint8_t> head(count);
    size_t got = 0, n;
    // One read may return fewer bytes than asked, so it continues until `count` is reached or a
    // read gives nothing.
    while (got < count && (n = SDL_RWread(rw, head.data() + got, 1, count - got)) > 0)
        got += n;
    SDL_RWclose(rw);
    head.resize(got);
    return head;
}

std::optional<std::string> Resources::LoadText(std::string_view path) {
    std::string rel = NormalizePath(path);
    for (const char* ext : {".json", ".txt", ""}) {
        // The path as given is tried only if it contains a dot. "strings" stops after strings.json
        // and strings.txt, while "credits.md" tries credits.md.json, credits.md.txt and then
        // credits.md.
        if (*ext == '\0' && rel.find('.') == std::string::npos)
            continue;
        // Misses stay silent here, since a later extension may still match; a single error follows
        // when none does.
        auto bytes = LoadBytes(rel + ext, false);
        if (bytes)
            return std::string(bytes->begin(), bytes->end());
    }
    LOG_ERROR(kTag, "missing text resource '%s'", rel.c_str());
    return std::nullopt;
}

std::optional<nlohmann::json> Resources::LoadJson(std::string_view path) {
    std::optional<std::string> text = LoadText(path);
    if (!text)
        return std::nullopt;
    // Tested here rather than through ParseLimited, so that the log can tell deep nesting from bad
    // syntax.
    if (!JsonDepthWithin(*text)) {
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
    if (rel.empty() || HasParentSegment(rel))
        return false;
    IndexAtlases();
    // A name in the index is enough: neither the page's image nor the sprite's place on it is
    // checked here.
    if (_atlasIndex.count(rel))
        return true;
    for (const char* ext : {".png", ".json", ".txt", ""}) {
        std::string full = FullPath(rel + ext);
        std::error_code ec;
        if (std::filesystem::is_directory(full, ec))
            continue;
        // Opening the file is the test, because SDL also finds entries of an APK, which
        // std::filesystem cannot see.
        SDL_RWops* rw = SDL_RWFromFile(full.c_str(), "rb");
        if (rw) {
            SDL_RWclose(rw);
            return true;
        }
    }
    return false;
}

void Resources::IndexAtlases() {
    if (_indexed)
        return;
    // Set before the work, so a missing or malformed index is read and reported once and not again
    // on each sprite request.
    _indexed = true;
    auto bytes = LoadBytes("atlases/index.json", false);
    if (!bytes)
        return;  // no baked atlases: loose files only
    nlohmann::json index = ParseLimited(*bytes);
    if (!index.is_object() || !index.contains("pages") || !index["pages"].is_array()) {
        LOG_ERROR(kTag, "atlases/index.json is malformed: expected {\"pages\": [...]}");
        return;
    }
    for (const auto& pageName : index["pages"]) {
        if (!pageName.is_string()) {
            LOG_ERROR(kTag, "atlases/index.json: a page entry is not a path");
            continue;
        }
        IndexPage(NormalizePath(pageName.get<std::string>()));
    }
}

// Faults in the page's own fields drop the whole page; faults in one sprite drop only that sprite.
void Resources::IndexPage(const std::string& pageFile) {
    auto pageBytes = LoadBytes(pageFile);
    if (!pageBytes)
        return;
    nlohmann::json page = ParseLimited(*pageBytes);
    if (!page.is_object() || !page.contains("image") || !page["image"].is_string() ||
        !page.contains("sprites") || !page["sprites"].is_object()) {
        LOG_ERROR(kTag, "atlas page '%s' is malformed: needs \"image\" and \"sprites\"", pageFile.c_str());
        return;
    }
    int pageWidth = 0, pageHeight = 0;
    // Width and height are optional, but one without the other is an error.
    bool sized = page.contains("width") || page.contains("height");
    if (sized && (!page.contains("width") || !page.contains("height") || !ReadInt(page["width"], pageWidth) ||
                  !ReadInt(page["height"], pageHeight) || pageWidth <= 0 || pageHeight <= 0)) {
        LOG_ERROR(kTag, "atlas page '%s': width and height must be positive whole numbers", pageFile.c_str());
        return;
    }
    std::string image = NormalizePath(page["image"].get<std::string>());
    for (const auto& [key, s] : page["sprites"].items()) {
        std::string path = NormalizePath(key);
        auto bad = [&](const char* what) {
            LOG_ERROR(kTag, "atlas page '%s', sprite '%s': %s", pageFile.c_str(), path.c_str(), what);
        };
        if (!s.is_object() || (!s.contains("rect") && !s.contains("pieces"))) {
            bad("needs a \"rect\" or \"size\" and \"pieces\"");
            continue;
        }
        AtlasEntry e;
        e.page = image;
        if (s.contains("pieces")) {
            if (const std::string why = ReadPieces(s, sized, pageWidth, pageHeight, e.region, e.pieces);
                !why.empty()) {
                bad(why.c_str());
                continue;
            }
        } else {
            const auto& r = s["rect"];
            if (!r.is_array() || r.size() != 4 || !ReadInt(r[0], e.region.x) || !ReadInt(r[1], e.region.y) ||
                !ReadInt(r[2], e.region.w) || !ReadInt(r[3], e.region.h)) {
                bad("rect must be [x, y, w, h] in whole pixels");
                continue;
            }
            // Written as a subtraction because x + w could overflow an int. On a page 256 wide, x
            // = 200 with w = 64 gives 200 > 192 and is refused.
            if (e.region.x < 0 || e.region.y < 0 || e.region.w <= 0 || e.region.h <= 0 ||
                (sized && (e.region.x > pageWidth - e.region.w || e.region.y > pageHeight - e.region.h))) {
                bad("rect lies outside the page");
                continue;
            }
        }
        // A sprite without "pivot" turns about its centre.
        float pivot[2] = {0.5f, 0.5f};
        if (s.contains("pivot") && !ReadFloats(s["pivot"], pivot, 2)) {
            bad("pivot must be [x, y]");
            continue;
        }
        e.pivot = {pivot[0], pivot[1]};
        // The order left, bottom, right, top must match the indices LoadSprite uses to unpack the
        // array.
        if (s.contains("border") && (!ReadFloats(s["border"], e.border, 4) ||
                                     std::any_of(e.border, e.border + 4, [](float b) { return b < 0; }))) {
            bad("border must be [left, bottom, right, top], none negative");
            continue;
        }
        if (auto flip = s.find("flip"); flip != s.end()) {
            if (!flip->is_boolean()) {
                bad("flip must be true or false");
                continue;
            }
            e.flipX = flip->get<bool>();
            // A mirrored nine-slice would swap its left and right borders; nothing needs one.
            if (e.flipX && std::any_of(e.border, e.border + 4, [](float b) { return b > 0; })) {
                bad("a mirrored sprite cannot have borders");
                continue;
            }
        }
        if (!e.pieces.empty() && std::any_of(e.border, e.border + 4, [](float b) { return b > 0; })) {
            bad("a sprite in pieces cannot have borders");
            continue;
        }
        if (_atlasIndex.count(path))
            LOG_WARN(kTag, "sprite '%s' is on two atlas pages; '%s' wins", path.c_str(), pageFile.c_str());
        // Pages are read in the order index.json lists them, so a later page replaces an earlier
        // entry of the same path.
        _atlasIndex[path] = e;
    }
}

// Sprites naming the same file share one TexturePage, and a page already known skips the header
// read. Width and height come from the PNG itself, not from the atlas JSON.
TexturePagePtr Resources::LoadPage(const std::string& file, bool logMissing) {
    if (TexturePagePtr known = _textures->Find(file))
        return known;
    // Only the header now: the pixels are decoded when the page is first drawn.
    auto head = LoadHead(file, kPngHeadBytes, logMissing);
    if (!head)
        return nullptr;
    int width = 0, height = 0;
    if (!ReadPngSize(head->data(), head->size(), &width, &height)) {
        LOG_ERROR(kTag, "'%s' is not a PNG of at most %ux%u pixels", file.c_str(), kMaxPngSide, kMaxPngSide);
        return nullptr;
    }
    return _textures->Page(file, width, height);
}

void Resources::Prefetch(const Sprite& sprite) {
    if (sprite.page)
        _textures->Prefetch(*sprite.page);
}

// Failures are not stored in _sprites, so a later call for the same path searches again.
SpritePtr Resources::LoadSprite(std::string_view path) {
    std::string rel = NormalizePath(path);
    if (auto it = _sprites.find(rel); it != _sprites.end())
        return it->second;
    IndexAtlases();
    auto sprite = std::make_shared<Sprite>();
    sprite->path = rel;
    sprite->name = FileName(rel);
    if (auto it = _atlasIndex.find(rel); it != _atlasIndex.end()) {
        const AtlasEntry& e = it->second;
        sprite->page = LoadPage(e.page, true);
        if (!sprite->page)
            return nullptr;
        const TexturePage& page = *sprite->page;
        // Subtracted, not added: an unsized page may hold a rect near INT_MAX.
        if (e.pieces.empty()
                ? e.region.x > page.Width() - e.region.w || e.region.y > page.Height() - e.region.h
                : !PiecesOnPage(e.pieces, page.Width(), page.Height())) {
            LOG_ERROR(kTag, "sprite '%s' lies outside its page '%s' (%dx%d)", rel.c_str(), e.page.c_str(),
                      page.Width(), page.Height());
            return nullptr;
        }
        sprite->region = e.region;
        sprite->pivot = e.pivot;
        sprite->borderLeft = e.border[0];
        sprite->borderBottom = e.border[1];
        sprite->borderRight = e.border[2];
        sprite->borderTop = e.border[3];
        sprite->flipX = e.flipX;
        sprite->pieces = e.pieces;
    } else {
        // The length must exceed 4, so a bare ".png" does not count as a name with an extension.
        bool hasExtension = rel.size() > 4 && rel.compare(rel.size() - 4, 4, ".png") == 0;
        // "Icons/Hero" and "Icons/Hero.png" lead to the same file and share its page, but each is
        // cached under its own path as a separate Sprite. Both are named "Hero".
        std::string file = hasExtension ? rel : rel + ".png";
        // Open would refuse a climbing path too, but with an error on each call; stopping here
        // leaves just the once-per-path message below.
        sprite->page = HasParentSegment(file) ? nullptr : LoadPage(file, false);
        if (!sprite->page) {
            if (!_reportedMissing[rel]) {
                _reportedMissing[rel] = true;
                LOG_ERROR(kTag, "missing sprite '%s'", rel.c_str());
            }
            return nullptr;
        }
        sprite->region = RectI{0, 0, sprite->page->Width(), sprite->page->Height()};
        if (hasExtension)
            sprite->name = FileName(rel.substr(0, rel.size() - 4));
    }
    _sprites[rel] = sprite;
    return sprite;
}

std::vector<SpritePtr> Resources::LoadAllSprites(std::string_view folder) {
    std::string prefix = NormalizePath(folder);
    // The slash keeps folder "Items" from matching "Items2/A". An empty prefix lists the asset
    // root.
    if (!prefix.empty())
        prefix += "/";
    IndexAtlases();
    // Names are byte-wise sorted, so "Item10" comes before "Item2": content numbers its files with zeros.
    std::set<std::string> names;
    // The map is sorted, so keys sharing the prefix lie side by side and the walk ends at the
    // first that differs.
    for (auto it = _atlasIndex.lower_bound(prefix); it != _atlasIndex.end(); ++it) {
        if (it->first.compare(0, prefix.size(), prefix) != 0)
            break;
        // Another slash after the prefix means a subfolder: for "Items/", "Items/A" is kept and
        // "Items/Old/B" is passed over.
        if (it->first.find('/', prefix.size()) == std::string::npos)
            names.insert(it->first);
    }
    // Loose PNGs beside the atlases (desktop folders; an APK lists only atlases).
    std::error_code ec;
    std::filesystem::path dir = std::filesystem::path(_assetRoot.empty() ? "." : _assetRoot) / prefix;
    if (!HasParentSegment(prefix) && std::filesystem::is_directory(dir, ec)) {
        for (const auto& entry : std::filesystem::directory_iterator(dir, ec)) {
            if (!entry.is_regular_file(ec) || entry.path().extension() != ".png")
                continue;
            // The extension is dropped to match the form of atlas keys. A name found in both
            // places then merges in the set, and LoadSprite takes the atlas version.
            names.insert(prefix + entry.path().stem().string());
        }
    }
    std::vector<SpritePtr> out;
    out.reserve(names.size());
    for (const auto& n : names) {
        // Sprites that fail to load are left out, so the result holds no null but may be shorter
        // than the list of names.
        if (SpritePtr s = LoadSprite(n))
            out.push_back(std::move(s));
    }
    if (out.empty())
        LOG_WARN(kTag, "no sprites in folder '%s'", std::string(folder).c_str());
    return out;
}

void Resources::UnloadUnused() {
    // Pages drawn in this frame or the last keep their textures, as do those with users. A
    // released page stays registered and can be decoded again.
    _textures->ReleaseUnclaimed();
    for (auto it = _sprites.begin(); it != _sprites.end();) {
        // A count of 1 means the cache holds the last reference. Sprites still held elsewhere
        // stay, so a later LoadSprite returns the same object.
        if (it->second.use_count() == 1) {
            it = _sprites.erase(it);
        } else {
            ++it;
        }
    }
}

}  // namespace engine
