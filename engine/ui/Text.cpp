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
    int k = 0;
    v[0] = 0;
    z[0] = -std::numeric_limits<float>::infinity();
    z[1] = std::numeric_limits<float>::infinity();
    for (int q = 1; q < n; ++q) {
        float s = ((f[q] + static_cast<float>(q) * q) - (f[v[k]] + static_cast<float>(v[k]) * v[k])) /
                  (2.0f * (q - v[k]));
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
        while (z[k + 1] < q)
            ++k;
        float dq = static_cast<float>(q - v[k]);
        d[q] = dq * dq + f[v[k]];
    }
}

// Coverage grown by `radius` pixels with a soft edge: the outline's alpha.
PixelBuffer Dilate(const PixelBuffer& coverage, float radius) {
    const int w = coverage.width, h = coverage.height;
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
    for (int y = 0; y < h; ++y) {
        float* row = &grid[static_cast<size_t>(y) * w];
        DistanceTransform1D(row, w, d.data(), v.data(), z.data());
        std::copy(d.begin(), d.begin() + w, row);
    }
    PixelBuffer out = coverage;
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            float dist = std::sqrt(grid[static_cast<size_t>(y) * w + x]);
            float edge = std::clamp(radius + 0.5f - dist, 0.0f, 1.0f);
            uint8_t* px = out.At(x, y);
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
    while (cut > 0 && cut < text.size() && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80)
        --cut;
    std::string name = "text:" + text.substr(0, cut);
    for (char& c : name) {
        if (c == '\n' || c == '\r' || c == '\t')
            c = ' ';
    }
    return name;
}

int ToPixels(float canvas, float pixelsPerUnit) {
    return std::max(0, static_cast<int>(std::lround(canvas * pixelsPerUnit)));
}

}  // namespace

Text::Text(std::string name) : Node(std::move(name)) {}

Text::~Text() = default;

void Text::SetBestFitRange(int minSize, int maxSize) {
    _minSize = std::clamp(std::min(minSize, maxSize), 1, kMaxFontSize);
    _maxSize = std::clamp(std::max(minSize, maxSize), _minSize, kMaxFontSize);
}

HorizontalAlign Text::HAlign() const {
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

TextLayout Text::Fit(float pixelsPerUnit, int widthPx, int heightPx, int& chosenSize) const {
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
    while (lo <= hi) {
        int mid = lo + (hi - lo) / 2;
        TextLayout layout = LayoutText(_text, StyleFor(mid, pixelsPerUnit, wrapPx));
        bool fits = layout.height <= heightPx && (_wrap || layout.width <= widthPx);
        if (fits) {
            chosenSize = mid;
            best = std::move(layout);
            found = true;
            lo = mid + 1;
        } else {
            hi = mid - 1;
        }
    }
    if (!found)
        best = LayoutText(_text, StyleFor(_minSize, pixelsPerUnit, wrapPx));
    return best;
}

void Text::Rebuild(RenderDevice& device, float pixelsPerUnit) {
    engine::Rect rect = LocalRect();
    Key key;
    key.text = _text;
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
    key.device = &device;
    if (_built && key == _key)
        return;
    bool sameDevice = _built && _key.device == &device;
    _key = key;
    _built = true;

    int chosen = _fontSize;
    _layout = Fit(pixelsPerUnit, key.widthPx, key.heightPx, chosen);
    _renderedSize = chosen;
    ++_renderCount;
    PixelBuffer pixels = RenderText(_text, _layout, StyleFor(chosen, pixelsPerUnit, 0));
    if (pixels.Empty()) {
        _texture.reset();
        _outlineTexture.reset();
        return;
    }
    _outlinePx = key.outlinePx;
    PixelBuffer outline;
    if (_outlinePx > 0) {
        pixels = Pad(pixels, _outlinePx + 1);
        outline = Dilate(pixels, static_cast<float>(_outlinePx));
    }
    auto upload = [&](TexturePtr& texture, const PixelBuffer& raster, const std::string& name) {
        if (texture && sameDevice && texture->Width() == raster.width && texture->Height() == raster.height) {
            device.UpdateTexture(*texture, raster);
        } else {
            texture = device.CreateTexture(raster, name);
        }
    };
    std::string name = DebugName(_text);
    upload(_texture, pixels, name);
    if (_outlinePx > 0) {
        upload(_outlineTexture, outline, name + " outline");
    } else {
        _outlineTexture.reset();
    }
}

void Text::Draw(DrawContext& context) {
    float ppu = context.PixelsPerUnit();
    if (ppu <= 0 || _text.empty())
        return;
    _lastPixelsPerUnit = ppu;
    Rebuild(context.Device(), ppu);
    if (!_texture)
        return;

    engine::Rect rect = LocalRect();
    float pad = _outlinePx > 0 ? static_cast<float>(_outlinePx + 1) : 0.0f;
    float blockW = (_texture->Width() - 2 * pad) / ppu;
    float blockH = (_texture->Height() - 2 * pad) / ppu;
    int column = static_cast<int>(_alignment) % 3, row = static_cast<int>(_alignment) / 3;
    float x = column == 0   ? rect.x
              : column == 1 ? rect.x + (rect.w - blockW) * 0.5f
                            : rect.x + rect.w - blockW;
    float y = row == 0 ? rect.y + rect.h - blockH : row == 1 ? rect.y + (rect.h - blockH) * 0.5f : rect.y;

    // Land the raster on whole device pixels so it is copied, not resampled.
    const Affine& m = context.world;
    if (m.IsAxisAligned() && m.a > 0 && m.d > 0) {
        Vec2 p = context.CanvasToPixel(m.Apply({x - pad / ppu, y + blockH + pad / ppu}));
        x += (std::round(p.x) - p.x) / ppu / m.a;
        y -= (std::round(p.y) - p.y) / ppu / m.d;
    }
    engine::Rect dst{x - pad / ppu, y - pad / ppu, blockW + 2 * pad / ppu, blockH + 2 * pad / ppu};

    Texture* silhouette = _outlineTexture ? _outlineTexture.get() : _texture.get();
    if (_shadowColor.a > 0) {
        Color c = _shadowColor;
        c.a *= color.a;
        context.DrawTexture(*silhouette, {dst.x + _shadowOffset.x, dst.y + _shadowOffset.y, dst.w, dst.h}, c);
    }
    if (_outlineTexture) {
        Color c = _outlineColor;
        c.a *= color.a;
        context.DrawTexture(*_outlineTexture, dst, c);
    }
    context.DrawTexture(*_texture, dst, color);
}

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
    SetBestFitRange(size("minSize", _minSize), size("maxSize", _maxSize));
    _bold = PropBool(props, "bold", _bold, context);
    _wrap = PropBool(props, "wrap", _wrap, context);
    _bestFit = PropBool(props, "bestFit", _bestFit, context);
    SetLineSpacing(PropFloatIn(props, "lineSpacing", _lineSpacing, 0, kMaxLineSpacing, context));
    _raycastTarget = PropBool(props, "raycastTarget", _raycastTarget, context);
    if (props.contains("alignment")) {
        std::string s = PropString(props, "alignment", "", context);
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
