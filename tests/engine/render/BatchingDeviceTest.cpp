// Draws on one texture reach the device as one call where nothing between
// them overlaps, clips cut what they can exactly and keep the rest under them,
// draws that cannot show are dropped, and the picture is the one the separate
// calls paint: same pixels, same order, same clips.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <map>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include <SDL2/SDL.h>

#include "engine/render/BatchingDevice.h"
#include "engine/render/RecordingDevice.h"
#include "engine/render/SdlRenderDevice.h"

namespace engine {
namespace {

using Kind = RecordingDevice::Kind;

// One submitted call as the recorder lists it: kind, texture, index count.
struct Seen {
    Kind kind;
    std::string texture;
    int count;
    bool operator==(const Seen&) const = default;
};

void PrintTo(const Seen& s, std::ostream* out) {
    static const char* kinds[] = {"clear", "quad", "geometry", "clip", "unclip", "target"};
    const auto k = static_cast<size_t>(s.kind);
    *out << (k < 6 ? kinds[k] : "?") << "(" << s.texture << "," << s.count << ")";
}

std::vector<Seen> Submitted(const RecordingDevice& device) {
    std::vector<Seen> out;
    for (const auto& call : device.Calls())
        out.push_back({call.kind, call.texture, call.count});
    return out;
}

// A recorder for a device that rounds quads to whole pixels and texels, as the software renderer does.
class RoundingRecorder : public RecordingDevice {
public:
    using RecordingDevice::RecordingDevice;
    bool CutsAnywhereExactly() const override { return false; }
};

// What a GPU does with the calls, small enough to check by eye: every quad is two triangles, a pixel is
// painted where its centre lies inside a triangle (an edge through it belongs to one side only) and
// inside the clip, its colour the texel under the uv there times the tint, blended over what lies there.
// (A pixel centre exactly on a texel edge takes either texel; the quads drawn on it avoid that.)
class SamplingDevice : public RenderDevice {
public:
    SamplingDevice(int width, int height)
        : _width(width), _height(height), _pixels(width * height * 4, 0.0f) {}

    int OutputWidth() const override { return _width; }
    int OutputHeight() const override { return _height; }
    TexturePtr CreateTexture(const PixelBuffer& pixels, const std::string& debugName) override {
        _textures[_nextId] = pixels;
        return std::make_shared<Texture>(this, _nextId++, pixels.width, pixels.height, debugName);
    }
    void UpdateTexture(Texture& texture, const PixelBuffer& pixels) override {
        _textures[texture.Id()] = pixels;
    }
    TexturePtr CreateBlankTexture(int, int, const std::string&, int) override { return nullptr; }
    void UpdateTextureRows(Texture&, const PixelBuffer&, int, int) override {}
    void UpdateTextureRect(Texture&, const RectI&, const PixelBuffer&, const std::string&) override {}
    TexturePtr CreateRenderTarget(int, int, const std::string&) override { return nullptr; }
    void SetRenderTarget(Texture*) override {}
    void Clear(const Color& color) override {
        for (size_t i = 0; i < _pixels.size(); i += 4) {
            _pixels[i] = color.r;
            _pixels[i + 1] = color.g;
            _pixels[i + 2] = color.b;
            _pixels[i + 3] = color.a;
        }
    }
    void DrawQuad(Texture* texture, const RectI& src, const Rect& dst, const Color& tint) override {
        const float tw = texture ? static_cast<float>(texture->Width()) : 1.0f;
        const float th = texture ? static_cast<float>(texture->Height()) : 1.0f;
        const float u0 = static_cast<float>(src.x) / tw, u1 = static_cast<float>(src.x + src.w) / tw;
        const float v0 = static_cast<float>(src.y) / th, v1 = static_cast<float>(src.y + src.h) / th;
        const Vertex v[4] = {{{dst.x, dst.y}, tint, {u0, v0}},
                             {{dst.x + dst.w, dst.y}, tint, {u1, v0}},
                             {{dst.x + dst.w, dst.y + dst.h}, tint, {u1, v1}},
                             {{dst.x, dst.y + dst.h}, tint, {u0, v1}}};
        const int indices[6] = {0, 1, 2, 0, 2, 3};
        DrawGeometry(texture, v, 4, indices, 6);
    }
    void DrawGeometry(Texture* texture, const Vertex* vertices, int, const int* indices,
                      int indexCount) override {
        for (int i = 0; i + 2 < indexCount; i += 3)
            Triangle(texture, vertices[indices[i]], vertices[indices[i + 1]], vertices[indices[i + 2]]);
    }
    void PushClip(const RectI& rect) override {
        _clips.push_back(_clips.empty() ? rect : RectI::Intersect(rect, _clips.back()));
    }
    void PopClip() override { _clips.pop_back(); }
    PixelBuffer ReadPixels(const RectI&) override {
        PixelBuffer out;
        out.width = _width;
        out.height = _height;
        for (float c : _pixels)
            out.rgba.push_back(static_cast<uint8_t>(std::lround(std::clamp(c, 0.0f, 1.0f) * 255)));
        return out;
    }
    void Present() override {}

protected:
    void ReleaseTexture(uint32_t id) override { _textures.erase(id); }

private:
    // Twice the signed area of (a, b, p); a pixel centre on the edge a->b belongs to it in one direction
    // only. Worked in doubles, where these products of floats are exact and the difference keeps its
    // sign, so the shared edge of two triangles gets one answer even where the compiler fuses
    // multiply-adds (as on 64-bit ARM); a GPU's fixed-point edges are exact in the same way.
    static bool Inside(const Vec2& a, const Vec2& b, float px, float py) {
        const double e = (static_cast<double>(b.x) - a.x) * (static_cast<double>(py) - a.y) -
                         (static_cast<double>(b.y) - a.y) * (static_cast<double>(px) - a.x);
        return e > 0 || (e == 0 && (b.y > a.y || (b.y == a.y && b.x > a.x)));
    }

    void Triangle(Texture* texture, Vertex a, Vertex b, Vertex c) {
        const float area = (b.position.x - a.position.x) * (c.position.y - a.position.y) -
                           (b.position.y - a.position.y) * (c.position.x - a.position.x);
        if (area == 0)
            return;
        if (area < 0)
            std::swap(b, c);
        const PixelBuffer* picture = texture ? &_textures[texture->Id()] : nullptr;
        RectI clip = _clips.empty() ? RectI{0, 0, _width, _height} : _clips.back();
        clip.w = std::min(clip.x + clip.w, _width) - std::max(clip.x, 0);
        clip.h = std::min(clip.y + clip.h, _height) - std::max(clip.y, 0);
        clip.x = std::max(clip.x, 0);
        clip.y = std::max(clip.y, 0);
        const float full = std::abs(area);
        for (int y = clip.y; y < clip.y + clip.h; ++y) {
            for (int x = clip.x; x < clip.x + clip.w; ++x) {
                const float px = static_cast<float>(x) + 0.5f, py = static_cast<float>(y) + 0.5f;
                if (!Inside(a.position, b.position, px, py) || !Inside(b.position, c.position, px, py) ||
                    !Inside(c.position, a.position, px, py))
                    continue;
                // Barycentric weights of the corners.
                const float wa = ((c.position.x - b.position.x) * (py - b.position.y) -
                                  (c.position.y - b.position.y) * (px - b.position.x)) /
                                 full;
                const float wb = ((a.position.x - c.position.x) * (py - c.position.y) -
                                  (a.position.y - c.position.y) * (px - c.position.x)) /
                                 full;
                const float wc = 1 - wa - wb;
                float rgba[4] = {a.color.r * wa + b.color.r * wb + c.color.r * wc,
                                 a.color.g * wa + b.color.g * wb + c.color.g * wc,
                                 a.color.b * wa + b.color.b * wb + c.color.b * wc,
                                 a.color.a * wa + b.color.a * wb + c.color.a * wc};
                if (picture) {
                    const float u = a.uv.x * wa + b.uv.x * wb + c.uv.x * wc;
                    const float v = a.uv.y * wa + b.uv.y * wb + c.uv.y * wc;
                    const int tx =
                        std::clamp(static_cast<int>(std::floor(u * picture->width)), 0, picture->width - 1);
                    const int ty =
                        std::clamp(static_cast<int>(std::floor(v * picture->height)), 0, picture->height - 1);
                    const uint8_t* t = picture->At(tx, ty);
                    for (int i = 0; i < 4; ++i)
                        rgba[i] *= static_cast<float>(t[i]) / 255.0f;
                }
                float* out = &_pixels[(static_cast<size_t>(y) * _width + x) * 4];
                for (int i = 0; i < 3; ++i)
                    out[i] = rgba[i] * rgba[3] + out[i] * (1 - rgba[3]);
                out[3] = rgba[3] + out[3] * (1 - rgba[3]);
            }
        }
    }

    int _width, _height;
    std::vector<float> _pixels;
    std::map<uint32_t, PixelBuffer> _textures;
    std::vector<RectI> _clips;
    uint32_t _nextId = 1;
};

PixelBuffer Checker(int size) {
    PixelBuffer p;
    p.width = p.height = size;
    p.rgba.resize(static_cast<size_t>(size) * size * 4);
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            uint8_t* px = p.At(x, y);
            // Four quadrants of their own colour, so a wrong region or mirrored uv shows.
            const bool right = x >= size / 2, bottom = y >= size / 2;
            px[0] = right ? 250 : 20;
            px[1] = bottom ? 240 : 30;
            px[2] = static_cast<uint8_t>(40 + 8 * x);
            px[3] = (x + y) % 5 == 0 ? 128 : 255;
        }
    }
    return p;
}

// The draw sequence the tests submit: 'a' and 'b' quads on two textures that
// overlap their neighbours, 'A' and 'B' quads in cells of their own that
// overlap nothing, 'f' a flat rectangle, 't' a triangle on texture a, '[' and
// ']' a clip, 'x' a quad outside that clip, 'o' a quad outside the output;
// 'c' a quad on a, on whole pixels at its texture's scale, that the clip's
// left edge cuts at a whole texel, 'h' one between pixels at three quarters
// of its texture's scale that the edge cuts inside a texel, 'd' one at half its texture's
// scale that the clip's bottom cuts at a whole texel, 'q' one between pixels
// that the clip's right edge cuts, 'r' one flipped that its left edge cuts;
// 's' starts a list cell of its own with a slot on a, 'p' puts a picture on b
// in that cell over the slot and 'g' a badge on a over the picture.
void Submit(RenderDevice& device, Texture* a, Texture* b, const std::string& sequence) {
    const Vertex triangle[3] = {{{30, 30}, {1, 1, 1, 0.8f}, {0, 0}},
                                {{60, 34}, {1, 0.5f, 1, 0.8f}, {1, 0}},
                                {{34, 62}, {0.5f, 1, 1, 0.8f}, {0, 1}}};
    const int indices[3] = {0, 1, 2};
    int step = 0;
    Rect slot{};
    int slots = 0;
    for (char c : sequence) {
        const float x = static_cast<float>(4 + 7 * step), y = static_cast<float>(3 + 5 * step);
        const Rect cell{static_cast<float>(100 + 48 * (step % 6)), static_cast<float>(100 + 48 * (step / 6)),
                        40, 40};
        const Color tint{1.0f, 1.0f - 0.1f * static_cast<float>(step % 4), 1.0f, step % 3 == 0 ? 0.6f : 1.0f};
        switch (c) {
            case 'a':
                device.DrawQuad(a, RectI{(step % 2) * 8, 0, 8, 16}, Rect{x, y, 16, 32}, tint);
                break;
            case 'b':
                device.DrawQuad(b, RectI{0, 8, 16, 8}, Rect{y, x, 24, 12}, tint);
                break;
            case 'A':
                device.DrawQuad(a, RectI{(step % 2) * 8, 4, 8, 12}, cell, tint);
                break;
            case 'B':
                device.DrawQuad(b, RectI{0, 0, 16, 16}, cell, tint);
                break;
            case 'f':
                device.DrawQuad(nullptr, RectI{}, Rect{x, x, 20, 10}, Color{0.2f, 0.9f, 0.4f, 0.7f});
                break;
            case 't':
                device.DrawGeometry(a, triangle, 3, indices, 3);
                break;
            case '[':
                device.PushClip(RectI{10, 12, 50, 40});
                break;
            case ']':
                device.PopClip();
                break;
            case 'x':
                device.DrawQuad(a, RectI{0, 0, 16, 16}, Rect{300, 20, 20, 20}, tint);
                break;
            case 'o':
                device.DrawQuad(a, RectI{0, 0, 16, 16}, Rect{500, 500, 10, 10}, tint);
                break;
            case 'c':
                device.DrawQuad(a, RectI{0, 0, 16, 16}, Rect{static_cast<float>(1 + step), 20, 16, 16}, tint);
                break;
            case 'd':
                device.DrawQuad(a, RectI{0, 0, 16, 16}, Rect{static_cast<float>(20 + step), 48, 8, 8}, tint);
                break;
            case 'q':
                device.DrawQuad(a, RectI{2, 1, 13, 14},
                                Rect{52.3f, 25.6f + static_cast<float>(step), 11.3f, 12.1f}, tint);
                break;
            case 'r':
                device.DrawQuad(a, RectI{0, 0, 16, 16}, Rect{21.7f, 30.2f, -14.9f, 17.3f}, tint);
                break;
            case 'h':
                device.DrawQuad(a, RectI{0, 0, 16, 16}, Rect{5.3f, 30.3f + static_cast<float>(step), 12, 12},
                                tint);
                break;
            case 's':
                slot = Rect{static_cast<float>(100 + 48 * slots++), 20, 40, 40};
                device.DrawQuad(a, RectI{0, 0, 16, 16}, slot, tint);
                break;
            case 'p':
                device.DrawQuad(b, RectI{8, 8, 8, 8}, Rect{slot.x + 8, slot.y + 8, 24, 24}, tint);
                break;
            case 'g':
                device.DrawQuad(a, RectI{8, 0, 8, 8}, Rect{slot.x + 24, slot.y + 4, 12, 12}, tint);
                break;
        }
        ++step;
    }
}

TEST(BatchingDevice, MergesDrawsOfOneTextureUnlessAnotherLiesBetween) {
    const Seen quadA{Kind::Quad, "a", 0}, quadB{Kind::Quad, "b", 0}, flat{Kind::Quad, "", 0};
    const Seen push{Kind::PushClip, "", 0}, pop{Kind::PopClip, "", 0};
    auto geo = [](const char* texture, int indices) { return Seen{Kind::Geometry, texture, indices}; };
    struct Case {
        const char* sequence;
        std::vector<Seen> expected;
        bool sampling = false;  // on a device that cuts exactly anywhere; else one that rounds quads
    };
    const Case cases[] = {
        {"a", {quadA}},                                             // a lone quad stays a quad
        {"aaa", {geo("a", 18)}},                                    // a run becomes one triangle list
        {"aba", {quadA, quadB, quadA}},                             // b lies over the first a: order kept
        {"ABA", {geo("a", 12), quadB}},                             // nothing between overlaps: one call
        {"ABAB", {geo("a", 12), geo("b", 12)}},                     //
        {"abA", {geo("a", 12), quadB}},                             // A looks past a b it does not touch
        {"abAa", {geo("a", 12), quadB, quadA}},                     // the last a lies under b
        {"fff", {geo("", 18)}},                                     // flat rectangles merge too
        {"at", {geo("a", 9)}},                                      // a quad joins a triangle list
        {"ta", {geo("a", 9)}},                                      //
        {"[a]", {push, quadA, pop}},                                // a magnified quad cut keeps the clip
        {"a[a]a", {geo("a", 18)}},                                  // one inside it needs none: one run
        {"aa[aa]", {geo("a", 18), push, quadA, pop}},               //
        {"c[c]c", {geo("a", 18)}},                                  // cut at whole texels: the run goes on
        {"[cd]", {geo("a", 12)}},                                   //
        {"[ff]", {geo("", 12)}},                                    // flat ones on whole pixels too
        {"[h]", {push, quadA, pop}},                                // cut inside a texel: kept under it
        {"[hh]", {push, geo("a", 12), pop}},                        // under one clip, one call
        {"[h][h]", {push, geo("a", 12), pop}},                      //
        {"[t]", {push, geo("a", 3), pop}},                          // triangles are never cut
        {"[th]", {push, geo("a", 9), pop}},                         //
        {"c[hc]", {quadA, push, quadA, pop, quadA}},                // order kept around a kept clip
        {"[x]x", {quadA}},                                          // outside the clip: dropped
        {"[a]", {geo("a", 6)}, true},                               // a device sampling at pixel centres
        {"c[hqr]c", {geo("a", 30)}, true},                          //   takes any cut
        {"[t]", {push, geo("a", 3), pop}, true},                    // but triangles keep the clip there too
        {"aoa", {geo("a", 12)}},                                    // outside the output: dropped
        {"spgspgspg", {geo("a", 18), geo("b", 18), geo("a", 18)}},  // slots, pictures, badges
        {"spsp", {geo("a", 12), geo("b", 12)}},                     //
        {"", {}},
    };
    for (const Case& c : cases) {
        std::unique_ptr<RecordingDevice> device = c.sampling ? std::make_unique<RecordingDevice>(400, 400)
                                                             : std::make_unique<RoundingRecorder>(400, 400);
        RecordingDevice& recorder = *device;
        TexturePtr a = recorder.CreateTexture(Checker(16), "a");
        TexturePtr b = recorder.CreateTexture(Checker(16), "b");
        recorder.Reset();
        {
            BatchingDevice batching(recorder);
            Submit(batching, a.get(), b.get(), c.sequence);
            batching.Flush();
            EXPECT_EQ(batching.SubmittedCalls(),
                      static_cast<int>(std::count_if(
                          c.expected.begin(), c.expected.end(),
                          [](const Seen& s) { return s.kind == Kind::Quad || s.kind == Kind::Geometry; })))
                << c.sequence;
        }
        EXPECT_EQ(Submitted(recorder), c.expected) << c.sequence;
    }
}

TEST(BatchingDevice, NothingWaitsPastAReadBackATargetChangeOrThePresent) {
    RecordingDevice recorder(100, 100);
    TexturePtr a = recorder.CreateTexture(Checker(16), "a");
    recorder.Reset();
    BatchingDevice batching(recorder);
    Submit(batching, a.get(), nullptr, "aa");
    batching.ReadPixels(RectI{0, 0, 1, 1});
    ASSERT_EQ(recorder.Calls().size(), 1u) << "a read-back sees every draw before it";
    Submit(batching, a.get(), nullptr, "a");
    batching.SetRenderTarget(nullptr);
    EXPECT_EQ(recorder.Calls().size(), 3u);
    Submit(batching, a.get(), nullptr, "a");
    batching.Present();
    EXPECT_EQ(recorder.Calls().size(), 4u);
    Submit(batching, a.get(), nullptr, "a");
    batching.Clear(Color::Black());
    EXPECT_EQ(recorder.Calls().size(), 6u) << "the quad goes before the clear";
    EXPECT_EQ(recorder.Calls()[4].kind, Kind::Quad);
}

// A picture put on a shared texture mid-frame waits for no draw unless one reads where it goes.
TEST(BatchingDevice, AnUploadWaitsOnlyForTheDrawsThatReadWhereItGoes) {
    RecordingDevice recorder(400, 400);
    TexturePtr page = recorder.CreateTexture(Checker(32), "page");
    recorder.Reset();
    BatchingDevice batching(recorder);
    const PixelBuffer patch = Checker(8);
    batching.DrawQuad(page.get(), RectI{0, 0, 8, 8}, Rect{10, 10, 8, 8}, Color::White());
    batching.UpdateTextureRect(*page, RectI{16, 0, 8, 8}, patch, "elsewhere");
    EXPECT_TRUE(recorder.Calls().empty()) << "nothing pending reads those texels";
    batching.DrawQuad(page.get(), RectI{16, 0, 8, 8}, Rect{40, 10, 8, 8}, Color::White());
    batching.UpdateTextureRect(*page, RectI{9, 0, 6, 8}, patch, "beside");
    EXPECT_TRUE(recorder.Calls().empty()) << "a texel clear of the drawn ones on both sides";
    batching.UpdateTextureRect(*page, RectI{0, 8, 8, 8}, patch, "just below");
    ASSERT_EQ(recorder.Calls().size(), 1u) << "filtering reads a texel past the edge: the draws go first";
    EXPECT_EQ(recorder.Calls()[0].count, 12);
    const Vertex triangle[3] = {{{30, 30}, Color::White(), {0.5f, 0.5f}},
                                {{60, 30}, Color::White(), {1, 0.5f}},
                                {{30, 60}, Color::White(), {0.5f, 1}}};
    const int indices[3] = {0, 1, 2};
    batching.DrawGeometry(page.get(), triangle, 3, indices, 3);
    batching.UpdateTextureRect(*page, RectI{20, 20, 4, 4}, patch, "under the triangle");
    EXPECT_EQ(recorder.Calls().size(), 2u);
}

// On a device that rounds quads, a quad the clip cuts is cut only where the cut shows the very pixels the
// clip leaves there: on whole pixels, at whole texels, at its texture's scale or below; otherwise it goes
// to the device under the clip. A device sampling at pixel centres takes every cut, as triangles where
// the cut falls inside a texel.
TEST(BatchingDevice, AQuadIsCutOnlyWhereTheCutShowsWhatTheClipLeaves) {
    const RectI clip{10, 12, 50, 40};
    struct Case {
        const char* what;
        bool textured;
        RectI src;
        Rect dst;
        bool cut;  // else kept whole under the clip
        RectI cutSrc;
        Rect cutDst;
        Rect kept;  // what the clip leaves of it
    };
    const Case cases[] = {
        {"left edge, texture's scale",
         true,
         {0, 0, 16, 16},
         {2, 20, 16, 16},
         true,
         {8, 0, 8, 16},
         {10, 20, 8, 16},
         {10, 20, 8, 16}},
        {"right and bottom, half scale",
         true,
         {0, 0, 32, 32},
         {50, 44, 16, 16},
         true,
         {0, 0, 20, 16},
         {50, 44, 10, 8},
         {50, 44, 10, 8}},
        {"top, a region of the texture",
         true,
         {4, 8, 16, 16},
         {20, 4, 16, 16},
         true,
         {4, 16, 16, 8},
         {20, 12, 16, 8},
         {20, 12, 16, 8}},
        {"flat, whole pixels", false, {}, {2, 20, 16, 16}, true, {}, {10, 20, 8, 16}, {10, 20, 8, 16}},
        {"cut inside a texel", true, {0, 0, 16, 16}, {5, 20, 12, 12}, false, {}, {}, {10, 20, 7, 12}},
        {"between pixels", true, {0, 0, 16, 16}, {2.5f, 20, 16, 16}, false, {}, {}, {10, 20, 8.5f, 16}},
        {"flat, between pixels", false, {}, {2.5f, 20, 16, 16}, false, {}, {}, {10, 20, 8.5f, 16}},
        {"between pixels on the uncut side",
         true,
         {0, 0, 16, 16},
         {2, 20.5f, 16, 16},
         true,
         {8, 0, 8, 16},
         {10, 20.5f, 8, 16},
         {10, 20.5f, 8, 16}},
        {"magnified", true, {0, 0, 8, 8}, {2, 20, 16, 16}, false, {}, {}, {10, 20, 8, 16}},
        {"flipped", true, {0, 0, 16, 16}, {18, 20, -16, 16}, false, {}, {}, {10, 20, 8, 16}},
    };
    for (const Case& c : cases) {
        RoundingRecorder recorder(400, 400);
        TexturePtr a = recorder.CreateTexture(Checker(32), "a");
        recorder.Reset();
        {
            BatchingDevice batching(recorder);
            batching.PushClip(clip);
            batching.DrawQuad(c.textured ? a.get() : nullptr, c.src, c.dst, Color::White());
            batching.PopClip();
        }
        const auto& calls = recorder.Calls();
        if (c.cut) {
            ASSERT_EQ(calls.size(), 1u) << c.what;
            EXPECT_EQ(calls[0].kind, Kind::Quad) << c.what;
            EXPECT_EQ(calls[0].rect, c.cutSrc) << c.what;
            EXPECT_EQ(calls[0].dst, c.cutDst) << c.what;
        } else {
            ASSERT_EQ(calls.size(), 3u) << c.what;
            EXPECT_EQ(calls[0].kind, Kind::PushClip) << c.what;
            EXPECT_EQ(calls[0].rect, clip) << c.what;
            EXPECT_EQ(calls[1].rect, c.src) << c.what;
            EXPECT_EQ(calls[1].dst, c.dst) << c.what;
            EXPECT_EQ(calls[2].kind, Kind::PopClip) << c.what;
        }
        RecordingDevice sampling(400, 400);
        TexturePtr s = sampling.CreateTexture(Checker(32), "a");
        sampling.Reset();
        {
            BatchingDevice batching(sampling);
            batching.PushClip(clip);
            batching.DrawQuad(c.textured ? s.get() : nullptr, c.src, c.dst, Color::White());
            batching.PopClip();
        }
        ASSERT_EQ(sampling.Calls().size(), 1u) << c.what << ", sampled";
        EXPECT_EQ(sampling.Calls()[0].kind, c.cut ? Kind::Quad : Kind::Geometry) << c.what << ", sampled";
        EXPECT_EQ(sampling.Calls()[0].dst, c.kept) << c.what << ", sampled";
    }
}

// The software renderer the headless game uses: the merged calls draw what the
// separate ones draw, with tints, half-transparent texels, clips and overlaps,
// quads cut at the clip and quads kept under it.
TEST(BatchingDevice, DrawsTheSamePixelsAsTheSeparateCalls) {
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, 1, 1, 32, SDL_PIXELFORMAT_RGBA32);
    ASSERT_TRUE(surface);
    SDL_Renderer* renderer = SDL_CreateSoftwareRenderer(surface);
    ASSERT_TRUE(renderer);
    const char* sequences[] = {"aaaa",      "ffaaff",    "aabaat",    "a[aaa]aa", "taaf[ftt]", "abAaB",
                               "ABABfAB",   "[aAx]bBao", "spgspgspg", "spgsspg",  "c[c]c",     "c[cdhc]",
                               "[hch]d[d]", "[ff]c",     "a[ac]bh",   "[th]c",    "qqq",       "aqAq"};
    for (const char* sequence : sequences) {
        PixelBuffer pictures[2];
        for (int batched = 0; batched < 2; ++batched) {
            SdlRenderDevice device(renderer, 400, 400);
            TexturePtr a = device.CreateTexture(Checker(16), "a");
            TexturePtr b = device.CreateTexture(Checker(16), "b");
            device.SetRenderTarget(nullptr);
            device.Clear(Color{0.1f, 0.1f, 0.2f, 1.0f});
            if (batched) {
                BatchingDevice batching(device);
                Submit(batching, a.get(), b.get(), sequence);
                pictures[batched] = batching.ReadPixels(RectI{0, 0, 400, 400});
            } else {
                Submit(device, a.get(), b.get(), sequence);
                pictures[batched] = device.ReadPixels(RectI{0, 0, 400, 400});
            }
        }
        ASSERT_EQ(pictures[0].rgba.size(), pictures[1].rgba.size());
        int worst = 0;
        for (size_t i = 0; i < pictures[0].rgba.size(); ++i)
            worst = std::max(worst, std::abs(pictures[0].rgba[i] - pictures[1].rgba[i]));
        EXPECT_LE(worst, 2) << sequence;
    }
    SDL_DestroyRenderer(renderer);
    SDL_FreeSurface(surface);
}

// Where triangles are sampled at pixel centres, a quad cut anywhere, flipped or magnified, shows what
// the clip leaves of it, and the merged calls paint what the separate ones paint.
TEST(BatchingDevice, OnADeviceSamplingAtPixelCentresEveryCutShowsWhatTheClipLeaves) {
    const char* sequences[] = {"[q]",      "[r]",      "[h]",      "a[a]a",    "c[hqr]c",
                               "[qq]r[r]", "ab[ahq]b", "[t]qA[f]", "spg[spgq]"};
    for (const char* sequence : sequences) {
        PixelBuffer pictures[2];
        int calls = 0;
        for (int batched = 0; batched < 2; ++batched) {
            SamplingDevice device(200, 200);
            TexturePtr a = device.CreateTexture(Checker(16), "a");
            TexturePtr b = device.CreateTexture(Checker(16), "b");
            device.Clear(Color{0.1f, 0.1f, 0.2f, 1.0f});
            if (batched) {
                BatchingDevice batching(device);
                Submit(batching, a.get(), b.get(), sequence);
                batching.Flush();
                calls = batching.SubmittedCalls();
            } else {
                Submit(device, a.get(), b.get(), sequence);
            }
            pictures[batched] = device.ReadPixels(RectI{});
        }
        int worst = 0;
        for (size_t i = 0; i < pictures[0].rgba.size(); ++i)
            worst = std::max(worst, std::abs(pictures[0].rgba[i] - pictures[1].rgba[i]));
        EXPECT_LE(worst, 1) << sequence;
        EXPECT_GT(calls, 0) << sequence;
    }
}

}  // namespace
}  // namespace engine
