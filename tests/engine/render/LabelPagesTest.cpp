// Label pages: cells never overlap and stay on their page, a page goes with
// its last label so churn does not grow the pages, pictures too large for a
// page are refused, and what is drawn from a cell is exactly the picture put
// there, with a clear gutter even where a larger label lay before.
#include "engine/render/LabelPages.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <tuple>
#include <vector>

#include <SDL2/SDL.h>

#include "engine/core/Random.h"
#include "engine/render/BatchingDevice.h"
#include "engine/render/RecordingDevice.h"
#include "engine/render/SdlRenderDevice.h"

namespace engine {
namespace {

PixelBuffer Filled(int w, int h, uint8_t r, uint8_t g, uint8_t b) {
    PixelBuffer p;
    p.width = w;
    p.height = h;
    p.rgba.resize(static_cast<size_t>(w) * h * 4);
    for (size_t i = 0; i < p.rgba.size(); i += 4) {
        p.rgba[i] = r;
        p.rgba[i + 1] = g;
        p.rgba[i + 2] = b;
        p.rgba[i + 3] = 255;
    }
    return p;
}

// The region with its gutter: what a label owns on its page.
RectI Cell(const LabelSlot& slot) {
    const RectI& r = slot.Region();
    const int g = LabelPages::kGutter;
    return RectI{r.x - g, r.y - g, r.w + 2 * g, r.h + 2 * g};
}

bool Overlap(const RectI& a, const RectI& b) {
    return a.x < b.x + b.w && b.x < a.x + a.w && a.y < b.y + b.h && b.y < a.y + a.h;
}

TEST(LabelPages, CellsNeverOverlapAndChurnDoesNotGrowThePages) {
    RecordingDevice device(1080, 1920);
    Random random(7);
    std::vector<LabelSlot> live;
    int mostPages = 0;
    // Forty labels of a screen, one of them changing size every step (a counter, a language switch), the
    // new picture placed before the old one goes, as a label rebuilds.
    for (int step = 0; step < 4000; ++step) {
        const int w = random.Range(4, 400), h = random.Range(10, 110);
        LabelSlot slot = LabelPages::Place(device, Filled(w, h, 1, 2, 3), "label");
        ASSERT_TRUE(slot) << step;
        EXPECT_EQ(slot.Region().w, w);
        EXPECT_EQ(slot.Region().h, h);
        if (live.size() < 40)
            live.push_back(std::move(slot));
        else
            live[static_cast<size_t>(random.Range(0, 40))] = std::move(slot);
        mostPages = std::max(mostPages, LabelPages::PageCount(device));
        if (step % 50 != 0)
            continue;
        for (size_t i = 0; i < live.size(); ++i) {
            const RectI cell = Cell(live[i]);
            const Texture* page = live[i].GetTexture();
            ASSERT_TRUE(cell.x >= 0 && cell.y >= 0 && cell.x + cell.w <= page->Width() &&
                        cell.y + cell.h <= page->Height())
                << step;
            for (size_t j = 0; j < i; ++j)
                ASSERT_FALSE(live[j].GetTexture() == page && Overlap(Cell(live[j]), cell)) << step;
        }
    }
    // Forty labels of at most 402 x 112 pixels with their gutters fill at most 3.5 pages.
    EXPECT_LE(mostPages, 6);
    live.clear();
    EXPECT_EQ(LabelPages::PageCount(device), 0);
    EXPECT_EQ(device.LiveTextures(), 0) << "the last label takes its page with it";
}

TEST(LabelPages, APictureTooLargeForAPageKeepsATextureOfItsOwn) {
    const int tallest = LabelPages::kPageHeight / 2 - 2 * LabelPages::kGutter;
    // A phone drawn at full scale gets wide pages; one drawn at half scale narrow ones, whose labels are
    // rasterised half as wide.
    for (const auto& [outputW, outputH, pageWidth] : {std::tuple{1080, 1920, LabelPages::kPageWidth},
                                                      std::tuple{540, 960, LabelPages::kNarrowPageWidth}}) {
        RecordingDevice device(outputW, outputH);
        EXPECT_EQ(LabelPages::PageWidth(device), pageWidth);
        const int most = pageWidth - 2 * LabelPages::kGutter;
        struct Case {
            int w, h;
            bool placed;
        };
        const Case cases[] = {
            {most, 20, true},         {most + 1, 20, false}, {30, tallest, true},
            {30, tallest + 1, false}, {0, 0, false},
        };
        for (const Case& c : cases) {
            LabelSlot slot = LabelPages::Place(device, Filled(c.w, c.h, 9, 9, 9), "label");
            EXPECT_EQ(static_cast<bool>(slot), c.placed) << outputW << ": " << c.w << "x" << c.h;
            if (slot) {
                EXPECT_EQ(slot.GetTexture()->Width(), pageWidth) << outputW;
                EXPECT_EQ(slot.GetTexture()->Height(), LabelPages::kPageHeight) << outputW;
            }
        }
        EXPECT_EQ(device.LiveTextures(), 0);
    }
}

TEST(LabelPages, ALabelSharesASlightlyTallerShelfRatherThanOpeningOne) {
    const int step = LabelPages::kHeightStep;
    struct Case {
        int first, second;  // heights of two labels placed one after the other
        bool sameShelf;
    };
    const Case cases[] = {
        {4 * step, 4 * step, true},
        {4 * step, 2 * step, true},
        {4 * step, (4 - LabelPages::kTallerShelves) * step, true},
        {4 * step, (3 - LabelPages::kTallerShelves) * step, false},
        {2 * step, 4 * step, false},  // never onto a shelf too low for it
    };
    for (const Case& c : cases) {
        RecordingDevice device(540, 960);
        LabelSlot a = LabelPages::Place(device, Filled(100, c.first - 2 * LabelPages::kGutter, 1, 1, 1), "a");
        LabelSlot b =
            LabelPages::Place(device, Filled(100, c.second - 2 * LabelPages::kGutter, 1, 1, 1), "b");
        ASSERT_TRUE(a && b);
        EXPECT_EQ(Cell(a).y == Cell(b).y, c.sameShelf) << c.first << " then " << c.second;
        EXPECT_FALSE(Overlap(Cell(a), Cell(b)));
    }
}

TEST(LabelPages, PagesAreTheDrawingDevicesEvenThroughAPassThrough) {
    RecordingDevice device(100, 100);
    LabelSlot direct = LabelPages::Place(device, Filled(10, 10, 1, 1, 1), "a");
    BatchingDevice batching(device);
    LabelSlot through = LabelPages::Place(batching, Filled(10, 10, 1, 1, 1), "b");
    EXPECT_EQ(direct.GetTexture(), through.GetTexture());
    EXPECT_EQ(LabelPages::PageCount(batching), 1);
}

// On the software renderer: each cell draws its own picture, and a cell where a larger picture lay
// shows none of it, in the gutter either.
TEST(LabelPages, ACellDrawsItsPictureAndNothingOfWhatLayThereBefore) {
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, 1, 1, 32, SDL_PIXELFORMAT_RGBA32);
    ASSERT_TRUE(surface);
    SDL_Renderer* renderer = SDL_CreateSoftwareRenderer(surface);
    ASSERT_TRUE(renderer);
    {
        SdlRenderDevice device(renderer, 200, 100);
        LabelSlot red = LabelPages::Place(device, Filled(60, 30, 255, 0, 0), "red");
        LabelSlot green = LabelPages::Place(device, Filled(20, 20, 0, 255, 0), "green");
        red = LabelSlot{};
        LabelSlot blue = LabelPages::Place(device, Filled(12, 12, 0, 0, 255), "blue");
        ASSERT_TRUE(green && blue);
        ASSERT_EQ(blue.GetTexture(), green.GetTexture());
        ASSERT_TRUE(Overlap(Cell(blue), RectI{0, 0, 62, 32})) << "the blue cell reuses the red one's place";

        // Each cell with a pixel of its gutter around it, drawn 1:1 over black.
        device.SetRenderTarget(nullptr);
        device.Clear(Color::Black());
        const RectI b = Cell(blue), g = Cell(green);
        device.DrawQuad(blue.GetTexture(), b, Rect{10, 10, static_cast<float>(b.w), static_cast<float>(b.h)},
                        Color::White());
        device.DrawQuad(green.GetTexture(), g,
                        Rect{100, 10, static_cast<float>(g.w), static_cast<float>(g.h)}, Color::White());
        const PixelBuffer out = device.ReadPixels(RectI{0, 0, 200, 100});
        auto at = [&](int x, int y) {
            const uint8_t* p = out.At(x, y);
            return (p[0] << 16) | (p[1] << 8) | p[2];
        };
        for (int y = 0; y < b.h; ++y) {
            for (int x = 0; x < b.w; ++x) {
                const bool gutter = x == 0 || y == 0 || x == b.w - 1 || y == b.h - 1;
                ASSERT_EQ(at(10 + x, 10 + y), gutter ? 0x000000 : 0x0000ff) << x << "," << y;
            }
        }
        for (int y = 1; y < g.h - 1; ++y) {
            for (int x = 1; x < g.w - 1; ++x)
                ASSERT_EQ(at(100 + x, 10 + y), 0x00ff00) << x << "," << y;
        }
    }
    SDL_DestroyRenderer(renderer);
    SDL_FreeSurface(surface);
}

}  // namespace
}  // namespace engine
