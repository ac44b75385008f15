// What the scene submits, read on the recording device: group alpha and tint
// down the tree, tree order as draw order, and the widget gallery's whole draw
// stream against committed baselines (refresh with DOLL_UPDATE_BASELINES=1 after
// a deliberate change, and review the diff).
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Random.h"
#include "engine/render/DrawContext.h"
#include "engine/render/RecordingDevice.h"
#include "engine/resources/Prefab.h"
#include "engine/resources/Resources.h"
#include "engine/samples/Samples.h"
#include "engine/samples/WidgetGallery.h"
#include "engine/scene/Scene.h"
#include "engine/testing/Baseline.h"
#include "engine/testing/ScopedRunContext.h"
#include "engine/tween/TweenManager.h"
#include "engine/ui/Image.h"
#include "engine/ui/Widgets.h"

namespace engine {
namespace {

constexpr float kDt = 1.0f / 60.0f;

class RecordedScene : public ::testing::Test {
protected:
    // The body runs after all members are built, so the run context can be handed the resources
    // here although it is declared last.
    RecordedScene() {
        scene.SetCanvasSize({1080, 1920});
        _run.Use(&resources);
    }
    // The tween manager is a singleton that outlives the fixture, so tweens a test leaves running
    // would otherwise carry on into the next one, after this scene's nodes are gone.
    ~RecordedScene() override { TweenManager::Instance().KillAll(); }
    // One frame as App::RunFrame runs it, recording only the draw.
    void Frame() {
        TweenManager::Instance().Update(kDt, kDt);
        scene.Update(kDt);
        scene.LateUpdate(kDt);
        // Calls made on the device during the updates are dropped here, so a test that counts
        // calls sees those of the draw alone. The calls stay readable until the next Frame().
        device.Reset();
        DrawContext context(device, scene.CanvasSize(), 1.0f);
        scene.Draw(context);
        scene.FlushDestroyed();
    }
    Image* AddImage(Node* parent, const std::string& name, Color color) {
        auto* image = parent->Add<Image>(name);
        image->color = color;
        image->Rect().sizeDelta = {100, 100};
        return image;
    }
    // The alpha byte of each quad, in submission order.
    std::vector<int> QuadAlphas() const {
        std::vector<int> out;
        for (const auto& call : device.Calls()) {
            // Other kinds of call are skipped, so the list lines up with the drawn images and not
            // with the whole stream.
            if (call.kind == RecordingDevice::Kind::Quad)
                out.push_back(call.color.A8());
        }
        return out;
    }

    // Declaration order matters: the resources are built with a pointer to the device, so the
    // device comes first and is destroyed after them. The run context, last of all, goes before
    // the resources it was given.
    RecordingDevice device{1080, 1920};
    Resources resources{DOLL_ASSET_DIR, &device};
    Scene scene;

private:
    engine::ScopedRunContext _run;
};

TEST_F(RecordedScene, GroupAlphaMultipliesDownButTintStaysWithItsNode) {
    Image* panel = AddImage(scene.Root(), "Panel", Color{1, 0, 0, 1});
    Image* child = AddImage(panel, "Child", Color::White());
    // Its own colour has alpha 0.5, and the groups above it give 0.5 * 0.5 = 0.25, so it is drawn
    // at 0.125.
    Image* grandchild = AddImage(child, "Grandchild", Color{0, 0, 1, 0.5f});
    panel->alpha = 0.5f;
    child->alpha = 0.5f;
    Frame();
    // Stops the test before the indexing below could run past the recorded calls.
    ASSERT_EQ(device.Calls().size(), 3u) << device.WriteStream();
    EXPECT_EQ(device.Calls()[0].color, (Color{1, 0, 0, 0.5f}));
    EXPECT_EQ(device.Calls()[1].color, (Color{1, 1, 1, 0.25f})) << "the panel's red must not reach its child";
    EXPECT_EQ(device.Calls()[2].color, (Color{0, 0, 1, 0.125f}));
    // The effective alpha is the product of the group alphas alone; the 0.5 in the node's own
    // colour is not part of it.
    EXPECT_FLOAT_EQ(grandchild->EffectiveAlpha(), 0.25f);

    struct Case {
        const char* what;
        std::function<void()> change;
        std::vector<int> alphas;
    } cases[] = {
        {"faded out parent hides its subtree", [&] { panel->alpha = 0; }, {}},
        {"inactive child hides its own children", [&] { child->SetActive(false); }, {255}},
        {"a child's alpha leaves its parent alone", [&] { child->alpha = 0.5f; }, {255, 128, 64}},
    };
    // Each case starts from full alpha and an active child, so none depends on the one before. In
    // the last case the child is drawn at 0.5 * 255, rounded to 128, and the grandchild at 0.5 *
    // 0.5 * 255, rounded to 64.
    for (const Case& c : cases) {
        panel->alpha = 1;
        child->alpha = 1;
        child->SetActive(true);
        c.change();
        Frame();
        EXPECT_EQ(QuadAlphas(), c.alphas) << c.what << "\n" << device.WriteStream();
    }
}

TEST_F(RecordedScene, SiblingOrderIsDrawOrder) {
    Node* row = scene.Root()->Add<Node>("Row");
    Image* a = AddImage(row, "A", Color{1, 0, 0, 1});
    Image* b = AddImage(row, "B", Color{0, 1, 0, 1});
    Image* c = AddImage(row, "C", Color{0, 0, 1, 1});
    AddImage(a, "AChild", Color{1, 1, 0, 1});
    // Draws a fresh frame and spells its calls as letters by colour, lower case for the child of
    // A. Any colour not listed also reads as C.
    auto order = [&] {
        Frame();
        std::string out;
        for (const auto& call : device.Calls())
            out += call.color == Color{1, 0, 0, 1}   ? "A"
                   : call.color == Color{1, 1, 0, 1} ? "a"
                   : call.color == Color{0, 1, 0, 1} ? "B"
                                                     : "C";
        return out;
    };
    EXPECT_EQ(order(), "AaBC");
    a->SetAsLastSibling();
    EXPECT_EQ(order(), "BCAa") << "a node brought to the front draws after its siblings, with its children";
    c->SetAsFirstSibling();
    EXPECT_EQ(order(), "CBAa");
    // An index past the end puts the node last.
    b->SetSiblingIndex(99);
    EXPECT_EQ(order(), "CAaB");
}

// The gallery is every widget at once: a change in layering, clipping, tint or
// layout anywhere in the engine shows up as a changed line here.
class GalleryStream : public RecordedScene, public ::testing::WithParamInterface<int> {};

// The stream has to be the same on every run, so the shared random generator is seeded before the
// prefab is instantiated and time advances in fixed steps.
TEST_P(GalleryStream, MatchesItsBaseline) {
    RegisterEngineTypes();
    RegisterSampleTypes();
    Random::Engine().Seed(1);
    std::string error;
    std::unique_ptr<Node> root = Prefab::Instantiate("WidgetGallery", &error);
    ASSERT_TRUE(root) << error;
    // The scene takes ownership, and the raw pointer stays usable while the node is in the tree.
    // The cast gives null if the prefab's root is of another type, which the next line catches.
    auto* gallery = dynamic_cast<WidgetGallery*>(scene.Root()->AddChild(std::move(root)));
    ASSERT_TRUE(gallery);
    Frame();
    gallery->ShowPage(GetParam(), false);
    // Thirty steps of 1/60 s let half a second pass on the page; only the last frame's calls are
    // compared, since each Frame() resets the device.
    for (int i = 0; i < 30; ++i)
        Frame();
    const std::string page = WidgetGallery::PageNames()[GetParam()];
    const std::string baseline =
        std::string(DOLL_SOURCE_DIR) + "/tests/engine/render/baselines/WidgetGallery_" + page + ".stream";
    std::string diff;
    EXPECT_TRUE(MatchBaseline(baseline, device.WriteStream(), &diff)) << diff;
}

// Range leaves out its end, so the parameters are the page indices 0 to kPageCount - 1.
INSTANTIATE_TEST_SUITE_P(Pages, GalleryStream, ::testing::Range(0, WidgetGallery::kPageCount),
                         [](const ::testing::TestParamInfo<int>& info) {
                             // The page name serves as test name and as part of the baseline's
                             // file name, so renaming a page changes both. GoogleTest accepts only
                             // unique names of letters, digits and underscores here.
                             return std::string(WidgetGallery::PageNames()[info.param]);
                         });

}  // namespace
}  // namespace engine
