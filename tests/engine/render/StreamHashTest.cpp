// The per-frame draw-stream hash: the same calls give the same hash, and any
// change a player could see (texture, place, colour, clip, order) changes it.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/render/RecordingDevice.h"
#include "engine/render/StreamHashDevice.h"

namespace engine {
namespace {

// Builds one small frame from a struct of inputs, sends it through a hashing device wrapped round
// a recording one, and returns the hash. The test takes the default frame as its base and alters
// one field at a time, so a hash that fails to change points to that field. The recording device
// underneath shows that hashing still passes the calls on.
struct Frame {
    std::string texture = "atlas";
    Rect dst{10, 20, 30, 40};
    Color tint{1, 0.5f, 0.25f, 1};
    RectI clip{0, 0, 100, 100};
    bool swapOrder = false;
};

uint64_t HashOf(const Frame& f) {
    RecordingDevice inner(200, 200);
    PixelBuffer pixels;
    pixels.width = pixels.height = 4;
    pixels.rgba.assign(64, 255);
    // Made on the inner device, so creation is not one of the hashed calls. The pixels are the
    // same whatever the name, so the texture case differs from the base by name alone.
    TexturePtr texture = inner.CreateTexture(pixels, f.texture);
    StreamHashDevice device(inner);
    device.Clear(Color{0, 0, 0, 1});
    device.PushClip(f.clip);
    const Vertex triangle[3] = {
        {{0, 0}, {1, 1, 1, 1}, {0, 0}}, {{5, 0}, {1, 1, 1, 1}, {1, 0}}, {{0, 5}, {1, 1, 1, 1}, {0, 1}}};
    const int indices[3] = {0, 1, 2};
    auto quad = [&] { device.DrawQuad(texture.get(), RectI{0, 0, 4, 4}, f.dst, f.tint); };
    auto geometry = [&] { device.DrawGeometry(nullptr, triangle, 3, indices, 3); };
    if (f.swapOrder) {
        geometry();
        quad();
    } else {
        quad();
        geometry();
    }
    device.PopClip();
    // Clear, push clip, quad, geometry and pop clip make five in either order.
    EXPECT_EQ(inner.Calls().size(), 5u) << "every call reaches the real device";
    return device.Hash();
}

TEST(StreamHash, SameCallsSameHashAndEveryVisibleChangeShows) {
    const uint64_t base = HashOf(Frame{});
    EXPECT_EQ(HashOf(Frame{}), base);
    // Below a 64th of a pixel nothing moves on screen.
    Frame tiny;
    // 10.001 * 64 is 640.064, still 640 in whole 64ths.
    tiny.dst.x += 0.001f;
    EXPECT_EQ(HashOf(tiny), base);

    const std::vector<std::pair<const char*, std::function<void(Frame&)>>> changes = {
        {"texture", [](Frame& f) { f.texture = "other"; }}, {"place", [](Frame& f) { f.dst.x += 1; }},
        {"size", [](Frame& f) { f.dst.h -= 0.5f; }},        {"tint", [](Frame& f) { f.tint.a = 0.5f; }},
        {"clip", [](Frame& f) { f.clip.w = 99; }},          {"order", [](Frame& f) { f.swapOrder = true; }},
    };
    for (const auto& [what, change] : changes) {
        // A fresh frame each time keeps the changes from adding up.
        Frame f;
        change(f);
        EXPECT_NE(HashOf(f), base) << what;
    }
}

}  // namespace
}  // namespace engine
