// The drawing back end. Everything above it speaks canvas units; the
// DrawContext converts to the device's y-down pixels before calling in here.
// Two implementations: SdlRenderDevice (real pixels, also the software
// renderer used headless) and RecordingDevice (a list of calls, for tests
// and benchmarks).
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Geometry.h"

namespace engine {

class RenderDevice;

// The side of a picture stored `level` halvings down (rounded up, so no edge pixel is lost).
constexpr int ReducedSide(int side, int level) {
    return (side + (1 << level) - 1) >> level;
}

// A texture owned by a device. Released with the last shared_ptr. Its size is the picture's (what
// sources and uvs are measured in); a reduced texture holds it `Level()` halvings down.
class Texture {
public:
    Texture(RenderDevice* device, uint32_t id, int width, int height, std::string debugName, int level = 0)
        : _device(device),
          _id(id),
          _width(width),
          _height(height),
          _level(level),
          _debugName(std::move(debugName)) {}
    ~Texture();
    Texture(const Texture&) = delete;
    Texture& operator=(const Texture&) = delete;

    uint32_t Id() const { return _id; }
    int Width() const { return _width; }
    int Height() const { return _height; }
    int Level() const { return _level; }
    int StoredWidth() const { return ReducedSide(_width, _level); }
    int StoredHeight() const { return ReducedSide(_height, _level); }
    size_t StoredBytes() const {
        return static_cast<size_t>(StoredWidth()) * static_cast<size_t>(StoredHeight()) * 4;
    }
    // Stable name used in draw streams (the asset path for loaded textures).
    const std::string& DebugName() const { return _debugName; }

private:
    RenderDevice* _device;
    uint32_t _id;
    int _width;
    int _height;
    int _level;
    std::string _debugName;
};

using TexturePtr = std::shared_ptr<Texture>;

// 8-bit RGBA pixels, row-major, top row first.
struct PixelBuffer {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgba;

    bool Empty() const { return width <= 0 || height <= 0; }
    uint8_t* At(int x, int y) { return &rgba[(static_cast<size_t>(y) * width + x) * 4]; }
    const uint8_t* At(int x, int y) const { return &rgba[(static_cast<size_t>(y) * width + x) * 4]; }
};

// One vertex in device pixels; uv in 0..1 of the bound texture.
struct Vertex {
    Vec2 position;
    Color color;
    Vec2 uv;
};

// The smallest rectangle holding one field of the vertices (`&Vertex::position` or `&Vertex::uv`);
// `count` at least 1.
inline Rect BoundsOf(const Vertex* vertices, int count, Vec2 Vertex::*field) {
    Vec2 lo = vertices[0].*field, hi = lo;
    for (int i = 1; i < count; ++i) {
        const Vec2 p = vertices[i].*field;
        lo = {std::min(lo.x, p.x), std::min(lo.y, p.y)};
        hi = {std::max(hi.x, p.x), std::max(hi.y, p.y)};
    }
    return Rect::FromMinMax(lo, hi);
}

class RenderDevice {
public:
    virtual ~RenderDevice() = default;

    // Size of the current output (window, or the bound render target) in pixels.
    virtual int OutputWidth() const = 0;
    virtual int OutputHeight() const = 0;

    // Creates a texture from RGBA pixels (straight alpha). nullptr on failure (logged).
    virtual TexturePtr CreateTexture(const PixelBuffer& pixels, const std::string& debugName) = 0;
    // Replaces the pixels of an existing texture of the same size.
    virtual void UpdateTexture(Texture& texture, const PixelBuffer& pixels) = 0;
    // A texture whose pixels arrive later, a band of rows at a time (large pictures, over several frames),
    // stored `level` halvings below width x height (a screen showing it at half size or less).
    virtual TexturePtr CreateBlankTexture(int width, int height, const std::string& debugName, int level) = 0;
    // Replaces rows [firstRow, firstRow + rowCount) with those of `pixels` (the texture's stored size).
    virtual void UpdateTextureRows(Texture& texture, const PixelBuffer& pixels, int firstRow,
                                   int rowCount) = 0;
    // Replaces the pixels of `rect` within the texture with `pixels` (the rectangle's size); debugName
    // names what now lies there, for recorded draw streams.
    virtual void UpdateTextureRect(Texture& texture, const RectI& rect, const PixelBuffer& pixels,
                                   const std::string& debugName) = 0;
    // A texture that can be drawn into with SetRenderTarget.
    virtual TexturePtr CreateRenderTarget(int width, int height, const std::string& debugName) = 0;
    // nullptr returns drawing to the default output.
    virtual void SetRenderTarget(Texture* target) = 0;

    virtual void Clear(const Color& color) = 0;
    // Axis-aligned textured quad. src in texture pixels, dst in output pixels.
    // texture may be null for a flat colour rectangle.
    virtual void DrawQuad(Texture* texture, const RectI& src, const Rect& dst, const Color& tint) = 0;
    // Indexed triangles. texture may be null for untextured triangles.
    virtual void DrawGeometry(Texture* texture, const Vertex* vertices, int vertexCount, const int* indices,
                              int indexCount) = 0;

    // Clip rectangles nest: the effective clip is the intersection of the stack.
    virtual void PushClip(const RectI& rect) = 0;
    virtual void PopClip() = 0;

    // Reads back the current output (or a part of it). Empty on failure.
    virtual PixelBuffer ReadPixels(const RectI& rect) = 0;
    virtual void Present() = 0;

    // Whether a quad cut to its clip anywhere, its texels cut in proportion, shows the very pixels the
    // clip leaves of it: so where quads are triangles sampled at pixel centres (the GPU renderers, and
    // the recording device, which stands for them). The software renderer rounds a quad to whole pixels
    // and texels; there only a cut of whole pixels and whole texels matches.
    virtual bool CutsAnywhereExactly() const { return true; }

    // The device that owns the textures: a pass-through device answers its inner one.
    virtual const RenderDevice& Backing() const { return *this; }

    // Stored texels a mirrored region's u is moved right by, so this device samples the mirror image of
    // the texels it would sample unmirrored (a reduced texture's stored texel spans 2^level of its uv's). 0
    // for filtering at pixel centres; SDL's software renderer picks texels by truncating whole texture
    // coordinates, which right to left lands one texel short.
    virtual float MirrorShiftTexels() const { return 0.0f; }
    // The same shift in the texture's picture texels (what its uvs are measured in), for the device
    // that owns it.
    float MirrorShiftFor(const Texture& texture) const {
        return Backing().MirrorShiftTexels() * static_cast<float>(1 << texture.Level());
    }

protected:
    friend class Texture;
    virtual void ReleaseTexture(uint32_t id) = 0;
};

inline Texture::~Texture() {
    if (_device)
        _device->ReleaseTexture(_id);
}

}  // namespace engine
