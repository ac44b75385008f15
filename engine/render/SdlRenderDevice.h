// RenderDevice over SDL_Renderer: a window's accelerated renderer, or the
// software renderer drawing into an offscreen target when headless.
#pragma once

#include <unordered_map>
#include <vector>

#include <SDL2/SDL.h>

#include "engine/render/RenderDevice.h"

namespace engine {

class SdlRenderDevice : public RenderDevice {
public:
    // The device does not own the renderer. When offscreenWidth/Height are
    // given, the default output is an offscreen texture of that size
    // (headless runs); otherwise it is the renderer's window.
    explicit SdlRenderDevice(SDL_Renderer* renderer, int offscreenWidth = 0, int offscreenHeight = 0);
    ~SdlRenderDevice() override;

    bool CutsAnywhereExactly() const override { return !_software; }
    int OutputWidth() const override;
    int OutputHeight() const override;
    TexturePtr CreateTexture(const PixelBuffer& pixels, const std::string& debugName) override;
    void UpdateTexture(Texture& texture, const PixelBuffer& pixels) override;
    TexturePtr CreateBlankTexture(int width, int height, const std::string& debugName, int level) override;
    void UpdateTextureRows(Texture& texture, const PixelBuffer& pixels, int firstRow, int rowCount) override;
    void UpdateTextureRect(Texture& texture, const RectI& rect, const PixelBuffer& pixels,
                           const std::string& debugName) override;
    TexturePtr CreateRenderTarget(int width, int height, const std::string& debugName) override;
    void SetRenderTarget(Texture* target) override;
    void Clear(const Color& color) override;
    void DrawQuad(Texture* texture, const RectI& src, const Rect& dst, const Color& tint) override;
    void DrawGeometry(Texture* texture, const Vertex* vertices, int vertexCount, const int* indices,
                      int indexCount) override;
    void PushClip(const RectI& rect) override;
    void PopClip() override;
    PixelBuffer ReadPixels(const RectI& rect) override;
    void Present() override;
    float MirrorShiftTexels() const override { return _mirrorShift; }

    // Resizes the offscreen output (headless window resize).
    void ResizeOffscreen(int width, int height);
    SDL_Renderer* Renderer() const { return _renderer; }

protected:
    void ReleaseTexture(uint32_t id) override;

private:
    SDL_Texture* Find(const Texture* texture) const;
    void ApplyClip();

    SDL_Renderer* _renderer;
    bool _software = false;
    SDL_Texture* _offscreen = nullptr;
    int _offscreenWidth = 0;
    int _offscreenHeight = 0;
    Texture* _currentTarget = nullptr;
    uint32_t _nextId = 1;
    std::unordered_map<uint32_t, SDL_Texture*> _textures;
    std::vector<RectI> _clipStack;
    float _mirrorShift = 0.0f;
    std::vector<SDL_Vertex> _scratch;
};

}  // namespace engine
