/*
 * Checks that a Mask limits both the drawing and the touch area of its children to its own
 * rectangle, alone and nested. The drawing tests put oversized or shifted content under a mask,
 * render it on a SoftwareCanvas and count coloured pixels. The last test builds a mask from JSON
 * to show that it accepts Image props beside its own.
 */
#include "engine/ui/Mask.h"

#include <gtest/gtest.h>

#include "engine/resources/Prefab.h"
#include "engine/ui/Widgets.h"
#include "engine/ui/image/SoftwareCanvas.h"

using engine::Color;
using engine::Image;
using engine::Mask;
using engine::PixelBuffer;
using testing_ui::CountPixels;
using testing_ui::Near;
using testing_ui::SoftwareCanvas;

namespace {

bool IsRed(const uint8_t* p) {
    return Near(p, 255, 0, 0);
}
bool IsBlue(const uint8_t* p) {
    return Near(p, 0, 0, 255);
}

TEST(MaskTest, ClipsChildrenToItsRectangle) {
    SoftwareCanvas canvas(200, 200);
    ASSERT_TRUE(canvas.Ok());
    Mask* mask = canvas.Root().Add<Mask>();
    mask->Rect().sizeDelta = {100, 60};
    // Positive y moves up, while pixel rows count down. The centre goes from 100,100 to pixel
    // 80,70, which gives the ranges noted here for a 100x60 mask.
    mask->Rect().anchoredPosition = {-20, 30};  // pixels 30..129 x 40..99
    mask->SetShowGraphic(false);
    Image* content = mask->Add<Image>();
    // Large enough to cover the whole canvas, so the mask alone sets the limits of the red area.
    content->Rect().sizeDelta = {300, 300};
    content->color = Color(1, 0, 0, 1);
    PixelBuffer out = canvas.Render();
    EXPECT_EQ(CountPixels(out, IsRed), 100 * 60);
    testing_ui::InkBox box = testing_ui::FindInk(out);
    EXPECT_EQ(box.minX, 30);
    EXPECT_EQ(box.maxX, 129);
    EXPECT_EQ(box.minY, 40);
    EXPECT_EQ(box.maxY, 99);
}

TEST(MaskTest, ShowsItsOwnGraphicBehindTheClippedContent) {
    SoftwareCanvas canvas(200, 200);
    ASSERT_TRUE(canvas.Ok());
    Mask* mask = canvas.Root().Add<Mask>();
    mask->color = Color(0, 0, 1, 1);
    Image* content = mask->Add<Image>();
    content->Rect().sizeDelta = {50, 100};
    // Measured from the mask's centre the content spans 25..75, but the default 100x100 mask ends
    // at 50, so 25 of its columns remain.
    content->Rect().anchoredPosition = {50, 0};  // half of it outside the mask
    content->color = Color(1, 0, 0, 1);
    PixelBuffer out = canvas.Render();
    EXPECT_EQ(CountPixels(out, IsRed), 25 * 100);
    EXPECT_EQ(CountPixels(out, IsBlue), 100 * 100 - 25 * 100);
    mask->SetShowGraphic(false);
    EXPECT_EQ(CountPixels(canvas.Render(), IsBlue), 0);
}

TEST(MaskTest, NestedMasksClipToTheirOverlap) {
    SoftwareCanvas canvas(200, 200);
    ASSERT_TRUE(canvas.Ok());
    Mask* outer = canvas.Root().Add<Mask>();
    outer->SetShowGraphic(false);
    Mask* inner = outer->Add<Mask>();
    inner->SetShowGraphic(false);
    // Per axis the outer mask spans -50..50 and the inner 0..100, leaving 0..50 in common.
    inner->Rect().anchoredPosition = {50, 50};  // overlaps a 50x50 corner
    Image* content = inner->Add<Image>();
    content->Rect().sizeDelta = {400, 400};
    content->color = Color(1, 0, 0, 1);
    EXPECT_EQ(CountPixels(canvas.Render(), IsRed), 50 * 50);
}

TEST(MaskTest, TouchesOutsideTheMaskMissItsChildren) {
    SoftwareCanvas canvas(200, 200);
    Image* behind = canvas.Root().Add<Image>("Behind");
    behind->Rect().sizeDelta = {200, 200};
    Mask* mask = canvas.Root().Add<Mask>("Mask");
    // Keeps the mask itself from taking the touch, so the result is either its content or the
    // image behind.
    mask->SetRaycastTarget(false);
    Image* content = mask->Add<Image>("Content");
    content->Rect().sizeDelta = {180, 180};
    EXPECT_EQ(canvas.Scene().HitTest({0, 0}), content);
    // The content reaches 90 from the centre but the mask only 50, so 70,70 lies between the two
    // limits.
    EXPECT_EQ(canvas.Scene().HitTest({70, 70}), behind);  // on the content, outside the mask
}

TEST(MaskTest, PropsIncludeImageOnesAndShowGraphic) {
    engine::RegisterEngineTypes();
    std::string error;
    auto node = engine::Prefab::InstantiateJson(
        std::make_shared<nlohmann::json>(nlohmann::json{
            {"type", "Mask"},
            {"props", {{"showGraphic", false}, {"raycastTarget", false}, {"type", "sliced"}}}}),
        "Test", &error);
    ASSERT_TRUE(node) << error;
    auto* mask = dynamic_cast<Mask*>(node.get());
    ASSERT_TRUE(mask);
    EXPECT_STREQ(mask->TypeName(), "Mask");
    EXPECT_FALSE(mask->ShowGraphic());
    EXPECT_FALSE(mask->IsRaycastTarget());
    EXPECT_EQ(mask->GetType(), Image::Type::Sliced);
    // Clipping stays on even though showGraphic is false.
    EXPECT_TRUE(mask->ClipsChildren());
}

}  // namespace
