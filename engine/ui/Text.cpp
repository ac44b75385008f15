/*
 * Lays out a string, rasterizes it at device resolution and draws the result as one textured
 * rectangle. Draw calls Rebuild, which gathers what shapes the raster into a key and returns early
 * while that key is unchanged. On a change, FitLayout picks the size and line breaks, shadow and
 * outline are merged with the glyphs into one raster, and the result goes to a shared label page
 * or, failing that, a texture of its own. The measuring methods run the same layout without
 * touching the cached raster, at the scale of the last Draw where they are not given one.
 */
#include "engine/ui/Text.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <limits>
#include <vector>

#include "engine/app/App.h"
#include "engine/render/DrawContext.h"
#include "engine/resources/PrefabJson.h"

namespace engine {
namespace {

// Squared distance transform of one row or column (Felzenszwalb and Huttenlocher).
void DistanceTransform1D(const float* f, int n, float* d, int* v, float* z) {
    // Each sample is a parabola f[i] + (q - i)^2, and the result is their lower envelope. v lists
    // the samples on the envelope and z[k] is where the k-th takes over, so z needs n + 1 entries.
    // For f = {0, far, far, 0} the envelope keeps samples 0 and 3, which meet at 9 / 6 = 1.5, and
    // d becomes {0, 1, 1, 0}.
    int k = 0;
    v[0] = 0;
    z[0] = -std::numeric_limits<float>::infinity();
    z[1] = std::numeric_limits<float>::infinity();
    for (int q = 1; q < n; ++q) {
        float s = ((f[q] + static_cast<float>(q) * q) - (f[v[k]] + static_cast<float>(v[k]) * v[k])) /
                  (2.0f * (q - v[k]));
        // A crossing at or before the start of the last parabola means that one is hidden
        // completely, so it is dropped and the crossing is taken with the one before it.
        while (k > 0 && s <= z[k]) {
            --k;
            s = ((f[q] + static_cast<float>(q) * q) - (f[v[k]] + static_cast<float>(v[k]) * v[k])) /
                (2.0f * (q - v[k]));
        }
        ++k;
        v[k] = q;
        z[k] = s;
        z[k + 1] = std::numeric_limits<float>::infinity();
    }
    k = 0;
    for (int q = 0; q < n; ++q) {
        // The infinity after the last boundary ends this walk, and k never moves back because q
        // only grows.
        while (z[k + 1] < q)
            ++k;
        float dq = static_cast<float>(q - v[k]);
        d[q] = dq * dq + f[v[k]];
    }
}

// Coverage grown by `radius` pixels with a soft edge: the outline's alpha.
PixelBuffer Dilate(const PixelBuffer& coverage, float radius) {
    const int w = coverage.width, h = coverage.height;
    // Large but finite: the transform subtracts two samples, and infinity minus infinity would
    // give NaN.
    constexpr float kFar = 1e20f;
    std::vector<float> grid(static_cast<size_t>(w) * h);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x)
            grid[static_cast<size_t>(y) * w + x] = coverage.At(x, y)[3] >= 128 ? 0.0f : kFar;
    }
    int n = std::max(w, h);
    std::vector<float> f(n), d(n), z(n + 1);
    std::vector<int> v(n);
    for (int x = 0; x < w; ++x) {
        for (int y = 0; y < h; ++y)
            f[y] = grid[static_cast<size_t>(y) * w + x];
        DistanceTransform1D(f.data(), h, d.data(), v.data(), z.data());
        for (int y = 0; y < h; ++y)
            grid[static_cast<size_t>(y) * w + x] = d[y];
    }
    // The second pass runs over the squared column distances, which turns them into squared
    // distances in the plane. It writes to d first because the transform still reads row while
    // producing output.
    for (int y = 0; y < h; ++y) {
        float* row = &grid[static_cast<size_t>(y) * w];
        DistanceTransform1D(row, w, d.data(), v.data(), z.data());
        std::copy(d.begin(), d.begin() + w, row);
    }
    PixelBuffer out = coverage;
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            float dist = std::sqrt(grid[static_cast<size_t>(y) * w + x]);
            // With radius 2, a pixel at distance 1 is opaque, one at distance 2 gets 0.5 and alpha
            // 128, and one at 2.5 or more gets nothing.
            float edge = std::clamp(radius + 0.5f - dist, 0.0f, 1.0f);
            uint8_t* px = out.At(x, y);
            // The larger value wins, so the glyphs' own alpha is never lowered.
            px[3] = std::max(px[3], static_cast<uint8_t>(edge * 255.0f + 0.5f));
        }
    }
    return out;
}

// The raster moved into a larger transparent one, `pad` pixels on every side.
PixelBuffer Pad(const PixelBuffer& in, int pad) {
    PixelBuffer out;
    out.width = in.width + 2 * pad;
    out.height = in.height + 2 * pad;
    // The border is transparent white, so pixels whose alpha Dilate raises later are white and not
    // black.
    out.rgba.assign(static_cast<size_t>(out.width) * out.height * 4, 255);
    for (size_t i = 3; i < out.rgba.size(); i += 4)
        out.rgba[i] = 0;
    for (int y = 0; y < in.height; ++y) {
        std::copy(in.At(0, y), in.At(0, y) + static_cast<size_t>(in.width) * 4, out.At(pad, y + pad));
    }
    return out;
}

// A short, stable texture name for draw streams.
std::string DebugName(const std::string& text) {
    size_t cut = std::min<size_t>(text.size(), 24);
    // Steps back over UTF-8 continuation bytes so the cut does not split a character. If a
    // two-byte character starts at byte 23, the name ends before it.
    while (cut > 0 && cut < text.size() && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80)
        --cut;
    std::string name = "text:" + text.substr(0, cut);
    for (char& c : name) {
        if (c == '\n' || c == '\r' || c == '\t')
            c = ' ';
    }
    return name;
}

// Negative lengths become 0, which is why Rebuild rounds the signed shadow offsets itself.
int ToPixels(float canvas, float pixelsPerUnit) {
    return std::max(0, static_cast<int>(std::lround(canvas * pixelsPerUnit)));
}

// Used for the cache key: colours that agree in 8 bits a channel count as equal and cause no new
// raster. The widening comes before the shift, as a byte promoted to int could overflow at 24
// bits.
uint32_t Rgba8(const Color& c) {
    return (uint32_t{c.R8()} << 24) | (uint32_t{c.G8()} << 16) | (uint32_t{c.B8()} << 8) | c.A8();
}

// One layer of a composed label: a coverage raster in a colour, at an offset in the result.
struct Layer {
    const PixelBuffer* coverage;
    Color color;
    bool tintByRaster;  // the fill keeps the raster's own colour (white for plain glyphs) under its tint
    int x, y;
};

// The layers stacked bottom to top with the "over" operator on straight alpha, as drawing them one
// after the other would blend them, so one draw of the result looks the same as the three did.
PixelBuffer Compose(int width, int height, const std::vector<Layer>& layers) {
    PixelBuffer out;
    out.width = width;
    out.height = height;
    out.rgba.assign(static_cast<size_t>(width) * height * 4, 0);
    for (const Layer& layer : layers) {
        const PixelBuffer& src = *layer.coverage;
        for (int sy = 0; sy < src.height; ++sy) {
            const int y = sy + layer.y;
            if (y < 0 || y >= height)
                continue;
            for (int sx = 0; sx < src.width; ++sx) {
                const int x = sx + layer.x;
                const uint8_t* s = src.At(sx, sy);
                if (x < 0 || x >= width || s[3] == 0)
                    continue;
                float r = layer.color.r, g = layer.color.g, b = layer.color.b;
                if (layer.tintByRaster) {
                    r *= s[0] / 255.0f;
                    g *= s[1] / 255.0f;
                    b *= s[2] / 255.0f;
                }
                const float sa = layer.color.a * (s[3] / 255.0f);
                uint8_t* d = out.At(x, y);
                const float da = d[3] / 255.0f;
                const float oa = sa + da * (1.0f - sa);
                // A fully transparent layer over an empty pixel would otherwise divide by zero
                // below.
                if (oa <= 0.0f)
                    continue;
                auto mix = [&](float sc, uint8_t dc) {
                    // Straight alpha has to be divided out again after blending. White at 0.5 over
                    // black at 0.5 gives oa = 0.75 and a channel of 0.5 / 0.75, about 0.67, not
                    // 0.5.
                    float v = (sc * sa + (dc / 255.0f) * da * (1.0f - sa)) / oa;
                    return static_cast<uint8_t>(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f);
                };
                d[0] = mix(r, d[0]);
                d[1] = mix(g, d[1]);
                d[2] = mix(b, d[2]);
                d[3] = static_cast<uint8_t>(std::clamp(oa, 0.0f, 1.0f) * 255.0f + 0.5f);
            }
        }
    }
    return out;
}

}  // namespace

Text::Text(std::string name) : Node(std::move(name)) {}

Text::~Text() = default;

void Text::SetBestFitRange(int minSize, int maxSize) {
    // The arguments may come in either order. The minimum is settled first because it is the lower
    // bound for the maximum: (0, -5) becomes 1..1.
    _minSize = std::clamp(std::min(minSize, maxSize), 1, kMaxFontSize);
    _maxSize = std::clamp(std::max(minSize, maxSize), _minSize, kMaxFontSize);
}

HorizontalAlign Text::HAlign() const {
    // Alignments are numbered row by row from the upper left, so the remainder is the column and
    // the quotient, used in Draw, is the row: 5 is column 2, row 1, the middle right.
    switch (static_cast<int>(_alignment) % 3) {
        case 0:
            return HorizontalAlign::Left;
        case 1:
            return HorizontalAlign::Center;
        default:
            return HorizontalAlign::Right;
    }
}

float Text::MeasureScale() const {
    // The scale last drawn at comes first, so measurements agree with what is on screen; the app's
    // scale serves until the first Draw, and 1 when there is none.
    if (_lastPixelsPerUnit > 0)
        return _lastPixelsPerUnit;
    if (App* app = RunContext::Current().app; app && app->PixelsPerUnit() > 0)
        return app->PixelsPerUnit();
    return 1.0f;
}

TextStyle Text::StyleFor(int size, float pixelsPerUnit, int wrapPx) const {
    TextStyle style;
    style.pixelSize = std::max(1, ToPixels(static_cast<float>(size), pixelsPerUnit));
    style.bold = _bold;
    style.lineSpacing = _lineSpacing;
    style.wrapWidth = wrapPx;
    style.align = HAlign();
    return style;
}

TextLayout Text::FitLayout(float pixelsPerUnit, int widthPx, int heightPx, int& chosenSize) const {
    // A wrap width of 0 means no wrapping, so a box without width must still pass 1.
    int wrapPx = _wrap ? std::max(1, widthPx) : 0;
    if (!_bestFit) {
        chosenSize = _fontSize;
        return LayoutText(_text, StyleFor(_fontSize, pixelsPerUnit, wrapPx));
    }
    // The largest size that fits; sizes are few, and layout only runs when something changed.
    int lo = _minSize, hi = _maxSize;
    chosenSize = _minSize;
    TextLayout best;
    bool found = false;
    // Binary search, which relies on every size below a fitting one fitting too. A range of 10..40
    // has 31 sizes and needs at most five layouts. The best layout is kept as it is found, so it
    // is not computed again.
    while (lo <= hi) {
        int mid = lo + (hi - lo) / 2;
        TextLayout layout = LayoutText(_text, StyleFor(mid, pixelsPerUnit, wrapPx));
        // A word cut in two does not fit: a smaller size that keeps words whole wins.
        bool fits = layout.height <= heightPx && layout.width <= widthPx && !layout.cutWord;
        if (fits) {
            chosenSize = mid;
            best = std::move(layout);
            found = true;
            lo = mid + 1;
        } else {
            hi = mid - 1;
        }
    }
    // Nothing fits, so the smallest size is used and the text may exceed its box.
    if (!found)
        best = LayoutText(_text, StyleFor(_minSize, pixelsPerUnit, wrapPx));
    return best;
}

void Text::Rebuild(RenderDevice& device, float pixelsPerUnit) {
    engine::Rect rect = LocalRect();
    Key key;
    key.text = _text;
    // Values that cannot affect the raster go in as 0, so changing them costs nothing: the font
    // size under best fit, or the box width of a label that neither wraps nor fits.
    key.fontSize = _bestFit ? 0 : _fontSize;
    key.minSize = _bestFit ? _minSize : 0;
    key.maxSize = _bestFit ? _maxSize : 0;
    key.bold = _bold;
    key.wrap = _wrap;
    key.bestFit = _bestFit;
    key.lineSpacing = _lineSpacing;
    key.align = static_cast<int>(HAlign());
    key.widthPx = (_wrap || _bestFit) ? ToPixels(rect.w, pixelsPerUnit) : 0;
    key.heightPx = _bestFit ? ToPixels(rect.h, pixelsPerUnit) : 0;
    key.pixelsPerUnit = pixelsPerUnit;
    key.outlinePx = _outlineWidth > 0 ? std::max(1, ToPixels(_outlineWidth, pixelsPerUnit)) : 0;
    const bool shadow = _shadowColor.a > 0;
    const bool composed = shadow || key.outlinePx > 0;
    // A plain label is tinted when drawn and needs no colours in its key. A composed one has them
    // baked in, except the node's alpha, so fading it does not rebuild the raster.
    if (composed) {
        key.fill = Rgba8(Color{color.r, color.g, color.b, 1.0f});
        key.outline = key.outlinePx > 0 ? Rgba8(_outlineColor) : 0;
        key.shadow = shadow ? Rgba8(_shadowColor) : 0;
        key.shadowDx = shadow ? static_cast<int>(std::lround(_shadowOffset.x * pixelsPerUnit)) : 0;
        // Negated because raster rows run downwards while canvas y grows upwards: an offset of -3
        // at 1.5 pixels a unit becomes 5 rows down.
        key.shadowDy = shadow ? static_cast<int>(std::lround(-_shadowOffset.y * pixelsPerUnit)) : 0;
    }
    key.device = &device.Backing();
    if (_built && key == _key)
        return;
    // Must be read before _key is overwritten; a texture can be updated in place only on the
    // device it was made for.
    bool sameDevice = _built && _key.device == key.device;
    _key = key;
    _built = true;

    int chosen = _fontSize;
    _layout = FitLayout(pixelsPerUnit, key.widthPx, key.heightPx, chosen);
    _renderedSize = chosen;
    ++_renderCount;
    PixelBuffer pixels = RenderText(_text, _layout, StyleFor(chosen, pixelsPerUnit, 0));
    // Draw finds no texture and stops. The key is already stored, so an unchanged label is not
    // rasterized again each frame.
    if (pixels.Empty()) {
        _slot = {};
        _texture.reset();
        return;
    }
    _outlinePx = key.outlinePx;
    _composed = composed;
    PixelBuffer outline;
    if (_outlinePx > 0) {
        // The outline's alpha ends half a pixel beyond its radius, so one extra pixel gives it
        // room on each side.
        pixels = Pad(pixels, _outlinePx + 1);
        outline = Dilate(pixels, static_cast<float>(_outlinePx));
    }
    // Taken before the shadow enlarges the raster, since Draw aligns by this block and a shadow
    // must not shift the text.
    _blockW = pixels.width;
    _blockH = pixels.height;
    _blockX = _blockY = 0;
    if (composed) {
        // The shadow falls where the silhouette (outline and fill) would, moved by its offset; the
        // texture grows on the side it falls to.
        const PixelBuffer& silhouette = _outlinePx > 0 ? outline : pixels;
        // A shadow going left or up pushes the block the other way. With shadowDx = -3 the block
        // starts at 3 and the shadow at 0; with 4 the block stays at 0 and the shadow starts at 4.
        _blockX = std::max(0, -key.shadowDx);
        _blockY = std::max(0, -key.shadowDy);
        std::vector<Layer> layers;
        if (shadow)
            layers.push_back(
                {&silhouette, _shadowColor, false, _blockX + key.shadowDx, _blockY + key.shadowDy});
        if (_outlinePx > 0)
            layers.push_back({&outline, _outlineColor, false, _blockX, _blockY});
        layers.push_back({&pixels, Color{color.r, color.g, color.b, 1.0f}, true, _blockX, _blockY});
        pixels =
            Compose(pixels.width + std::abs(key.shadowDx), pixels.height + std::abs(key.shadowDy), layers);
    }
    _region = RectI{0, 0, pixels.width, pixels.height};
    // The new cell is taken before the old one is given back, so a label that changes every frame does
    // not empty (and release) a page it is alone on.
    if (LabelSlot slot = LabelPages::Place(device, pixels, DebugName(_text))) {
        _slot = std::move(slot);
        _texture.reset();
        _region = _slot.Region();
        return;
    }
    // Draw prefers a held slot over the texture, so the old one has to go or it would keep showing
    // the previous text.
    _slot = {};
    if (_texture && sameDevice && _texture->Width() == pixels.width && _texture->Height() == pixels.height) {
        device.UpdateTexture(*_texture, pixels);
    } else {
        _texture = device.CreateTexture(pixels, DebugName(_text));
    }
}

// Reports the layout against the box in device pixels. Outline and shadow are not counted, and
// empty text fills in just the box.
Text::Fit Text::Measure(float pixelsPerUnit) const {
    engine::Rect rect = LocalRect();
    Fit fit;
    fit.boxWidthPx = ToPixels(rect.w, pixelsPerUnit);
    fit.boxHeightPx = ToPixels(rect.h, pixelsPerUnit);
    if (_text.empty())
        return fit;
    TextLayout layout = FitLayout(pixelsPerUnit, fit.boxWidthPx, fit.boxHeightPx, fit.fontSize);
    fit.widthPx = layout.width;
    fit.heightPx = layout.height;
    fit.cutWord = layout.cutWord;
    return fit;
}

void Text::Draw(DrawContext& context) {
    float ppu = context.PixelsPerUnit();
    if (ppu <= 0 || _text.empty())
        return;
    _lastPixelsPerUnit = ppu;
    Rebuild(context.Device(), ppu);
    Texture* texture = _slot ? _slot.GetTexture() : _texture.get();
    if (!texture)
        return;

    engine::Rect rect = LocalRect();
    float pad = _outlinePx > 0 ? static_cast<float>(_outlinePx + 1) : 0.0f;
    // Alignment uses the glyph block without the outline's border, so an outline reaches past the
    // rectangle instead of moving the text.
    float blockW = (_blockW - 2 * pad) / ppu;
    float blockH = (_blockH - 2 * pad) / ppu;
    int column = static_cast<int>(_alignment) % 3, row = static_cast<int>(_alignment) / 3;
    float x = column == 0   ? rect.x
              : column == 1 ? rect.x + (rect.w - blockW) * 0.5f
                            : rect.x + rect.w - blockW;
    float y = row == 0 ? rect.y + rect.h - blockH : row == 1 ? rect.y + (rect.h - blockH) * 0.5f : rect.y;

    // Land the raster on whole device pixels so it is copied, not resampled.
    const Affine& m = context.world;
    // Snaps the upper-left corner of the padded block, unless the label is rotated or mirrored. At
    // 2 pixels a unit and scale 1, a corner at pixel 10.3 moves x by -0.3 / 2 = -0.15; y has the
    // opposite sign because pixel rows run downwards.
    if (m.IsAxisAligned() && m.a > 0 && m.d > 0) {
        Vec2 p = context.CanvasToPixel(m.Apply({x - pad / ppu, y + blockH + pad / ppu}));
        x += (std::round(p.x) - p.x) / ppu / m.a;
        y -= (std::round(p.y) - p.y) / ppu / m.d;
    }
    engine::Rect dst{x - pad / ppu, y - pad / ppu, blockW + 2 * pad / ppu, blockH + 2 * pad / ppu};
    if (!_composed) {
        context.DrawTextureRegion(*texture, _region, dst, color);
        return;
    }
    // The composed raster holds its colours; the node's alpha still fades it as a whole.
    const float w = _region.w / ppu, h = _region.h / ppu;
    // The region is larger than the block by the shadow's reach, so its corner is moved out by the
    // block's position inside it. That leaves the glyphs where the alignment put them.
    const float left = dst.x - _blockX / ppu, top = dst.y + dst.h + _blockY / ppu;
    context.DrawTextureRegion(*texture, _region, {left, top - h, w, h}, Color{1, 1, 1, color.a});
}

// Measures without wrapping and at the set font size, even when best fit would choose another.
float Text::PreferredWidth() {
    if (_text.empty())
        return 0;
    float ppu = MeasureScale();
    TextLayout layout = LayoutText(_text, StyleFor(_fontSize, ppu, 0));
    return layout.width / ppu;
}

float Text::PreferredHeight() {
    if (_text.empty())
        return 0;
    float ppu = MeasureScale();
    // Wrapped height depends on the present width, so the rectangle's width must be set before
    // this is asked.
    int wrapPx = _wrap ? std::max(1, ToPixels(LocalRect().w, ppu)) : 0;
    TextLayout layout = LayoutText(_text, StyleFor(_fontSize, ppu, wrapPx));
    return layout.height / ppu;
}

bool Text::ParseAlignment(const std::string& s, Alignment& out) {
    return engine::ParseAlignment(s, out);
}

void Text::ApplyProps(const nlohmann::json& props, PrefabContext& context) {
    _text = PropString(props, "text", _text, context);
    // Sizes and the outline grow the raster with their square: bounded here, a
    // typo cannot ask for gigabytes.
    auto size = [&](const char* key, int fallback) {
        return static_cast<int>(std::lround(PropFloatIn(props, key, static_cast<float>(fallback), 1,
                                                        static_cast<float>(kMaxFontSize), context)));
    };
    SetFontSize(size("fontSize", _fontSize));
    // Both ends are set in one call, since setting them singly could clamp one against the other's
    // old value.
    SetBestFitRange(size("minSize", _minSize), size("maxSize", _maxSize));
    _bold = PropBool(props, "bold", _bold, context);
    _wrap = PropBool(props, "wrap", _wrap, context);
    _bestFit = PropBool(props, "bestFit", _bestFit, context);
    SetLineSpacing(PropFloatIn(props, "lineSpacing", _lineSpacing, 0, kMaxLineSpacing, context));
    _raycastTarget = PropBool(props, "raycastTarget", _raycastTarget, context);
    if (props.contains("alignment")) {
        std::string s = PropString(props, "alignment", "", context);
        // Only text that fails to parse is reported here; a value of another type skips this
        // message and leaves the alignment unchanged.
        if (props["alignment"].is_string() && !ParseAlignment(s, _alignment)) {
            context.Error("props.alignment '" + s + "' is not an alignment (\"upperLeft\"..\"lowerRight\")");
        }
    }
    _shadowColor = PropColor(props, "shadowColor", _shadowColor, context);
    _shadowOffset = PropVec2(props, "shadowOffset", _shadowOffset, context);
    _outlineColor = PropColor(props, "outlineColor", _outlineColor, context);
    _outlineWidth = PropFloatIn(props, "outlineWidth", _outlineWidth, 0, kMaxOutlineWidth, context);
}

}  // namespace engine
