// A part stored as pieces with its empty areas dropped must put on screen what its whole raster would:
// no seam where pieces meet (a gap shows the background, an overlap blends a soft part twice), on the
// software renderer, through the skeleton at several poses, mirrored and from a page decoded at half size.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include <nlohmann/json.hpp>

#include "SkeletonTestUtil.h"
#include "engine/render/Png.h"
#include "engine/render/SpritePieces.h"
#include "engine/skeleton/SkeletonData.h"
#include "engine/skeleton/SkeletonGraphic.h"
#include "engine/ui/Image.h"
#include "engine/ui/image/SoftwareCanvas.h"

using nlohmann::json;
using namespace engine;

namespace {

constexpr int kW = 70, kH = 40;
// The empty middle: with the one-texel neighbourhood of a 32-column block, block [32, 64) of band [16, 32)
// holds no ink.
constexpr int kHoleX0 = 31, kHoleX1 = 65, kHoleY0 = 15, kHoleY1 = 33;

bool InHole(int x, int y) {
    return x >= kHoleX0 && x < kHoleX1 && y >= kHoleY0 && y < kHoleY1;
}

// Soft all over (alpha at most 180, so a doubled blend shows) and smooth (a texel differs from its
// neighbours by a few levels, so drawing one texel to the side changes little), with colours far from
// the grey it is drawn on. Alpha ramps up from the border and from the hole.
uint8_t Texel(int x, int y, int channel) {
    switch (channel) {
        case 0:
            return static_cast<uint8_t>(10 + x / 2);
        case 1:
            return static_cast<uint8_t>(230 - y);
        case 2:
            return static_cast<uint8_t>(20 + (x + y) / 3);
        default: {
            if (InHole(x, y))
                return 0;
            int d = std::min({x + 1, y + 1, kW - x, kH - y});
            if (y >= kHoleY0 - 12 && y < kHoleY1 + 12 && x >= kHoleX0 - 12 && x < kHoleX1 + 12) {
                const int dx = x < kHoleX0 ? kHoleX0 - x : x >= kHoleX1 ? x - kHoleX1 + 1 : 0;
                const int dy = y < kHoleY0 ? kHoleY0 - y : y >= kHoleY1 ? y - kHoleY1 + 1 : 0;
                d = std::min(d, std::max(dx, dy));
            }
            return static_cast<uint8_t>(std::min(180, 12 * d));
        }
    }
}

// The part's texel at (x, y), its edge repeated beyond it as a page's padding repeats it.
const uint8_t* Clamped(const PixelBuffer& art, int x, int y) {
    return art.At(std::clamp(x, 0, kW - 1), std::clamp(y, 0, kH - 1));
}

PixelBuffer Art() {
    PixelBuffer p;
    p.width = kW;
    p.height = kH;
    p.rgba.resize(kW * kH * 4);
    for (int y = 0; y < kH; ++y) {
        for (int x = 0; x < kW; ++x) {
            for (int c = 0; c < 4; ++c)
                p.At(x, y)[c] = Texel(x, y, c);
        }
    }
    return p;
}

// Bands of 16 rows cut into runs of 32-column blocks, as the bake cuts them; the middle band has two
// runs, so the bands above and below meet it at corners in the middle of their edges.
struct PieceSpec {
    int x, y, w, h, pageX, pageY;
};
const PieceSpec kPieces[] = {
    {0, 0, 70, 16, 2, 48},
    {0, 16, 32, 16, 2, 68},
    {64, 16, 6, 16, 40, 68},
    {0, 32, 70, 8, 2, 88},
};

// One page: the whole raster at (2, 2) with two texels of repeated edge round it, and the pieces, each
// ringed by its apron of the part's own texels, at even places.
void WriteAtlas(skeltest::TempFolder& folder) {
    PixelBuffer page;
    page.width = 80;
    page.height = 100;
    page.rgba.assign(80 * 100 * 4, 0);
    const PixelBuffer art = Art();
    const int a = SpritePiece::kApron;
    for (int y = -a; y < kH + a; ++y) {
        for (int x = -a; x < kW + a; ++x)
            std::copy_n(Clamped(art, x, y), 4, page.At(2 + x, 2 + y));
    }
    json pieces = json::array();
    for (const PieceSpec& p : kPieces) {
        for (int y = -a; y < p.h + a; ++y) {
            for (int x = -a; x < p.w + a; ++x)
                std::copy_n(Clamped(art, p.x + x, p.y + y), 4, page.At(p.pageX + x, p.pageY + y));
        }
        pieces.push_back({p.x, p.y, p.w, p.h, p.pageX, p.pageY});
    }
    folder.WriteBytes("atlases/parts.png", EncodePng(page));
    folder.Write("atlases/index.json", R"({"pages": ["atlases/parts.json"]})");
    json sprites = {{"Part/Whole", {{"rect", {2, 2, kW, kH}}}},
                    {"Part/Pieces", {{"size", {kW, kH}}, {"pieces", pieces}}},
                    {"Part/WholeFlipped", {{"rect", {2, 2, kW, kH}}, {"flip", true}}},
                    {"Part/PiecesFlipped", {{"size", {kW, kH}}, {"pieces", pieces}, {"flip", true}}}};
    folder.Write(
        "atlases/parts.json",
        json{{"image", "atlases/parts.png"}, {"width", 80}, {"height", 100}, {"sprites", sprites}}.dump());
    json skins = {{"default", json::object()}};
    for (const char* name : {"Whole", "Pieces", "WholeFlipped", "PiecesFlipped"}) {
        skins[name] = {
            {"part", {{"part", {{"width", kW}, {"height", kH}, {"path", std::string("Part/") + name}}}}}};
    }
    json doc = {{"bones", {{{"name", "root"}}, {{"name", "part"}, {"parent", "root"}, {"x", 3}, {"y", 2}}}},
                {"slots", {{{"name", "part"}, {"bone", "part"}, {"attachment", "part"}}}},
                {"skins", skins}};
    folder.Write("Skeleton/Part.json", doc.dump());
}

struct Pose {
    const char* name;
    float scale;
    float rotation;  // degrees
    float offset;
    bool mirrored;
    float pixelsPerUnit;  // 0.5: the page is decoded at half size
    int tolerance;        // the most a channel may differ from the whole raster's drawing
};

// The software renderer draws the whole part's two triangles with its own rounding of where each pixel
// samples; a piece's own triangles or copied rectangle may land on the neighbouring texel, which in this
// fixture moves a channel by a few levels (one stored texel across and down: up to ~12 at full size,
// ~24 on a half-size page). A seam moves it by 40 to 80 here: a gap shows the grey, an overlap blends
// the soft part twice. (Pieces drawn as plain quads on unsnapped corners differ by 49 to 79 in the
// enlarged, swaying and off-grid poses.) Upright on whole pixels only the blending arithmetic of a
// copied rectangle and a triangle differs.
const Pose kPoses[] = {
    {"one texel a pixel", 1.0f, 0.0f, 0.0f, false, 1.0f, 9},
    {"one texel a pixel, mirrored", 1.0f, 0.0f, 0.0f, true, 1.0f, 9},
    {"shrunk off the pixel grid", 0.83f, 0.0f, 0.37f, false, 1.0f, 12},
    {"enlarged", 2.3f, 0.0f, 0.21f, false, 1.0f, 12},
    {"swaying", 1.5f, 7.0f, 0.0f, false, 1.0f, 16},
    {"swaying, mirrored", 1.2f, -11.0f, 0.4f, true, 1.0f, 16},
    {"mirrored off the pixel grid", 0.9f, 0.0f, 0.63f, true, 1.0f, 12},
    {"half-size page", 1.0f, 0.0f, 0.0f, false, 0.5f, 24},
    {"half-size page, swaying", 1.0f, 5.0f, 0.3f, true, 0.5f, 24},
};

class PiecedRegion : public testing::Test {
protected:
    void SetUp() override {
        SkeletonData::ClearCache();
        WriteAtlas(folder);
    }
    void TearDown() override { SkeletonData::ClearCache(); }

    PixelBuffer Draw(const Pose& pose, bool pieces) {
        testing_ui::SoftwareCanvas canvas(static_cast<int>(200 * pose.pixelsPerUnit),
                                          static_cast<int>(160 * pose.pixelsPerUnit), pose.pixelsPerUnit);
        engine::Resources resources(folder.path.string(), &canvas.Device());
        resources.Textures().SetHalfSizePictures({"atlases/"});
        resources.Textures().SetOutputScale(pose.pixelsPerUnit);
        engine::ScopedRunContext run;
        run.Use(&resources);
        auto* g = canvas.Root().Add<SkeletonGraphic>();
        g->SetSkeletonDataPath("Skeleton/Part");
        g->initialSkins = {std::string(pieces ? "Pieces" : "Whole") + (pose.mirrored ? "Flipped" : "")};
        g->scale = pose.scale;
        EXPECT_TRUE(g->Initialize(false));
        g->Rect().localRotation = pose.rotation;
        g->Rect().anchoredPosition = {pose.offset, pose.offset};
        canvas.Render(Color{0.5f, 0.5f, 0.5f, 1});  // asks for the page
        return canvas.Render(Color{0.5f, 0.5f, 0.5f, 1});
    }

    skeltest::TempFolder folder;
};

// The largest channel difference between two drawings, after checking the part is on them.
int WorstDifference(const PixelBuffer& whole, const PixelBuffer& pieces, float pixelsPerUnit) {
    EXPECT_EQ(whole.rgba.size(), pieces.rgba.size());
    if (whole.rgba.size() != pieces.rgba.size())
        return 255;
    int worst = 0, inked = 0;
    for (int y = 0; y < whole.height; ++y) {
        for (int x = 0; x < whole.width; ++x) {
            const uint8_t *w = whole.At(x, y), *p = pieces.At(x, y);
            inked += w[0] < 100;
            for (int c = 0; c < 3; ++c)
                worst = std::max(worst, std::abs(w[c] - p[c]));
        }
    }
    EXPECT_GT(inked, 200 * pixelsPerUnit * pixelsPerUnit) << "the part is on the canvas";
    return worst;
}

TEST_F(PiecedRegion, DrawsWhatTheWholeRasterWouldUnderEveryPose) {
    for (const Pose& pose : kPoses) {
        SCOPED_TRACE(pose.name);
        EXPECT_LE(WorstDifference(Draw(pose, false), Draw(pose, true), pose.pixelsPerUnit), pose.tolerance);
    }
}

// An image of a pieced sprite, whole or partly filled, shows what an image of the whole raster would.
// (A fill's cut is compared upright only: on a turned image the software renderer rounds every
// triangle's corners to half pixels, so where the cut crosses solid ink a piece's short stretch of it
// may leave out a pixel the whole's long edge takes: two pixels in this fixture. Between pieces the
// corners are shared, so they round alike.)
TEST_F(PiecedRegion, AnImageShowsWhatTheWholeRasterWould) {
    struct Case {
        const char* name;
        float rotation;
        bool mirrored;
        float fill;  // horizontal fill from the left; 1: the whole sprite
        int tolerance;
    };
    const Case cases[] = {
        {"upright", 0.0f, false, 1.0f, 16},
        {"turned", 9.0f, false, 1.0f, 16},
        {"turned, mirrored", -6.0f, true, 1.0f, 16},
        {"three fifths filled", 0.0f, false, 0.6f, 16},
        {"three fifths filled, mirrored", 0.0f, true, 0.6f, 16},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto draw = [&](bool pieces) {
            testing_ui::SoftwareCanvas canvas(200, 160);
            engine::Resources resources(folder.path.string(), &canvas.Device());
            engine::ScopedRunContext run;
            run.Use(&resources);
            auto* image = canvas.Root().Add<Image>();
            image->SetSprite(resources.LoadSprite(std::string("Part/") + (pieces ? "Pieces" : "Whole") +
                                                  (c.mirrored ? "Flipped" : "")));
            image->Rect().sizeDelta = {kW * 1.7f, kH * 1.7f};
            image->Rect().localRotation = c.rotation;
            image->Rect().anchoredPosition = {0.3f, 0.45f};
            if (c.fill < 1.0f) {
                image->SetType(Image::Type::Filled);
                image->SetFillMethod(Image::FillMethod::Horizontal);
                image->SetFillAmount(c.fill);
            }
            canvas.Render(Color{0.5f, 0.5f, 0.5f, 1});
            return canvas.Render(Color{0.5f, 0.5f, 0.5f, 1});
        };
        EXPECT_LE(WorstDifference(draw(false), draw(true), 1.0f), c.tolerance);
    }
}

// What the atlas loader refuses in a sprite stored as pieces, each with its log line.
TEST(PiecedAtlas, RefusesMalformedPieces) {
    struct Case {
        const char* name;
        json entry;
        const char* logged;
    };
    const json good = {{"size", {70, 40}}, {"pieces", {{0, 0, 70, 16, 2, 2}, {0, 16, 70, 24, 2, 24}}}};
    auto with = [&](const char* key, json value) {
        json e = good;
        e[key] = std::move(value);
        return e;
    };
    const Case cases[] = {
        {"no size", json{{"pieces", good["pieces"]}}, "size must be"},
        {"empty size", with("size", {0, 40}), "size must be"},
        {"no pieces listed", with("pieces", json::array()), "pieces must be"},
        {"a piece of five numbers", with("pieces", {{0, 0, 70, 16, 2}}), "pieces must be"},
        {"a piece of fractions", with("pieces", {{0, 0, 70.5, 16, 2, 2}}), "pieces must be"},
        {"an empty piece", with("pieces", {{0, 0, 0, 16, 2, 2}}), "outside the sprite's size"},
        {"a piece past the size", with("pieces", {{0, 30, 70, 16, 2, 2}}), "outside the sprite's size"},
        {"overlapping pieces", with("pieces", {{0, 0, 70, 16, 2, 2}, {0, 15, 70, 25, 2, 24}}),
         "pieces overlap"},
        {"a piece whose apron leaves the page", with("pieces", {{0, 0, 70, 16, 1, 2}}), "apron lies outside"},
        {"a piece past the page's far side", with("pieces", {{0, 0, 70, 16, 60, 2}}), "apron lies outside"},
        {"a rect as well", with("rect", {2, 2, 70, 40}), "not both"},
        {"borders", with("border", {1, 1, 1, 1}), "cannot have borders"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        skeltest::TempFolder folder;
        PixelBuffer page;
        page.width = page.height = 96;
        page.rgba.assign(96 * 96 * 4, 255);
        folder.WriteBytes("atlases/p.png", EncodePng(page));
        folder.Write("atlases/index.json", R"({"pages": ["atlases/p.json"]})");
        folder.Write("atlases/p.json", json{{"image", "atlases/p.png"},
                                            {"width", 96},
                                            {"height", 96},
                                            {"sprites", {{"Part/Bad", c.entry}, {"Part/Good", good}}}}
                                           .dump());
        skeltest::LogCatcher log;
        engine::Resources resources(folder.path.string(), nullptr);
        EXPECT_EQ(resources.LoadSprite("Part/Bad"), nullptr);
        EXPECT_EQ(log.Count(c.logged), 1);
        SpritePtr sound = resources.LoadSprite("Part/Good");
        ASSERT_TRUE(sound);
        ASSERT_EQ(sound->pieces.size(), 2u);
        EXPECT_EQ(sound->region, (RectI{0, 0, 70, 40}));
    }
}

// Neighbours meet at whole edges only: a corner of one piece in the middle of another's edge is a cut
// of that edge, and pieces that merely touch at a corner cut nothing.
TEST(PiecedAtlas, LinksEveryCornerThatFallsOnANeighboursEdge) {
    std::vector<SpritePiece> pieces(5);
    pieces[0].part = {0, 0, 96, 32};    // above the two below
    pieces[1].part = {0, 32, 32, 32};   // its right neighbour starts lower
    pieces[2].part = {64, 32, 32, 16};  // below the first, its left edge beside nothing
    pieces[3].part = {32, 48, 64, 16};  // left of nothing, right of the second piece's lower half
    pieces[4].part = {96, 0, 8, 8};     // touches the first at its right edge's top
    std::string error;
    ASSERT_TRUE(LinkPieces(pieces, 104, 64, &error)) << error;
    EXPECT_EQ(pieces[0].bottomCuts, (std::vector<int>{32, 64}));
    EXPECT_EQ(pieces[0].rightCuts, (std::vector<int>{8}));
    EXPECT_TRUE(pieces[0].topCuts.empty() && pieces[0].leftCuts.empty());
    EXPECT_EQ(pieces[1].rightCuts, (std::vector<int>{48}));
    EXPECT_TRUE(pieces[1].topCuts.empty());
    EXPECT_EQ(pieces[2].bottomCuts, std::vector<int>{});
    EXPECT_EQ(pieces[3].topCuts, (std::vector<int>{64}));
    EXPECT_EQ(pieces[3].leftCuts, std::vector<int>{});
    EXPECT_TRUE(pieces[4].leftCuts.empty()) << "the first piece's corner ends the fifth's left edge";
}

}  // namespace
