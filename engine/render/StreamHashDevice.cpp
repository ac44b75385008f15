/*
 * Mixes each target, clear, draw and clip call into a running 64-bit hash, then passes it on to
 * the inner device. Every such call first adds its own tag, from 1 for SetRenderTarget to 6 for
 * PopClip, so a clear and a clip do not look alike. Order matters, and textures count by name and
 * size, not by pixels; creating or updating one leaves the hash alone. The hash is not reset
 * between frames, so it covers everything since construction.
 */
#include "engine/render/StreamHashDevice.h"

#include <cmath>

namespace engine {

// Takes the lowest byte first by shifting, so the result does not depend on the machine's byte
// order.
void StreamHashDevice::Add(uint64_t value) {
    for (int i = 0; i < 8; ++i) {
        _hash ^= (value >> (i * 8)) & 0xff;
        _hash *= 1099511628211ull;  // FNV-1a prime
    }
}

// Positions to 1/64 of a pixel and colours to 1/1024: below that the picture
// does not change, and the hash stays clear of float noise in the last bit.
void StreamHashDevice::AddFloat(float value) {
    // For example, 10.5 and 10.501 both become 672.
    Add(static_cast<uint64_t>(std::llround(static_cast<double>(value) * 64.0)));
}

void StreamHashDevice::AddColor(const Color& color) {
    for (float c : {color.r, color.g, color.b, color.a})
        Add(static_cast<uint64_t>(std::llround(static_cast<double>(c) * 1024.0)));
}

void StreamHashDevice::AddTexture(const Texture* texture) {
    if (!texture) {
        Add(0);
        return;
    }
    for (char c : texture->DebugName())
        Add(static_cast<unsigned char>(c));
    // Width goes in the upper 32 bits and height in the lower, so textures with the same name but
    // different sizes hash differently.
    Add(static_cast<uint64_t>(texture->Width()) << 32 | static_cast<uint32_t>(texture->Height()));
}

TexturePtr StreamHashDevice::CreateTexture(const PixelBuffer& pixels, const std::string& debugName) {
    return _inner.CreateTexture(pixels, debugName);
}

void StreamHashDevice::UpdateTexture(Texture& texture, const PixelBuffer& pixels) {
    _inner.UpdateTexture(texture, pixels);
}

TexturePtr StreamHashDevice::CreateRenderTarget(int width, int height, const std::string& debugName) {
    return _inner.CreateRenderTarget(width, height, debugName);
}

void StreamHashDevice::SetRenderTarget(Texture* target) {
    Add(1);
    AddTexture(target);
    _inner.SetRenderTarget(target);
}

void StreamHashDevice::Clear(const Color& color) {
    Add(2);
    AddColor(color);
    _inner.Clear(color);
}

void StreamHashDevice::DrawQuad(Texture* texture, const RectI& src, const Rect& dst, const Color& tint) {
    Add(3);
    AddTexture(texture);
    for (int v : {src.x, src.y, src.w, src.h})
        Add(static_cast<uint64_t>(static_cast<int64_t>(v)));
    for (float v : {dst.x, dst.y, dst.w, dst.h})
        AddFloat(v);
    AddColor(tint);
    _inner.DrawQuad(texture, src, dst, tint);
}

void StreamHashDevice::DrawGeometry(Texture* texture, const Vertex* vertices, int vertexCount,
                                    const int* indices, int indexCount) {
    Add(4);
    AddTexture(texture);
    for (int i = 0; i < vertexCount; ++i) {
        AddFloat(vertices[i].position.x);
        AddFloat(vertices[i].position.y);
        // AddFloat alone would round uv to 1/64 of the texture; scaling first makes the step
        // 1/4096, so 0.5 is hashed as 2048.
        AddFloat(vertices[i].uv.x * 64.0f);
        AddFloat(vertices[i].uv.y * 64.0f);
        AddColor(vertices[i].color);
    }
    for (int i = 0; i < indexCount; ++i)
        Add(static_cast<uint64_t>(static_cast<int64_t>(indices[i])));
    _inner.DrawGeometry(texture, vertices, vertexCount, indices, indexCount);
}

void StreamHashDevice::PushClip(const RectI& rect) {
    Add(5);
    for (int v : {rect.x, rect.y, rect.w, rect.h})
        Add(static_cast<uint64_t>(static_cast<int64_t>(v)));
    _inner.PushClip(rect);
}

void StreamHashDevice::PopClip() {
    Add(6);
    _inner.PopClip();
}

}  // namespace engine
