// The bridge between canvas space and the render device. Widgets draw in
// their own node space; the context maps through the node's world matrix and
// the canvas-to-pixel scale (canvas y-up, device y-down).
#pragma once

#include <vector>

#include "engine/core/Geometry.h"
#include "engine/render/RenderDevice.h"
#include "engine/render/Sprite.h"

namespace engine {

// The colour a sprite whose picture would not decode is drawn in.
constexpr Color kBrokenSprite{0.85f, 0.35f, 0.85f, 1.0f};

class DrawContext {
public:
    // pixelsPerUnit: device pixels per canvas unit. canvasSize: canvas units.
    DrawContext(RenderDevice& device, Vec2 canvasSize, float pixelsPerUnit);

    RenderDevice& Device() { return _device; }
    Vec2 CanvasSize() const { return _canvasSize; }
    float PixelsPerUnit() const { return _pixelsPerUnit; }

    Vec2 CanvasToPixel(Vec2 canvas) const;
    // A point of the node being drawn in device pixels.
    Vec2 ToDevice(Vec2 local) const { return CanvasToPixel(world.Apply(local)); }
    Vec2 PixelToCanvas(Vec2 pixel) const;

    // State of the node being drawn, set by the scene before Node::Draw.
    Affine world;          // node space -> canvas space
    float groupAlpha = 1;  // product of alphas down to this node

    // Whether a sprite's draw counts towards its page's draw scale (a nine-slice's stretched patches do
    // not: the caller notes the scale of its corners instead).
    enum class SpriteScale { Measure, Skip };
    // Draws a sprite region (uv0..uv1 within the sprite, 0..1, y-up) into a rectangle of node space.
    void DrawSprite(const Sprite& sprite, const Rect& localRect, const Color& color, Vec2 uv0 = {0, 0},
                    Vec2 uv1 = {1, 1}, SpriteScale measure = SpriteScale::Measure);
    // A sprite shown at `unitsPerTexel` node units per texel of its region, across and down: a page
    // stored reduced and so shown larger than its stored pixels is wanted whole.
    void NoteSpriteScale(const Sprite& sprite, Vec2 unitsPerTexel);
    // Flat colour rectangle in node space.
    void DrawRect(const Rect& localRect, const Color& color);
    // Triangles in node space; uv over the whole texture (0..1, y-down as in the texture).
    void DrawTriangles(Texture* texture, const std::vector<Vertex>& localVertices,
                       const std::vector<int>& indices);
    // Triangles already in device pixels (ToDevice); the group alpha still applies.
    void DrawDeviceTriangles(Texture* texture, const std::vector<Vertex>& vertices,
                             const std::vector<int>& indices);
    // A texture drawn whole into a rectangle of node space (text, render targets).
    void DrawTexture(Texture& texture, const Rect& localRect, const Color& color);
    // A region of a texture (texture pixels, y-down) drawn into a rectangle of node space.
    void DrawTextureRegion(Texture& texture, const RectI& region, const Rect& localRect, const Color& color);

    // Clip to the canvas-space bounds of a node-space rectangle; nests.
    void PushClip(const Rect& localRect);
    void PopClip();

    // Number of sprites, rectangles and triangle batches submitted this frame.
    int DrawCalls() const { return _drawCalls; }

private:
    // A sprite stored as pieces, drawn as its whole region would be.
    void DrawPieces(const Sprite& sprite, Texture* texture, const Rect& r, const Color& c, Vec2 uv0,
                    Vec2 uv1);

    RenderDevice& _device;
    Vec2 _canvasSize;
    float _pixelsPerUnit;
    int _drawCalls = 0;
    std::vector<Vertex> _scratch;
    std::vector<int> _scratchIndices;
};

}  // namespace engine
