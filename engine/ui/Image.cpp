/*
 * Draws a sprite, or a plain coloured rectangle when none is set, in full, as nine patches or
 * partly filled. Drawing first fits the rectangle, then branches on the type; straight pieces are
 * passed on as rectangles with matching texture coordinates, while a radial fill builds its own
 * triangles. A sprite that could not be loaded is kept apart from no sprite at all: the first
 * draws nothing, the second a solid colour. The claim on the sprite's texture page follows both
 * sprite changes and the node's enabling and disabling.
 */
#include "engine/ui/Image.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "engine/core/Log.h"
#include "engine/render/DrawContext.h"
#include "engine/resources/PrefabJson.h"
#include "engine/resources/Resources.h"

namespace engine {
namespace {

constexpr float kPi = 3.14159265358979f;

// Direction of a radial angle: degrees clockwise from straight up, canvas y-up.
Vec2 Direction(float degrees) {
    float rad = degrees * kPi / 180.0f;
    // Sine goes to x and cosine to y because angles start at the top: 0 gives (0, 1) and 90 gives
    // (1, 0).
    return {std::sin(rad), std::cos(rad)};
}

// Where a ray from the rectangle's centre leaves the rectangle.
Vec2 BoundaryPoint(Vec2 centre, Vec2 half, float degrees) {
    Vec2 d = Direction(degrees);
    // Distance along the ray to the nearer edge. With half sizes 50 and 20 at 45 degrees, the side
    // is 70.7 away and the top 28.3, so the ray leaves at (20, 20) from the centre. A nearly zero
    // component is skipped, since that edge is never reached.
    float t = 1e30f;
    if (std::fabs(d.x) > 1e-6f)
        t = std::min(t, half.x / std::fabs(d.x));
    if (std::fabs(d.y) > 1e-6f)
        t = std::min(t, half.y / std::fabs(d.y));
    // Snap to the edges: sin/cos leave a few ulps outside, which would put uvs outside 0..1.
    Vec2 p = centre + d * t;
    return {std::clamp(p.x, centre.x - half.x, centre.x + half.x),
            std::clamp(p.y, centre.y - half.y, centre.y + half.y)};
}

// This and the two parsers below match case exactly and leave out untouched for an unknown word,
// so the caller keeps its earlier setting.
bool ParseType(const std::string& s, Image::Type& out) {
    if (s == "simple")
        out = Image::Type::Simple;
    else if (s == "sliced")
        out = Image::Type::Sliced;
    else if (s == "filled")
        out = Image::Type::Filled;
    else
        return false;
    return true;
}

bool ParseFillMethod(const std::string& s, Image::FillMethod& out) {
    if (s == "horizontal")
        out = Image::FillMethod::Horizontal;
    else if (s == "vertical")
        out = Image::FillMethod::Vertical;
    else if (s == "radial" || s == "radial360")
        out = Image::FillMethod::Radial;
    else
        return false;
    return true;
}

bool ParseFillOrigin(const std::string& s, Image::FillOrigin& out) {
    if (s == "bottom")
        out = Image::FillOrigin::Bottom;
    else if (s == "right")
        out = Image::FillOrigin::Right;
    else if (s == "top")
        out = Image::FillOrigin::Top;
    else if (s == "left")
        out = Image::FillOrigin::Left;
    else
        return false;
    return true;
}

}  // namespace

Image::Image(std::string name) : Node(std::move(name)) {}

// Clearing the missing mark means a null sprite set through here shows as a plain coloured
// rectangle, unlike a path that failed to load.
void Image::SetSprite(SpritePtr sprite) {
    _sprite = std::move(sprite);
    _spriteMissing = false;
    _claim.Set(_sprite ? _sprite->page : nullptr, IsActiveInHierarchy());
}

void Image::OnEnable() {
    _claim.SetShown(true);
}

void Image::OnDisable() {
    _claim.SetShown(false);
}

void Image::SetSprite(std::string_view path) {
    Resources* resources = RunContext::Current().resources;
    SpritePtr sprite = resources ? resources->LoadSprite(path) : nullptr;
    if (!resources)
        LOG_ERROR("UI", "Image '%s': no resources to load sprite '%.*s'", Name().c_str(),
                  static_cast<int>(path.size()), path.data());
    SetSprite(std::move(sprite));
    // Must follow SetSprite, which resets the mark.
    _spriteMissing = _sprite == nullptr;
}

void Image::SetNativeSize() {
    if (!_sprite)
        return;
    RectTransform& rt = Rect();
    // Bringing the anchors together stops the parent's size from stretching the node, so sizeDelta
    // alone sets the size.
    rt.anchorMax = rt.anchorMin;
    rt.sizeDelta = _sprite->Size();
}

void Image::SetFillAmount(float amount) {
    // NaN is replaced first because clamp would let it through, and it would then pass both the
    // empty and the full test in DrawFilled.
    _fillAmount = std::clamp(std::isnan(amount) ? 0.0f : amount, 0.0f, 1.0f);
}

// Fits the sprite's proportions inside the node's rectangle and shares out the spare room by the
// pivot. Sliced images keep the full rectangle, as do sprites or rectangles with no area, which
// would otherwise divide by zero.
engine::Rect Image::DrawnRect() const {
    engine::Rect r = LocalRect();
    if (!_preserveAspect || !_sprite || _type == Type::Sliced || _sprite->region.w <= 0 ||
        _sprite->region.h <= 0 || r.w <= 0 || r.h <= 0) {
        return r;
    }
    float spriteAspect = static_cast<float>(_sprite->region.w) / static_cast<float>(_sprite->region.h);
    const Vec2 pivot = Rect().pivot;
    // The rectangle is too wide, so its height decides. A square sprite in 200 by 100 becomes 100
    // wide, and a pivot of 0.5 moves it right by 50.
    if (r.w / r.h > spriteAspect) {
        float w = r.h * spriteAspect;
        r.x += (r.w - w) * pivot.x;
        r.w = w;
    } else {
        float h = r.w / spriteAspect;
        r.y += (r.h - h) * pivot.y;
        r.h = h;
    }
    return r;
}

// Answers false for settings that can leave part of the rectangle undrawn, and while the sprite's
// page is still neither resident nor failed. An image without a sprite is a solid rectangle with
// nothing to wait for.
bool Image::CoverReady() const {
    if (_spriteMissing || _preserveAspect || (_type == Type::Filled && _fillAmount < 1.0f) ||
        (_type == Type::Sliced && !_fillCenter))
        return false;
    if (!_sprite || !_sprite->page)
        return true;
    return _sprite->page->IsResident() || _sprite->page->Failed();
}

void Image::Draw(DrawContext& context) {
    DrawGraphic(context);
}

void Image::DrawGraphic(DrawContext& context) {
    if (_spriteMissing)
        return;
    engine::Rect rect = DrawnRect();
    if (rect.w <= 0 || rect.h <= 0)
        return;
    switch (_type) {
        case Type::Simple:
            DrawPart(context, rect, color, {0, 0}, {1, 1});
            break;
        case Type::Sliced:
            DrawSliced(context, rect, color);
            break;
        case Type::Filled:
            DrawFilled(context, rect, color);
            break;
    }
}

void Image::DrawPart(DrawContext& context, const engine::Rect& rect, const Color& c, Vec2 uv0, Vec2 uv1) {
    if (rect.w <= 0 || rect.h <= 0)
        return;
    if (_sprite) {
        context.DrawSprite(*_sprite, rect, c, uv0, uv1);
    } else {
        context.DrawRect(rect, c);
    }
}

// Corners keep their border size, edges stretch along one axis and the centre along both. Without
// borders the sprite is drawn whole.
void Image::DrawSliced(DrawContext& context, const engine::Rect& r, const Color& c) {
    if (!_sprite || !_sprite->HasBorders() || _sprite->region.w <= 0 || _sprite->region.h <= 0) {
        DrawPart(context, r, c, {0, 0}, {1, 1});
        return;
    }
    const Sprite& s = *_sprite;
    float sw = static_cast<float>(s.region.w), sh = static_cast<float>(s.region.h);
    float left = s.borderLeft, right = s.borderRight, bottom = s.borderBottom, top = s.borderTop;
    // A rectangle smaller than its borders shrinks them together so the corners still meet.
    if (left + right > r.w && left + right > 0) {
        // Borders of 30 and 30 in a width of 40 give a factor of 2/3, so each becomes 20 and they
        // meet in the middle.
        float k = r.w / (left + right);
        left *= k;
        right *= k;
    }
    if (bottom + top > r.h && bottom + top > 0) {
        float k = r.h / (bottom + top);
        bottom *= k;
        top *= k;
    }
    // The corners are what a reduced page shows enlarged: an axis with borders draws them at their own
    // size (or shrunk), an axis without is the whole sprite scaled.
    const bool slicedAcross = s.borderLeft + s.borderRight > 0, slicedDown = s.borderBottom + s.borderTop > 0;
    // In that shrunken case the noted scale is 40 / 60, or 2/3. A sprite 50 wide without side
    // borders, drawn 200 wide, notes 4.
    context.NoteSpriteScale(s, {slicedAcross ? (left + right) / (s.borderLeft + s.borderRight) : r.w / sw,
                                slicedDown ? (bottom + top) / (s.borderBottom + s.borderTop) : r.h / sh});
    const float xs[4] = {r.x, r.x + left, r.x + r.w - right, r.x + r.w};
    const float ys[4] = {r.y, r.y + bottom, r.y + r.h - top, r.y + r.h};
    // Texture cuts use the sprite's own borders, not the shrunken ones, so a small rectangle still
    // shows whole corners. A left border of 15 on a sprite 60 wide cuts at 0.25.
    const float us[4] = {0, s.borderLeft / sw, 1 - s.borderRight / sw, 1};
    const float vs[4] = {0, s.borderBottom / sh, 1 - s.borderTop / sh, 1};
    for (int row = 0; row < 3; ++row) {
        for (int col = 0; col < 3; ++col) {
            if (row == 1 && col == 1 && !_fillCenter)
                continue;
            engine::Rect patch{xs[col], ys[row], xs[col + 1] - xs[col], ys[row + 1] - ys[row]};
            // A border of zero gives an empty row or column, and borders that overlap within the
            // sprite give reversed coordinates; neither is drawn.
            if (patch.w <= 0 || patch.h <= 0 || us[col + 1] <= us[col] || vs[row + 1] <= vs[row])
                continue;
            // The patches skip the scale note because it was made once above for the whole sprite;
            // stretched edges and centre would report other values.
            context.DrawSprite(s, patch, c, {us[col], vs[row]}, {us[col + 1], vs[row + 1]},
                               DrawContext::SpriteScale::Skip);
        }
    }
}

void Image::DrawFilled(DrawContext& context, const engine::Rect& r, const Color& c) {
    float a = _fillAmount;
    if (a <= 0.0f)
        return;
    // Handling empty and full here means DrawRadial gets only sweeps strictly between 0 and 360
    // degrees.
    if (a >= 1.0f) {
        DrawPart(context, r, c, {0, 0}, {1, 1});
        return;
    }
    // Rectangle and texture coordinates are cut by the same share, so the picture is uncovered and
    // not squeezed. At 0.25 from the right, a width of 200 draws its last 50 units with u from
    // 0.75 to 1. An origin that does not fit the method counts as left or bottom.
    switch (_fillMethod) {
        case FillMethod::Horizontal:
            if (_fillOrigin == FillOrigin::Right) {
                DrawPart(context, {r.x + r.w * (1 - a), r.y, r.w * a, r.h}, c, {1 - a, 0}, {1, 1});
            } else {
                DrawPart(context, {r.x, r.y, r.w * a, r.h}, c, {0, 0}, {a, 1});
            }
            break;
        case FillMethod::Vertical:
            if (_fillOrigin == FillOrigin::Top) {
                DrawPart(context, {r.x, r.y + r.h * (1 - a), r.w, r.h * a}, c, {0, 1 - a}, {1, 1});
            } else {
                DrawPart(context, {r.x, r.y, r.w, r.h * a}, c, {0, 0}, {1, a});
            }
            break;
        case FillMethod::Radial:
            DrawRadial(context, r, c);
            break;
    }
}

// Builds a fan around the centre from the start point, the rectangle's corners inside the sweep,
// and the end point. Without the corners, the outline would cut straight across them.
void Image::DrawRadial(DrawContext& context, const engine::Rect& r, const Color& c) {
    float origin = 0;  // degrees clockwise from the top
    switch (_fillOrigin) {
        case FillOrigin::Right:
            origin = 90;
            break;
        case FillOrigin::Bottom:
            origin = 180;
            break;
        case FillOrigin::Left:
            origin = 270;
            break;
        default:
            origin = 0;
            break;
    }
    float sweep = 360.0f * _fillAmount;
    // A counter-clockwise fill moves the start back instead of reversing direction, so the code
    // below handles only rising angles. A quarter from the top runs from 0 to 90 clockwise, or
    // from -90 to 0 otherwise.
    float start = _fillClockwise ? origin : origin - sweep;
    float end = start + sweep;

    Vec2 half{r.w * 0.5f, r.h * 0.5f};
    Vec2 centre = r.Center();
    // The arguments are x then y because angles count from straight up. A square gives 45, so the
    // corners lie at 45, 135, 225 and 315, from the upper right clockwise.
    float cornerAngle = std::atan2(half.x, half.y) * 180.0f / kPi;
    float corners[4] = {cornerAngle, 180 - cornerAngle, 180 + cornerAngle, 360 - cornerAngle};
    float inside[4];
    int n = 0;
    for (float angle : corners) {
        // The corner's angle in (start, start + 360).
        float k = std::floor((start - angle) / 360.0f) + 1.0f;
        // Moves the corner by whole turns into the sweep's range. With start at -90, the corner at
        // 315 gets k = -1 and becomes -45.
        float a = angle + k * 360.0f;
        // Catches rounding that leaves the corner on or before the start.
        if (a <= start)
            a += 360.0f;
        // Corners exactly on the start or end are left out, since those points are added
        // separately.
        if (a < end)
            inside[n++] = a;
    }
    // Wrapping can break the order. Three quarters clockwise from the bottom runs from 180 to 450
    // and collects 405, 225, 315, which must become 225, 315, 405 or the triangles would overlap.
    for (int i = 1; i < n; ++i) {  // at most four corners
        for (int j = i; j > 0 && inside[j] < inside[j - 1]; --j)
            std::swap(inside[j], inside[j - 1]);
    }

    // Texture uv for a node-space point inside the drawn rectangle.
    Texture* texture = _sprite ? _sprite->DrawTexture() : nullptr;
    if (_sprite && !texture)
        return;  // drawn once its page arrives
    auto uvOf = [&](Vec2 p) -> Vec2 {
        if (!texture || texture->Width() <= 0 || texture->Height() <= 0)
            return {0, 0};
        const Sprite& s = *_sprite;
        // SDL_RenderGeometry refuses the whole call when any uv leaves 0..1.
        float fx = std::clamp((p.x - r.x) / r.w, 0.0f, 1.0f), fy = std::clamp((p.y - r.y) / r.h, 0.0f, 1.0f);
        float shift = 0.0f;
        // A mirrored sprite counts from its other side. The device's shift is added afterwards,
        // which is why the result is capped at 1 again.
        if (s.flipX) {
            fx = 1.0f - fx;
            shift = context.Device().MirrorShiftFor(*texture);
        }
        // Canvas y rises while texture rows go down, hence 1 - fy. For a region at row 64, 32
        // high, in a texture 128 high, the top edge maps to 0.5 and the bottom to 0.75.
        return {std::min(1.0f, (s.region.x + fx * s.region.w + shift) / texture->Width()),
                (s.region.y + (1.0f - fy) * s.region.h) / texture->Height()};
    };
    // Both lists outlive the call, so without this the previous draw's triangles would be drawn
    // again.
    _fan.clear();
    _fanIndices.clear();
    // The centre has to be vertex 0, because the index loop starts each triangle there.
    _fan.push_back({centre, c, uvOf(centre)});
    auto add = [&](float angle) {
        Vec2 p = BoundaryPoint(centre, half, angle);
        _fan.push_back({p, c, uvOf(p)});
    };
    add(start);
    for (int i = 0; i < n; ++i)
        add(inside[i]);
    add(end);
    // Two corners in the sweep give five vertices and three triangles: 0 1 2, 0 2 3 and 0 3 4.
    for (int i = 1; i + 1 < static_cast<int>(_fan.size()); ++i) {
        _fanIndices.push_back(0);
        _fanIndices.push_back(i);
        _fanIndices.push_back(i + 1);
    }
    context.DrawTriangles(texture, _fan, _fanIndices);
}

// The order matters: fillMethod is read before fillOrigin, whose numbers depend on it, and
// nativeSize comes last because it needs the sprite. Absent keys leave the current settings alone.
void Image::ApplyProps(const nlohmann::json& props, PrefabContext& context) {
    if (props.contains("sprite")) {
        std::string path = PropString(props, "sprite", "", context);
        // An empty path leaves the present sprite in place.
        if (!path.empty()) {
            Resources* resources =
                context.GetResources() ? context.GetResources() : RunContext::Current().resources;
            if (resources) {
                SetSprite(resources->LoadSprite(path));
                _spriteMissing = _sprite == nullptr;
            } else {
                context.Error("no resources to load sprite '" + path + "'");
            }
        }
    }
    if (props.contains("type")) {
        std::string s = PropString(props, "type", "simple", context);
        if (!ParseType(s, _type))
            context.Error("props.type must be \"simple\", \"sliced\" or \"filled\"");
    }
    if (props.contains("fillMethod")) {
        std::string s = PropString(props, "fillMethod", "horizontal", context);
        if (!ParseFillMethod(s, _fillMethod)) {
            context.Error("props.fillMethod must be \"horizontal\", \"vertical\" or \"radial\"");
        }
    }
    if (auto it = props.find("fillOrigin"); it != props.end()) {
        // Integers count per method, as the usual engine enums do: horizontal 0 left, 1 right;
        // vertical 0 bottom, 1 top; radial 0 bottom, 1 right, 2 top, 3 left.
        int maxIndex = _fillMethod == FillMethod::Radial ? 3 : 1;
        // Compared wide: a cast to int first would wrap a huge index into range.
        if (it->is_number_integer() && it->get<int64_t>() >= 0 && it->get<int64_t>() <= maxIndex) {
            const int i = static_cast<int>(it->get<int64_t>());
            if (_fillMethod == FillMethod::Horizontal) {
                _fillOrigin = i == 0 ? FillOrigin::Left : FillOrigin::Right;
            } else if (_fillMethod == FillMethod::Vertical) {
                _fillOrigin = i == 0 ? FillOrigin::Bottom : FillOrigin::Top;
            } else {
                // The cast relies on FillOrigin declaring bottom, right, top and left in this
                // order.
                _fillOrigin = static_cast<FillOrigin>(i);
            }
        } else if (!it->is_string() || !ParseFillOrigin(it->get<std::string>(), _fillOrigin)) {
            context.Error("props.fillOrigin must be \"left\", \"right\", \"bottom\", \"top\" or an index");
        }
    }
    // Going through the setter clamps values from the prefab to 0..1.
    SetFillAmount(PropFloat(props, "fillAmount", _fillAmount, context));
    _fillClockwise = PropBool(props, "clockwise", _fillClockwise, context);
    _fillCenter = PropBool(props, "fillCenter", _fillCenter, context);
    _preserveAspect = PropBool(props, "preserveAspect", _preserveAspect, context);
    _raycastTarget = PropBool(props, "raycastTarget", _raycastTarget, context);
    if (PropBool(props, "nativeSize", false, context))
        SetNativeSize();
}

// Walks the tree depth first and requests each image's sprite ahead of drawing. An inactive child
// is skipped with everything below it, but the root's own active state is not checked, so a screen
// can be prefetched before it is switched on.
void PrefetchPictures(const Node& root) {
    Resources* resources = RunContext::Current().resources;
    if (!resources)
        return;
    if (auto* image = dynamic_cast<const Image*>(&root); image && image->GetSprite())
        resources->Prefetch(*image->GetSprite());
    for (size_t i = 0; i < root.ChildCount(); ++i) {
        const Node* child = root.Child(i);
        if (child->ActiveSelf())
            PrefetchPictures(*child);
    }
}

}  // namespace engine
