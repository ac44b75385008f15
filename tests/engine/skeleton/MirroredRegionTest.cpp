// A twin part drawn from the other side's pixels: an atlas region marked "flip" must put on screen
// exactly what a region holding the mirrored pixels would, on the software renderer, through the
// skeleton (the doll) at several scales and under the idle sway (rotation), and through an image.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include <nlohmann/json.hpp>

#include "SkeletonTestUtil.h"
#include "engine/render/Png.h"
#include "engine/skeleton/SkeletonData.h"
#include "engine/skeleton/SkeletonGraphic.h"
#include "engine/ui/Image.h"
#include "engine/ui/image/SoftwareCanvas.h"

using nlohmann::json;
using namespace engine;

namespace {

// 12x8, every column and row different, with soft alpha and a transparent corner: a mirror mistake,
// an off-by-one texel or a row flip all change the picture.
PixelBuffer Lopsided() {
    PixelBuffer p;
    p.width = 12;
    p.height = 8;
    p.rgba.resize(12 * 8 * 4);
    for (int y = 0; y < 8; ++y) {
        for (int x = 0; x < 12; ++x) {
            uint8_t* px = p.At(x, y);
            px[0] = static_cast<uint8_t>(20 * x + 5);
            px[1] = static_cast<uint8_t>(30 * y + 10);
            px[2] = static_cast<uint8_t>((x * y * 7) % 256);
            px[3] = x + y < 3 ? 0 : static_cast<uint8_t>(255 - 9 * x);
        }
    }
    return p;
}

PixelBuffer Mirrored(const PixelBuffer& in) {
    PixelBuffer out = in;
    for (int y = 0; y < in.height; ++y) {
        for (int x = 0; x < in.width; ++x)
            std::copy(in.At(in.width - 1 - x, y), in.At(in.width - 1 - x, y) + 4, out.At(x, y));
    }
    return out;
}

// One page: the art at (2, 2) as "Twin/Flipped" (flip) and its mirror image at (20, 2) as "Twin/Own".
void WriteAtlas(skeltest::TempFolder& folder) {
    PixelBuffer page;
    page.width = 36;
    page.height = 12;
    page.rgba.assign(36 * 12 * 4, 0);
    const PixelBuffer art = Lopsided(), mirror = Mirrored(art);
    for (int y = 0; y < 8; ++y) {
        for (int x = 0; x < 12; ++x) {
            std::copy(art.At(x, y), art.At(x, y) + 4, page.At(2 + x, 2 + y));
            std::copy(mirror.At(x, y), mirror.At(x, y) + 4, page.At(20 + x, 2 + y));
        }
    }
    folder.WriteBytes("atlases/twins.png", EncodePng(page));
    folder.Write("atlases/index.json", R"({"pages": ["atlases/twins.json"]})");
    folder.Write("atlases/twins.json", R"({"image": "atlases/twins.png", "width": 36, "height": 12,
        "sprites": {"Twin/Flipped": {"rect": [2, 2, 12, 8], "flip": true},
                    "Twin/Own": {"rect": [20, 2, 12, 8]}}})");
    json doc = {
        {"bones", {{{"name", "root"}}, {{"name", "part"}, {"parent", "root"}, {"x", 3}, {"y", 2}}}},
        {"slots", {{{"name", "part"}, {"bone", "part"}, {"attachment", "part"}}}},
        {"skins",
         {{"default", json::object()},
          {"Flipped", {{"part", {{"part", {{"width", 12}, {"height", 8}, {"path", "Twin/Flipped"}}}}}}},
          {"Own", {{"part", {{"part", {{"width", 12}, {"height", 8}, {"path", "Twin/Own"}}}}}}}}}};
    folder.Write("Skeleton/Twin.json", doc.dump());
}

struct Pose {
    const char* name;
    float scale;
    float rotation;  // degrees
    float offset = 0.0f;
};

const Pose kPoses[] = {
    {"one texel a pixel", 1.0f, 0.0f},
    {"enlarged, filtered between texels", 2.5f, 0.0f},
    {"shrunk", 0.75f, 0.0f},
    {"swaying", 1.5f, 7.0f},
    {"off the pixel grid", 0.83f, 0.0f, 0.37f},
};

class MirroredRegion : public testing::Test {
protected:
    void SetUp() override {
        SkeletonData::ClearCache();
        WriteAtlas(folder);
    }
    void TearDown() override { SkeletonData::ClearCache(); }

    // The part drawn through a skeleton in `skin`, or as an image of `sprite`, on a mid-grey canvas.
    PixelBuffer Draw(const Pose& pose, const std::string& name, bool skeleton) {
        testing_ui::SoftwareCanvas canvas(64, 48);
        engine::Resources resources(folder.path.string(), &canvas.Device());
        engine::ScopedRunContext run;
        run.Use(&resources);
        if (skeleton) {
            auto* g = canvas.Root().Add<SkeletonGraphic>();
            g->SetSkeletonDataPath("Skeleton/Twin");
            g->initialSkins = {name};
            g->scale = pose.scale;
            EXPECT_TRUE(g->Initialize(false));
            g->Rect().localRotation = pose.rotation;
            g->Rect().anchoredPosition = {pose.offset, pose.offset};
        } else {
            auto* image = canvas.Root().Add<Image>();
            image->SetSprite(resources.LoadSprite("Twin/" + name));
            image->Rect().sizeDelta = {12 * pose.scale, 8 * pose.scale};
            image->Rect().localRotation = pose.rotation;
        }
        return canvas.Render(Color{0.5f, 0.5f, 0.5f, 1});
    }

    skeltest::TempFolder folder;
};

TEST_F(MirroredRegion, DrawsWhatTheMirroredPixelsWouldUnderEveryPose) {
    for (bool skeleton : {true, false}) {
        for (const Pose& pose : kPoses) {
            // An upright unmirrored image goes as a filtered quad, which triangles cannot match on the
            // software renderer; the doll's parts always go as triangles.
            if (!skeleton && pose.rotation == 0.0f)
                continue;
            SCOPED_TRACE(std::string(skeleton ? "skeleton, " : "image, ") + pose.name);
            const PixelBuffer flipped = Draw(pose, "Flipped", skeleton);
            const PixelBuffer own = Draw(pose, "Own", skeleton);
            ASSERT_EQ(flipped.rgba.size(), own.rgba.size());
            int differing = 0, changed = 0;
            for (int y = 0; y < own.height; ++y) {
                for (int x = 0; x < own.width; ++x) {
                    differing += std::memcmp(flipped.At(x, y), own.At(x, y), 4) != 0;
                    changed += own.At(x, y)[0] != 128 || own.At(x, y)[1] != 128;
                }
            }
            EXPECT_GT(changed, 40) << "the part is on the canvas";
            EXPECT_EQ(differing, 0);
        }
    }
}

// A page decoded at half size (or less) stores a texel for every 2^level of the picture's: the mirrored
// region must still land on the mirror of each stored texel.
TEST_F(MirroredRegion, APageStoredSmallerStillMirrorsTexelForTexel) {
    for (int level : {0, 1, 2}) {
        SCOPED_TRACE("level " + std::to_string(level));
        const int unit = 1 << level;
        // The picture: the art at (2, 2) of a 16x12 page in stored texels, one texel of margin round it.
        auto page = [&](testing_ui::SoftwareCanvas& canvas, bool mirrored) {
            const PixelBuffer art = mirrored ? Mirrored(Lopsided()) : Lopsided();
            PixelBuffer stored;
            stored.width = 14;
            stored.height = 10;
            stored.rgba.assign(14 * 10 * 4, 0);
            for (int y = 0; y < 8; ++y) {
                for (int x = 0; x < 12; ++x)
                    std::copy(art.At(x, y), art.At(x, y) + 4, stored.At(1 + x, 1 + y));
            }
            auto sprite = std::make_shared<Sprite>();
            sprite->texture = canvas.Device().CreateBlankTexture(14 * unit, 10 * unit, "page", level);
            EXPECT_TRUE(sprite->texture);
            if (sprite->texture)
                canvas.Device().UpdateTexture(*sprite->texture, stored);
            sprite->region = RectI{unit, unit, 12 * unit, 8 * unit};
            sprite->flipX = !mirrored;
            return sprite;
        };
        auto draw = [&](bool mirrored) {
            testing_ui::SoftwareCanvas canvas(64, 48);
            auto* image = canvas.Root().Add<Image>();
            image->SetSprite(page(canvas, mirrored));
            image->Rect().sizeDelta = {18, 12};
            image->Rect().localRotation = 7.0f;
            return canvas.Render(Color{0.5f, 0.5f, 0.5f, 1});
        };
        const PixelBuffer flipped = draw(false);
        const PixelBuffer own = draw(true);
        int differing = 0;
        for (int y = 0; y < own.height; ++y) {
            for (int x = 0; x < own.width; ++x)
                differing += std::memcmp(flipped.At(x, y), own.At(x, y), 4) != 0;
        }
        EXPECT_EQ(differing, 0);
    }
}

TEST_F(MirroredRegion, TheAtlasMarksOnlyTheFlippedRegion) {
    testing_ui::SoftwareCanvas canvas(8, 8);
    engine::Resources resources(folder.path.string(), &canvas.Device());
    SpritePtr flipped = resources.LoadSprite("Twin/Flipped");
    SpritePtr own = resources.LoadSprite("Twin/Own");
    ASSERT_TRUE(flipped && own);
    EXPECT_TRUE(flipped->flipX);
    EXPECT_FALSE(own->flipX);
    EXPECT_EQ(flipped->page, own->page);
}

}  // namespace
