/*
 * Checks how a skeleton node turns its slots into draw calls, with a recording device in place of
 * a screen. A fixture writes two small sprites and a skeleton document to a temporary folder and
 * puts a fresh Resources to use. A drawing test then adds the node, initializes it, may advance
 * the scene's clock, and compares the textures, rectangles and tints recorded for one frame. Path,
 * rect, starting animation and time scale are set before Initialize, skins after it. The last test
 * builds the node from a prefab instead.
 */
#include "engine/skeleton/SkeletonGraphic.h"

#include <gtest/gtest.h>

#include "SkeletonTestUtil.h"
#include "engine/render/DrawContext.h"
#include "engine/render/Png.h"
#include "engine/render/RecordingDevice.h"
#include "engine/resources/Prefab.h"
#include "engine/resources/Resources.h"
#include "engine/scene/Scene.h"
#include "engine/testing/ScopedRunContext.h"
#include "engine/ui/Widgets.h"

using nlohmann::json;
using namespace engine;
using skeltest::LogCatcher;
using skeltest::ParseOrFail;

namespace {

// Fills the image with 255, opaque white, so a colour seen in a draw call comes from the tints
// alone.
std::vector<uint8_t> Png(int w, int h) {
    PixelBuffer p;
    p.width = w;
    p.height = h;
    p.rgba.assign(static_cast<size_t>(w) * h * 4, 255);
    return EncodePng(p);
}

// Draw order: back (flat green), body (sprite A), ghost (slot alpha 0), front (sprite B, red), empty.
json GraphicDocument() {
    // Four skins fill the front slot under one name, so composing them changes just that quad: 40
    // x 40 by default, 80 x 80 in Front/Big, 160 x 20 in Front/Wide, and the body's sprite in
    // Body/SameTexture. Ghost and empty yield no quad for different reasons: zero alpha and no
    // attachment.
    return {
        {"bones", {{{"name", "root"}}, {{"name", "body"}, {"parent", "root"}, {"y", 50}}}},
        {"slots",
         {{{"name", "back"}, {"bone", "root"}, {"attachment", "back"}},
          {{"name", "body"}, {"bone", "body"}, {"attachment", "body"}},
          {{"name", "ghost"}, {"bone", "root"}, {"color", "#FFFFFF00"}, {"attachment", "ghost"}},
          {{"name", "front"}, {"bone", "body"}, {"attachment", "front"}},
          {{"name", "empty"}, {"bone", "root"}}}},
        {"skins",
         {{"default",
           {{"back", {{"back", {{"width", 200}, {"height", 100}, {"color", "#00FF00FF"}}}}},
            {"body", {{"body", {{"width", 100}, {"height", 50}, {"path", "Doll/A"}}}}},
            {"ghost", {{"ghost", {{"width", 10}, {"height", 10}}}}},
            {"front",
             {{"front", {{"width", 40}, {"height", 40}, {"path", "Doll/B"}, {"color", "#FF0000FF"}}}}}}},
          {"Front/Big", {{"front", {{"front", {{"width", 80}, {"height", 80}, {"path", "Doll/B"}}}}}}},
          {"Front/Wide", {{"front", {{"front", {{"width", 160}, {"height", 20}, {"path", "Doll/B"}}}}}}},
          {"Body/SameTexture",
           {{"front", {{"front", {{"width", 40}, {"height", 40}, {"path", "Doll/A"}}}}}}}}},
        {"animations",
         {{"idle",
           {{"duration", 1},
            {"bones", {{"body", {{"translate", {{{"time", 0}, {"y", 0}}, {{"time", 1}, {"y", 100}}}}}}}}}}}}};
}

class SkeletonGraphicDraw : public testing::Test {
protected:
    void SetUp() override {
        // The tests reuse the path Doll/Graphic in a new folder, so data cached by an earlier test
        // has to go before anything loads.
        SkeletonData::ClearCache();
        _folder.WriteBytes("Doll/A.png", Png(4, 4));
        _folder.WriteBytes("Doll/B.png", Png(8, 8));
        _folder.Write("Doll/Graphic.json", GraphicDocument().dump());
        _resources = std::make_unique<Resources>(_folder.path.string(), &_device);
        _run.Use(_resources.get());
    }
    void TearDown() override {
        // The scene goes first, so its nodes are destroyed while the cache, Resources and device
        // still exist.
        _scene.reset();
        SkeletonData::ClearCache();
    }
    // Leaves Initialize to the caller, who may set the rect or animation first. Scale 2 makes a
    // 100 x 50 attachment cover 200 x 100 pixels.
    SkeletonGraphic* AddGraphic() {
        auto* g = _scene->Root()->Add<SkeletonGraphic>();
        g->SetSkeletonDataPath("Doll/Graphic");
        g->scale = 2;
        return g;
    }
    // One frame onto a 1080x1920 canvas at one pixel a unit: pixel = (x + 540, 960 - y).
    const std::vector<RecordingDevice::Call>& DrawFrame() {
        // The returned list belongs to the device and starts over here, so a test that needs a
        // frame's calls after drawing again must copy them.
        _device.Reset();
        DrawContext context(_device, {1080, 1920}, 1.0f);
        _scene->Draw(context);
        return _device.Calls();
    }

    skeltest::TempFolder _folder;
    RecordingDevice _device{1080, 1920};
    std::unique_ptr<Resources> _resources;
    engine::ScopedRunContext _run;
    std::unique_ptr<Scene> _scene = std::make_unique<Scene>();
};

TEST_F(SkeletonGraphicDraw, OneQuadPerVisibleAttachmentInSlotOrderTinted) {
    Node* group = _scene->Root()->Add<Node>("Group");
    group->alpha = 0.5f;
    auto* g = group->Add<SkeletonGraphic>();
    g->SetSkeletonDataPath("Doll/Graphic");
    g->scale = 2;
    // Node colour and group alpha both multiply into the attachment colour. The white body sprite
    // becomes (255, 127.5, 255) with alpha 127.5, and the halves round up to 0x80, giving
    // FF80FF80.
    g->color = Color{1, 0.5f, 1, 1};
    ASSERT_TRUE(g->Initialize(false));

    const auto& calls = DrawFrame();
    ASSERT_EQ(calls.size(), 3u) << _device.WriteStream();
    struct Expect {
        const char* texture;
        // Pixel rectangle measured from its top left corner. The body's centre is canvas (0, 100),
        // pixel (540, 860), so its 200 x 100 quad starts at (440, 810).
        Rect dst;
        uint32_t rgba;
    } expected[] = {
        {"", {340, 860, 400, 200}, 0x00800080},            // back: green x node tint, group alpha
        {"Doll/A.png", {440, 810, 200, 100}, 0xFF80FF80},  // body on its bone at y 50 (canvas 100)
        {"Doll/B.png", {500, 820, 80, 80}, 0xFF000080},    // front: red attachment colour
    };
    for (size_t i = 0; i < calls.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(calls[i].kind, RecordingDevice::Kind::Geometry);
        EXPECT_EQ(calls[i].texture, expected[i].texture);
        EXPECT_EQ(calls[i].count, 6);
        EXPECT_NEAR(calls[i].dst.x, expected[i].dst.x, 0.01f);
        EXPECT_NEAR(calls[i].dst.y, expected[i].dst.y, 0.01f);
        EXPECT_NEAR(calls[i].dst.w, expected[i].dst.w, 0.01f);
        EXPECT_NEAR(calls[i].dst.h, expected[i].dst.h, 0.01f);
        Color c = calls[i].color;
        uint32_t rgba = (c.R8() << 24) | (c.G8() << 16) | (c.B8() << 8) | c.A8();
        EXPECT_EQ(rgba, expected[i].rgba) << std::hex << rgba;
    }
}

TEST_F(SkeletonGraphicDraw, SpritesLoadWhenFirstDrawn) {
    SkeletonGraphic* g = AddGraphic();
    ASSERT_TRUE(g->Initialize(false));
    // Initialize creates no textures. The first frame needs two, since neither back nor ghost
    // names a path.
    EXPECT_EQ(_device.LiveTextures(), 0);
    DrawFrame();
    EXPECT_EQ(_device.LiveTextures(), 2);
}

TEST_F(SkeletonGraphicDraw, ConsecutiveAttachmentsOnOneTextureShareABatch) {
    SkeletonGraphic* g = AddGraphic();
    ASSERT_TRUE(g->Initialize(false));
    // Front now uses the body's sprite. The invisible ghost slot between them does not split the
    // batch, so both quads share one call of 2 x 6 = 12.
    ASSERT_TRUE(g->SetSkinComposed({"Body/SameTexture"}));
    const auto& calls = DrawFrame();
    ASSERT_EQ(calls.size(), 2u) << _device.WriteStream();
    EXPECT_EQ(calls[1].texture, "Doll/A.png");
    EXPECT_EQ(calls[1].count, 12);
}

TEST_F(SkeletonGraphicDraw, ComposedSkinsOverrideInOrderAndSkipMissingNames) {
    SkeletonGraphic* g = AddGraphic();
    ASSERT_TRUE(g->Initialize(false));
    LogCatcher log;
    // The result counts the skins that were found, so one unknown name among three gives 2. At
    // scale 2, the winning 160 x 20 attachment measures 320 x 40.
    EXPECT_EQ(g->SetSkinComposed({"Front/Big", "Front/None", "Front/Wide"}), 2);
    EXPECT_EQ(log.Count("Front/None"), 1);
    auto calls = DrawFrame();
    ASSERT_EQ(calls.size(), 3u);
    EXPECT_NEAR(calls[2].dst.w, 320, 0.01f);  // Wide, added last
    EXPECT_NEAR(calls[2].dst.h, 40, 0.01f);

    EXPECT_EQ(g->SetSkinComposed({"Front/Wide", "Front/Big"}), 2);
    calls = DrawFrame();
    EXPECT_NEAR(calls[2].dst.w, 160, 0.01f);  // Big, added last

    EXPECT_FALSE(g->SetSkin("Front/None"));
    EXPECT_EQ(log.Count("Front/None"), 1);  // still once
}

TEST_F(SkeletonGraphicDraw, TheSkeletonOriginSitsOnTheNodePivot) {
    SkeletonGraphic* g = AddGraphic();
    g->Rect().sizeDelta = {300, 600};
    // This pivot is the bottom middle of the rect, 300 units below its centre. A skeleton placed
    // on the centre would land at canvas y 100, pixel 860, and fail the check for 1160.
    g->Rect().pivot = {0.5f, 0};
    g->Rect().anchoredPosition = {100, -200};
    ASSERT_TRUE(g->Initialize(false));
    const auto& calls = DrawFrame();
    ASSERT_FALSE(calls.empty());
    // The back quad is centred on the skeleton origin: canvas (100, -200) -> pixel (640, 1160).
    EXPECT_NEAR(calls[0].dst.x + calls[0].dst.w / 2, 640, 0.01f);
    EXPECT_NEAR(calls[0].dst.y + calls[0].dst.h / 2, 1160, 0.01f);
}

TEST_F(SkeletonGraphicDraw, UpdateAnimatesWithTimeScaleAndFreezeHoldsThePose) {
    SkeletonGraphic* g = AddGraphic();
    g->startingAnimation = "idle";
    g->timeScale = 0.5f;
    ASSERT_TRUE(g->Initialize(false));
    // Half a second at time scale 0.5 advances the track by 0.25 s, a quarter of idle's 100 unit
    // rise.
    _scene->Update(0.5f);
    EXPECT_FLOAT_EQ(g->AnimationState()->GetCurrent(0)->trackTime, 0.25f);
    // Body bone at y 50 + 25 -> canvas 150; the body quad (100 high) is centred there.
    auto calls = DrawFrame();
    EXPECT_NEAR(calls[1].dst.y + calls[1].dst.h / 2, 960 - 150, 0.01f);

    g->freeze = true;
    _scene->Update(0.5f);
    EXPECT_FLOAT_EQ(g->AnimationState()->GetCurrent(0)->trackTime, 0.25f);
    calls = DrawFrame();
    EXPECT_NEAR(calls[1].dst.y + calls[1].dst.h / 2, 960 - 150, 0.01f);
}

TEST_F(SkeletonGraphicDraw, MissingDataIsLoggedAndDrawsNothing) {
    LogCatcher log;
    SkeletonGraphic* g = _scene->Root()->Add<SkeletonGraphic>();
    g->SetSkeletonDataPath("Doll/Nothing");
    EXPECT_FALSE(g->Initialize(false));
    // A failed Initialize leaves no skeleton, and the skin setters, the update and the draw below
    // all have to cope with that.
    EXPECT_EQ(g->Skeleton(), nullptr);
    EXPECT_FALSE(g->SetSkin("x"));
    EXPECT_EQ(g->SetSkinComposed({"x"}), 0);
    _scene->Update(0.1f);
    EXPECT_TRUE(DrawFrame().empty());
    EXPECT_GE(log.Count("Doll/Nothing"), 1);
}

TEST_F(SkeletonGraphicDraw, PrefabPropsBuildAPlayingComposedGraphic) {
    // The prefab's type name must be registered before Instantiate can build the node. Initialize
    // is not called here: the props alone have to leave the graphic valid and playing.
    RegisterEngineTypes();
    _folder.Write("Doll/Prefab.json", json{{"type", "SkeletonGraphic"},
                                           {"name", "Doll"},
                                           {"props",
                                            {{"skeleton", "Doll/Graphic"},
                                             {"skin", {"Front/Wide", "Front/Big"}},
                                             {"animation", "idle"},
                                             {"loop", false},
                                             {"scale", 0.5}}}}
                                          .dump());
    std::string error;
    std::unique_ptr<Node> node = Prefab::Instantiate("Doll/Prefab", &error);
    ASSERT_TRUE(node) << error;
    auto* g = dynamic_cast<SkeletonGraphic*>(node.get());
    ASSERT_NE(g, nullptr);
    EXPECT_STREQ(g->TypeName(), "SkeletonGraphic");
    ASSERT_TRUE(g->IsValid());
    EXPECT_FLOAT_EQ(g->scale, 0.5f);
    TrackEntry* entry = g->AnimationState()->GetCurrent(0);
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->animation->name, "idle");
    EXPECT_FALSE(entry->loop);
    const Slot* front = g->Skeleton()->FindSlot("front");
    ASSERT_NE(front->attachment, nullptr);
    EXPECT_FLOAT_EQ(front->attachment->width, 80);  // Big, listed last

    // Pools clone from the prefab source.
    std::unique_ptr<Node> copy = node->Clone();
    auto* c = dynamic_cast<SkeletonGraphic*>(copy.get());
    ASSERT_NE(c, nullptr);
    ASSERT_TRUE(c->IsValid());
    // The clone poses a Skeleton of its own, while both refer to the same parsed data object.
    EXPECT_NE(c->Skeleton(), g->Skeleton());
    EXPECT_EQ(&c->Skeleton()->Data(), &g->Skeleton()->Data());
}

}  // namespace
