/*
 * Turns UTF-8 text into positioned lines and then into a white pixel buffer whose alpha is the
 * glyph coverage. LayoutText cuts the text into paragraphs, splits each into font runs, lets
 * BreakLines pick code point ranges, and measures those ranges into lines with pixel offsets.
 * RenderText takes that result and draws the runs at the stored positions. The runs hold byte
 * offsets rather than characters, so RenderText must be given the same string that was laid out.
 * Measuring and drawing both set the run's script on the font first, which keeps the stored widths
 * in step with the drawn glyphs.
 */
#include "engine/ui/TextLayout.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "engine/core/Log.h"

namespace engine {
namespace {

constexpr const char* kTag = "Text";
constexpr char32_t kVirama = 0x094D;

bool IsSpace(char32_t c) {
    return c == ' ' || c == '\t' || c == 0x3000;
}

// Characters a line may not start with (closing punctuation, small kana, prolonged sound mark).
bool NoLineStart(char32_t c) {
    static constexpr std::u32string_view kChars =
        U"!),.:;?]}%"
        U"\u3001\u3002\uFF0C\uFF0E\uFF1A\uFF1B\uFF1F\uFF01\uFF09\u300D\u300F\u3011\u3015\u3009\u300B"
        U"\u3017\u3019\u301B\uFF5D\uFF3D\uFF60\u2019\u201D\u301F\u30FB\u30FC\u309D\u309E\u30FD\u30FE\u3005"
        U"\u3041\u3043\u3045\u3047\u3049\u3063\u3083\u3085\u3087\u308E\u30A1\u30A3\u30A5\u30A7\u30A9\u30C3"
        U"\u30E3\u30E5\u30E7\u30EE\u30F5\u30F6\u203C\u2047\u2048\u2049\u2026\u2025\uFF5E\u0964\u0965";
    return kChars.find(c) != std::u32string_view::npos;
}

// Characters a line may not end with (opening punctuation).
bool NoLineEnd(char32_t c) {
    static constexpr std::u32string_view kChars =
        U"([{"
        U"\uFF08\u300C\u300E\u3010\u3014\u3008\u300A\u3016\u3018\u301A\uFF5B\uFF3B\uFF5F\u2018\u201C\u301D";
    return kChars.find(c) != std::u32string_view::npos;
}

// May a cluster start at cps[i]?
bool IsClusterStart(const std::vector<char32_t>& cps, size_t i) {
    // Both ends of the text count as boundaries, so callers may pass i == cps.size().
    if (i == 0 || i >= cps.size())
        return true;
    char32_t c = cps[i], prev = cps[i - 1];
    // A virama (0x094D) joins the consonant after it, and the zero width joiner (0x200D) holds
    // both its neighbours, so splitting there would change the shapes drawn. The non-joiner
    // (0x200C) stays with the character before it.
    return !IsMark(c) && prev != kVirama && prev != 0x200D && c != 0x200D && c != 0x200C;
}

// May a line break before cps[i]?
bool CanBreakBefore(const std::vector<char32_t>& cps, size_t i) {
    // The start and end of the paragraph are not reported as breaks; BreakLines handles the end
    // itself.
    if (i == 0 || i >= cps.size() || !IsClusterStart(cps, i))
        return false;
    char32_t c = cps[i], prev = cps[i - 1];
    // The break falls after the last of several spaces, so they stay on the line they end, where
    // TrimmedEnd drops them from the width. In "ab  cd" the only break is before index 4.
    if (IsSpace(prev) && !IsSpace(c))
        return true;
    if (prev == 0x200B)
        return true;
    // Comes after the test for a preceding space and before the CJK rule, so that neither a space
    // nor a no-break space (0xA0) next to a CJK character opens a break.
    if (IsSpace(c) || c == 0xA0 || prev == 0xA0)
        return false;
    if ((ScriptOf(prev) == Script::Cjk || ScriptOf(c) == Script::Cjk) && !NoLineStart(c) &&
        !NoLineEnd(prev)) {
        return true;
    }
    // A hyphen allows a break only inside a word: "well-known" may split after it, while "-5" and
    // "--x" stay whole.
    if (prev == '-' && i >= 2 && !IsSpace(cps[i - 2]) && cps[i - 2] != '-' && !NoLineStart(c))
        return true;
    return false;
}

// The fonts of one layout. A font file serves every size, so each use asks the library again, which
// puts it back to this layout's size if anything in between used another.
struct Fonts {
    // Indexed by the numeric value of FontFace, so a face's value must stay below 3.
    FontPtr faces[3];
    bool bold;
    int pixelSize;
    TTF_Font* Of(FontFace face) {
        int i = static_cast<int>(face);
        faces[i] = FontLibrary::Shared().Get(face, bold, pixelSize);
        return faces[i].get();
    }
};

int MeasureSlice(TTF_Font* font, Script script, std::string_view slice) {
    if (!font || slice.empty())
        return 0;
    // SDL_ttf wants a null-terminated string, which a slice of a larger text is not, hence the
    // copy.
    std::string s(slice);
    TTF_SetFontScriptName(font, ScriptTag(script));
    int w = 0, h = 0;
    // A missing font or a failed measurement counts as zero width, so layout carries on with the
    // other runs.
    if (TTF_SizeUTF8(font, s.c_str(), &w, &h) != 0)
        return 0;
    return w;
}

// The longest start of `slice` (whole code points) that reaches `maxWidth`
// pixels: the rest of a run lies beyond the raster and is not drawn. One code
// point past the edge is kept so the glyph the edge cuts is still drawn.
size_t VisiblePrefix(TTF_Font* font, Script script, std::string_view slice, int maxWidth) {
    std::vector<size_t> ends;  // end of each code point
    for (size_t i = 1; i <= slice.size(); ++i) {
        // UTF-8 continuation bytes look like 10xxxxxx, so a code point ends wherever the next byte
        // is not one of them.
        if (i == slice.size() || (static_cast<unsigned char>(slice[i]) & 0xC0) != 0x80)
            ends.push_back(i);
    }
    size_t lo = 0, hi = ends.size();  // the first `lo` code points fit; more than `hi` do not
    while (lo < hi) {
        // Rounds up so that `lo = mid` always advances; rounding down would loop forever once hi
        // is lo + 1.
        size_t mid = lo + (hi - lo + 1) / 2;
        if (MeasureSlice(font, script, slice.substr(0, ends[mid - 1])) <= maxWidth) {
            lo = mid;
        } else {
            hi = mid - 1;
        }
    }
    // ends[lo] is the end of the code point after the last one that fits. With 10 code points of
    // which 4 fit, lo is 4 and the result covers 5.
    return ends.empty() ? 0 : ends[std::min(lo, ends.size() - 1)];
}

// One paragraph being broken into lines.
struct Paragraph {
    std::string_view text;      // the whole text
    std::vector<TextRun> runs;  // absolute offsets
    std::vector<char32_t> cps;
    std::vector<size_t> offsets;  // byte offset of each code point, plus the end

    // Byte end of [a, b) without trailing spaces.
    size_t TrimmedEnd(size_t a, size_t b) const {
        while (b > a && IsSpace(cps[b - 1]))
            --b;
        return offsets[b];
    }

    // Sums the parts of the runs that overlap code points [a, b), each measured by itself just as
    // LayoutText does for the final line, so a range accepted here has the same width there.
    int Measure(Fonts& fonts, size_t a, size_t b) const {
        size_t lo = offsets[a], hi = TrimmedEnd(a, b);
        int width = 0;
        for (const TextRun& run : runs) {
            size_t s = std::max(run.begin, lo), e = std::min(run.end, hi);
            if (s < e)
                width += MeasureSlice(fonts.Of(run.face), run.script, text.substr(s, e - s));
        }
        return width;
    }
};

// Greedy line breaking of a paragraph into code point ranges.
std::vector<std::pair<size_t, size_t>> BreakLines(const Paragraph& p, Fonts& fonts, int wrapWidth,
                                                  bool& cut) {
    std::vector<std::pair<size_t, size_t>> lines;
    size_t n = p.cps.size();
    // An empty paragraph still yields the range (0, 0), which becomes a blank line with height.
    if (wrapWidth <= 0 || n == 0) {
        lines.emplace_back(0, n);
        return lines;
    }
    size_t start = 0;
    while (start < n) {
        size_t lastFit = start;
        size_t firstCandidate = n;
        // Tries each permitted break in turn and stops at the first that is too wide. With 10 px
        // characters and a wrap width of 75, "aaa bbb cc" has candidates 4, 8 and 10, measuring
        // 30, 70 and 100 without trailing spaces, so the first line is [0, 8) and the next [8,
        // 10).
        for (size_t e = start + 1; e <= n; ++e) {
            if (e < n && !CanBreakBefore(p.cps, e))
                continue;
            if (firstCandidate == n)
                firstCandidate = e;
            if (p.Measure(fonts, start, e) > wrapWidth)
                break;
            lastFit = e;
        }
        if (lastFit > start) {
            lines.emplace_back(start, lastFit);
            start = lastFit;
            continue;
        }
        // The first word alone is too wide: cut it between clusters, keeping at least one.
        cut = true;
        // From here `cut` is the end of the line and hides the flag of the same name, so the flag
        // has to be set before this. Starting at start + 1 guarantees progress even when a single
        // cluster is wider than the line; that cluster then overflows.
        size_t cut = start + 1;
        while (cut < firstCandidate && !IsClusterStart(p.cps, cut))
            ++cut;
        // Extends the piece cluster by cluster while it fits. Four 10 px letters at a wrap width
        // of 25 give [0, 2), and the rest goes back through the outer loop as a line of its own.
        for (size_t e = cut + 1; e < firstCandidate; ++e) {
            if (!IsClusterStart(p.cps, e))
                continue;
            if (p.Measure(fonts, start, e) > wrapWidth)
                break;
            cut = e;
        }
        lines.emplace_back(start, cut);
        start = cut;
    }
    return lines;
}

// The tallest ascent and the deepest descent are taken separately, so runs of 30/8 and 34/6 make a
// line of 34/8. SDL_ttf reports descent as a negative number, hence the sign change. A line
// without runs takes the Sans metrics, so blank lines keep their height.
void LineMetrics(Fonts& fonts, TextLine& line) {
    int ascent = 0, descent = 0;
    auto take = [&](TTF_Font* f) {
        if (!f)
            return;
        ascent = std::max(ascent, TTF_FontAscent(f));
        descent = std::max(descent, -TTF_FontDescent(f));
    };
    for (const TextLine::Run& run : line.runs)
        take(fonts.Of(run.face));
    if (line.runs.empty())
        take(fonts.Of(FontFace::Sans));
    line.ascent = ascent;
    line.descent = descent;
}

}  // namespace

TextLayout LayoutText(std::string_view text, const TextStyle& style) {
    TextLayout layout;
    layout.pixelSize = std::clamp(style.pixelSize, 1, 1000);
    // Past this point the text yields at least one line, which the later `layout.lines.back()`
    // depends on.
    if (text.empty())
        return layout;
    Fonts fonts{{}, style.bold, layout.pixelSize};

    size_t paragraphStart = 0;
    // `<=` lets a text ending in '\n' produce a final blank line: for "a\n" the second pass starts
    // at 2, equal to the size.
    while (paragraphStart <= text.size()) {
        size_t newline = text.find('\n', paragraphStart);
        size_t paragraphEnd = newline == std::string_view::npos ? text.size() : newline;
        size_t contentEnd = paragraphEnd;
        // Drops the '\r' of a Windows line ending so that it is neither measured nor drawn.
        if (contentEnd > paragraphStart && text[contentEnd - 1] == '\r')
            --contentEnd;

        Paragraph p;
        p.text = text;
        std::string_view body = text.substr(paragraphStart, contentEnd - paragraphStart);
        p.runs = SplitRuns(body, style.bold, layout.pixelSize);
        // SplitRuns saw only this paragraph, so its offsets are shifted to index the whole text,
        // as the stored runs require.
        for (TextRun& r : p.runs) {
            r.begin += paragraphStart;
            r.end += paragraphStart;
        }
        // DecodeUtf8 moves `offset` forward; the loop has no other step.
        for (size_t offset = 0; offset < body.size();) {
            p.offsets.push_back(paragraphStart + offset);
            p.cps.push_back(DecodeUtf8(body, offset));
        }
        // The extra entry makes offsets[b] valid when b is the number of code points.
        p.offsets.push_back(contentEnd);

        for (auto [a, b] : BreakLines(p, fonts, style.wrapWidth, layout.cutWord)) {
            TextLine line;
            size_t lo = p.offsets[a], hi = p.TrimmedEnd(a, b);
            int x = 0;
            for (const TextRun& run : p.runs) {
                size_t s = std::max(run.begin, lo), e = std::min(run.end, hi);
                if (s >= e)
                    continue;
                int w = MeasureSlice(fonts.Of(run.face), run.script, text.substr(s, e - s));
                line.runs.push_back({s, e, run.face, run.script, x, w});
                x += w;
            }
            line.width = x;
            LineMetrics(fonts, line);
            layout.lines.push_back(std::move(line));
        }
        if (newline == std::string_view::npos)
            break;
        paragraphStart = newline + 1;
    }

    float spacing = std::max(0.0f, style.lineSpacing);
    int top = 0;
    for (size_t i = 0; i < layout.lines.size(); ++i) {
        TextLine& line = layout.lines[i];
        line.top = top;
        // Spacing scales the step to the next line, not the line itself, so the last one keeps its
        // full height. Three 40 px lines at spacing 1.5 have tops 0, 60 and 120 and a block height
        // of 160.
        top += static_cast<int>(std::lround((line.ascent + line.descent) * spacing));
        layout.width = std::max(layout.width, line.width);
    }
    const TextLine& last = layout.lines.back();
    layout.height = std::max(0, last.top + last.ascent + last.descent);
    // Needs a second pass because the block width is known only once the lines have been compared.
    // An odd leftover pixel falls on the right when centred: 51 spare pixels give x = 25.
    for (TextLine& line : layout.lines) {
        switch (style.align) {
            case HorizontalAlign::Left:
                line.x = 0;
                break;
            case HorizontalAlign::Center:
                line.x = (layout.width - line.width) / 2;
                break;
            case HorizontalAlign::Right:
                line.x = layout.width - line.width;
                break;
        }
    }
    return layout;
}

// The default wrap width of 0 keeps paragraphs whole; if the text contains '\n', the result is the
// widest paragraph.
int MeasureLine(std::string_view text, bool bold, int pixelSize) {
    TextStyle style;
    style.pixelSize = pixelSize;
    style.bold = bold;
    return LayoutText(text, style).width;
}

PixelBuffer RenderText(std::string_view text, const TextLayout& layout, const TextStyle& style) {
    PixelBuffer out;
    if (layout.width <= 0 || layout.height <= 0)
        return out;
    // Only the buffer is capped; the layout keeps its full size, and what lies past the right or
    // bottom edge is left out.
    if (layout.width > kMaxTextureSide || layout.height > kMaxTextureSide) {
        LOG_WARN(kTag, "text block %dx%d px cut to %d px", layout.width, layout.height, kMaxTextureSide);
    }
    out.width = std::min(layout.width, kMaxTextureSide);
    out.height = std::min(layout.height, kMaxTextureSide);
    // Transparent pixels stay white too, so filtering at glyph edges does not blend in a dark
    // fringe.
    out.rgba.assign(static_cast<size_t>(out.width) * out.height * 4, 255);
    for (size_t i = 3; i < out.rgba.size(); i += 4)
        out.rgba[i] = 0;

    Fonts fonts{{}, style.bold, layout.pixelSize};
    const SDL_Color white{255, 255, 255, 255};
    for (const TextLine& line : layout.lines) {
        // Lines and runs beyond the raster cost rendering and show nothing.
        if (line.top >= out.height)
            break;
        int baseline = line.top + line.ascent;
        for (const TextLine::Run& run : line.runs) {
            TTF_Font* font = fonts.Of(run.face);
            if (!font)
                continue;
            const int room = out.width - (line.x + run.x);
            // Runs are stored left to right, so the ones after this start beyond the edge as well.
            if (room <= 0)
                break;
            std::string_view visible = text.substr(run.begin, run.end - run.begin);
            if (run.width > room)
                visible = visible.substr(0, VisiblePrefix(font, run.script, visible, room));
            std::string slice(visible);
            TTF_SetFontScriptName(font, ScriptTag(run.script));
            SDL_Surface* surface = TTF_RenderUTF8_Blended(font, slice.c_str(), white);
            if (!surface)
                continue;
            // alphaAt reads alpha from the top byte of a 32-bit pixel, which is only right for
            // ARGB8888.
            if (surface->format->format != SDL_PIXELFORMAT_ARGB8888) {
                SDL_Surface* converted = SDL_ConvertSurfaceFormat(surface, SDL_PIXELFORMAT_ARGB8888, 0);
                SDL_FreeSurface(surface);
                surface = converted;
                if (!surface)
                    continue;
            }
            auto alphaAt = [&](int x, int y) {
                // `pitch` is in bytes, so the row address is computed on a byte pointer before the
                // cast to pixels.
                const auto* row = reinterpret_cast<const uint32_t*>(
                    static_cast<const uint8_t*>(surface->pixels) + static_cast<size_t>(y) * surface->pitch);
                return static_cast<int>(row[x] >> 24);
            };
            // SDL_ttf grows the surface upwards when marks rise above the ascent; then ink touches row 0.
            int rise = 0;
            // With a font height of 40 and a surface of 46, ink in row 0 gives a rise of 6, and
            // the surface is placed 6 px higher to keep its baseline. Without ink there, the extra
            // height is taken to be below.
            int extra = surface->h - TTF_FontHeight(font);
            if (extra > 0) {
                for (int x = 0; x < surface->w; ++x) {
                    if (alphaAt(x, 0) > 0) {
                        rise = extra;
                        break;
                    }
                }
            }
            int ox = line.x + run.x;
            // Lines up this font's baseline with the line's: in a line of ascent 34, a font of
            // ascent 30 starts 4 px below the top.
            int oy = baseline - TTF_FontAscent(font) - rise;
            for (int y = 0; y < surface->h; ++y) {
                int dy = oy + y;
                if (dy < 0 || dy >= out.height)
                    continue;
                for (int x = 0; x < surface->w; ++x) {
                    int dx = ox + x;
                    if (dx < 0 || dx >= out.width)
                        continue;
                    int a = alphaAt(x, y);
                    if (a == 0)
                        continue;
                    uint8_t* px = out.At(dx, dy);
                    // Adds coverage where glyphs of neighbouring runs or lines overlap, instead of
                    // overwriting it: 128 over 128 gives 191, and the sum cannot pass 255.
                    px[3] = static_cast<uint8_t>(a + px[3] * (255 - a) / 255);
                }
            }
            SDL_FreeSurface(surface);
        }
    }
    return out;
}

}  // namespace engine
