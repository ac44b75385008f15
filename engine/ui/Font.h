// Fonts and scripts for text. The game shows Latin (with Vietnamese),
// Cyrillic, Simplified Chinese and Devanagari; no single font covers them,
// so text is cut into runs of one script, each drawn with the face made for
// it and shaped by HarfBuzz (through SDL_ttf) with that script's rules:
// conjuncts and vowel-sign reordering in Devanagari, stacked marks in
// Vietnamese. Spaces, digits and punctuation join the run they sit in;
// combining marks always stay with their base; a character the preferred
// face lacks falls back to the first face that has it.
//
// FontLibrary opens one TTF_Font per font file, from the asset folder through
// SDL_RWops, and sets it to the size asked for on each use: a FreeType face
// and its HarfBuzz font (with copies of the shaping tables) cost hundreds of
// KiB each, and a screen shows a dozen sizes. Text is laid out and drawn on
// the main thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <SDL2/SDL_ttf.h>

namespace engine {

enum class Script : uint8_t { Common, Inherited, Latin, Greek, Cyrillic, Devanagari, Cjk };
enum class FontFace : uint8_t { Sans, Devanagari, Cjk };

// The Unicode script a code point belongs to, coarsened to what picks a font.
Script ScriptOf(char32_t c);
// Combining marks and dependent vowel signs: never the start of a cluster.
bool IsMark(char32_t c);
// The face a script is drawn with.
FontFace PreferredFace(Script script);
// ISO 15924 tag HarfBuzz shapes the script with ("Latn", "Deva", ...).
const char* ScriptTag(Script script);

// Next code point of UTF-8 text at `offset`, which moves past it. Malformed
// or truncated sequences read as U+FFFD and advance one byte.
char32_t DecodeUtf8(std::string_view text, size_t& offset);

using FontPtr = std::shared_ptr<TTF_Font>;

class FontLibrary {
public:
    // The process-wide cache (SDL_ttf itself is process-wide).
    static FontLibrary& Shared();

    FontLibrary();
    ~FontLibrary();
    FontLibrary(const FontLibrary&) = delete;
    FontLibrary& operator=(const FontLibrary&) = delete;

    // The face at an em size of `pixelSize` device pixels; nullptr when its file
    // is missing or broken (logged once per file). Fonts are read from
    // RunContext::Current().resources's asset folder. Every size of a file is
    // the same font: it stays at `pixelSize` only until the next Get of that
    // face and weight at another size, so ask again before each use.
    FontPtr Get(FontFace face, bool bold, int pixelSize);
    // Asset path of a face ("fonts/NotoSans-Regular.ttf") and its index in a collection.
    static const char* File(FontFace face, bool bold);
    static int FaceIndex(FontFace face);

    size_t OpenCount() const { return _entries.size(); }
    // Closes every font nothing else holds.
    void Clear();

private:
    struct Entry {
        std::string root;
        FontFace face;
        bool bold;
        int pixelSize;
        FontPtr font;
    };
    std::vector<Entry> _entries;
    std::vector<std::string> _failed;  // files that would not open: not retried every frame
};

// A stretch of text drawn with one face and shaped as one script.
struct TextRun {
    size_t begin = 0;  // byte offsets into the text
    size_t end = 0;
    FontFace face = FontFace::Sans;
    Script script = Script::Latin;
};

// Splits one line or paragraph into runs. `bold` and `pixelSize` choose the
// fonts whose coverage decides fallbacks.
std::vector<TextRun> SplitRuns(std::string_view text, bool bold, int pixelSize);

}  // namespace engine
