// A node marked as an opaque full-screen cover hides everything drawn before
// it, so none of that is drawn; anything short of hiding the whole canvas
// fully opaque (faded, tinted see-through, smaller, turned, clipped, its
// picture not there yet) draws what is beneath as before.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "engine/render/DrawContext.h"
#include "engine/render/RecordingDevice.h"
#include "engine/scene/Scene.h"

namespace engine {
namespace {

// Records its draws and layouts into a shared list; may say its picture is not ready.
class Painted : public Node {
public:
    // The log is borrowed, not owned, and Draw writes to it unchecked, so it must be non-null and
    // outlive the node's last draw.
    Painted(std::string name, std::vector<std::string>* log) : Node(std::move(name)), _log(log) {}
    bool ready = true;
    bool clips = false;
    int layouts = 0;
    void Draw(DrawContext&) override { _log->push_back(Name()); }
    void Layout() override { ++layouts; }
    bool CoverReady() const override { return ready; }
    bool ClipsChildren() const override { return clips; }

private:
    std::vector<std::string>* _log;
};

// Beneath/Inner, then Holder/Cover/OnCover, then After, all filling the canvas.
struct CoverScene {
    // Sets up one valid cover, so a test needs only a single change to break it. The canvas size
    // matches the device's 1080 by 1920.
    CoverScene() : device(1080, 1920) {
        scene.SetCanvasSize({1080, 1920});
        beneath = Add(scene.Root(), "Beneath");
        inner = Add(beneath, "Inner");
        holder = Add(scene.Root(), "Holder");
        cover = Add(holder, "Cover");
        cover->SetOpaqueCover(true);
        over = Add(cover, "OnCover");
        after = Add(scene.Root(), "After");
    }
    // Anchors spanning 0 to 1 with a zero sizeDelta give the node its parent's full rect, so nodes
    // nested to any depth still fill the canvas.
    Painted* Add(Node* parent, const std::string& name) {
        auto* node = parent->Add<Painted>(name, &drawn);
        node->Rect().anchorMin = {0, 0};
        node->Rect().anchorMax = {1, 1};
        node->Rect().sizeDelta = {0, 0};
        return node;
    }
    // Clearing first makes the result the draw order of this one frame; layout counts are not
    // reset and keep adding up.
    std::vector<std::string> Frame() {
        drawn.clear();
        DrawContext context(device, scene.CanvasSize(), 0.5f);
        scene.Draw(context);
        return drawn;
    }

    // Declared before the scene, so it is destroyed after the scene and the nodes' log pointers
    // stay valid throughout.
    std::vector<std::string> drawn;
    RecordingDevice device;
    Scene scene;
    Painted *beneath, *inner, *holder, *cover, *over, *after;
};

// The scene lives in a plain struct, so a test can also build further copies of it without going
// through the fixture.
class OpaqueCover : public ::testing::Test, public CoverScene {};

using Names = std::vector<std::string>;
// Draw order with no cover in effect: a parent before its children, siblings in the order they
// were added.
const Names kAll{"Beneath", "Inner", "Holder", "Cover", "OnCover", "After"};

TEST_F(OpaqueCover, NothingBeforeItIsDrawnItsAncestorsIncludedButEverythingIsStillLaidOut) {
    // Holder is missing although it is the cover's parent: a parent draws before its children, so
    // its picture lies beneath too.
    EXPECT_EQ(Frame(), (Names{"Cover", "OnCover", "After"}));
    EXPECT_EQ(scene.ActiveCover(), cover);
    EXPECT_EQ(inner->layouts, 1) << "positions under the cover stay current for hit tests and scripts";

    cover->SetActive(false);
    EXPECT_EQ(Frame(), (Names{"Beneath", "Inner", "Holder", "After"}));
    cover->SetActive(true);
    EXPECT_EQ(Frame(), (Names{"Cover", "OnCover", "After"})) << "shown again, it covers again";
    cover->SetOpaqueCover(false);
    EXPECT_EQ(Frame(), kAll);
}

TEST_F(OpaqueCover, AnythingShortOfHidingTheWholeCanvasDrawsWhatIsBeneath) {
    struct Case {
        const char* what;
        std::function<void(CoverScene&)> change;
    };
    const Case cases[] = {
        {"fading out", [](CoverScene& t) { t.cover->alpha = 0.99f; }},
        {"a parent fading", [](CoverScene& t) { t.holder->alpha = 0.5f; }},
        {"tinted see-through", [](CoverScene& t) { t.cover->color.a = 0.9f; }},
        {"smaller than the canvas",
         [](CoverScene& t) {
             // On stretched anchors sizeDelta is added to the parent's size: 1080 - 40 leaves the
             // cover 1040 wide.
             t.cover->Rect().sizeDelta = {-40, 0};
         }},
        {"moved off an edge",
         [](CoverScene& t) {
             // The size is still the full canvas, but the shift of 30 bares a strip along one
             // edge.
             t.cover->Rect().anchoredPosition = {0, 30};
         }},
        {"shrunk by a tween",
         [](CoverScene& t) {
             t.cover->Rect().localScale = {0.9f, 0.9f};
         }},
        {"turned", [](CoverScene& t) { t.cover->Rect().localRotation = 10; }},
        {"under a clipping parent", [](CoverScene& t) { t.holder->clips = true; }},
        {"its picture still on its way", [](CoverScene& t) { t.cover->ready = false; }},
        {"being destroyed", [](CoverScene& t) { t.holder->Destroy(); }},
    };
    for (const Case& c : cases) {
        // A fresh scene for each case keeps changes from piling up and leaves the fixture's own
        // scene untouched for the check after the loop.
        CoverScene t;
        c.change(t);
        Names frame = t.Frame();
        EXPECT_EQ(t.scene.ActiveCover(), nullptr) << c.what;
        // Looks for Inner alone because the full list varies: with Holder destroyed, the cover's
        // whole branch is gone as well.
        EXPECT_NE(std::find(frame.begin(), frame.end(), "Inner"), frame.end()) << c.what;
    }
    // Larger than the canvas still hides all of it.
    cover->Rect().localScale = {1.5f, 1.5f};
    // The cover now spans 1620 by 2880 against a canvas of 1080 by 1920.
    EXPECT_EQ(Frame(), (Names{"Cover", "OnCover", "After"}));
}

TEST_F(OpaqueCover, TheLastCoverInDrawOrderWinsAndCoversTheEarlierOne) {
    // As a child of After it draws last of all, so even After is hidden.
    Painted* second = Add(after, "Second");
    second->SetOpaqueCover(true);
    EXPECT_EQ(Frame(), (Names{"Second"}));
    EXPECT_EQ(scene.ActiveCover(), second);
    second->alpha = 0.5f;
    // Second no longer covers but is still drawn itself, on top.
    EXPECT_EQ(Frame(), (Names{"Cover", "OnCover", "After", "Second"})) << "the earlier one covers again";
    // Reordering changes which is drawn last.
    second->alpha = 1;
    // Second moves along with its parent, giving After, Second, Beneath, Inner, Holder, Cover,
    // OnCover; Cover is now the later of the two covers and hides Second.
    after->SetAsFirstSibling();
    EXPECT_EQ(Frame(), (Names{"Cover", "OnCover"}));
}

TEST_F(OpaqueCover, ADestroyedOrMovedCoverIsForgotten) {
    // Asked before any frame is drawn: the answer does not depend on an earlier Draw.
    EXPECT_EQ(scene.ActiveCover(), cover);
    holder->Destroy();
    // From here on holder, cover and over must not be used.
    scene.FlushDestroyed();
    EXPECT_EQ(Frame(), (Names{"Beneath", "Inner", "After"}));
    Scene other;
    Painted* moved = Add(after, "Moved");
    moved->SetOpaqueCover(true);
    EXPECT_EQ(scene.ActiveCover(), moved);
    // Moved still logs into this fixture's list, which outlives the local scene it now belongs to.
    moved->SetParent(other.Root());
    EXPECT_EQ(scene.ActiveCover(), nullptr);
    EXPECT_EQ(Frame(), (Names{"Beneath", "Inner", "After"}));
}

}  // namespace
}  // namespace engine
