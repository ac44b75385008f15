// A sprite (or, without one, a flat rectangle) drawn into the node's
// rectangle and tinted by the node colour. Four ways to fill the rectangle:
//  - Simple: the sprite stretched over it (or letterboxed with preserveAspect);
//  - Sliced: nine-slice from the sprite's borders, corners kept at their
//    pixel size, edges and centre stretched;
//  - Filled: a part of the sprite revealed by fillAmount, horizontally,
//    vertically or radially (a 360 degree sweep around the centre, for
//    timers and progress rings).
// An Image is a raycast target unless told otherwise, so a flat Image is also
// how screens block touches under a popup.
#pragma once

#include <string>
#include <vector>

#include "engine/render/RenderDevice.h"
#include "engine/render/Sprite.h"
#include "engine/scene/Node.h"

namespace engine {

class Image : public Node {
public:
    enum class Type { Simple, Sliced, Filled };
    enum class FillMethod { Horizontal, Vertical, Radial };
    // Where a fill starts. Horizontal: Left or Right; vertical: Bottom or Top;
    // radial: the side the sweep starts from. Default picks Left, Bottom or Top.
    enum class FillOrigin { Default = -1, Bottom = 0, Right = 1, Top = 2, Left = 3 };

    explicit Image(std::string name = "Image");
    const char* TypeName() const override { return "Image"; }

    const SpritePtr& GetSprite() const { return _sprite; }
    void SetSprite(SpritePtr sprite);
    // Loads through RunContext::Current().resources; a missing sprite is logged and the Image draws nothing.
    void SetSprite(std::string_view path);
    // Sizes the rectangle to the sprite's pixels (one pixel is one canvas unit).
    void SetNativeSize();

    Type GetType() const { return _type; }
    void SetType(Type type) { _type = type; }
    FillMethod GetFillMethod() const { return _fillMethod; }
    void SetFillMethod(FillMethod method) { _fillMethod = method; }
    FillOrigin GetFillOrigin() const { return _fillOrigin; }
    void SetFillOrigin(FillOrigin origin) { _fillOrigin = origin; }
    // 0..1, clamped.
    float FillAmount() const { return _fillAmount; }
    void SetFillAmount(float amount);
    // Radial fills sweep clockwise (as seen on screen) unless false.
    bool FillClockwise() const { return _fillClockwise; }
    void SetFillClockwise(bool clockwise) { _fillClockwise = clockwise; }
    // Sliced images: draw the middle patch (false leaves a frame).
    bool FillCenter() const { return _fillCenter; }
    void SetFillCenter(bool fill) { _fillCenter = fill; }
    // Simple and filled images keep the sprite's aspect inside the rectangle, placed by the pivot.
    bool PreserveAspect() const { return _preserveAspect; }
    void SetPreserveAspect(bool preserve) { _preserveAspect = preserve; }

    bool RaycastTarget() const { return _raycastTarget; }
    void SetRaycastTarget(bool target) { _raycastTarget = target; }
    bool IsRaycastTarget() const override { return _raycastTarget; }
    // Covers once its picture is in memory (or shown as the broken-picture block).
    bool CoverReady() const override;

    void Draw(DrawContext& context) override;
    void OnEnable() override;
    void OnDisable() override;
    // sprite, type, fillMethod, fillOrigin, fillAmount, clockwise, fillCenter,
    // preserveAspect, raycastTarget, nativeSize.
    void ApplyProps(const nlohmann::json& props, PrefabContext& context) override;

    // The rectangle the sprite covers in node space (after preserveAspect).
    engine::Rect DrawnRect() const;

protected:
    // Draws this Image's graphic into its rectangle (Mask reuses it).
    void DrawGraphic(DrawContext& context);

private:
    void DrawSliced(DrawContext& context, const engine::Rect& rect, const Color& color);
    void DrawFilled(DrawContext& context, const engine::Rect& rect, const Color& color);
    void DrawRadial(DrawContext& context, const engine::Rect& rect, const Color& color);
    // A sub-rectangle of the sprite: uv0..uv1 in 0..1 of the sprite, y-up.
    void DrawPart(DrawContext& context, const engine::Rect& rect, const Color& color, Vec2 uv0, Vec2 uv1);

    SpritePtr _sprite;
    PageClaim _claim;             // keeps the page resident while this image is shown
    bool _spriteMissing = false;  // a named sprite failed to load: draw nothing rather than a white box
    Type _type = Type::Simple;
    FillMethod _fillMethod = FillMethod::Horizontal;
    FillOrigin _fillOrigin = FillOrigin::Default;
    float _fillAmount = 1.0f;
    bool _fillClockwise = true;
    bool _fillCenter = true;
    bool _preserveAspect = false;
    bool _raycastTarget = true;
    std::vector<Vertex> _fan;  // radial fill scratch
    std::vector<int> _fanIndices;
};

// Starts decoding the pictures of the images under `root` that show once it is
// shown (inactive children stay hidden, so theirs are skipped): a screen about
// to open gets its pictures before its first frame.
void PrefetchPictures(const Node& root);

}  // namespace engine
