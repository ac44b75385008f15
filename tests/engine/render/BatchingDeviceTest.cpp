// Draws on one texture reach the device as one call where nothing between
// them overlaps, draws that cannot show are dropped, and the picture is the
// one the separate calls paint: same pixels, same order, same clips.
#include <gtest/gtest.h>

#include <cstdlib>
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

std::vector<Seen> Submitted(const RecordingDevice& device) {
    std::vector<Seen> out;
    for (const auto& call : device.Calls())
        out.push_back({call.kind, call.texture, call.count});
    return out;
}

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
        {"a[a]a", {quadA, push, quadA, pop, quadA}},                // clips end a run
        {"aa[aa]", {geo("a", 12), push, geo("a", 12), pop}},        //
        {"[x]x", {push, pop, quadA}},                               // outside the clip: dropped
        {"aoa", {geo("a", 12)}},                                    // outside the output: dropped
        {"spgspgspg", {geo("a", 18), geo("b", 18), geo("a", 18)}},  // slots, pictures, badges
        {"spsp", {geo("a", 12), geo("b", 12)}},                     //
        {"", {}},
    };
    for (const Case& c : cases) {
        RecordingDevice recorder(400, 400);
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

// The software renderer the headless game uses: the merged calls draw what the
// separate ones draw, with tints, half-transparent texels, clips and overlaps.
TEST(BatchingDevice, DrawsTheSamePixelsAsTheSeparateCalls) {
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, 1, 1, 32, SDL_PIXELFORMAT_RGBA32);
    ASSERT_TRUE(surface);
    SDL_Renderer* renderer = SDL_CreateSoftwareRenderer(surface);
    ASSERT_TRUE(renderer);
    const char* sequences[] = {"aaaa",  "ffaaff",  "aabaat",    "a[aaa]aa",  "taaf[ftt]",
                               "abAaB", "ABABfAB", "[aAx]bBao", "spgspgspg", "spgsspg"};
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

}  // namespace
}  // namespace engine
