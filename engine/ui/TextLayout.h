// Line layout and rasterising of text in device pixels, below the Text
// widget. Paragraphs split at '\n'; with a wrap width, lines break after
// spaces and between CJK characters (never before closing or after opening
// punctuation, never inside a cluster), and a word longer than the line is
// cut between clusters. Each line is a list of runs (see Font.h) measured
// and drawn by SDL_ttf with blended (anti-aliased) rendering, sharing one
// baseline. The raster is white with the glyph coverage in alpha, so the
// widget tints it at draw time.
#pragma once

#include <string_view>
#include <vector>

#include "engine/render/RenderDevice.h"
#include "engine/ui/Font.h"

namespace engine {

enum class HorizontalAlign : uint8_t { Left, Center, Right };

struct TextStyle {
    int pixelSize = 32;  // em size, device pixels
    bool bold = false;
    float lineSpacing = 1.0f;                       // multiple of the line height
    int wrapWidth = 0;                              // device pixels; 0 keeps each paragraph on one line
    HorizontalAlign align = HorizontalAlign::Left;  // lines within the block
};

struct TextLine {
    struct Run {
        size_t begin = 0;  // byte offsets into the laid-out text
        size_t end = 0;
        FontFace face = FontFace::Sans;
        Script script = Script::Latin;
        int x = 0;  // from the line's left edge
        int width = 0;
    };
    std::vector<Run> runs;
    int x = 0;    // left edge within the block (alignment)
    int top = 0;  // from the block's top
    int width = 0;
    int ascent = 0;   // baseline from the line's top
    int descent = 0;  // below the baseline
};

struct TextLayout {
    std::vector<TextLine> lines;
    int width = 0;   // device pixels: widest line
    int height = 0;  // device pixels: top of the first line to the bottom of the last
    int pixelSize = 0;
    bool cutWord = false;  // a word wider than the wrap width had to be cut between clusters
};

// Lays out text in a style. Empty text gives no lines.
TextLayout LayoutText(std::string_view text, const TextStyle& style);
// Width of one line of text without wrapping (device pixels).
int MeasureLine(std::string_view text, bool bold, int pixelSize);
// The layout as white RGBA with coverage in alpha, layout.width x layout.height
// (capped at kMaxTextureSide each way). Empty when the layout is.
PixelBuffer RenderText(std::string_view text, const TextLayout& layout, const TextStyle& style);

constexpr int kMaxTextureSide = 4096;

}  // namespace engine
