// A pass-through render device that sends fewer, larger draws. Every draw
// blends the same way, so draws on one texture (or all flat colour) go out as
// one indexed triangle list when nothing drawn between them overlaps them: a
// draw joins the oldest earlier run of its texture that no run after it
// touches, so the picture is the one the calls in order paint.
// A run of one quad goes through as the quad it was. Draws wholly outside the
// clip or the output paint nothing and are dropped.
// Clips do not end a run. A quad the clip cuts is cut here, pixels and texels
// together, and joins the unclipped runs, where the cut shows the very pixels
// the clip would leave: anywhere on a device that samples triangles at pixel
// centres; on one that rounds quads to whole pixels and texels, only a cut of
// an upright, unmagnified quad on whole pixels at whole texels. Anything else
// the clip cuts (triangles, and those quads) keeps its clip: it joins only
// runs of its texture under that same clip, which reach the device inside a
// clip of their own.
// Targets, clears, read-backs and texture changes first submit what is pending.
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
        bool clipped = false;  // drawn under `clip` rather than cut
        RectI clip{};
        bool loneQuad = false;  // one quad, kept as it came
        Quad quad{};
        std::vector<Vertex> vertices;
        std::vector<int> indices;
        std::vector<Rect> covered;  // the rectangle of each draw in the run
        std::vector<Rect> sampled;  // the texels each draw reads
    };
    // The run a draw on that texture over that rectangle joins; a new one when none may take it.
    // A clipped draw joins only runs under the clip in force.
    Run& RunFor(Texture* texture, const Rect& bounds, bool clipped);
    bool Visible(const Rect& bounds) const;
    // Wholly inside the clip in force (or there is none).
    bool Inside(const Rect& bounds) const;
    // The part of the quad inside the clip, when that shows exactly what the clip leaves.
    bool Cut(Texture* texture, const Quad& quad, Quad* cut) const;
    void AddQuad(Texture* texture, const Quad& quad, const Rect& bounds, bool clipped);
    void AddCutQuad(Texture* texture, const Quad& quad, const Rect& bounds);
    void AddGeometry(Texture* texture, const Vertex* vertices, int vertexCount, const int* indices,
                     int indexCount, const Rect& bounds, bool clipped);
    // A pending draw reads texels of that rectangle of the texture.
    bool Samples(const Texture& texture, const RectI& rect) const;
    void AppendQuad(Run& run, const Quad& quad);

    RenderDevice& _inner;
    std::vector<Run> _runs;     // kept between frames for their capacity
    size_t _pending = 0;        // runs in use
    std::vector<RectI> _clips;  // the clip in force at each depth, already intersected
    int _submitted = 0;
};

}  // namespace engine
