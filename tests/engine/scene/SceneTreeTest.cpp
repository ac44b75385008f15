// Finding nodes by path, sibling order, and hit testing: topmost raycast
// target, masks, inactive and dying nodes, collapsed and rotated nodes.
#include <gtest/gtest.h>

#include "Probe.h"
#include "engine/scene/Scene.h"

using engine::Node;
using engine::Scene;
using engine::Vec2;
using probe::Target;

namespace {

// Canvas/Screen/Panel/BtnClose, Canvas/Screen/Panel/Title, Canvas/Screen/Hidden (inactive)
class SceneFind : public testing::Test {
protected:
    SceneFind() {
        screen = scene.Root()->Add<Node>("Screen");
        panel = screen->Add<Node>("Panel");
        close = panel->Add<Node>("BtnClose");
        title = panel->Add<Node>("Title");
        hidden = screen->Add<Node>("Hidden");
        hidden->SetActive(false);
        hiddenChild = hidden->Add<Node>("Child");
    }
    Scene scene;
    Node *screen, *panel, *close, *title, *hidden, *hiddenChild;
};

TEST_F(SceneFind, Paths) {
    struct Case {
        const char* path;
        Node* expected;  // null: not found
    } cases[] = {
        {"Screen/Panel/BtnClose", close},
        {"/Screen//Panel/BtnClose/", close},
        {"Screen/Panel", panel},
        {"Screen/Hidden/Child", hiddenChild},
        {"Screen/Panel/Missing", nullptr},
        {"Missing/Panel", nullptr},
        {"Screen/Panel/BtnClose/Deeper", nullptr},
        {"Panel", nullptr},
        {"screen/panel", nullptr},
    };
    for (const Case& c : cases) {
        Node* found = scene.Root()->Find(c.path);
        EXPECT_EQ(found, c.expected) << c.path;
    }
    EXPECT_EQ(panel->Find(""), panel);
    EXPECT_EQ(panel->Find("Title"), title);
    EXPECT_EQ(close->Path(), "Canvas/Screen/Panel/BtnClose");
}

TEST_F(SceneFind, DestroyedNodeGivesWayToItsReplacement) {
    close->Destroy();
    EXPECT_EQ(scene.Root()->Find("Screen/Panel/BtnClose"), nullptr);
    Node* fresh = panel->Add<Node>("BtnClose");
    EXPECT_EQ(scene.Root()->Find("Screen/Panel/BtnClose"), fresh);
    scene.FlushDestroyed();
    EXPECT_EQ(scene.Root()->Find("Screen/Panel/BtnClose"), fresh);
}

// Screen/List/Content/Item (Content sees through), Screen/List/Item (a real
// child of the same name), Screen/Deep/A/B/Leaf (A and B see through).
TEST(SceneFindSeeThrough, ShortPathsSkipContentNodesAndRealChildrenWin) {
    Scene scene;
    Node* screen = scene.Root()->Add<Node>("Screen");
    Node* list = screen->Add<Node>("List");
    Node* content = list->Add<Node>("Content");
    content->SetSeeThrough(true);
    Node* inner = content->Add<Node>("Item");
    Node* other = content->Add<Node>("Other");
    Node* badge = other->Add<Node>("Badge");
    Node* deep = screen->Add<Node>("Deep");
    Node* a = deep->Add<Node>("A");
    Node* b = a->Add<Node>("B");
    a->SetSeeThrough(true);
    b->SetSeeThrough(true);
    Node* leaf = b->Add<Node>("Leaf");
    Node* plain = screen->Add<Node>("Plain");
    plain->Add<Node>("Hidden");

    struct Case {
        const char* path;
        Node* expected;
    } cases[] = {
        {"Screen/List/Content/Item", inner},
        {"Screen/List/Item", inner},
        {"Screen/List/Other/Badge", badge},
        {"Screen/List/Content", content},
        {"Screen/Deep/Leaf", leaf},
        {"Screen/Deep/A/Leaf", leaf},
        {"Screen/Deep/B", b},
        {"Screen/Hidden", nullptr},  // Plain does not see through
        {"Screen/List/Missing", nullptr},
        {"Screen/Item", nullptr},  // only the see-through node's parent answers for it
    };
    for (const Case& c : cases)
        EXPECT_EQ(scene.Root()->Find(c.path), c.expected) << c.path;

    // A real child of the same name is found before the one inside the content node.
    Node* direct = list->Add<Node>("Item");
    EXPECT_EQ(scene.Root()->Find("Screen/List/Item"), direct);
    EXPECT_EQ(scene.Root()->Find("Screen/List/Content/Item"), inner);
    // A dying real child gives way again; a dying content node hides its children.
    direct->Destroy();
    EXPECT_EQ(scene.Root()->Find("Screen/List/Item"), inner);
    content->Destroy();
    EXPECT_EQ(scene.Root()->Find("Screen/List/Item"), nullptr);
    EXPECT_EQ(inner->Path(), "Canvas/Screen/List/Content/Item");
}

TEST(SceneSiblings, IndexMoves) {
    Node parent("P");
    for (const char* n : {"A", "B", "C", "D"})
        parent.Add<Node>(n);
    auto order = [&] {
        std::string s;
        for (size_t i = 0; i < parent.ChildCount(); ++i)
            s += parent.Child(i)->Name();
        return s;
    };
    struct Step {
        const char* node;
        int index;  // -1: last, -2: first
        const char* expected;
    } steps[] = {
        {"A", -1, "BCDA"}, {"A", -2, "ABCD"}, {"D", 1, "ADBC"},
        {"A", 99, "DBCA"}, {"C", -5, "CDBA"}, {"B", 1, "CBDA"},
    };
    for (const Step& s : steps) {
        Node* n = parent.Find(s.node);
        if (s.index == -1) {
            n->SetAsLastSibling();
        } else if (s.index == -2) {
            n->SetAsFirstSibling();
        } else {
            n->SetSiblingIndex(s.index);
        }
        EXPECT_EQ(order(), s.expected) << s.node << " -> " << s.index;
        EXPECT_EQ(parent.Find(s.node)->SiblingIndex(),
                  static_cast<int>(std::string(s.expected).find(s.node)));
    }
}

// Canvas 1080 x 1920. Back (full screen target), then Card A at x -100..100 and
// Card B at x 0..200 overlapping it, then a Mask (x -400..-200) whose child
// Row sticks out to x -100.
class SceneHitTest : public testing::Test {
protected:
    SceneHitTest() {
        back = scene.Root()->Add<Target>("Back");
        back->Rect().SetStretch();
        cardA = Place(scene.Root()->Add<Target>("CardA"), {0, 0}, {200, 200});
        cardB = Place(scene.Root()->Add<Target>("CardB"), {100, 0}, {200, 200});
        icon = Place(cardA->Add<Target>("Icon"), {-50, 0}, {40, 40});
        glass = Place(cardA->Add<Target>("Glass", false), {0, 0}, {200, 200});  // decoration, not a target
        mask = Place(scene.Root()->Add<Target>("Mask", false, true), {-300, 500}, {200, 200});
        row = Place(mask->Add<Target>("Row"), {50, 0}, {300, 50});  // x -350..-50 in the canvas
    }
    static Target* Place(Target* t, Vec2 pos, Vec2 size) {
        t->Rect().anchoredPosition = pos;
        t->Rect().sizeDelta = size;
        return t;
    }
    std::string Hit(Vec2 p) const {
        Node* n = scene.HitTest(p);
        return n ? n->Name() : "none";
    }
    Scene scene;
    Target *back, *cardA, *cardB, *icon, *glass, *mask, *row;
};

TEST_F(SceneHitTest, TopmostTargetWins) {
    struct Case {
        Vec2 point;
        const char* expected;
    } cases[] = {
        {{-80, 0}, "CardA"},    // only A
        {{50, 0}, "CardB"},     // both: B is later, so on top
        {{150, 0}, "CardB"},    // only B
        {{-50, 0}, "Icon"},     // A's child over A; the non-target Glass above it does not block
        {{400, -700}, "Back"},  // nothing else there
        {{-300, 500}, "Row"},   // inside the mask
        {{-150, 500}, "Back"},  // Row sticks out of the mask here: clipped away
        {{-300, 560}, "Back"},  // inside the mask, outside the row: the mask is not a target
    };
    for (const Case& c : cases)
        EXPECT_EQ(Hit(c.point), c.expected) << c.point.x << "," << c.point.y;

    cardA->SetAsLastSibling();
    EXPECT_EQ(Hit({50, 0}), "CardA");
}

TEST_F(SceneHitTest, InactiveAndDyingNodesAreIgnored) {
    cardB->SetActive(false);
    EXPECT_EQ(Hit({50, 0}), "CardA");
    cardA->Destroy();  // pending until the flush, already invisible to input
    EXPECT_EQ(Hit({50, 0}), "Back");
    EXPECT_EQ(Hit({-50, 0}), "Back");
    back->SetActive(false);
    EXPECT_EQ(Hit({50, 0}), "none");
}

// Regression: a node scaled to 0 (a popup about to grow in) caught every press on the screen.
TEST_F(SceneHitTest, CollapsedNodeCoversNothing) {
    cardB->Rect().localScale = {0, 0};
    EXPECT_EQ(Hit({100, 0}), "CardA");
    EXPECT_EQ(Hit({400, -700}), "Back");
    EXPECT_FALSE(cardB->ContainsWorldPoint({100, 0}));
    cardB->Rect().localScale = {1, 0};  // collapsed on one axis only
    EXPECT_EQ(Hit({150, 0}), "Back");
}

TEST_F(SceneHitTest, RotatedNodeUsesItsTrueShape) {
    cardB->SetActive(false);
    cardA->Rect().localRotation = 45;  // a diamond reaching 141 along each axis
    EXPECT_EQ(Hit({0, 130}), "CardA");
    EXPECT_EQ(Hit({90, 90}), "Back") << "inside the bounding box, outside the diamond";
    // A rotated mask clips by its rotated rectangle too.
    mask->Rect().localRotation = 45;
    EXPECT_EQ(Hit({-300 + 110, 500}), "Back");
    EXPECT_EQ(Hit({-300 + 60, 500 + 60}), "Row");
}

}  // namespace
