// A pass-through render device that sends fewer, larger draws. Every draw
// blends the same way, so draws on one texture (or all flat colour) go out as
// one indexed triangle list when nothing drawn between them overlaps them: a
// draw joins the oldest earlier run of its texture that no run after it
// touches, so the picture is the one the calls in order paint.
// A run of one quad goes through as the quad it was. Draws wholly outside the
// clip or the output paint nothing and are dropped. Clips, targets, clears,
// read-backs and texture changes first submit what is pending.
#pragma once

#include <vector>

#include "engine/render/RenderDevice.h"

namespace engine {

class BatchingDevice : public RenderDevice {
public:
    // How many runs back a draw may look for its texture.
    static constexpr int kLookBack = 8;

    explicit BatchingDevice(RenderDevice& inner) : _inner(inner) {}
    ~BatchingDevice() override { Flush(); }

    // Submits every pending run; call before using the inner device directly.
    void Flush();
    // Calls made on the inner device so far (draws only).
    int SubmittedCalls() const { return _submitted; }

    int OutputWidth() const override { return _inner.OutputWidth(); }
    int OutputHeight() const override { return _inner.OutputHeight(); }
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
    const RenderDevice& Backing() const override { return _inner.Backing(); }

protected:
    // Textures belong to the inner device, which releases them itself.
    void ReleaseTexture(uint32_t) override {}

private:
    struct Quad {
        RectI src;
        Rect dst;
        Color tint;
    };
    struct Run {
        Texture* texture = nullptr;
        bool loneQuad = false;  // one quad, kept as it came
        Quad quad{};
        std::vector<Vertex> vertices;
        std::vector<int> indices;
        std::vector<Rect> covered;  // the rectangle of each draw in the run
        std::vector<Rect> sampled;  // the texels each draw reads
    };
    // The run a draw on that texture over that rectangle joins; a new one when none may take it.
    Run& RunFor(Texture* texture, const Rect& bounds);
    bool Visible(const Rect& bounds) const;
    // A pending draw reads texels of that rectangle of the texture.
    bool Samples(const Texture& texture, const RectI& rect) const;
    void AppendQuad(Run& run, const Quad& quad);

    RenderDevice& _inner;
    std::vector<Run> _runs;  // kept between frames for their capacity
    size_t _pending = 0;     // runs in use
    std::vector<RectI> _clips;
    int _submitted = 0;
};

}  // namespace engine
