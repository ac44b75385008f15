/*
 * A render device that draws nothing and instead notes each call, so that WriteStream can print
 * them as text, one line a call. Drawing, clipping and target changes are kept only while
 * `_recording` is set; textures and the named parts uploaded into them are tracked all the time. A
 * quad looks up those parts when it is drawn, so an upload has to come before the draws that
 * should carry its name.
 */
#include "engine/render/RecordingDevice.h"

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdio>

namespace engine {

TexturePtr RecordingDevice::CreateTexture(const PixelBuffer& pixels, const std::string& debugName) {
    ++_liveTextures;
    // Only the size and name are kept, not the pixels. Ids come from one counter shared by all
    // three ways of creating a texture, and `_parts` is keyed by them.
    return std::make_shared<Texture>(this, _nextId++, pixels.width, pixels.height, debugName);
}

TexturePtr RecordingDevice::CreateBlankTexture(int width, int height, const std::string& debugName,
                                               int level) {
    ++_liveTextures;
    return std::make_shared<Texture>(this, _nextId++, width, height, debugName, level);
}

TexturePtr RecordingDevice::CreateRenderTarget(int width, int height, const std::string& debugName) {
    ++_liveTextures;
    return std::make_shared<Texture>(this, _nextId++, width, height, debugName);
}

void RecordingDevice::UpdateTextureRect(Texture& texture, const RectI& rect, const PixelBuffer&,
                                        const std::string& debugName) {
    // Not tied to `_recording`: a part uploaded before recording starts still names the quads
    // drawn later.
    std::vector<Part>& parts = _parts[texture.Id()];
    // Whatever the new rectangle overlaps is forgotten, so the parts of a texture never overlap
    // each other. Touching edges do not count: parts at x 0 and x 10, both 10 wide, stay side by
    // side.
    std::erase_if(parts, [&](const Part& p) {
        return p.rect.x < rect.x + rect.w && rect.x < p.rect.x + p.rect.w && p.rect.y < rect.y + rect.h &&
               rect.y < p.rect.y + p.rect.h;
    });
    parts.push_back({rect, debugName});
}

void RecordingDevice::SetRenderTarget(Texture* target) {
    if (!_recording)
        return;
    // The fields are kind, texture name, destination, source or clip rectangle, colour, index
    // count and part name; each call fills those it has. A null target leaves the name empty,
    // which prints as "-".
    _calls.push_back({Kind::SetTarget, target ? target->DebugName() : std::string{}, {}, {}, {}, 0, {}});
}

void RecordingDevice::Clear(const Color& color) {
    if (!_recording)
        return;
    _calls.push_back({Kind::Clear, {}, {}, {}, color, 0, {}});
}

void RecordingDevice::DrawQuad(Texture* texture, const RectI& src, const Rect& dst, const Color& tint) {
    if (!_recording)
        return;
    _calls.push_back({Kind::Quad, texture ? texture->DebugName() : std::string{}, dst, src, tint, 0, {}});
    // The quad takes a part's name when its source lies wholly inside that part. For a part at 0,0
    // of 32x16, a source at 1,1 of 30x14 matches, while one of 32x14 at 1,1 reaches x 33 and keeps
    // the texture's name only.
    if (auto it = texture ? _parts.find(texture->Id()) : _parts.end(); it != _parts.end()) {
        for (const Part& part : it->second) {
            if (src.x >= part.rect.x && src.y >= part.rect.y && src.x + src.w <= part.rect.x + part.rect.w &&
                src.y + src.h <= part.rect.y + part.rect.h)
                _calls.back().part = part.name;
        }
    }
}

void RecordingDevice::DrawGeometry(Texture* texture, const Vertex* vertices, int vertexCount, const int*,
                                   int indexCount) {
    // The first vertex is read below, so an empty list has to leave here.
    if (!_recording || vertexCount <= 0)
        return;
    // A mesh is reduced to its bounding box, its first vertex's colour and its index count.
    // Changes to other colours, to texture coordinates or to the order of indices do not show in
    // the stream.
    _calls.push_back({Kind::Geometry,
                      texture ? texture->DebugName() : std::string{},
                      BoundsOf(vertices, vertexCount, &Vertex::position),
                      {},
                      vertices[0].color,
                      indexCount,
                      {}});
}

void RecordingDevice::PushClip(const RectI& rect) {
    if (!_recording)
        return;
    _calls.push_back({Kind::PushClip, {}, {}, rect, {}, 0, {}});
}

void RecordingDevice::PopClip() {
    if (!_recording)
        return;
    _calls.push_back({Kind::PopClip, {}, {}, {}, {}, 0, {}});
}

PixelBuffer RecordingDevice::ReadPixels(const RectI& rect) {
    // Nothing is rasterised: read-back is a transparent image of the right size.
    PixelBuffer out;
    // Width and height fall back separately: a side of 0 or less takes the device's own.
    out.width = rect.w > 0 ? rect.w : _width;
    out.height = rect.h > 0 ? rect.h : _height;
    out.rgba.assign(static_cast<size_t>(out.width) * out.height * 4, 0);
    return out;
}

namespace {

// snprintf into the stream without a fixed line limit (long texture names).
void AppendF(std::string& out, const char* fmt, ...) __attribute__((format(printf, 2, 3)));
void AppendF(std::string& out, const char* fmt, ...) {
    char small[256];
    va_list args;
    va_start(args, fmt);
    int n = std::vsnprintf(small, sizeof small, fmt, args);
    va_end(args);
    if (n < 0)
        return;
    // vsnprintf returns the length without the terminating zero, so up to 255 characters fit the
    // small buffer; at 256 the last one would be cut.
    if (static_cast<size_t>(n) < sizeof small) {
        out.append(small, static_cast<size_t>(n));
        return;
    }
    size_t at = out.size();
    // One byte more than the text is needed because vsnprintf also writes a zero; the last resize
    // drops it. For 300 characters the string grows by 301 and ends 300 longer.
    out.resize(at + static_cast<size_t>(n) + 1);
    // The first pass used up the argument list, so it is started again for the second.
    va_start(args, fmt);
    std::vsnprintf(out.data() + at, static_cast<size_t>(n) + 1, fmt, args);
    va_end(args);
    out.resize(at + static_cast<size_t>(n));
}

}  // namespace

std::string RecordingDevice::WriteStream() const {
    std::string out;
    // Coordinates print as whole numbers, halves rounded away from zero: 10.5 gives 11 and 99.9999
    // the same 100 as 100.0.
    auto r = [](float v) { return static_cast<long>(std::lround(v)); };
    for (const Call& c : _calls) {
        // The part's name wins over the texture's, so a picture on a shared page prints under its
        // own name wherever it was placed. The pointer refers to the call's own strings, which
        // stay put during the loop.
        const char* texture = !c.part.empty() ? c.part.c_str() : c.texture.empty() ? "-" : c.texture.c_str();
        switch (c.kind) {
            case Kind::Clear:
                AppendF(out, "clear %02x%02x%02x%02x\n", c.color.R8(), c.color.G8(), c.color.B8(),
                        c.color.A8());
                break;
            case Kind::Quad:
                AppendF(out, "quad %s %ld,%ld %ldx%ld %02x%02x%02x%02x\n", texture, r(c.dst.x), r(c.dst.y),
                        r(c.dst.w), r(c.dst.h), c.color.R8(), c.color.G8(), c.color.B8(), c.color.A8());
                break;
            case Kind::Geometry:
                AppendF(out, "tris %s %d %ld,%ld %ldx%ld %02x%02x%02x%02x\n", texture, c.count, r(c.dst.x),
                        r(c.dst.y), r(c.dst.w), r(c.dst.h), c.color.R8(), c.color.G8(), c.color.B8(),
                        c.color.A8());
                break;
            case Kind::PushClip:
                AppendF(out, "clip %d,%d %dx%d\n", c.rect.x, c.rect.y, c.rect.w, c.rect.h);
                break;
            case Kind::PopClip:
                out += "unclip\n";
                break;
            case Kind::SetTarget:
                AppendF(out, "target %s\n", texture);
                break;
        }
    }
    return out;
}

}  // namespace engine
