#include "engine/render/BatchingDevice.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace engine {

namespace {

// Rectangles closer than a pixel count as touching: rasterising rounds edges.
bool Touch(const Rect& a, const Rect& b) {
    return a.x < b.x + b.w + 1 && b.x < a.x + a.w + 1 && a.y < b.y + b.h + 1 && b.y < a.y + a.h + 1;
}

// A quad's rectangle with a positive size, whichever way it was given.
Rect Normalised(const Rect& r) {
    return Rect{std::min(r.x, r.x + r.w), std::min(r.y, r.y + r.h), std::abs(r.w), std::abs(r.h)};
}

// The part of the rectangle inside the clip.
Rect Within(const Rect& r, const RectI& clip) {
    return Rect::Intersect(r, Rect{static_cast<float>(clip.x), static_cast<float>(clip.y),
                                   static_cast<float>(clip.w), static_cast<float>(clip.h)});
}

// A renderer may turn an upright textured quad of triangles back into a rectangle, taking its size from
// the corners and its texels from uv by truncation (the software one does): corners and uv lie at or
// just past the exact values, an invisible step, so that it finds the rectangle the quad was.
float FarEdge(float start, float size, bool exact) {
    float end = start + size;
    while (!exact && size > 0 && end - start < size)
        end = std::nextafter(end, std::numeric_limits<float>::max());
    return end;
}

float TexelEdge(int texel, float textureSize, bool exact) {
    const auto t = static_cast<float>(texel);
    float u = t / textureSize;
    while (!exact && u * textureSize < t)
        u = std::nextafter(u, std::numeric_limits<float>::max());
    return u;
}

bool Whole(float v) {
    return std::floor(v) == v;
}

// One axis of an upright quad (edge and size in pixels, the texels it spans) cut to [lo, hi]. A cut
// shows what the clip leaves only where it can be drawn again as a quad of whole pixels and whole
// texels of the same scale: the quad on whole pixels, the cut edges on whole texels, the picture not
// magnified (filtering across a magnified edge would read past the texels kept).
bool CutAxis(float& dst, float& dstSize, int& src, int& srcSize, float lo, float hi, bool textured) {
    const float a = std::max(dst, lo), b = std::min(dst + dstSize, hi);
    if (a == dst && b == dst + dstSize)
        return true;
    if (!Whole(dst) || !Whole(dst + dstSize) || (textured && dstSize > static_cast<float>(srcSize)))
        return false;
    int texels[2] = {src, src + srcSize};
    if (textured) {
        const float ends[2] = {a, b};
        for (int i = 0; i < 2; ++i) {
            const double texel = src + (static_cast<double>(ends[i]) - dst) / dstSize * srcSize;
            if (std::floor(texel) != texel)
                return false;
            texels[i] = static_cast<int>(texel);
        }
    }
    dst = a;
    dstSize = b - a;
    src = texels[0];
    srcSize = texels[1] - texels[0];
    return true;
}

}  // namespace

bool BatchingDevice::Inside(const Rect& b) const {
    if (_clips.empty())
        return true;
    const RectI& c = _clips.back();
    return b.x >= static_cast<float>(c.x) && b.y >= static_cast<float>(c.y) &&
           b.x + b.w <= static_cast<float>(c.x + c.w) && b.y + b.h <= static_cast<float>(c.y + c.h);
}

bool BatchingDevice::Cut(Texture* texture, const Quad& quad, Quad* cut) const {
    // A flipped quad's texels run against its pixels, and a reduced texture's whole texels are not its
    // stored ones: both keep the clip.
    if (quad.dst.w <= 0 || quad.dst.h <= 0 || quad.src.w < 0 || quad.src.h < 0 ||
        (texture && texture->Level() > 0))
        return false;
    const RectI& c = _clips.back();
    Quad q = quad;
    if (!CutAxis(q.dst.x, q.dst.w, q.src.x, q.src.w, static_cast<float>(c.x), static_cast<float>(c.x + c.w),
                 texture != nullptr) ||
        !CutAxis(q.dst.y, q.dst.h, q.src.y, q.src.h, static_cast<float>(c.y), static_cast<float>(c.y + c.h),
                 texture != nullptr))
        return false;
    *cut = q;
    return true;
}

bool BatchingDevice::Visible(const Rect& b) const {
    RectI area{0, 0, _inner.OutputWidth(), _inner.OutputHeight()};
    if (!_clips.empty())
        area = _clips.back();
    const auto x0 = static_cast<float>(area.x), y0 = static_cast<float>(area.y);
    return b.x < x0 + static_cast<float>(area.w) && x0 < b.x + b.w && b.y < y0 + static_cast<float>(area.h) &&
           y0 < b.y + b.h;
}

BatchingDevice::Run& BatchingDevice::RunFor(Texture* texture, const Rect& bounds, bool clipped) {
    // The draw may move back to any run that nothing drawn since touches; the oldest of its texture
    // leaves the newer runs free for what must lie over it (a slot, its picture, its badge: one run each).
    const size_t oldest = _pending > static_cast<size_t>(kLookBack) ? _pending - kLookBack : 0;
    Run* join = nullptr;
    for (size_t i = _pending; i-- > oldest;) {
        Run& run = _runs[i];
        if (run.texture == texture && run.clipped == clipped && (!clipped || run.clip == _clips.back()))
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
    run.clipped = clipped;
    run.clip = clipped ? _clips.back() : RectI{};
    run.loneQuad = false;
    run.vertices.clear();
    run.indices.clear();
    run.covered.clear();
    run.sampled.clear();
    return run;
}

void BatchingDevice::AppendQuad(Run& run, const Quad& q) {
    float u0 = 0, v0 = 0, u1 = 0, v1 = 0;
    // A reduced texture's quad already reaches the device as these triangles, at the exact values.
    const bool exact = run.texture && run.texture->Level() > 0;
    if (run.texture && run.texture->Width() > 0 && run.texture->Height() > 0) {
        const auto tw = static_cast<float>(run.texture->Width());
        const auto th = static_cast<float>(run.texture->Height());
        u0 = TexelEdge(q.src.x, tw, exact);
        v0 = TexelEdge(q.src.y, th, exact);
        u1 = TexelEdge(q.src.x + q.src.w, tw, exact);
        v1 = TexelEdge(q.src.y + q.src.h, th, exact);
    }
    const float x1 = FarEdge(q.dst.x, q.dst.w, exact), y1 = FarEdge(q.dst.y, q.dst.h, exact);
    const int base = static_cast<int>(run.vertices.size());
    run.vertices.push_back({{q.dst.x, q.dst.y}, q.tint, {u0, v0}});
    run.vertices.push_back({{x1, q.dst.y}, q.tint, {u1, v0}});
    run.vertices.push_back({{x1, y1}, q.tint, {u1, v1}});
    run.vertices.push_back({{q.dst.x, y1}, q.tint, {u0, v1}});
    for (int i : {0, 1, 2, 0, 2, 3})
        run.indices.push_back(base + i);
}

void BatchingDevice::Flush() {
    for (size_t i = 0; i < _pending; ++i) {
        Run& run = _runs[i];
        if (run.clipped)
            _inner.PushClip(run.clip);
        if (run.loneQuad)
            _inner.DrawQuad(run.texture, run.quad.src, run.quad.dst, run.quad.tint);
        else
            _inner.DrawGeometry(run.texture, run.vertices.data(), static_cast<int>(run.vertices.size()),
                                run.indices.data(), static_cast<int>(run.indices.size()));
        if (run.clipped)
            _inner.PopClip();
        ++_submitted;
    }
    _pending = 0;
}

void BatchingDevice::DrawQuad(Texture* texture, const RectI& src, const Rect& dst, const Color& tint) {
    const Rect bounds = Normalised(dst);
    if (dst.w == 0 || dst.h == 0 || !Visible(bounds))
        return;
    const Quad quad{src, dst, tint};
    Quad cut;
    if (Inside(bounds))
        AddQuad(texture, quad, bounds, false);
    else if (Cut(texture, quad, &cut))
        AddQuad(texture, cut, Normalised(cut.dst), false);
    else if (_inner.Backing().CutsAnywhereExactly())
        AddCutQuad(texture, quad, bounds);
    else
        AddQuad(texture, quad, Within(bounds, _clips.back()), true);
}

// The part of the quad inside the clip as two triangles, the uv of each corner where the whole quad has
// it there (a flipped quad stays flipped).
void BatchingDevice::AddCutQuad(Texture* texture, const Quad& q, const Rect& bounds) {
    const RectI& c = _clips.back();
    const float x0 = std::max(bounds.x, static_cast<float>(c.x));
    const float y0 = std::max(bounds.y, static_cast<float>(c.y));
    const float x1 = std::min(bounds.x + bounds.w, static_cast<float>(c.x + c.w));
    const float y1 = std::min(bounds.y + bounds.h, static_cast<float>(c.y + c.h));
    const double tw = texture ? texture->Width() : 0, th = texture ? texture->Height() : 0;
    auto u = [&](float x) {
        return tw > 0 ? static_cast<float>(
                            (q.src.x + (x - static_cast<double>(q.dst.x)) / q.dst.w * q.src.w) / tw)
                      : 0.0f;
    };
    auto v = [&](float y) {
        return th > 0 ? static_cast<float>(
                            (q.src.y + (y - static_cast<double>(q.dst.y)) / q.dst.h * q.src.h) / th)
                      : 0.0f;
    };
    const Vertex corners[4] = {{{x0, y0}, q.tint, {u(x0), v(y0)}},
                               {{x1, y0}, q.tint, {u(x1), v(y0)}},
                               {{x1, y1}, q.tint, {u(x1), v(y1)}},
                               {{x0, y1}, q.tint, {u(x0), v(y1)}}};
    static const int kQuad[6] = {0, 1, 2, 0, 2, 3};
    AddGeometry(texture, corners, 4, kQuad, 6, Rect{x0, y0, x1 - x0, y1 - y0}, false);
}

void BatchingDevice::AddQuad(Texture* texture, const Quad& quad, const Rect& bounds, bool clipped) {
    Run& run = RunFor(texture, bounds, clipped);
    const RectI& src = quad.src;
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
    Rect bounds = BoundsOf(vertices, vertexCount, &Vertex::position);
    if (!Visible(bounds))
        return;
    // Triangles are not cut here: those the clip cuts are drawn under it.
    const bool clipped = !Inside(bounds);
    if (clipped)
        bounds = Within(bounds, _clips.back());
    AddGeometry(texture, vertices, vertexCount, indices, indexCount, bounds, clipped);
}

void BatchingDevice::AddGeometry(Texture* texture, const Vertex* vertices, int vertexCount,
                                 const int* indices, int indexCount, const Rect& bounds, bool clipped) {
    Run& run = RunFor(texture, bounds, clipped);
    if (run.loneQuad) {
        AppendQuad(run, run.quad);
        run.loneQuad = false;
    }
    const Rect uv = BoundsOf(vertices, vertexCount, &Vertex::uv);
    const float tw = texture ? static_cast<float>(texture->Width()) : 0.0f;
    const float th = texture ? static_cast<float>(texture->Height()) : 0.0f;
    run.sampled.push_back(Rect{uv.x * tw, uv.y * th, uv.w * tw, uv.h * th});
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
    _clips.push_back(_clips.empty() ? rect : RectI::Intersect(rect, _clips.back()));
}

void BatchingDevice::PopClip() {
    if (!_clips.empty())
        _clips.pop_back();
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
