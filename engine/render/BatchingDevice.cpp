#include "engine/render/BatchingDevice.h"

#include <algorithm>

namespace engine {

namespace {

// Rectangles closer than a pixel count as touching: rasterising rounds edges.
bool Touch(const Rect& a, const Rect& b) {
    return a.x < b.x + b.w + 1 && b.x < a.x + a.w + 1 && a.y < b.y + b.h + 1 && b.y < a.y + a.h + 1;
}

Rect Bounds(const Vertex* vertices, int count) {
    float x0 = vertices[0].position.x, x1 = x0, y0 = vertices[0].position.y, y1 = y0;
    for (int i = 1; i < count; ++i) {
        x0 = std::min(x0, vertices[i].position.x);
        x1 = std::max(x1, vertices[i].position.x);
        y0 = std::min(y0, vertices[i].position.y);
        y1 = std::max(y1, vertices[i].position.y);
    }
    return Rect{x0, y0, x1 - x0, y1 - y0};
}

// A quad's rectangle with a positive size, whichever way it was given.
Rect Normalised(const Rect& r) {
    return Rect{std::min(r.x, r.x + r.w), std::min(r.y, r.y + r.h), std::abs(r.w), std::abs(r.h)};
}

}  // namespace

bool BatchingDevice::Visible(const Rect& b) const {
    RectI area{0, 0, _inner.OutputWidth(), _inner.OutputHeight()};
    if (!_clips.empty())
        area = _clips.back();
    const auto x0 = static_cast<float>(area.x), y0 = static_cast<float>(area.y);
    return b.x < x0 + static_cast<float>(area.w) && x0 < b.x + b.w && b.y < y0 + static_cast<float>(area.h) &&
           y0 < b.y + b.h;
}

BatchingDevice::Run& BatchingDevice::RunFor(Texture* texture, const Rect& bounds) {
    // The draw may move back to any run that nothing drawn since touches; the oldest of its texture
    // leaves the newer runs free for what must lie over it (a slot, its picture, its badge: one run each).
    const size_t oldest = _pending > static_cast<size_t>(kLookBack) ? _pending - kLookBack : 0;
    Run* join = nullptr;
    for (size_t i = _pending; i-- > oldest;) {
        Run& run = _runs[i];
        if (run.texture == texture)
            join = &run;
        if (std::any_of(run.covered.begin(), run.covered.end(),
                        [&](const Rect& r) { return Touch(r, bounds); }))
            break;
    }
    if (join)
        return *join;
    if (_pending == _runs.size())
        _runs.emplace_back();
    Run& run = _runs[_pending++];
    run.texture = texture;
    run.loneQuad = false;
    run.vertices.clear();
    run.indices.clear();
    run.covered.clear();
    run.sampled.clear();
    return run;
}

void BatchingDevice::AppendQuad(Run& run, const Quad& q) {
    float u0 = 0, v0 = 0, u1 = 0, v1 = 0;
    if (run.texture && run.texture->Width() > 0 && run.texture->Height() > 0) {
        const auto tw = static_cast<float>(run.texture->Width());
        const auto th = static_cast<float>(run.texture->Height());
        u0 = static_cast<float>(q.src.x) / tw;
        v0 = static_cast<float>(q.src.y) / th;
        u1 = static_cast<float>(q.src.x + q.src.w) / tw;
        v1 = static_cast<float>(q.src.y + q.src.h) / th;
    }
    const int base = static_cast<int>(run.vertices.size());
    run.vertices.push_back({{q.dst.x, q.dst.y}, q.tint, {u0, v0}});
    run.vertices.push_back({{q.dst.x + q.dst.w, q.dst.y}, q.tint, {u1, v0}});
    run.vertices.push_back({{q.dst.x + q.dst.w, q.dst.y + q.dst.h}, q.tint, {u1, v1}});
    run.vertices.push_back({{q.dst.x, q.dst.y + q.dst.h}, q.tint, {u0, v1}});
    for (int i : {0, 1, 2, 0, 2, 3})
        run.indices.push_back(base + i);
}

void BatchingDevice::Flush() {
    for (size_t i = 0; i < _pending; ++i) {
        Run& run = _runs[i];
        if (run.loneQuad)
            _inner.DrawQuad(run.texture, run.quad.src, run.quad.dst, run.quad.tint);
        else
            _inner.DrawGeometry(run.texture, run.vertices.data(), static_cast<int>(run.vertices.size()),
                                run.indices.data(), static_cast<int>(run.indices.size()));
        ++_submitted;
    }
    _pending = 0;
}

void BatchingDevice::DrawQuad(Texture* texture, const RectI& src, const Rect& dst, const Color& tint) {
    const Rect bounds = Normalised(dst);
    if (!Visible(bounds))
        return;
    Run& run = RunFor(texture, bounds);
    const Quad quad{src, dst, tint};
    run.sampled.push_back(Rect{static_cast<float>(std::min(src.x, src.x + src.w)),
                               static_cast<float>(std::min(src.y, src.y + src.h)),
                               static_cast<float>(std::abs(src.w)), static_cast<float>(std::abs(src.h))});
    if (run.covered.empty()) {
        run.loneQuad = true;
        run.quad = quad;
    } else {
        if (run.loneQuad) {
            AppendQuad(run, run.quad);
            run.loneQuad = false;
        }
        AppendQuad(run, quad);
    }
    run.covered.push_back(bounds);
}

void BatchingDevice::DrawGeometry(Texture* texture, const Vertex* vertices, int vertexCount,
                                  const int* indices, int indexCount) {
    if (vertexCount <= 0 || indexCount <= 0)
        return;
    const Rect bounds = Bounds(vertices, vertexCount);
    if (!Visible(bounds))
        return;
    Run& run = RunFor(texture, bounds);
    if (run.loneQuad) {
        AppendQuad(run, run.quad);
        run.loneQuad = false;
    }
    float u0 = vertices[0].uv.x, u1 = u0, v0 = vertices[0].uv.y, v1 = v0;
    for (int i = 1; i < vertexCount; ++i) {
        u0 = std::min(u0, vertices[i].uv.x);
        u1 = std::max(u1, vertices[i].uv.x);
        v0 = std::min(v0, vertices[i].uv.y);
        v1 = std::max(v1, vertices[i].uv.y);
    }
    const float tw = texture ? static_cast<float>(texture->Width()) : 0.0f;
    const float th = texture ? static_cast<float>(texture->Height()) : 0.0f;
    run.sampled.push_back(Rect{u0 * tw, v0 * th, (u1 - u0) * tw, (v1 - v0) * th});
    const int base = static_cast<int>(run.vertices.size());
    run.vertices.insert(run.vertices.end(), vertices, vertices + vertexCount);
    for (int i = 0; i < indexCount; ++i)
        run.indices.push_back(base + indices[i]);
    run.covered.push_back(bounds);
}

TexturePtr BatchingDevice::CreateTexture(const PixelBuffer& pixels, const std::string& debugName) {
    Flush();
    return _inner.CreateTexture(pixels, debugName);
}

void BatchingDevice::UpdateTexture(Texture& texture, const PixelBuffer& pixels) {
    Flush();
    _inner.UpdateTexture(texture, pixels);
}

TexturePtr BatchingDevice::CreateBlankTexture(int width, int height, const std::string& debugName,
                                              int level) {
    Flush();
    return _inner.CreateBlankTexture(width, height, debugName, level);
}

void BatchingDevice::UpdateTextureRows(Texture& texture, const PixelBuffer& pixels, int firstRow,
                                       int rowCount) {
    Flush();
    _inner.UpdateTextureRows(texture, pixels, firstRow, rowCount);
}

void BatchingDevice::UpdateTextureRect(Texture& texture, const RectI& rect, const PixelBuffer& pixels,
                                       const std::string& debugName) {
    // A label placed on a shared page mid-frame goes to a cell nothing pending reads, and the runs drawn
    // from that page before it stay one; only a draw that samples the rectangle must go out first.
    if (Samples(texture, rect))
        Flush();
    _inner.UpdateTextureRect(texture, rect, pixels, debugName);
}

bool BatchingDevice::Samples(const Texture& texture, const RectI& rect) const {
    // A texel of filtering on every side.
    const Rect area{static_cast<float>(rect.x) - 1, static_cast<float>(rect.y) - 1,
                    static_cast<float>(rect.w) + 2, static_cast<float>(rect.h) + 2};
    for (size_t i = 0; i < _pending; ++i) {
        const Run& run = _runs[i];
        if (run.texture != &texture)
            continue;
        if (std::any_of(run.sampled.begin(), run.sampled.end(), [&](const Rect& r) {
                return r.x < area.x + area.w && area.x < r.x + r.w && r.y < area.y + area.h &&
                       area.y < r.y + r.h;
            }))
            return true;
    }
    return false;
}

TexturePtr BatchingDevice::CreateRenderTarget(int width, int height, const std::string& debugName) {
    Flush();
    return _inner.CreateRenderTarget(width, height, debugName);
}

void BatchingDevice::SetRenderTarget(Texture* target) {
    Flush();
    _inner.SetRenderTarget(target);
}

void BatchingDevice::Clear(const Color& color) {
    Flush();
    _inner.Clear(color);
}

void BatchingDevice::PushClip(const RectI& rect) {
    Flush();
    RectI r = rect;
    if (!_clips.empty()) {
        const RectI& top = _clips.back();
        const int x0 = std::max(r.x, top.x), y0 = std::max(r.y, top.y);
        const int x1 = std::min(r.x + r.w, top.x + top.w), y1 = std::min(r.y + r.h, top.y + top.h);
        r = RectI{x0, y0, std::max(0, x1 - x0), std::max(0, y1 - y0)};
    }
    _clips.push_back(r);
    _inner.PushClip(rect);
}

void BatchingDevice::PopClip() {
    Flush();
    if (!_clips.empty())
        _clips.pop_back();
    _inner.PopClip();
}

PixelBuffer BatchingDevice::ReadPixels(const RectI& rect) {
    Flush();
    return _inner.ReadPixels(rect);
}

void BatchingDevice::Present() {
    Flush();
    _inner.Present();
}

}  // namespace engine
