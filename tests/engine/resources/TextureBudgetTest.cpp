// The texture budget: pages decode when first drawn, shown nodes keep them,
// the least recently drawn unclaimed ones go first when the total passes the
// budget, and a released page comes back identical when drawn again.
#include <gtest/gtest.h>

#include <array>
#include <fstream>
#include <memory>
#include <string>

#include <SDL2/SDL.h>

#include "TestAssets.h"
#include "engine/render/DrawContext.h"
#include "engine/render/Png.h"
#include "engine/render/RecordingDevice.h"
#include "engine/render/SdlRenderDevice.h"
#include "engine/resources/Resources.h"
#include "engine/scene/Scene.h"
#include "engine/ui/Image.h"

namespace engine {
namespace {

using testassets::LogCapture;
using testassets::TempFolder;

constexpr int kSide = 16;  // every test picture is 16 x 16
constexpr size_t kPageBytes = kSide * kSide * 4;

class TextureBudget : public ::testing::Test {
protected:
    TextureBudget() {
        for (const char* name : {"A", "B", "C", "D"})
            assets.WritePngFile(std::string("P/") + name + ".png", kSide, kSide);
        scene.SetCanvasSize({100, 100});
        res.Textures().SetBudget(2 * kPageBytes);
    }
    // A shown image of a sprite (claims its page while active).
    Image* Show(const std::string& path) {
        auto* image = scene.Root()->Add<Image>(path);
        image->SetSprite(res.LoadSprite(path));
        image->Rect().sizeDelta = {10, 10};
        return image;
    }
    // One frame: the scene, then sprites drawn by whoever holds them without claiming (effects).
    void Frame(std::initializer_list<const SpritePtr*> alsoDrawn = {}) {
        device.Reset();
        DrawContext context(device, scene.CanvasSize(), 1.0f);
        scene.Draw(context);
        for (const SpritePtr* s : alsoDrawn)
            context.DrawSprite(**s, {0, 0, 10, 10}, Color::White());
        res.Textures().EndFrame();
    }
    bool Resident(const std::string& path) { return res.LoadSprite(path)->page->IsResident(); }

    TempFolder assets{"budget"};
    RecordingDevice device{100, 100};
    Resources res{assets.Str(), &device};
    Scene scene;
};

TEST_F(TextureBudget, EvictsTheLeastRecentlyDrawnUnclaimedPageAndNeverOneOnScreen) {
    Image* a = Show("P/A");
    SpritePtr b = res.LoadSprite("P/B"), c = res.LoadSprite("P/C"), d = res.LoadSprite("P/D");
    EXPECT_EQ(res.ResidentBytes(), 0u) << "nothing decodes before it is drawn";

    Frame({&b});
    EXPECT_EQ(res.ResidentBytes(), 2 * kPageBytes);
    Frame({&c});  // over budget, but B was drawn a frame ago: still on screen as far as anyone knows
    EXPECT_TRUE(Resident("P/B"));
    EXPECT_EQ(res.ResidentBytes(), 3 * kPageBytes);
    Frame();  // B is two frames old now, C one: only B may go, and the shown A never
    EXPECT_FALSE(Resident("P/B"));
    EXPECT_TRUE(Resident("P/A"));
    EXPECT_TRUE(Resident("P/C"));
    EXPECT_EQ(res.ResidentBytes(), 2 * kPageBytes);

    // Hidden, A is a candidate like any other; of A and C, the one drawn longer ago goes first.
    a->SetActive(false);
    Frame({&c});
    Frame();
    Frame();
    Frame({&d});
    EXPECT_FALSE(Resident("P/A")) << "A was drawn last the longest ago";
    EXPECT_TRUE(Resident("P/C"));
    EXPECT_TRUE(Resident("P/D"));
    EXPECT_EQ(res.Textures().Evictions(), 2);
    EXPECT_EQ(res.ResidentBytes(), 2 * kPageBytes);
    EXPECT_EQ(device.LiveTextures(), 2) << "a released page gives its texture back";
}

TEST_F(TextureBudget, WhatIsOnScreenStaysEvenOverBudget) {
    res.Textures().SetBudget(kPageBytes);
    LogCapture log;
    Show("P/A");
    Show("P/B");
    for (int i = 0; i < 4; ++i)
        Frame();
    EXPECT_TRUE(Resident("P/A"));
    EXPECT_TRUE(Resident("P/B"));
    EXPECT_EQ(log.Count({"passes the", "budget"}), 1) << log.All();
}

TEST_F(TextureBudget, AHiddenScreensPictureIsNotResidentUntilShown) {
    Node* screen = scene.Root()->Add<Node>("Screen");
    screen->SetActive(false);
    auto* backdrop = screen->Add<Image>("Backdrop");
    backdrop->SetSprite(res.LoadSprite("P/A"));
    Frame();
    EXPECT_FALSE(Resident("P/A"));
    EXPECT_EQ(device.LiveTextures(), 0);
    screen->SetActive(true);
    Frame();
    EXPECT_TRUE(Resident("P/A"));
    // Asked for ahead (a transition running towards the screen): decoded before its first draw.
    res.Prefetch(*res.LoadSprite("P/B"));
    EXPECT_TRUE(Resident("P/B"));
}

TEST_F(TextureBudget, UnloadUnusedReleasesWhatNoShownNodeClaims) {
    Image* a = Show("P/A");
    SpritePtr b = res.LoadSprite("P/B");
    Frame({&b});
    res.UnloadUnused();
    EXPECT_TRUE(Resident("P/B")) << "drawn in the last frame";
    Frame();
    Frame();
    res.UnloadUnused();
    EXPECT_FALSE(Resident("P/B"));
    EXPECT_TRUE(Resident("P/A")) << "claimed by a shown image";
    a->Destroy();
    scene.FlushDestroyed();
    Frame();
    Frame();
    res.UnloadUnused();
    EXPECT_EQ(res.ResidentBytes(), 0u);
    EXPECT_EQ(device.LiveTextures(), 0);
}

// A one-off screen closing (the loading overlay, in the frame it draws last): what only it showed goes
// once its replacement has drawn, under budget too, and only then; what the replacement shows stays.
TEST_F(TextureBudget, ReleasingSoonWaitsForTheNextScreenAndSparesWhatItShows) {
    res.Textures().SetBudget(size_t{1} << 30);
    Image* loading = Show("P/A");
    res.Textures().ReleaseUnclaimedSoon();
    Frame();
    loading->Destroy();
    scene.FlushDestroyed();
    Show("P/B");
    Frame();
    EXPECT_TRUE(Resident("P/A")) << "drawn a frame ago: the next screen may not have covered it yet";
    Frame();
    EXPECT_FALSE(Resident("P/A"));
    EXPECT_TRUE(Resident("P/B")) << "claimed by the screen now shown";
    EXPECT_EQ(device.LiveTextures(), 1);
    SpritePtr c = res.LoadSprite("P/C");
    Frame({&c});
    for (int i = 0; i < 4; ++i)
        Frame();
    EXPECT_TRUE(Resident("P/C")) << "released once, not on every later frame";
}

// Damaged pictures: a broken header is a missing sprite; a broken body is a placeholder on screen.
TEST_F(TextureBudget, ADamagedPictureIsLoggedAndDrawnAsAPlaceholder) {
    auto damage = [&](const std::string& rel, size_t keep, bool scramble) {
        std::string file = assets.Str() + "/" + rel;
        std::ifstream in(file, std::ios::binary);
        std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        bytes.resize(std::min(bytes.size(), keep));
        if (scramble) {
            for (size_t i = 40; i < bytes.size(); ++i)
                bytes[i] = static_cast<char>(bytes[i] ^ 0x5A);
        }
        std::ofstream(file, std::ios::binary | std::ios::trunc) << bytes;
    };
    damage("P/A.png", 10, false);   // not even a header
    damage("P/B.png", 1000, true);  // a header, then noise
    damage("P/C.png", 40, false);   // a header, then nothing

    LogCapture log;
    EXPECT_EQ(res.LoadSprite("P/A"), nullptr);
    EXPECT_TRUE(log.Has({"P/A.png", "not a PNG"})) << log.All();
    Image* image = nullptr;
    for (const char* path : {"P/B", "P/C"}) {
        if (image)
            image->Destroy();
        scene.FlushDestroyed();
        image = Show(path);
        image->color = Color{1, 1, 1, 0.5f};
        Frame();
        Frame();
        ASSERT_EQ(device.Calls().size(), 1u) << path << "\n" << device.WriteStream();
        const auto& call = device.Calls()[0];
        EXPECT_EQ(call.texture, "") << path;
        EXPECT_EQ(call.color, (Color{kBrokenSprite.r, kBrokenSprite.g, kBrokenSprite.b, 0.5f})) << path;
        EXPECT_EQ(log.Count({std::string(path) + ".png", "could not be decoded"}), 1)
            << path << " is reported once, not every frame\n"
            << log.All();
    }
}

TEST(TextureRelease, APageReleasedAndDrawnAgainIsDecodedAgainAndDrawsIdentically) {
    TempFolder assets("redraw");
    assets.WritePngFile("P/A.png", kSide, kSide, 0x3080C0FF);
    assets.WritePngFile("P/B.png", kSide, kSide, 0xC08030FF);
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, 1, 1, 32, SDL_PIXELFORMAT_RGBA32);
    SDL_Renderer* renderer = surface ? SDL_CreateSoftwareRenderer(surface) : nullptr;
    ASSERT_TRUE(renderer) << SDL_GetError();
    {
        SdlRenderDevice device(renderer, 40, 20);
        Resources res(assets.Str(), &device);
        Scene scene;
        scene.SetCanvasSize({40, 20});
        auto* left = scene.Root()->Add<Image>("Left");
        left->SetSprite(res.LoadSprite("P/A"));
        left->Rect().sizeDelta = {20, 20};
        left->Rect().anchoredPosition = {-10, 0};
        auto* right = scene.Root()->Add<Image>("Right");
        right->SetSprite(res.LoadSprite("P/B"));
        right->Rect().sizeDelta = {20, 20};
        right->Rect().anchoredPosition = {10, 0};
        auto render = [&] {
            device.Clear(Color::Black());
            DrawContext context(device, scene.CanvasSize(), 1.0f);
            scene.Draw(context);
            res.Textures().EndFrame();
            return device.ReadPixels({0, 0, 40, 20});
        };
        PixelBuffer first = render();
        EXPECT_EQ(first.At(5, 10)[2], 0xC0);
        EXPECT_EQ(first.At(35, 10)[0], 0xC0);

        left->SetActive(false);
        right->SetActive(false);
        render();
        render();
        res.UnloadUnused();
        ASSERT_EQ(res.ResidentBytes(), 0u);
        left->SetActive(true);
        right->SetActive(true);
        PixelBuffer again = render();
        EXPECT_EQ(res.Textures().Decodes(), 4);
        EXPECT_EQ(again.rgba, first.rgba);
    }
    SDL_DestroyRenderer(renderer);
    SDL_FreeSurface(surface);
}

// On a screen showing the canvas at half size, a listed picture is stored at half size and drawn over
// the same area as the whole one: its left and right halves land where they did, and the screen grown
// to full scale draws it from the whole picture again.
TEST(TextureHalfSize, AListedPictureIsStoredAtHalfSizeAndDrawnInPlace) {
    TempFolder assets("halfsize");
    PixelBuffer split;
    split.width = split.height = kSide;
    for (int y = 0; y < kSide; ++y) {
        for (int x = 0; x < kSide; ++x) {
            const uint8_t px[4] = {static_cast<uint8_t>(x < kSide / 2 ? 0xC0 : 0x20), 0x40,
                                   static_cast<uint8_t>(x < kSide / 2 ? 0x20 : 0xC0), 0xFF};
            split.rgba.insert(split.rgba.end(), px, px + 4);
        }
    }
    std::vector<uint8_t> png = EncodePng(split);
    assets.Write("Back/A.png", std::string(png.begin(), png.end()));
    assets.Write("Ui/A.png", std::string(png.begin(), png.end()));
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, 1, 1, 32, SDL_PIXELFORMAT_RGBA32);
    SDL_Renderer* renderer = surface ? SDL_CreateSoftwareRenderer(surface) : nullptr;
    ASSERT_TRUE(renderer) << SDL_GetError();
    {
        SdlRenderDevice device(renderer, 4 * kSide, 4 * kSide);
        Resources res(assets.Str(), &device);
        res.Textures().SetHalfSizePictures({"Back/"});
        Scene scene;
        scene.SetCanvasSize({4 * kSide, 4 * kSide});
        auto* back = scene.Root()->Add<Image>("Back");
        back->SetSprite(res.LoadSprite("Back/A"));
        back->SetNativeSize();
        back->Rect().anchoredPosition = {-kSide, 0};
        auto* ui = scene.Root()->Add<Image>("Ui");
        ui->SetSprite(res.LoadSprite("Ui/A"));
        ui->SetNativeSize();
        ui->Rect().anchoredPosition = {kSide, 0};
        // The right half alone, as an atlas sprite is a part of its page, below the pictures.
        Sprite rightHalf = *res.LoadSprite("Back/A");
        rightHalf.region = RectI{kSide / 2, 0, kSide / 2, kSide};
        auto render = [&](float pixelsPerUnit) {
            res.Textures().SetOutputScale(pixelsPerUnit);
            device.Clear(Color::Black());
            DrawContext context(device, scene.CanvasSize(), pixelsPerUnit);
            scene.Draw(context);
            context.world = Affine{};
            context.groupAlpha = 1;
            context.DrawSprite(rightHalf, Rect{-kSide, -2 * kSide, kSide / 2, kSide}, Color::White());
            res.Textures().EndFrame();
            return device.ReadPixels({});
        };
        auto expectBlue = [](const PixelBuffer& shot, int left, int top, int w, int h, const char* what) {
            for (int y = top; y < top + h; ++y) {
                for (int x = left; x < left + w; ++x)
                    ASSERT_EQ((std::array<int, 3>{shot.At(x, y)[0], shot.At(x, y)[2], shot.At(x, y)[3]}),
                              (std::array<int, 3>{0x20, 0xC0, 0xFF}))
                        << what << " at " << x << "," << y;
            }
        };
        // Red on the left of each picture, blue on the right; black around them.
        auto expectSplit = [](const PixelBuffer& shot, int left, int top, int side, const char* what) {
            EXPECT_EQ(shot.At(left + 1, top + side / 2)[0], 0xC0) << what << ": left half";
            EXPECT_EQ(shot.At(left + side - 2, top + side / 2)[2], 0xC0) << what << ": right half";
            EXPECT_EQ(shot.At(left + side / 2 - 1, top + side / 2)[0], 0xC0) << what << ": up to the middle";
            EXPECT_EQ(shot.At(left + side / 2, top + side / 2)[2], 0xC0) << what << ": from the middle";
            EXPECT_EQ(shot.At(left + side / 2, top - 1)[3], 0xFF) << what << ": the frame above";
            EXPECT_EQ(shot.At(left + side / 2, top - 1)[0], 0x00) << what << ": nothing drawn above";
            EXPECT_EQ(shot.At(left + side, top + side / 2)[2], 0x00) << what << ": nothing drawn right";
        };
        PixelBuffer half = render(0.5f);
        const TexturePage& backPage = *res.LoadSprite("Back/A")->page;
        ASSERT_TRUE(backPage.IsResident());
        EXPECT_EQ(backPage.Resident()->Level(), 1);
        EXPECT_EQ(res.LoadSprite("Ui/A")->page->Resident()->Level(), 0) << "not listed";
        EXPECT_EQ(res.ResidentBytes(), kPageBytes + kPageBytes / 4);
        // A picture kSide canvas units wide is kSide / 2 pixels here, centred half a side off the middle.
        expectSplit(half, 4, 12, kSide / 2, "half size");
        expectSplit(half, 20, 12, kSide / 2, "whole");
        expectBlue(half, 8, 24, kSide / 4, kSide / 2, "the right half at half size");

        // Drawn at twice its size, a stored pixel would cover two screen pixels: it is decoded whole,
        // and stays whole once drawn small again.
        back->Rect().localScale = {2, 2};
        render(0.5f);
        EXPECT_EQ(backPage.Resident()->Level(), 0) << "zoomed: decoded whole";
        back->Rect().localScale = {1, 1};
        render(0.5f);
        EXPECT_EQ(backPage.Resident()->Level(), 0) << "no back and forth";
        expectSplit(render(0.5f), 4, 12, kSide / 2, "whole on the half-scale screen");

        PixelBuffer full = render(1.0f);
        EXPECT_EQ(backPage.Resident()->Level(), 0) << "decoded whole again at full scale";
        EXPECT_EQ(res.ResidentBytes(), 2 * kPageBytes);
        expectSplit(full, 8, 24, kSide, "back at full scale");
        expectSplit(full, 40, 24, kSide, "whole at full scale");
        expectBlue(full, 16, 48, kSide / 2, kSide, "the right half at full scale");
    }
    SDL_DestroyRenderer(renderer);
    SDL_FreeSurface(surface);
}

// A nine-slice's centre and edges stretch by design, so only its corners say whether a page stored at
// half size is shown enlarged; an axis without borders is the whole sprite scaled, a real enlargement.
TEST(TextureHalfSize, ASlicedSpriteIsWantedWholeOnlyWhenItsCornersAreEnlarged) {
    struct Case {
        const char* what;
        Image::Type type;
        float left, bottom, right, top;
        Vec2 size;
        float scale;
        bool whole;
    };
    const Case cases[] = {
        {"a panel stretched far past its corners", Image::Type::Sliced, 4, 4, 4, 4, {120, 80}, 1, false},
        {"a panel smaller than its corners", Image::Type::Sliced, 4, 4, 4, 4, {6, 6}, 1, false},
        {"a panel scaled up", Image::Type::Sliced, 4, 4, 4, 4, {120, 80}, 2, true},
        {"a ribbon stretched along its slices", Image::Type::Sliced, 6, 0, 6, 0, {120, kSide}, 1, false},
        {"a ribbon drawn taller than its art", Image::Type::Sliced, 6, 0, 6, 0, {120, 1.5f * kSide}, 1, true},
        {"a panel's sprite stretched plainly", Image::Type::Simple, 4, 4, 4, 4, {120, 80}, 1, true},
    };
    for (const Case& c : cases) {
        TempFolder assets("sliced");
        assets.WritePngFile("P/A.png", kSide, kSide);
        RecordingDevice device{200, 200};
        Resources res{assets.Str(), &device};
        res.Textures().SetHalfSizePictures({"P/"});
        res.Textures().SetOutputScale(0.5f);
        Scene scene;
        scene.SetCanvasSize({400, 400});
        auto sprite = std::make_shared<Sprite>(*res.LoadSprite("P/A"));
        sprite->borderLeft = c.left;
        sprite->borderBottom = c.bottom;
        sprite->borderRight = c.right;
        sprite->borderTop = c.top;
        auto* image = scene.Root()->Add<Image>("Panel");
        image->SetSprite(sprite);
        image->SetType(c.type);
        image->Rect().sizeDelta = c.size;
        image->Rect().localScale = {c.scale, c.scale};
        for (int frame = 0; frame < 3; ++frame) {
            device.Reset();
            DrawContext context(device, scene.CanvasSize(), 0.5f);
            scene.Draw(context);
            res.Textures().EndFrame();
        }
        const TexturePage& page = *sprite->page;
        ASSERT_TRUE(page.IsResident()) << c.what;
        EXPECT_EQ(page.WantsWhole(), c.whole) << c.what;
        EXPECT_EQ(page.Resident()->Level(), c.whole ? 0 : 1) << c.what;
    }
}

}  // namespace
}  // namespace engine
