// A pass-through render device that folds every call of a frame into one
// hash: which texture (by its stable name), where, what colour, which
// vertices. Two runs that submit the same draw stream give the same hash, so
// a replayed run can be compared with the original frame by frame.
#pragma once

#include <cstdint>

#include "engine/render/RenderDevice.h"

namespace engine {

class StreamHashDevice : public RenderDevice {
public:
    explicit StreamHashDevice(RenderDevice& inner) : _inner(inner) {}

    uint64_t Hash() const { return _hash; }

    int OutputWidth() const override { return _inner.OutputWidth(); }
    int OutputHeight() const override { return _inner.OutputHeight(); }
    TexturePtr CreateTexture(const PixelBuffer& pixels, const std::string& debugName) override;
    void UpdateTexture(Texture& texture, const PixelBuffer& pixels) override;
    TexturePtr CreateBlankTexture(int width, int height, const std::string& debugName, int level) override {
        return _inner.CreateBlankTexture(width, height, debugName, level);
    }
    void UpdateTextureRows(Texture& texture, const PixelBuffer& pixels, int firstRow, int rowCount) override {
        _inner.UpdateTextureRows(texture, pixels, firstRow, rowCount);
    }
    void UpdateTextureRect(Texture& texture, const RectI& rect, const PixelBuffer& pixels,
                           const std::string& debugName) override {
        _inner.UpdateTextureRect(texture, rect, pixels, debugName);
    }
    TexturePtr CreateRenderTarget(int width, int height, const std::string& debugName) override;
    void SetRenderTarget(Texture* target) override;
    void Clear(const Color& color) override;
    void DrawQuad(Texture* texture, const RectI& src, const Rect& dst, const Color& tint) override;
    void DrawGeometry(Texture* texture, const Vertex* vertices, int vertexCount, const int* indices,
                      int indexCount) override;
    void PushClip(const RectI& rect) override;
    void PopClip() override;
    PixelBuffer ReadPixels(const RectI& rect) override { return _inner.ReadPixels(rect); }
    void Present() override { _inner.Present(); }
    const RenderDevice& Backing() const override { return _inner.Backing(); }

protected:
    // Textures belong to the inner device, which releases them itself.
    void ReleaseTexture(uint32_t) override {}

private:
    void Add(uint64_t value);
    void AddFloat(float value);
    void AddTexture(const Texture* texture);
    void AddColor(const Color& color);

    RenderDevice& _inner;
    uint64_t _hash = 1469598103934665603ull;  // FNV-1a offset basis
};

}  // namespace engine
