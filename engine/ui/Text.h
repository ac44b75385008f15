// A text label. The string is laid out and rasterised (see TextLayout.h) at
// the device's pixel scale, so it is sharp on every screen, uploaded as one
// texture and kept until something that changes its pixels changes: the
// text, size, weight, wrapping, best fit, line spacing, horizontal alignment,
// the pixel scale, and the rectangle's width (when wrapping or fitting) or
// height (when fitting). A plain label's raster is white coverage tinted by
// the node colour at draw time, so colour and alpha changes cost nothing.
//
// Optional drop shadow and outline give the chunky look casual games use on
// buttons and titles. They are composed with the fill into the one raster,
// in their colours, so such a label is still one draw; its colours (not its
// alpha) then join what rebuilds the raster.
//
// The raster lives on the device's shared label pages (LabelPages.h), so the
// labels of a screen are drawn from one texture; one too large for a page
// keeps a texture of its own.
#pragma once

#include <string>

#include "engine/render/LabelPages.h"
#include "engine/render/RenderDevice.h"
#include "engine/scene/Node.h"
#include "engine/ui/Alignment.h"
#include "engine/ui/TextLayout.h"

namespace engine {

class Text : public Node {
public:
    using Alignment = engine::Alignment;

    explicit Text(std::string name = "Text");
    ~Text() override;
    const char* TypeName() const override { return "Text"; }

    const std::string& GetText() const { return _text; }
    void SetText(std::string text) { _text = std::move(text); }
    const std::string* DisplayedText() const override { return &_text; }

    // Em size in canvas units (ignored while best fit is on).
    int FontSize() const { return _fontSize; }
    void SetFontSize(int size) { _fontSize = std::clamp(size, 1, kMaxFontSize); }
    bool Bold() const { return _bold; }
    void SetBold(bool bold) { _bold = bold; }
    Alignment GetAlignment() const { return _alignment; }
    void SetAlignment(Alignment alignment) { _alignment = alignment; }
    // Wraps lines to the rectangle's width; off, each paragraph is one line that may overflow.
    bool Wrap() const { return _wrap; }
    void SetWrap(bool wrap) { _wrap = wrap; }
    // Picks the largest size in [MinSize, MaxSize] whose text fits the rectangle with every word whole.
    bool BestFit() const { return _bestFit; }
    void SetBestFit(bool bestFit) { _bestFit = bestFit; }
    int MinSize() const { return _minSize; }
    int MaxSize() const { return _maxSize; }
    void SetBestFitRange(int minSize, int maxSize);
    // Multiple of the font's line height.
    float LineSpacing() const { return _lineSpacing; }
    void SetLineSpacing(float spacing) { _lineSpacing = std::clamp(spacing, 0.0f, kMaxLineSpacing); }

    // Drop shadow: offset in canvas units (y-up); a clear colour turns it off.
    void SetShadow(Color shadowColor, Vec2 offset) {
        _shadowColor = shadowColor;
        _shadowOffset = offset;
    }
    // Outline around the glyphs, width in canvas units; 0 turns it off.
    void SetOutline(Color outlineColor, float width) {
        _outlineColor = outlineColor;
        _outlineWidth = std::clamp(width, 0.0f, kMaxOutlineWidth);
    }

    bool RaycastTarget() const { return _raycastTarget; }
    void SetRaycastTarget(bool target) { _raycastTarget = target; }
    bool IsRaycastTarget() const override { return _raycastTarget; }

    // Size the text wants, canvas units: the widest paragraph unwrapped, and
    // the height when wrapped to the current width (for layout groups and fitters).
    float PreferredWidth();
    float PreferredHeight();

    // How the text sits in its rectangle at a pixel scale, laid out as a draw
    // would (best fit included) without rasterising: for checks that every
    // text fits its box.
    struct Fit {
        int fontSize = 0;  // canvas units, the best fit's choice
        int widthPx = 0;   // the laid-out block
        int heightPx = 0;
        int boxWidthPx = 0;  // the rectangle
        int boxHeightPx = 0;
        bool cutWord = false;
        bool Overflows() const { return widthPx > boxWidthPx || heightPx > boxHeightPx || cutWord; }
    };
    Fit Measure(float pixelsPerUnit) const;

    // What the last draw used, for tests and tools.
    int RenderedFontSize() const { return _renderedSize; }
    int LineCount() const { return static_cast<int>(_layout.lines.size()); }
    // The texture the raster lies on (a label page, or its own) and where on it.
    const Texture* CachedTexture() const { return _slot ? _slot.GetTexture() : _texture.get(); }
    const RectI& CachedRegion() const { return _region; }
    // How often the raster was rebuilt.
    int RenderCount() const { return _renderCount; }

    void Draw(DrawContext& context) override;
    // Bounds a prefab may set (canvas units; spacing in line heights).
    static constexpr int kMaxFontSize = 512;
    static constexpr float kMaxOutlineWidth = 64;
    static constexpr float kMaxLineSpacing = 10;
    // text, fontSize, bold, alignment, wrap, bestFit, minSize, maxSize, lineSpacing,
    // shadowColor, shadowOffset, outlineColor, outlineWidth, raycastTarget.
    void ApplyProps(const nlohmann::json& props, PrefabContext& context) override;

    // "upperLeft".."lowerRight", or words among left/center/right and top/middle/bottom
    // ("center", "top left", "right|bottom"). False on anything else.
    static bool ParseAlignment(const std::string& s, Alignment& out);

private:
    struct Key {
        std::string text;
        int fontSize = 0;
        int minSize = 0;
        int maxSize = 0;
        bool bold = false;
        bool wrap = false;
        bool bestFit = false;
        float lineSpacing = 0;
        int align = 0;
        int widthPx = 0;
        int heightPx = 0;
        float pixelsPerUnit = 0;
        int outlinePx = 0;
        // Composed labels only: the colours baked in and the shadow's offset in device pixels.
        uint32_t fill = 0, outline = 0, shadow = 0;
        int shadowDx = 0, shadowDy = 0;
        const RenderDevice* device = nullptr;
        bool operator==(const Key&) const = default;
    };

    float MeasureScale() const;
    HorizontalAlign HAlign() const;
    TextStyle StyleFor(int size, float pixelsPerUnit, int wrapPx) const;
    // Lays out at the configured size or the best fit for the rectangle (device pixels).
    TextLayout FitLayout(float pixelsPerUnit, int widthPx, int heightPx, int& chosenSize) const;
    void Rebuild(RenderDevice& device, float pixelsPerUnit);

    std::string _text;
    int _fontSize = 40;
    bool _bold = false;
    Alignment _alignment = Alignment::MiddleCenter;
    bool _wrap = true;
    bool _bestFit = false;
    int _minSize = 10;
    int _maxSize = 40;
    float _lineSpacing = 1.0f;
    bool _raycastTarget = false;
    Color _shadowColor = Color::Clear();
    Vec2 _shadowOffset{3, -3};
    Color _outlineColor = Color::Black();
    float _outlineWidth = 0;

    Key _key;
    bool _built = false;
    TextLayout _layout;
    LabelSlot _slot;
    TexturePtr _texture;           // a raster too large for a label page
    RectI _region{};               // of the raster on the texture
    int _outlinePx = 0;            // padding the outline adds around the block, device pixels
    bool _composed = false;        // shadow and outline are in the texture, in their colours
    int _blockW = 0, _blockH = 0;  // the text with its outline padding, device pixels
    int _blockX = 0, _blockY = 0;  // where that block sits in a composed texture (top-left, y-down)
    int _renderedSize = 0;
    int _renderCount = 0;
    float _lastPixelsPerUnit = 0;
};

}  // namespace engine
