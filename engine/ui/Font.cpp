/*
 * Cuts UTF-8 text into runs that one font can draw and keeps the fonts those runs need. Text is
 * decoded to code points, each is classed by script, and the script proposes a face that is then
 * checked against the real font's glyphs. The library holds one open font per asset root, face and
 * weight, and resizes that shared object on request. Files that fail to open are remembered until
 * the cache is cleared.
 */
#include "engine/ui/Font.h"

#include <algorithm>

#include "engine/core/Log.h"
#include "engine/resources/Resources.h"

namespace engine {
namespace {

constexpr const char* kTag = "Text";

bool InRange(char32_t c, char32_t lo, char32_t hi) {
    return c >= lo && c <= hi;
}

}  // namespace

Script ScriptOf(char32_t c) {
    if (c < 0x80) {
        return (InRange(c, 'A', 'Z') || InRange(c, 'a', 'z')) ? Script::Latin : Script::Common;
    }
    if (c < 0x0300) {
        // The multiplication and division signs sit among the accented letters, so they must be
        // caught before the Latin range below.
        if (c == 0xD7 || c == 0xF7)
            return Script::Common;
        if (InRange(c, 0xC0, 0x24F) || InRange(c, 0x250, 0x2AF))
            return Script::Latin;
        // The ordinal indicators are letters that lie below the accented block.
        if (c == 0xAA || c == 0xBA)
            return Script::Latin;
        return Script::Common;
    }
    if (c <= 0x036F)
        return Script::Inherited;
    if (InRange(c, 0x0370, 0x03FF) || InRange(c, 0x1F00, 0x1FFF))
        return Script::Greek;
    if (InRange(c, 0x0400, 0x052F) || InRange(c, 0x1C80, 0x1C8F) || InRange(c, 0x2DE0, 0x2DFF) ||
        InRange(c, 0xA640, 0xA69F)) {
        return Script::Cyrillic;
    }
    if (InRange(c, 0x0900, 0x097F) || InRange(c, 0xA8E0, 0xA8FF) || InRange(c, 0x1CD0, 0x1CFF)) {
        return Script::Devanagari;
    }
    // Besides combining marks and variation selectors this takes in the zero-width joiner and
    // non-joiner, which steer conjuncts and so must not be cut off from the letters around them.
    if (InRange(c, 0x1AB0, 0x1AFF) || InRange(c, 0x1DC0, 0x1DFF) || InRange(c, 0x20D0, 0x20FF) ||
        InRange(c, 0xFE00, 0xFE0F) || InRange(c, 0xFE20, 0xFE2F) || c == 0x200C || c == 0x200D ||
        InRange(c, 0xE0100, 0xE01EF)) {
        return Script::Inherited;
    }
    if (InRange(c, 0x1E00, 0x1EFF) || InRange(c, 0x2C60, 0x2C7F) || InRange(c, 0xA720, 0xA7FF) ||
        InRange(c, 0xFB00, 0xFB06)) {
        return Script::Latin;
    }
    // Kana, Hangul, CJK punctuation and full-width forms count as Cjk along with the ideographs,
    // because one face serves them.
    if (InRange(c, 0x1100, 0x11FF) || InRange(c, 0x2E80, 0x2FDF) || InRange(c, 0x3000, 0x303F) ||
        InRange(c, 0x3040, 0x30FF) || InRange(c, 0x3100, 0x31FF) || InRange(c, 0x3200, 0x4DBF) ||
        InRange(c, 0x4E00, 0x9FFF) || InRange(c, 0xAC00, 0xD7AF) || InRange(c, 0xF900, 0xFAFF) ||
        InRange(c, 0xFE30, 0xFE4F) || InRange(c, 0xFF00, 0xFFEF) || InRange(c, 0x20000, 0x3FFFF)) {
        return Script::Cjk;
    }
    return Script::Common;
}

bool IsMark(char32_t c) {
    if (ScriptOf(c) == Script::Inherited)
        return true;
    // ScriptOf gives these marks a script of their own, Devanagari or, for the two kana voicing
    // marks, Cjk, so the test above misses them.
    return InRange(c, 0x0900, 0x0903) || InRange(c, 0x093A, 0x093C) || InRange(c, 0x093E, 0x094F) ||
           InRange(c, 0x0951, 0x0957) || InRange(c, 0x0962, 0x0963) || InRange(c, 0xA8E0, 0xA8F1) ||
           InRange(c, 0x3099, 0x309A);
}

FontFace PreferredFace(Script script) {
    switch (script) {
        case Script::Devanagari:
            return FontFace::Devanagari;
        case Script::Cjk:
            return FontFace::Cjk;
        default:
            return FontFace::Sans;
    }
}

const char* ScriptTag(Script script) {
    switch (script) {
        case Script::Greek:
            return "Grek";
        case Script::Cyrillic:
            return "Cyrl";
        case Script::Devanagari:
            return "Deva";
        // Kana and Hangul are shaped under this tag too, since ScriptOf does not tell them apart
        // from ideographs.
        case Script::Cjk:
            return "Hani";
        default:
            return "Latn";
    }
}

// The lead byte gives the length and the first bits, and each continuation byte adds six more: E2
// 82 AC starts as 0x2, becomes 0x82, then 0x20AC. At the end of the text it returns 0 and leaves
// offset alone; a NUL in the text also reads as 0, so loops must test the offset.
char32_t DecodeUtf8(std::string_view text, size_t& offset) {
    const auto* p = reinterpret_cast<const unsigned char*>(text.data());
    size_t n = text.size();
    if (offset >= n)
        return 0;
    unsigned char b0 = p[offset];
    if (b0 < 0x80) {
        ++offset;
        return b0;
    }
    int length = 0;
    char32_t c = 0;
    // Smallest code point that needs this length. C0 80 would decode to 0, which is below 0x80, so
    // the overlong form is rejected.
    char32_t minimum = 0;
    if ((b0 & 0xE0) == 0xC0) {
        length = 2;
        c = b0 & 0x1F;
        minimum = 0x80;
    } else if ((b0 & 0xF0) == 0xE0) {
        length = 3;
        c = b0 & 0x0F;
        minimum = 0x800;
    } else if ((b0 & 0xF8) == 0xF0) {
        length = 4;
        c = b0 & 0x07;
        minimum = 0x10000;
    } else {
        ++offset;
        return 0xFFFD;
    }
    if (offset + length > n) {
        ++offset;
        return 0xFFFD;
    }
    for (int i = 1; i < length; ++i) {
        unsigned char b = p[offset + i];
        if ((b & 0xC0) != 0x80) {
            // Stepping over the lead byte alone keeps a valid character that follows: E2 41 42
            // reads as U+FFFD, then A, then B.
            ++offset;
            return 0xFFFD;
        }
        c = (c << 6) | (b & 0x3F);
    }
    if (c < minimum || c > 0x10FFFF || InRange(c, 0xD800, 0xDFFF)) {
        ++offset;
        return 0xFFFD;
    }
    offset += length;
    return c;
}

FontLibrary& FontLibrary::Shared() {
    static FontLibrary library;
    return library;
}

FontLibrary::FontLibrary() {
    if (!TTF_WasInit() && TTF_Init() != 0)
        LOG_ERROR(kTag, "TTF_Init failed: %s", TTF_GetError());
}

FontLibrary::~FontLibrary() {
    // The cached fonts must be released while SDL_ttf still runs, because their deleter closes
    // nothing after it has quit.
    _entries.clear();
    // Fonts still held elsewhere would outlive the library; only quit when none can.
    if (TTF_WasInit())
        TTF_Quit();
}

const char* FontLibrary::File(FontFace face, bool bold) {
    switch (face) {
        case FontFace::Devanagari:
            return bold ? "fonts/NotoSansDevanagari-Bold.ttf" : "fonts/NotoSansDevanagari-Regular.ttf";
        case FontFace::Cjk:
            return bold ? "fonts/NotoSansCJK-Bold.ttc" : "fonts/NotoSansCJK-Regular.ttc";
        case FontFace::Sans:
        default:
            return bold ? "fonts/NotoSans-Bold.ttf" : "fonts/NotoSans-Regular.ttf";
    }
}

int FontLibrary::FaceIndex(FontFace face) {
    // The CJK collection holds JP, KR, SC, TC, HK; the game's Chinese is Simplified.
    return face == FontFace::Cjk ? 2 : 0;
}

// Looks the font up by root, face and weight; size is not part of the key. A hit at another size
// resizes the one shared font, which every holder of the pointer sees.
FontPtr FontLibrary::Get(FontFace face, bool bold, int pixelSize) {
    pixelSize = std::clamp(pixelSize, 1, 1000);
    Resources* resources = RunContext::Current().resources;
    static const std::string kNoRoot;
    const std::string& root = resources ? resources->AssetRoot() : kNoRoot;
    for (Entry& e : _entries) {
        if (e.face != face || e.bold != bold || e.root != root)
            continue;
        if (e.pixelSize != pixelSize) {
            // Also drops the glyphs cached at the old size and tells HarfBuzz the scale moved.
            if (TTF_SetFontSize(e.font.get(), pixelSize) != 0) {
                LOG_ERROR(kTag, "cannot set font '%s' to %d px: %s", File(face, bold), pixelSize,
                          TTF_GetError());
                // The entry keeps its old size, so the next request for this size tries again.
                return nullptr;
            }
            e.pixelSize = pixelSize;
        }
        return e.font;
    }
    std::string path = root.empty() ? File(face, bold) : root + "/" + File(face, bold);
    // The path includes the root and the weight, so a missing bold file does not block the regular
    // one.
    if (std::find(_failed.begin(), _failed.end(), path) != _failed.end())
        return nullptr;
    if (!TTF_WasInit() && TTF_Init() != 0) {
        LOG_ERROR(kTag, "TTF_Init failed: %s", TTF_GetError());
        return nullptr;
    }
    SDL_RWops* rw = SDL_RWFromFile(path.c_str(), "rb");
    // The argument 1 hands the stream to SDL_ttf, which closes it even when opening fails, so no
    // path here closes it.
    TTF_Font* raw = rw ? TTF_OpenFontIndexRW(rw, 1, pixelSize, FaceIndex(face)) : nullptr;
    if (!raw) {
        LOG_ERROR(kTag, "cannot open font '%s': %s", path.c_str(), rw ? TTF_GetError() : SDL_GetError());
        _failed.push_back(path);
        return nullptr;
    }
    TTF_SetFontHinting(raw, TTF_HINTING_LIGHT);
    TTF_SetFontKerning(raw, 1);
    TTF_SetFontDirection(raw, TTF_DIRECTION_LTR);
    FontPtr font(raw, [](TTF_Font* f) {
        if (TTF_WasInit())
            TTF_CloseFont(f);
    });
    _entries.push_back({root, face, bold, pixelSize, font});
    return font;
}

void FontLibrary::Clear() {
    // A count of one means the entry is the last owner. Fonts held elsewhere stay cached, so a
    // later Get finds them instead of opening the file twice.
    std::erase_if(_entries, [](const Entry& e) { return e.font.use_count() == 1; });
    // Forgetting the failures lets files that were missing be tried again.
    _failed.clear();
}

// Decodes the text, settles neutral characters, picks a face for each code point, then merges
// neighbours. "Hi 你好" gives bytes 0 to 3 in Sans, the space included, and 3 to 9 in Cjk.
std::vector<TextRun> SplitRuns(std::string_view text, bool bold, int pixelSize) {
    struct Cp {
        size_t begin;
        char32_t c;
        Script script;
        FontFace face;
    };
    std::vector<Cp> cps;
    for (size_t offset = 0; offset < text.size();) {
        size_t begin = offset;
        char32_t c = DecodeUtf8(text, offset);
        cps.push_back({begin, c, ScriptOf(c), FontFace::Sans});
    }
    if (cps.empty())
        return {};

    // Neutral characters take the script of the run they sit in; leading ones the first real script.
    Script first = Script::Latin;
    // Text with no real script at all, such as "12:30", stays Latin.
    for (const Cp& cp : cps) {
        if (cp.script != Script::Common && cp.script != Script::Inherited) {
            first = cp.script;
            break;
        }
    }
    Script current = first;
    for (Cp& cp : cps) {
        if (cp.script == Script::Common || cp.script == Script::Inherited) {
            cp.script = current;
        } else {
            current = cp.script;
        }
    }

    FontLibrary& library = FontLibrary::Shared();
    // Coverage does not depend on the size, so a font once asked for stays good here whatever size it is.
    FontPtr fonts[3];
    auto fontOf = [&](FontFace face) -> TTF_Font* {
        // The enum value is the index, so a new face needs a larger fonts array.
        int i = static_cast<int>(face);
        if (!fonts[i])
            fonts[i] = library.Get(face, bold, pixelSize);
        return fonts[i].get();
    };
    for (size_t i = 0; i < cps.size(); ++i) {
        Cp& cp = cps[i];
        char32_t c = cp.c;
        // The script is asked for again because the pass above has overwritten it with that of the
        // surrounding run. A mark at the very start has no base and is placed like any other
        // character.
        if (i > 0 && ScriptOf(c) == Script::Inherited) {
            // A mark stays in its base's cluster, whatever font that is.
            cp.face = cps[i - 1].face;
            cp.script = cps[i - 1].script;
            continue;
        }
        cp.face = PreferredFace(cp.script);
        // Blank and control characters keep the preferred face without a glyph check; a font
        // lacking one of them would otherwise split the run.
        if (c < 0x20 || c == 0x20 || c == 0xA0 || c == 0x200B)
            continue;
        TTF_Font* preferred = fontOf(cp.face);
        if (preferred && TTF_GlyphIsProvided32(preferred, c))
            continue;
        // The script changes together with the face so that shaping suits the font that draws the
        // glyph. If no face has it, the preferred one stays.
        for (FontFace face : {FontFace::Sans, FontFace::Cjk, FontFace::Devanagari}) {
            TTF_Font* f = fontOf(face);
            if (face != cp.face && f && TTF_GlyphIsProvided32(f, c)) {
                cp.face = face;
                if (face == FontFace::Cjk)
                    cp.script = Script::Cjk;
                if (face == FontFace::Devanagari)
                    cp.script = Script::Devanagari;
                // Greek and Cyrillic already prefer Sans, so only Devanagari or Cjk text gets
                // here, and its tag would not suit this face.
                if (face == FontFace::Sans && PreferredFace(cp.script) != FontFace::Sans)
                    cp.script = Script::Latin;
                break;
            }
        }
    }

    std::vector<TextRun> runs;
    for (size_t i = 0; i < cps.size(); ++i) {
        const Cp& cp = cps[i];
        // Ending each piece where the next begins leaves no gaps, so malformed bytes belong to a
        // run as well.
        size_t end = i + 1 < cps.size() ? cps[i + 1].begin : text.size();
        // Latin and Cyrillic share a face but not a shaping tag, so both fields must match before
        // a run grows.
        if (!runs.empty() && runs.back().face == cp.face && runs.back().script == cp.script) {
            runs.back().end = end;
        } else {
            runs.push_back({cp.begin, end, cp.face, cp.script});
        }
    }
    return runs;
}

}  // namespace engine
