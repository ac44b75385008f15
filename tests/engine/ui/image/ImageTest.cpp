/*
 * Draws Image nodes into an offscreen canvas and checks the pixels read back, then loads Image
 * nodes from JSON and checks the resulting fields and load failures. A drawing test builds a
 * PixelBuffer, turns it into a sprite on the canvas's own device, sets the image's mode, calls
 * Render and samples or counts pixels against the black clear. The canvas has to exist, and Ok has
 * to hold, before a sprite is made, because the sprite's texture comes from that device. Pixel
 * positions count from the top-left with y down, while canvas units start at the centre with y up.
 */
#include "engine/ui/Image.h"

#include <filesystem>

#include <unistd.h>

#include <gtest/gtest.h>

#include "engine/core/Log.h"
#include "engine/render/Png.h"
#include "engine/resources/Prefab.h"
#include "engine/testing/ScopedRunContext.h"
#include "engine/ui/Widgets.h"
#include "engine/ui/image/SoftwareCanvas.h"

using engine::Color;
using engine::Image;
using engine::PixelBuffer;
using testing_ui::CountPixels;
using testing_ui::Near;
using testing_ui::SoftwareCanvas;

namespace {

// A sprite over a texture of solid blocks, made on the device.
engine::SpritePtr MakeSprite(engine::RenderDevice& device, const PixelBuffer& pixels, float border = 0) {
    // The device has to be the one that later draws the sprite. The region spans the whole buffer
    // in pixels, and the one border value goes to all four sides, so 10 on a 30x30 buffer leaves a
    // 10x10 centre.
    auto sprite = std::make_shared<engine::Sprite>();
    sprite->texture = device.CreateTexture(pixels, "test");
    sprite->region = {0, 0, pixels.width, pixels.height};
    sprite->borderLeft = sprite->borderRight = sprite->borderBottom = sprite->borderTop = border;
    return sprite;
}

// Fills an opaque buffer of four bytes per pixel, row after row without padding. For a 4x4 buffer
// that is 64 bytes, and pixel 5 (x 1, y 1) starts at byte 20.
PixelBuffer Solid(int w, int h, uint8_t r, uint8_t g, uint8_t b) {
    PixelBuffer p;
    p.width = w;
    p.height = h;
    // Widening w first makes the whole product size_t, so the byte count is not computed in int.
    p.rgba.resize(static_cast<size_t>(w) * h * 4);
    for (int i = 0; i < w * h; ++i) {
        p.rgba[i * 4] = r;
        p.rgba[i * 4 + 1] = g;
        p.rgba[i * 4 + 2] = b;
        p.rgba[i * 4 + 3] = 255;
    }
    return p;
}

// Overwrites a block, with the right and bottom ends excluded. Nothing is clipped here, so the
// caller keeps the block inside the buffer. Later calls win where blocks overlap, which
// FrameSprite depends on.
void Paint(PixelBuffer& p, int x0, int y0, int w, int h, uint8_t r, uint8_t g, uint8_t b) {
    for (int y = y0; y < y0 + h; ++y) {
        for (int x = x0; x < x0 + w; ++x) {
            uint8_t* px = p.At(x, y);
            px[0] = r;
            px[1] = g;
            px[2] = b;
            px[3] = 255;
        }
    }
}

// Accepts channels from 235 up, a wider margin than Near's default of 8. Alpha plays no part.
bool IsWhite(const uint8_t* p) {
    return Near(p, 255, 255, 255, 20);
}

class ImageTest : public ::testing::Test {
protected:
    // A 100x100 canvas with one Image filling it.
    Image* AddFullImage(SoftwareCanvas& canvas) {
        Image* image = canvas.Root().Add<Image>("Image");
        // Stretching ties the image to the root's size, so the sliced and aspect tests can use
        // canvases of other shapes with the same helper.
        image->Rect().SetStretch();
        return image;
    }
};

TEST_F(ImageTest, WithoutSpriteDrawsAFlatRectangleInItsColour) {
    SoftwareCanvas canvas(200, 200);
    ASSERT_TRUE(canvas.Ok());
    Image* image = canvas.Root().Add<Image>();
    // Centred on a 200x200 canvas, 100x60 covers columns 50 to 149 and rows 70 to 129. The black
    // samples below, at column 49 and row 69, sit one pixel outside that.
    image->Rect().sizeDelta = {100, 60};
    image->color = Color(1, 0, 0, 1);
    PixelBuffer out = canvas.Render();
    EXPECT_EQ(CountPixels(out, [](const uint8_t* p) { return Near(p, 255, 0, 0); }), 100 * 60);
    EXPECT_TRUE(Near(out.At(100, 100), 255, 0, 0));
    EXPECT_TRUE(Near(out.At(49, 100), 0, 0, 0));
    EXPECT_TRUE(Near(out.At(100, 69), 0, 0, 0));
}

TEST_F(ImageTest, SpriteIsTintedByTheNodeColour) {
    SoftwareCanvas canvas(100, 100);
    ASSERT_TRUE(canvas.Ok());
    Image* image = AddFullImage(canvas);
    // A white texture multiplied by the tint gives exactly the tint, so an ignored colour would
    // leave the canvas white instead of green.
    image->SetSprite(MakeSprite(canvas.Device(), Solid(4, 4, 255, 255, 255)));
    image->color = Color(0, 1, 0, 1);
    PixelBuffer out = canvas.Render();
    EXPECT_EQ(CountPixels(out, [](const uint8_t* p) { return Near(p, 0, 255, 0); }), 100 * 100);
}

// One fill setting and the picture it should give on a 100x100 canvas. The name becomes part of
// the test's name, so it has to be unique and made of letters, digits or underscores.
struct FillCase {
    const char* name;
    Image::FillMethod method;
    // Default leaves the starting side to the method. The cases below expect left for horizontal,
    // bottom for vertical and top for radial.
    Image::FillOrigin origin;
    float amount;
    bool clockwise;
    // This is the amount times 10000, so 0.3 gives 3000.
    int expectedCovered;                      // of 100x100 pixels
    std::vector<std::pair<int, int>> filled;  // pixel positions, y down
    std::vector<std::pair<int, int>> empty;
};

// The second base supplies GetParam, while ImageTest supplies the stretched image.
class ImageFillTest : public ImageTest, public ::testing::WithParamInterface<FillCase> {};

TEST_P(ImageFillTest, CoversTheExpectedPart) {
    const FillCase& c = GetParam();
    SoftwareCanvas canvas(100, 100);
    ASSERT_TRUE(canvas.Ok());
    Image* image = AddFullImage(canvas);
    image->SetSprite(MakeSprite(canvas.Device(), Solid(8, 8, 255, 255, 255)));
    image->SetType(Image::Type::Filled);
    image->SetFillMethod(c.method);
    image->SetFillOrigin(c.origin);
    image->SetFillAmount(c.amount);
    image->SetFillClockwise(c.clockwise);
    PixelBuffer out = canvas.Render();
    // An edge pixel blended halfway to black is not counted as white. The margin of 150 leaves
    // room for one full column of 100 pixels and some more along a diagonal.
    int covered = CountPixels(out, IsWhite);
    // Edges may rasterise a pixel column or a diagonal either way.
    EXPECT_NEAR(covered, c.expectedCovered, 150) << c.name;
    // The count alone cannot tell a fill from its mirror image, since both cover the same area.
    // These points, kept off the fill's edges, pin down which side was filled.
    for (auto [x, y] : c.filled)
        EXPECT_TRUE(IsWhite(out.At(x, y))) << c.name << " at " << x << "," << y;
    // Unfilled pixels must still show the clear colour.
    for (auto [x, y] : c.empty)
        EXPECT_TRUE(Near(out.At(x, y), 0, 0, 0)) << c.name << " at " << x << "," << y;
}

using M = Image::FillMethod;
using O = Image::FillOrigin;
// Points are in pixels with y down, so {50, 90} is near the bottom. A quarter turn clockwise from
// the top covers the top-right 50x50 block, which is 2500 pixels. Three quarters clockwise from
// the left sweep the top-left, top-right and bottom-right blocks in turn, and leave {25, 75} in
// the bottom-left black.
INSTANTIATE_TEST_SUITE_P(
    Fills, ImageFillTest,
    ::testing::Values(
        FillCase{"HorizontalHalfFromLeft",
                 M::Horizontal,
                 O::Default,
                 0.5f,
                 true,
                 5000,
                 {{25, 50}, {48, 5}},
                 {{75, 50}, {52, 95}}},
        FillCase{"HorizontalFromRight",
                 M::Horizontal,
                 O::Right,
                 0.3f,
                 true,
                 3000,
                 {{85, 50}},
                 {{50, 50}, {10, 50}}},
        FillCase{"VerticalQuarterFromBottom",
                 M::Vertical,
                 O::Default,
                 0.25f,
                 true,
                 2500,
                 {{50, 90}},
                 {{50, 50}, {50, 10}}},
        FillCase{"VerticalFromTop", M::Vertical, O::Top, 0.25f, true, 2500, {{50, 10}}, {{50, 90}}},
        FillCase{"RadialQuarterClockwiseFromTop",
                 M::Radial,
                 O::Default,
                 0.25f,
                 true,
                 2500,
                 {{75, 25}, {95, 5}},
                 {{25, 25}, {75, 75}, {25, 75}}},
        FillCase{"RadialQuarterCounterClockwise",
                 M::Radial,
                 O::Default,
                 0.25f,
                 false,
                 2500,
                 {{25, 25}},
                 {{75, 25}, {75, 75}, {25, 75}}},
        // 45 degrees of a square is the triangle from the top middle to the top-right corner.
        FillCase{"RadialEighth", M::Radial, O::Top, 0.125f, true, 1250, {{60, 5}}, {{90, 40}, {40, 5}}},
        FillCase{"RadialThreeQuartersFromLeft",
                 M::Radial,
                 O::Left,
                 0.75f,
                 true,
                 7500,
                 {{25, 25}, {75, 75}},
                 {{25, 75}}},
        FillCase{"Empty", M::Radial, O::Default, 0.0f, true, 0, {}, {{50, 50}, {75, 25}}},
        FillCase{"Full", M::Radial, O::Default, 1.0f, true, 10000, {{1, 1}, {98, 98}}, {}}),
    [](const auto& info) { return std::string(info.param.name); });

// Gives each quadrant its own colour, so a texture flipped or rotated by the radial geometry shows
// up as a wrong colour even when the covered area is right.
TEST_F(ImageTest, RadialFillMapsTheSpriteUpright) {
    // Quadrants: top-left red, top-right green, bottom-left blue, bottom-right yellow.
    PixelBuffer quadrants = Solid(4, 4, 255, 0, 0);
    // The 4x4 buffer starts all red, and these three 2x2 blocks leave red only in the top-left.
    Paint(quadrants, 2, 0, 2, 2, 0, 255, 0);
    Paint(quadrants, 0, 2, 2, 2, 0, 0, 255);
    Paint(quadrants, 2, 2, 2, 2, 255, 255, 0);
    SoftwareCanvas canvas(100, 100);
    ASSERT_TRUE(canvas.Ok());
    Image* image = AddFullImage(canvas);
    image->SetSprite(MakeSprite(canvas.Device(), quadrants));
    image->SetType(Image::Type::Filled);
    image->SetFillMethod(Image::FillMethod::Radial);
    image->SetFillAmount(0.5f);  // clockwise from the top: the right half
    PixelBuffer out = canvas.Render();
    // Green above yellow proves the sprite is upright, because a vertical flip would swap the two.
    EXPECT_TRUE(Near(out.At(75, 25), 0, 255, 0, 30));
    EXPECT_TRUE(Near(out.At(75, 75), 255, 255, 0, 30));
    EXPECT_TRUE(Near(out.At(25, 25), 0, 0, 0));
    EXPECT_TRUE(Near(out.At(25, 75), 0, 0, 0));
}

// The left half of the sprite is red and the right half blue, so the colours tell which part of
// the texture the fill shows.
TEST_F(ImageTest, HorizontalFillShowsTheMatchingPartOfTheSprite) {
    PixelBuffer halves = Solid(4, 4, 255, 0, 0);
    Paint(halves, 2, 0, 2, 4, 0, 0, 255);
    SoftwareCanvas canvas(100, 100);
    ASSERT_TRUE(canvas.Ok());
    Image* image = AddFullImage(canvas);
    image->SetSprite(MakeSprite(canvas.Device(), halves));
    image->SetType(Image::Type::Filled);
    // No fill method is set, so the expected result also depends on a new Image starting out as
    // horizontal.
    image->SetFillOrigin(Image::FillOrigin::Right);
    image->SetFillAmount(0.5f);
    PixelBuffer out = canvas.Render();
    // The revealed half is the sprite's right half, not the whole sprite squeezed.
    EXPECT_EQ(CountPixels(out, [](const uint8_t* p) { return Near(p, 0, 0, 255); }), 5000);
    // Half of 100 columns by 100 rows gives the 5000 blue pixels. A whole sprite squeezed into
    // that half would show red in about 2500 of them.
    EXPECT_EQ(CountPixels(out, [](const uint8_t* p) { return Near(p, 255, 0, 0); }), 0);
}

// A 30x30 frame with 10-pixel borders: each corner its own colour with a
// white marker pixel at its inner corner, grey edges, a green centre.
PixelBuffer FrameSprite() {
    // The order matters, since each step paints over the one before. Grey covers everything, then
    // come the centre and the corners, and the markers go last because they lie inside the corner
    // blocks.
    PixelBuffer p = Solid(30, 30, 128, 128, 128);
    Paint(p, 10, 10, 10, 10, 0, 160, 0);
    Paint(p, 0, 0, 10, 10, 255, 0, 0);
    Paint(p, 20, 0, 10, 10, 0, 0, 255);
    Paint(p, 0, 20, 10, 10, 255, 0, 255);
    Paint(p, 20, 20, 10, 10, 0, 255, 255);
    // The top-left block spans 0 to 9 and the right and bottom blocks start at 20, so 9 and 20 are
    // the corner pixels nearest the centre.
    Paint(p, 9, 9, 1, 1, 255, 255, 255);
    Paint(p, 20, 9, 1, 1, 255, 255, 255);
    Paint(p, 9, 20, 1, 1, 255, 255, 255);
    Paint(p, 20, 20, 1, 1, 255, 255, 255);
    return p;
}

// On a 200x100 canvas the 10-pixel corners should land unscaled, with the right ones starting at
// column 190 and the lower ones at row 90.
TEST_F(ImageTest, SlicedKeepsCornersAtPixelSize) {
    SoftwareCanvas canvas(200, 100);
    ASSERT_TRUE(canvas.Ok());
    PixelBuffer frame = FrameSprite();
    Image* image = AddFullImage(canvas);
    image->SetSprite(MakeSprite(canvas.Device(), frame, 10));
    image->SetType(Image::Type::Sliced);
    PixelBuffer out = canvas.Render();
    // Each corner block is copied one to one.
    const struct {
        // Top-left of each corner block, first in the sprite and then in the output.
        int sx, sy, dx, dy;
    } corners[] = {{0, 0, 0, 0}, {20, 0, 190, 0}, {0, 20, 0, 90}, {20, 20, 190, 90}};
    for (const auto& c : corners) {
        for (int y = 0; y < 10; ++y) {
            for (int x = 0; x < 10; ++x) {
                const uint8_t* want = frame.At(c.sx + x, c.sy + y);
                // ASSERT stops at the first wrong pixel, where EXPECT could report up to 400 of
                // them.
                ASSERT_TRUE(Near(out.At(c.dx + x, c.dy + y), want[0], want[1], want[2]))
                    << "corner at " << c.dx << "," << c.dy << " pixel " << x << "," << y;
            }
        }
    }
    // Exactly four white pixels means that no marker was enlarged and none was repeated in the
    // stretched parts.
    EXPECT_EQ(CountPixels(out, IsWhite), 4);
    EXPECT_TRUE(Near(out.At(100, 50), 0, 160, 0));     // centre stretched
    EXPECT_TRUE(Near(out.At(5, 50), 128, 128, 128));   // left edge
    EXPECT_TRUE(Near(out.At(100, 5), 128, 128, 128));  // top edge

    // Drawn simple, the same sprite scales its corners with the rectangle.
    image->SetType(Image::Type::Simple);
    // Scaling 30x30 to 200x100 enlarges each marker about 6.7 by 3.3 times. Render clears first,
    // so the sliced picture adds nothing to this count.
    EXPECT_GT(CountPixels(canvas.Render(), IsWhite), 4);
}

// Two 10-pixel borders need 20 pixels on each axis but only 10 are there, so each should shrink to
// 5. The samples at 2 and 7 fall in the middle of the four 5x5 corners, and no room is left for
// the green centre.
TEST_F(ImageTest, SlicedShrinksBordersWhenTheRectIsSmallerThanThem) {
    SoftwareCanvas canvas(10, 10);
    ASSERT_TRUE(canvas.Ok());
    Image* image = AddFullImage(canvas);
    image->SetSprite(MakeSprite(canvas.Device(), FrameSprite(), 10));
    image->SetType(Image::Type::Sliced);
    PixelBuffer out = canvas.Render();
    EXPECT_TRUE(Near(out.At(2, 2), 255, 0, 0));
    EXPECT_TRUE(Near(out.At(7, 2), 0, 0, 255));
    EXPECT_TRUE(Near(out.At(2, 7), 255, 0, 255));
    EXPECT_TRUE(Near(out.At(7, 7), 0, 255, 255));
    EXPECT_EQ(CountPixels(out, [](const uint8_t* p) { return Near(p, 0, 160, 0); }), 0);
}

TEST_F(ImageTest, SlicedWithoutCentreLeavesAFrame) {
    SoftwareCanvas canvas(100, 100);
    ASSERT_TRUE(canvas.Ok());
    Image* image = AddFullImage(canvas);
    image->SetSprite(MakeSprite(canvas.Device(), FrameSprite(), 10));
    image->SetType(Image::Type::Sliced);
    // Only the middle cell is dropped. The clear colour shows through at 50,50 while the grey edge
    // at 5,50 is still drawn.
    image->SetFillCenter(false);
    PixelBuffer out = canvas.Render();
    EXPECT_TRUE(Near(out.At(50, 50), 0, 0, 0));
    EXPECT_TRUE(Near(out.At(5, 50), 128, 128, 128));
}

// The rect size is used as the canvas size, and the drawn values give the top-left pixel and the
// size of the area the sprite should occupy.
struct AspectCase {
    const char* name;
    int spriteW, spriteH;
    int rectW, rectH;
    int drawnX, drawnY, drawnW, drawnH;  // pixels, y down
};

class ImageAspectTest : public ImageTest, public ::testing::WithParamInterface<AspectCase> {};

// The sprite takes the smaller of the two axis scales and is centred. For 20x40 in 200x100 the
// scales are 10 and 2.5, so it draws at 50x100 and leaves 75 columns on each side.
TEST_P(ImageAspectTest, PreserveAspectLetterboxes) {
    const AspectCase& c = GetParam();
    SoftwareCanvas canvas(c.rectW, c.rectH);
    ASSERT_TRUE(canvas.Ok());
    Image* image = AddFullImage(canvas);
    image->SetSprite(MakeSprite(canvas.Device(), Solid(c.spriteW, c.spriteH, 255, 255, 255)));
    image->SetPreserveAspect(true);
    PixelBuffer out = canvas.Render();
    testing_ui::InkBox box = testing_ui::FindInk(out);
    EXPECT_EQ(box.minX, c.drawnX) << c.name;
    EXPECT_EQ(box.minY, c.drawnY) << c.name;
    // The box limits are both inclusive, hence the 1. Columns 75 to 124 make a width of 50.
    EXPECT_EQ(box.maxX - box.minX + 1, c.drawnW) << c.name;
    EXPECT_EQ(box.maxY - box.minY + 1, c.drawnH) << c.name;
    // FindInk only gives the outer bounds, at a low brightness. Matching the full area in
    // near-white pixels also rules out holes and soft edges.
    EXPECT_EQ(CountPixels(out, IsWhite), c.drawnW * c.drawnH) << c.name;
}

INSTANTIATE_TEST_SUITE_P(
    Shapes, ImageAspectTest,
    ::testing::Values(AspectCase{"WideSpriteInSquare", 100, 50, 200, 200, 0, 50, 200, 100},
                      AspectCase{"TallSpriteInWideRect", 20, 40, 200, 100, 75, 0, 50, 100},
                      AspectCase{"SameAspect", 30, 30, 60, 60, 0, 0, 60, 60}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ImageTest, RaycastTargetDecidesWhatTheTouchHits) {
    // Hit testing needs only the scene, which is created even without a renderer, so Ok is not
    // checked.
    SoftwareCanvas canvas(100, 100);
    Image* below = canvas.Root().Add<Image>("Below");
    Image* above = canvas.Root().Add<Image>("Above");
    EXPECT_TRUE(above->IsRaycastTarget());  // on by default
    // {0, 0} is the canvas centre, which both images cover. The one added later lies in front and
    // is hit first.
    EXPECT_EQ(canvas.Scene().HitTest({0, 0}), above);
    above->SetRaycastTarget(false);
    EXPECT_EQ(canvas.Scene().HitTest({0, 0}), below);
}

TEST_F(ImageTest, SetNativeSizeUsesTheSpritePixels) {
    SoftwareCanvas canvas(100, 100);
    ASSERT_TRUE(canvas.Ok());
    Image* image = canvas.Root().Add<Image>();
    image->Rect().SetStretch();
    // The size therefore stays the 100x100 that stretching gave.
    image->SetNativeSize();  // no sprite: nothing to size to
    EXPECT_EQ(image->Size(), (engine::Vec2{100, 100}));
    image->SetSprite(MakeSprite(canvas.Device(), Solid(37, 21, 1, 2, 3)));
    image->SetNativeSize();
    // The result must be the sprite's size itself, not that size added to the stretched one.
    // Unequal sides would also reveal swapped axes.
    EXPECT_EQ(image->Size(), (engine::Vec2{37, 21}));
}

// Loads Image nodes from JSON against a temporary asset folder holding one 24x16 sprite.
class ImagePropsTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The type name "Image" in the JSON can only be resolved once the engine types are
        // registered.
        engine::RegisterEngineTypes();
        // The process id and test name keep tests that run at the same time out of each other's
        // folders.
        _dir = std::filesystem::temp_directory_path() /
               ("image-props-" + std::to_string(::getpid()) + "-" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(_dir / "UI");
        // A failed ASSERT in SetUp makes GoogleTest skip the test body, so no test runs without
        // its sprite.
        ASSERT_TRUE(engine::WritePng((_dir / "UI" / "Panel.png").string(), Solid(24, 16, 255, 255, 255)));
    }
    void TearDown() override {
        std::error_code ec;
        // The overload with an error code reports a failed removal there instead of throwing
        // during teardown.
        std::filesystem::remove_all(_dir, ec);
    }
    // Instantiates the node while the given resources are the current ones. The context ends on
    // return, the caller owns the node, and a null result leaves its reason in error.
    std::unique_ptr<engine::Node> Build(const nlohmann::json& node, engine::Resources& resources,
                                        std::string* error) {
        engine::ScopedRunContext run;
        run.Use(&resources);
        auto built = engine::Prefab::InstantiateJson(std::make_shared<nlohmann::json>(node), "Test", error);
        return built;
    }
    std::filesystem::path _dir;
};

TEST_F(ImagePropsTest, ReadsEveryField) {
    // Declared before the resources and the node, the canvas is destroyed after them, so its
    // device outlives what was created from it.
    SoftwareCanvas canvas(100, 100);
    ASSERT_TRUE(canvas.Ok());
    engine::Resources resources(_dir.string(), &canvas.Device());
    std::string error;
    auto node = Build({{"type", "Image"},
                       {"name", "Ring"},
                       {"props",
                        {{"sprite", "UI/Panel"},
                         {"type", "filled"},
                         {"fillMethod", "radial"},
                         {"fillOrigin", "left"},
                         {"fillAmount", 0.4},
                         {"clockwise", false},
                         {"preserveAspect", true},
                         {"raycastTarget", false},
                         {"nativeSize", true}}}},
                      resources, &error);
    ASSERT_TRUE(node) << error;
    auto* image = dynamic_cast<Image*>(node.get());
    ASSERT_TRUE(image);
    ASSERT_TRUE(image->GetSprite());
    // The sprite path has no extension and is relative to the asset folder, where it matches
    // UI/Panel.png.
    EXPECT_EQ(image->GetSprite()->path, "UI/Panel");
    EXPECT_EQ(image->GetType(), Image::Type::Filled);
    EXPECT_EQ(image->GetFillMethod(), Image::FillMethod::Radial);
    EXPECT_EQ(image->GetFillOrigin(), Image::FillOrigin::Left);
    EXPECT_FLOAT_EQ(image->FillAmount(), 0.4f);
    EXPECT_FALSE(image->FillClockwise());
    EXPECT_TRUE(image->PreserveAspect());
    EXPECT_FALSE(image->IsRaycastTarget());
    // nativeSize takes the size from the PNG, which SetUp wrote as 24x16.
    EXPECT_EQ(image->Size(), (engine::Vec2{24, 16}));
}

TEST_F(ImagePropsTest, OriginIndexesCountPerMethod) {
    // These nodes name no sprite, so no device is needed to create textures.
    engine::Resources resources(_dir.string(), nullptr);
    // The same index means different sides under different methods, as 1 is right for horizontal
    // but top for vertical.
    const struct {
        const char* method;
        int index;
        Image::FillOrigin expected;
    } cases[] = {{"horizontal", 1, Image::FillOrigin::Right},
                 {"vertical", 1, Image::FillOrigin::Top},
                 {"vertical", 0, Image::FillOrigin::Bottom},
                 {"radial", 2, Image::FillOrigin::Top}};
    for (const auto& c : cases) {
        std::string error;
        auto node = Build({{"type", "Image"}, {"props", {{"fillMethod", c.method}, {"fillOrigin", c.index}}}},
                          resources, &error);
        ASSERT_TRUE(node) << error;
        EXPECT_EQ(dynamic_cast<Image*>(node.get())->GetFillOrigin(), c.expected)
            << c.method << " " << c.index;
    }
}

// Each entry holds a value the loader must reject, be it an unknown name, an index out of range or
// a string in place of a number. Build has to return null and also give a reason.
TEST_F(ImagePropsTest, BadValuesFailTheLoad) {
    engine::Resources resources(_dir.string(), nullptr);
    const nlohmann::json bad[] = {
        {{"type", "Image"}, {"props", {{"type", "tiled"}}}},
        {{"type", "Image"}, {"props", {{"fillMethod", "radial90"}}}},
        {{"type", "Image"}, {"props", {{"fillMethod", "horizontal"}, {"fillOrigin", 3}}}},
        // Wraps to 1 if narrowed before the range check.
        {{"type", "Image"}, {"props", {{"fillMethod", "horizontal"}, {"fillOrigin", 4294967297LL}}}},
        {{"type", "Image"}, {"props", {{"fillAmount", "half"}}}},
    };
    for (const auto& j : bad) {
        std::string error;
        EXPECT_FALSE(Build(j, resources, &error)) << j.dump();
        EXPECT_FALSE(error.empty());
    }
}

TEST_F(ImagePropsTest, MissingSpriteDrawsNothingInsteadOfAWhiteBox) {
    SoftwareCanvas canvas(100, 100);
    ASSERT_TRUE(canvas.Ok());
    engine::Resources resources(_dir.string(), &canvas.Device());
    std::vector<std::string> errors;
    // The sink collects error messages in a local vector, so it must not stay installed after this
    // test.
    auto previous =
        engine::SetLogSink([&](engine::LogLevel level, const std::string&, const std::string& message) {
            if (level == engine::LogLevel::Error)
                errors.push_back(message);
        });
    std::string error;
    // Stretched over the canvas, a white fallback box would be certain to show up in the pixel
    // count.
    auto node =
        Build({{"type", "Image"}, {"stretch", true}, {"props", {{"sprite", "UI/Nope"}}}}, resources, &error);
    // Restored before the ASSERTs, since a failing one returns at once and would leave a sink that
    // refers to dead locals.
    engine::SetLogSink(previous);
    ASSERT_TRUE(node) << error;
    // A missing sprite does not fail the load. The node is still built, and a single error names
    // the path.
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("UI/Nope"), std::string::npos);
    canvas.Root().AddChild(std::move(node));
    EXPECT_EQ(CountPixels(canvas.Render(), IsWhite), 0);
}

}  // namespace
