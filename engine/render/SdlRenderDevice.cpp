/*
 * Carries out the engine's drawing calls on an SDL_Renderer. Engine textures hold just an id:
 * creation enters the SDL_Texture under it in a map, Find looks it up again before each use, and
 * ReleaseTexture removes it when the last owner lets go. Drawing lands in the bound render target,
 * else in the offscreen texture, else in the window, and the output size is answered in that same
 * order. The clip stack lives here rather than in SDL, so SetRenderTarget and Clear send its top
 * to SDL again when they are done.
 */
#include "engine/render/SdlRenderDevice.h"

#include <algorithm>

#include "engine/core/Log.h"

namespace engine {
namespace {

SDL_Color ToSdl(const Color& c) {
    return SDL_Color{c.R8(), c.G8(), c.B8(), c.A8()};
}

}  // namespace

SdlRenderDevice::SdlRenderDevice(SDL_Renderer* renderer, int offscreenWidth, int offscreenHeight)
    : _renderer(renderer) {
    // This mode governs drawing without a texture; textures carry their own blend mode, set when
    // they are created.
    SDL_SetRenderDrawBlendMode(_renderer, SDL_BLENDMODE_BLEND);
    SDL_RendererInfo info{};
    // A failed query counts as not software: CutsAnywhereExactly then answers true and the mirror
    // shift stays 0.
    _software = SDL_GetRendererInfo(_renderer, &info) == 0 && (info.flags & SDL_RENDERER_SOFTWARE) != 0;
    if (_software)
        _mirrorShift = 1.0f;
    if (offscreenWidth > 0 && offscreenHeight > 0)
        ResizeOffscreen(offscreenWidth, offscreenHeight);
}

SdlRenderDevice::~SdlRenderDevice() {
    // SDL textures belong to their renderer, so the caller must keep the renderer alive until this
    // device is gone.
    for (auto& [id, tex] : _textures)
        SDL_DestroyTexture(tex);
    if (_offscreen)
        SDL_DestroyTexture(_offscreen);
}

void SdlRenderDevice::ResizeOffscreen(int width, int height) {
    SDL_Texture* next =
        SDL_CreateTexture(_renderer, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_TARGET, width, height);
    if (!next) {
        // Keep drawing into the old target rather than into nothing.
        LOG_ERROR("Render", "offscreen target %dx%d failed: %s", width, height, SDL_GetError());
        return;
    }
    if (_offscreen)
        SDL_DestroyTexture(_offscreen);
    _offscreen = next;
    _offscreenWidth = width;
    _offscreenHeight = height;
    // With a caller's target bound, SDL is left drawing there; the new offscreen texture is picked
    // up by the next SetRenderTarget(nullptr).
    if (!_currentTarget)
        SDL_SetRenderTarget(_renderer, _offscreen);
}

int SdlRenderDevice::OutputWidth() const {
    if (_currentTarget)
        return _currentTarget->Width();
    if (_offscreen)
        return _offscreenWidth;
    int w = 0, h = 0;
    SDL_GetRendererOutputSize(_renderer, &w, &h);
    return w;
}

int SdlRenderDevice::OutputHeight() const {
    if (_currentTarget)
        return _currentTarget->Height();
    if (_offscreen)
        return _offscreenHeight;
    int w = 0, h = 0;
    SDL_GetRendererOutputSize(_renderer, &w, &h);
    return h;
}

TexturePtr SdlRenderDevice::CreateTexture(const PixelBuffer& pixels, const std::string& debugName) {
    if (pixels.Empty())
        return nullptr;
    // Level 0 makes the stored size equal the buffer's, so the upload below can cover the whole
    // texture with rows of width * 4 bytes.
    TexturePtr texture = CreateBlankTexture(pixels.width, pixels.height, debugName, 0);
    if (texture)
        SDL_UpdateTexture(Find(texture.get()), nullptr, pixels.rgba.data(), pixels.width * 4);
    return texture;
}

TexturePtr SdlRenderDevice::CreateBlankTexture(int width, int height, const std::string& debugName,
                                               int level) {
    // Level 4 stores a picture at a sixteenth of its side. Sides round up: 100 at level 3 is (100
    // + 7) >> 3 = 13 stored pixels.
    if (width <= 0 || height <= 0 || level < 0 || level > 4)
        return nullptr;
    SDL_Texture* tex = SDL_CreateTexture(_renderer, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_STATIC,
                                         ReducedSide(width, level), ReducedSide(height, level));
    if (!tex) {
        LOG_ERROR("Render", "texture '%s' %dx%d failed: %s", debugName.c_str(), width, height,
                  SDL_GetError());
        return nullptr;
    }
    SDL_SetTextureBlendMode(tex, SDL_BLENDMODE_BLEND);
    // Ids count up instead of reusing released ones, so a stale id finds nothing rather than a
    // newer texture.
    uint32_t id = _nextId++;
    _textures[id] = tex;
    return std::make_shared<Texture>(this, id, width, height, debugName, level);
}

void SdlRenderDevice::UpdateTextureRows(Texture& texture, const PixelBuffer& pixels, int firstRow,
                                        int rowCount) {
    SDL_Texture* tex = Find(&texture);
    // The buffer must hold the whole stored picture, not just the band. The last test subtracts so
    // that firstRow + rowCount cannot overflow: with 100 rows and a band of 30, firstRow 70 passes
    // and 71 is refused. Refused calls change nothing and log nothing.
    if (!tex || pixels.width != texture.StoredWidth() || pixels.height != texture.StoredHeight() ||
        firstRow < 0 || rowCount <= 0 || firstRow > pixels.height - rowCount)
        return;
    SDL_Rect band{0, firstRow, pixels.width, rowCount};
    // SDL takes the pointer as the band's own first row, hence the start at firstRow.
    SDL_UpdateTexture(tex, &band, pixels.At(0, firstRow), pixels.width * 4);
}

void SdlRenderDevice::UpdateTextureRect(Texture& texture, const RectI& rect, const PixelBuffer& pixels,
                                        const std::string&) {
    SDL_Texture* tex = Find(&texture);
    // Unlike UpdateTextureRows, the buffer holds only the rectangle, so reading starts at its
    // first byte.
    if (!tex || pixels.width != rect.w || pixels.height != rect.h || rect.w <= 0 || rect.h <= 0 ||
        rect.x < 0 || rect.y < 0 || rect.x > texture.Width() - rect.w || rect.y > texture.Height() - rect.h)
        return;
    SDL_Rect area{rect.x, rect.y, rect.w, rect.h};
    SDL_UpdateTexture(tex, &area, pixels.rgba.data(), pixels.width * 4);
}

void SdlRenderDevice::UpdateTexture(Texture& texture, const PixelBuffer& pixels) {
    SDL_Texture* tex = Find(&texture);
    if (!tex || pixels.width != texture.StoredWidth() || pixels.height != texture.StoredHeight())
        return;
    SDL_UpdateTexture(tex, nullptr, pixels.rgba.data(), pixels.width * 4);
}

TexturePtr SdlRenderDevice::CreateRenderTarget(int width, int height, const std::string& debugName) {
    SDL_Texture* tex =
        SDL_CreateTexture(_renderer, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_TARGET, width, height);
    if (!tex) {
        LOG_ERROR("Render", "render target '%s' failed: %s", debugName.c_str(), SDL_GetError());
        return nullptr;
    }
    SDL_SetTextureBlendMode(tex, SDL_BLENDMODE_BLEND);
    uint32_t id = _nextId++;
    // Targets share the map with ordinary textures, which lets one be drawn from later like any
    // other.
    _textures[id] = tex;
    return std::make_shared<Texture>(this, id, width, height, debugName);
}

void SdlRenderDevice::SetRenderTarget(Texture* target) {
    // Without an offscreen texture this is null for a null target, which SDL takes as the window.
    SDL_Texture* tex = target ? Find(target) : _offscreen;
    if (target && !tex) {
        LOG_ERROR("Render", "'%s' is not a render target of this device", target->DebugName().c_str());
        return;
    }
    // Only the raw pointer is kept, and the output size is read through it, so the caller must
    // keep the target alive until another is set.
    _currentTarget = target;
    SDL_SetRenderTarget(_renderer, tex);
    // SDL does not carry the clip over to a newly bound target. The stack is not emptied by the
    // switch, so clips pushed before it still apply.
    ApplyClip();
}

void SdlRenderDevice::Clear(const Color& color) {
    SDL_Color c = ToSdl(color);
    // The clip is lifted so that the whole target is cleared whatever the stack holds.
    SDL_RenderSetClipRect(_renderer, nullptr);
    SDL_SetRenderDrawColor(_renderer, c.r, c.g, c.b, c.a);
    SDL_RenderClear(_renderer);
    ApplyClip();
}

void SdlRenderDevice::DrawQuad(Texture* texture, const RectI& src, const Rect& dst, const Color& tint) {
    SDL_FRect d{dst.x, dst.y, dst.w, dst.h};
    SDL_Color c = ToSdl(tint);
    if (!texture) {
        SDL_SetRenderDrawColor(_renderer, c.r, c.g, c.b, c.a);
        SDL_RenderFillRectF(_renderer, &d);
        return;
    }
    SDL_Texture* tex = Find(texture);
    if (!tex)
        return;
    if (texture->Level() > 0) {
        // A reduced texture's source falls between its stored pixels: only uvs say where.
        const float tw = static_cast<float>(texture->Width()), th = static_cast<float>(texture->Height());
        // For example, a picture 100 wide at level 1 is stored 50 wide; src.x = 25 gives u = 0.25,
        // which is stored column 12.5, a place no integer source rectangle can name.
        const float u0 = src.x / tw, u1 = (src.x + src.w) / tw, v0 = src.y / th, v1 = (src.y + src.h) / th;
        const SDL_Vertex v[4] = {{{d.x, d.y}, c, {u0, v0}},
                                 {{d.x + d.w, d.y}, c, {u1, v0}},
                                 {{d.x + d.w, d.y + d.h}, c, {u1, v1}},
                                 {{d.x, d.y + d.h}, c, {u0, v1}}};
        static const int kQuad[6] = {0, 1, 2, 0, 2, 3};
        // The tint travels in the vertices here, so modulation left by an earlier quad is set back
        // to neutral.
        SDL_SetTextureColorMod(tex, 255, 255, 255);
        SDL_SetTextureAlphaMod(tex, 255);
        SDL_RenderGeometry(_renderer, tex, v, 4, kQuad, 6);
        return;
    }
    // Modulation stays on the SDL texture after the draw, so it is set anew for each quad.
    SDL_SetTextureColorMod(tex, c.r, c.g, c.b);
    SDL_SetTextureAlphaMod(tex, c.a);
    SDL_Rect s{src.x, src.y, src.w, src.h};
    SDL_RenderCopyF(_renderer, tex, &s, &d);
}

void SdlRenderDevice::DrawGeometry(Texture* texture, const Vertex* vertices, int vertexCount,
                                   const int* indices, int indexCount) {
    SDL_Texture* tex = texture ? Find(texture) : nullptr;
    // An unknown texture draws nothing; going on with null would paint plain coloured triangles
    // instead.
    if (texture && !tex)
        return;
    // The buffer is a member so that its capacity is reused from call to call.
    _scratch.resize(vertexCount);
    for (int i = 0; i < vertexCount; ++i) {
        _scratch[i].position = SDL_FPoint{vertices[i].position.x, vertices[i].position.y};
        _scratch[i].color = ToSdl(vertices[i].color);
        _scratch[i].tex_coord = SDL_FPoint{vertices[i].uv.x, vertices[i].uv.y};
    }
    if (tex) {
        SDL_SetTextureColorMod(tex, 255, 255, 255);
        SDL_SetTextureAlphaMod(tex, 255);
    }
    SDL_RenderGeometry(_renderer, tex, _scratch.data(), vertexCount, indices, indexCount);
}

void SdlRenderDevice::PushClip(const RectI& rect) {
    // Each entry is already cut to the one below, so the top alone is the effective clip and
    // popping restores the outer one. {0, 0, 100, 100} followed by {50, 0, 100, 100} stores {50,
    // 0, 50, 100}.
    _clipStack.push_back(_clipStack.empty() ? rect : RectI::Intersect(rect, _clipStack.back()));
    ApplyClip();
}

void SdlRenderDevice::PopClip() {
    // A pop without a matching push is ignored.
    if (!_clipStack.empty())
        _clipStack.pop_back();
    ApplyClip();
}

void SdlRenderDevice::ApplyClip() {
    if (_clipStack.empty()) {
        SDL_RenderSetClipRect(_renderer, nullptr);
        return;
    }
    const RectI& r = _clipStack.back();
    // SDL treats an empty clip rectangle as "no clipping"; clip to a pixel off-screen instead.
    SDL_Rect s = r.w > 0 && r.h > 0 ? SDL_Rect{r.x, r.y, r.w, r.h} : SDL_Rect{-2, -2, 1, 1};
    SDL_RenderSetClipRect(_renderer, &s);
}

PixelBuffer SdlRenderDevice::ReadPixels(const RectI& rect) {
    PixelBuffer out;
    RectI r = rect;
    int width = OutputWidth(), height = OutputHeight();
    // A rectangle without area asks for the whole output.
    if (r.w <= 0 || r.h <= 0)
        r = RectI{0, 0, width, height};
    // SDL reads only the part inside the output but keeps our row pitch, which
    // would shear the image: read the overlap and say so in the size.
    int x0 = std::max(r.x, 0), y0 = std::max(r.y, 0);
    // Asking for {-10, 0, 50, 20} of a 100 x 100 output gives x from 0 to 40, so the result is 40
    // x 20 and its first column is output column 0, not -10.
    int x1 = std::min(r.x + r.w, width), y1 = std::min(r.y + r.h, height);
    if (x1 <= x0 || y1 <= y0)
        return {};
    r = RectI{x0, y0, x1 - x0, y1 - y0};
    out.width = r.w;
    out.height = r.h;
    out.rgba.resize(static_cast<size_t>(r.w) * r.h * 4);
    SDL_Rect s{r.x, r.y, r.w, r.h};
    if (SDL_RenderReadPixels(_renderer, &s, SDL_PIXELFORMAT_RGBA32, out.rgba.data(), r.w * 4) != 0) {
        LOG_ERROR("Render", "read-back failed: %s", SDL_GetError());
        // An empty buffer is returned rather than one of the right size whose pixels were never
        // read.
        return {};
    }
    return out;
}

void SdlRenderDevice::Present() {
    if (_offscreen)
        return;  // headless: the offscreen target is the output
    SDL_RenderPresent(_renderer);
}

void SdlRenderDevice::ReleaseTexture(uint32_t id) {
    // Reached from the Texture destructor. The entry goes together with the SDL texture, so the
    // device's destructor does not free it a second time.
    auto it = _textures.find(id);
    if (it == _textures.end())
        return;
    SDL_DestroyTexture(it->second);
    _textures.erase(it);
}

SDL_Texture* SdlRenderDevice::Find(const Texture* texture) const {
    // The pointer is dereferenced, so callers rule out null first; a null result means the id is
    // not in the map.
    auto it = _textures.find(texture->Id());
    return it == _textures.end() ? nullptr : it->second;
}

}  // namespace engine
