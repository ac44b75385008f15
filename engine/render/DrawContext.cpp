/*
 * Turns sprites, flat rectangles and triangle lists given in node space into draw calls in device
 * pixels. A point passes through `world` into canvas space, then through CanvasToPixel, so the
 * caller sets `world` and `groupAlpha` before drawing a node. Texture draws are wrapped as a
 * temporary sprite and share the sprite path, which ends in a quad, two triangles or a list of
 * pieces. Transformed vertices are built in one scratch buffer that the next such draw overwrites,
 * so the device must have used or copied them by the time its call returns.
 */
#include "engine/render/DrawContext.h"

#include <algorithm>
#include <cmath>

#include "engine/render/SpritePieces.h"

namespace engine {

DrawContext::DrawContext(RenderDevice& device, Vec2 canvasSize, float pixelsPerUnit)
    : _device(device), _canvasSize(canvasSize), _pixelsPerUnit(pixelsPerUnit) {}

// The canvas origin is the centre of the screen. With a 1280x720 canvas at 1.5 pixels per unit,
// (0, 0) lands on pixel (960, 540) and (-640, 360) on pixel (0, 0).
Vec2 DrawContext::CanvasToPixel(Vec2 c) const {
    return {(c.x + _canvasSize.x * 0.5f) * _pixelsPerUnit, (_canvasSize.y * 0.5f - c.y) * _pixelsPerUnit};
}

Vec2 DrawContext::PixelToCanvas(Vec2 p) const {
    return {p.x / _pixelsPerUnit - _canvasSize.x * 0.5f, _canvasSize.y * 0.5f - p.y / _pixelsPerUnit};
}

void DrawContext::NoteSpriteScale(const Sprite& sprite, Vec2 unitsPerTexel) {
    if (!sprite.page || !sprite.page->Resident() || sprite.page->Resident()->Level() == 0)
        return;
    // Lengths of the matrix axes, so rotation and mirroring do not change the scale noted. The
    // larger axis decides: 2 units per texel at world scale 1 and 1.5 pixels per unit gives 3
    // pixels per texel.
    const float sx = std::hypot(world.a, world.b), sy = std::hypot(world.c, world.d);
    sprite.page->NoteDrawScale(std::max(unitsPerTexel.x * sx, unitsPerTexel.y * sy) * _pixelsPerUnit,
                               sprite.name);
}

void DrawContext::DrawSprite(const Sprite& sprite, const Rect& r, const Color& color, Vec2 uv0, Vec2 uv1,
                             SpriteScale measure) {
    if (r.w == 0 || r.h == 0)
        return;
    Texture* texture = sprite.DrawTexture();
    // Tested before the null check, so a broken sprite with no texture still shows. The alpha goes
    // on unscaled because DrawRect applies the group alpha itself.
    if (sprite.Broken()) {
        // A picture that would not decode stays visible as a flat block, so the gap is noticed.
        DrawRect(r, Color{kBrokenSprite.r, kBrokenSprite.g, kBrokenSprite.b, color.a});
        return;
    }
    if (!texture)
        return;  // drawn once its page arrives
    Color c = color;
    c.a *= groupAlpha;
    if (c.a <= 0.0f)
        return;
    float tw = static_cast<float>(texture->Width());
    float th = static_cast<float>(texture->Height());
    // Mirrors within the region: a span of 0 to 0.25 becomes 1 to 0.75, which leaves u0 greater
    // than u1 below.
    if (sprite.flipX) {
        uv0.x = 1.0f - uv0.x;
        uv1.x = 1.0f - uv1.x;
    }
    // Sprite uv is y-up within the region; the texture is y-down.
    float u0 = (sprite.region.x + uv0.x * sprite.region.w) / tw;
    float u1 = (sprite.region.x + uv1.x * sprite.region.w) / tw;
    // Both ends move by the same amount, given in texels by the device, and stop at the texture's
    // right edge.
    if (sprite.flipX) {
        const float shift = _device.MirrorShiftFor(*texture) / tw;
        u0 = std::min(1.0f, u0 + shift);
        u1 = std::min(1.0f, u1 + shift);
    }
    // The upper uv gives the smaller v. For a region at y 64 of height 32, uv1.y = 0.75 gives
    // texel row 72 and uv0.y = 0 gives row 96.
    float vTop = (sprite.region.y + (1.0f - uv1.y) * sprite.region.h) / th;
    float vBottom = (sprite.region.y + (1.0f - uv0.y) * sprite.region.h) / th;
    if (measure == SpriteScale::Measure && sprite.page && texture->Level() > 0) {
        const float across = std::abs(uv1.x - uv0.x) * static_cast<float>(sprite.region.w);
        const float down = std::abs(uv1.y - uv0.y) * static_cast<float>(sprite.region.h);
        // An empty uv span reports 0 on that axis instead of dividing by zero, so the other axis
        // decides.
        NoteSpriteScale(sprite,
                        {across > 0 ? std::abs(r.w) / across : 0.0f, down > 0 ? std::abs(r.h) / down : 0.0f});
    }

    // Comes after the scale is noted, so pieced sprites count towards it too. The colour passed on
    // already holds the group alpha.
    if (sprite.Pieced()) {
        DrawPieces(sprite, texture, r, c, uv0, uv1);
        return;
    }
    // A quad's source rectangle cannot run right to left: a mirrored sprite goes as triangles.
    if (!sprite.flipX && world.IsAxisAligned() && world.a > 0 && world.d > 0) {
        // The top edge in node space is r.y + r.h, which becomes the smaller pixel y.
        Vec2 p0 = CanvasToPixel(world.Apply({r.x, r.y + r.h}));
        Vec2 p1 = CanvasToPixel(world.Apply({r.x + r.w, r.y}));
        // Rounded, not truncated: a product such as 9.9999 must give texel 10, not 9.
        RectI src{static_cast<int>(std::lround(u0 * tw)), static_cast<int>(std::lround(vTop * th)),
                  static_cast<int>(std::lround((u1 - u0) * tw)),
                  static_cast<int>(std::lround((vBottom - vTop) * th))};
        _device.DrawQuad(texture, src, Rect{p0.x, p0.y, p1.x - p0.x, p1.y - p0.y}, c);
        ++_drawCalls;
        return;
    }
    // Rotated, skewed or mirrored draws need all four corners mapped; they run top left, top
    // right, bottom right, bottom left, and the indices split them along the first diagonal.
    Vertex v[4] = {
        {CanvasToPixel(world.Apply({r.x, r.y + r.h})), c, {u0, vTop}},
        {CanvasToPixel(world.Apply({r.x + r.w, r.y + r.h})), c, {u1, vTop}},
        {CanvasToPixel(world.Apply({r.x + r.w, r.y})), c, {u1, vBottom}},
        {CanvasToPixel(world.Apply({r.x, r.y})), c, {u0, vBottom}},
    };
    static const int kQuad[6] = {0, 1, 2, 0, 2, 3};
    _device.DrawGeometry(texture, v, 4, kQuad, 6);
    ++_drawCalls;
}

void DrawContext::DrawPieces(const Sprite& sprite, Texture* texture, const Rect& r, const Color& c, Vec2 uv0,
                             Vec2 uv1) {
    // uv0 and uv1 are already mirrored for a flipped sprite; the frame's texels run left to right.
    const float w = static_cast<float>(sprite.region.w), h = static_cast<float>(sprite.region.h);
    // Texels relative to the region, y-down; min and max undo the mirrored order. With height 40
    // and uv y from 0.25 to 1, y0 is 0 and y1 is 30. Three corners are enough, since an affine map
    // keeps the rectangle a parallelogram.
    PieceFrame frame;
    frame.x0 = std::min(uv0.x, uv1.x) * w;
    frame.x1 = std::max(uv0.x, uv1.x) * w;
    frame.y0 = (1.0f - std::max(uv0.y, uv1.y)) * h;
    frame.y1 = (1.0f - std::min(uv0.y, uv1.y)) * h;
    frame.topLeft = ToDevice({r.x, r.y + r.h});
    frame.topRight = ToDevice({r.x + r.w, r.y + r.h});
    frame.bottomLeft = ToDevice({r.x, r.y});
    _scratch.clear();
    _scratchIndices.clear();
    AppendPieces(sprite, *texture, _device, frame, c, _scratch, _scratchIndices);
    if (_scratchIndices.empty())
        return;
    _device.DrawGeometry(texture, _scratch.data(), static_cast<int>(_scratch.size()), _scratchIndices.data(),
                         static_cast<int>(_scratchIndices.size()));
    ++_drawCalls;
}

void DrawContext::DrawDeviceTriangles(Texture* texture, const std::vector<Vertex>& vertices,
                                      const std::vector<int>& indices) {
    if (vertices.empty() || indices.empty())
        return;
    // Most skeletons are drawn at full alpha: their vertices go as they are, not through a copy.
    const std::vector<Vertex>* drawn = &vertices;
    // The caller's vertices are const, so fading works on a copy.
    if (groupAlpha != 1.0f) {
        _scratch = vertices;
        for (Vertex& v : _scratch)
            v.color.a *= groupAlpha;
        drawn = &_scratch;
    }
    _device.DrawGeometry(texture, drawn->data(), static_cast<int>(drawn->size()), indices.data(),
                         static_cast<int>(indices.size()));
    ++_drawCalls;
}

void DrawContext::DrawRect(const Rect& r, const Color& color) {
    Color c = color;
    c.a *= groupAlpha;
    if (c.a <= 0.0f || r.w == 0 || r.h == 0)
        return;
    // A positive diagonal keeps the rectangle upright and unflipped, so two opposite corners
    // describe it.
    if (world.IsAxisAligned() && world.a > 0 && world.d > 0) {
        Vec2 p0 = CanvasToPixel(world.Apply({r.x, r.y + r.h}));
        Vec2 p1 = CanvasToPixel(world.Apply({r.x + r.w, r.y}));
        _device.DrawQuad(nullptr, RectI{}, Rect{p0.x, p0.y, p1.x - p0.x, p1.y - p0.y}, c);
        ++_drawCalls;
        return;
    }
    Vertex v[4] = {
        {CanvasToPixel(world.Apply({r.x, r.y + r.h})), c, {0, 0}},
        {CanvasToPixel(world.Apply({r.x + r.w, r.y + r.h})), c, {1, 0}},
        {CanvasToPixel(world.Apply({r.x + r.w, r.y})), c, {1, 1}},
        {CanvasToPixel(world.Apply({r.x, r.y})), c, {0, 1}},
    };
    static const int kQuad[6] = {0, 1, 2, 0, 2, 3};
    _device.DrawGeometry(nullptr, v, 4, kQuad, 6);
    ++_drawCalls;
}

void DrawContext::DrawTriangles(Texture* texture, const std::vector<Vertex>& localVertices,
                                const std::vector<int>& indices) {
    if (localVertices.empty() || indices.empty())
        return;
    // Vertices keep their order, so the caller's indices stay valid unchanged.
    _scratch.resize(localVertices.size());
    for (size_t i = 0; i < localVertices.size(); ++i) {
        _scratch[i] = localVertices[i];
        _scratch[i].position = ToDevice(localVertices[i].position);
        _scratch[i].color.a *= groupAlpha;
    }
    _device.DrawGeometry(texture, _scratch.data(), static_cast<int>(_scratch.size()), indices.data(),
                         static_cast<int>(indices.size()));
    ++_drawCalls;
}

void DrawContext::DrawTexture(Texture& texture, const Rect& localRect, const Color& color) {
    DrawTextureRegion(texture, RectI{0, 0, texture.Width(), texture.Height()}, localRect, color);
}

void DrawContext::DrawTextureRegion(Texture& texture, const RectI& region, const Rect& localRect,
                                    const Color& color) {
    Sprite part;
    // Shares no ownership: the pointer has an empty owner, so destroying the temporary sprite does
    // not delete the caller's texture.
    part.texture = std::shared_ptr<Texture>(std::shared_ptr<Texture>{}, &texture);
    part.region = region;
    DrawSprite(part, localRect, color);
}

void DrawContext::PushClip(const Rect& r) {
    // Under rotation any corner may be the extreme one, so the clip is the box around all four.
    Vec2 corners[4] = {world.Apply({r.x, r.y}), world.Apply({r.x + r.w, r.y}), world.Apply({r.x, r.y + r.h}),
                       world.Apply({r.x + r.w, r.y + r.h})};
    float minX = corners[0].x, maxX = corners[0].x, minY = corners[0].y, maxY = corners[0].y;
    for (const Vec2& c : corners) {
        minX = std::min(minX, c.x);
        maxX = std::max(maxX, c.x);
        minY = std::min(minY, c.y);
        maxY = std::max(maxY, c.y);
    }
    Vec2 topLeft = CanvasToPixel({minX, maxY});
    Vec2 bottomRight = CanvasToPixel({maxX, minY});
    // Rounds outwards so partly covered pixels stay inside: 10.2 to 20.1 becomes 10 to 21, a width
    // of 11. Floor also handles negative positions, where a plain cast would round towards zero.
    int x0 = static_cast<int>(std::floor(topLeft.x)), y0 = static_cast<int>(std::floor(topLeft.y));
    int x1 = static_cast<int>(std::ceil(bottomRight.x)), y1 = static_cast<int>(std::ceil(bottomRight.y));
    _device.PushClip(RectI{x0, y0, x1 - x0, y1 - y0});
}

void DrawContext::PopClip() {
    _device.PopClip();
}

}  // namespace engine
