// A render device that rasterises nothing: it keeps the list of calls so
// tests can check layering and benchmarks can measure submission cost.
// WriteStream() gives a stable text form for committed baselines.
#pragma once

#include <string>
#include <unordered_map>
#include <vector>

#include "engine/render/RenderDevice.h"

namespace engine {

class RecordingDevice : public RenderDevice {
public:
    enum class Kind { Clear, Quad, Geometry, PushClip, PopClip, SetTarget };
    struct Call {
        Kind kind;
        std::string texture;  // debug name, empty for none
        Rect dst;             // quads: destination; geometry: bounds of the vertices
        RectI rect;           // quads: source; clips: the clip rectangle
        Color color;
        int count = 0;     // geometry: index count
        std::string part;  // quads: the name of what was put where the source lies, if one was
    };

    RecordingDevice(int width, int height) : _width(width), _height(height) {}

    int OutputWidth() const override { return _width; }
    int OutputHeight() const override { return _height; }
    TexturePtr CreateTexture(const PixelBuffer& pixels, const std::string& debugName) override;
    void UpdateTexture(Texture&, const PixelBuffer&) override {}
    TexturePtr CreateBlankTexture(int width, int height, const std::string& debugName, int level) override;
    void UpdateTextureRows(Texture&, const PixelBuffer&, int, int rowCount) override {
        _uploadedRows += rowCount;
    }
    void UpdateTextureRect(Texture& texture, const RectI& rect, const PixelBuffer& pixels,
                           const std::string& debugName) override;
    // Rows sent through UpdateTextureRows since the start.
    int UploadedRows() const { return _uploadedRows; }
    TexturePtr CreateRenderTarget(int width, int height, const std::string& debugName) override;
    void SetRenderTarget(Texture* target) override;
    void Clear(const Color& color) override;
    void DrawQuad(Texture* texture, const RectI& src, const Rect& dst, const Color& tint) override;
    void DrawGeometry(Texture* texture, const Vertex* vertices, int vertexCount, const int* indices,
                      int indexCount) override;
    void PushClip(const RectI& rect) override;
    void PopClip() override;
    PixelBuffer ReadPixels(const RectI& rect) override;
    void Present() override {}

    const std::vector<Call>& Calls() const { return _calls; }
    // Forgets the recorded calls (keep the capacity: benchmarks reuse the device).
    void Reset() { _calls.clear(); }
    // Turns recording off so benchmarks measure only submission.
    void SetRecording(bool on) { _recording = on; }
    // One line per call, numbers rounded to whole pixels so baselines are stable; a quad from a part of
    // a shared texture is named by its part.
    std::string WriteStream() const;
    int LiveTextures() const { return _liveTextures; }

protected:
    void ReleaseTexture(uint32_t id) override {
        --_liveTextures;
        _parts.erase(id);
    }

private:
    int _width;
    int _height;
    uint32_t _nextId = 1;
    int _liveTextures = 0;
    int _uploadedRows = 0;
    bool _recording = true;
    std::vector<Call> _calls;
    struct Part {
        RectI rect;
        std::string name;
    };
    std::unordered_map<uint32_t, std::vector<Part>> _parts;  // by texture id
};

}  // namespace engine
