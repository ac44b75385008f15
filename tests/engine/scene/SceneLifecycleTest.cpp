// Lifecycle order, activation of subtrees, deferred destruction while the
// tree is being walked, and tree edits from inside hooks.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>

#include "../resources/TestAssets.h"
#include "Probe.h"
#include "engine/scene/Scene.h"

using engine::Node;
using engine::Scene;
using probe::Journal;
using probe::Probe;

namespace {

// Drives a small tree of Probes through a scene and compares the journal of their hook calls with
// the exact sequence expected. A test builds the detached tree, attaches it, runs frames or single
// updates, and takes the journal after each step so that the next comparison sees only new
// entries. Hook actions edit the tree in the middle of a walk. Deletions are counted separately by
// a destroy listener, which shows that nodes go exactly once.
class SceneLifecycle : public testing::Test {
protected:
    SceneLifecycle() {
        scene.AddDestroyListener([this](Node* n) { ++deleted[n->Name()]; });
    }
    // A detached Probe subtree: A with children B and C; B has child D.
    std::unique_ptr<Probe> MakeTree() {
        // The root is returned to the caller, while b, c and d are borrowed pointers into the tree
        // and dangle once their nodes are deleted.
        auto a = std::make_unique<Probe>("A", &journal);
        b = probe::AddProbe(a.get(), "B", &journal);
        c = probe::AddProbe(a.get(), "C", &journal);
        d = probe::AddProbe(b, "D", &journal);
        return a;
    }
    // The raw pointer is read before the move empties the unique_ptr; from then on the scene's
    // root owns the tree.
    Probe* Attach(std::unique_ptr<Probe> tree) {
        Probe* raw = tree.get();
        scene.Root()->AddChild(std::move(tree));
        return raw;
    }
    // One whole frame: the flush comes last, so nodes destroyed during the updates remain in the
    // tree until both walks are over.
    void Frame() {
        scene.Update(0.016f);
        scene.LateUpdate(0.016f);
        scene.FlushDestroyed();
    }
    // Swapping empties the shared journal as it is read, so calling this and ignoring the result
    // discards entries a test does not care about.
    Journal Take() {
        Journal j;
        j.swap(journal);
        return j;
    }

    // Declared before the scene: its teardown still writes to them.
    Journal journal;
    std::map<std::string, int> deleted;
    Scene scene;
    Probe *b = nullptr, *c = nullptr, *d = nullptr;
};

// Parents come before children and siblings go in order, so D, the child of B, precedes C. Start
// runs right before a node's first Update, not as a separate pass over the tree.
TEST_F(SceneLifecycle, FullLifeInTreeOrder) {
    Probe* a = Attach(MakeTree());
    EXPECT_EQ(Take(), (Journal{"A.enable", "B.enable", "D.enable", "C.enable"}));
    Frame();
    EXPECT_EQ(Take(), (Journal{"A.start", "A.update", "B.start", "B.update", "D.start", "D.update", "C.start",
                               "C.update"}));
    Frame();
    EXPECT_EQ(Take(), (Journal{"A.update", "B.update", "D.update", "C.update"}));
    a->Destroy();
    EXPECT_TRUE(Take().empty()) << "destruction waits for the flush";
    scene.FlushDestroyed();
    // The whole subtree is disabled before the first OnDestroy runs, so a destroy hook finds its
    // relatives already disabled.
    EXPECT_EQ(Take(), (Journal{"A.disable", "B.disable", "D.disable", "C.disable", "A.destroy", "B.destroy",
                               "D.destroy", "C.destroy"}));
    EXPECT_EQ(scene.Root()->ChildCount(), 0u);
    EXPECT_EQ(deleted, (std::map<std::string, int>{{"A", 1}, {"B", 1}, {"C", 1}, {"D", 1}}));
}

TEST_F(SceneLifecycle, InactiveChildWaitsForItsOwnActivation) {
    auto tree = MakeTree();
    // Nothing is journalled here, because B was never enabled while the tree was detached.
    b->SetActive(false);
    Probe* a = Attach(std::move(tree));
    EXPECT_EQ(Take(), (Journal{"A.enable", "C.enable"}));
    Frame();
    EXPECT_EQ(Take(), (Journal{"A.start", "A.update", "C.start", "C.update"}));
    EXPECT_FALSE(d->IsActiveInHierarchy());
    // D's own flag is still on; the inactive parent alone holds back both its enabling and its
    // Start.
    EXPECT_FALSE(d->Started());

    b->SetActive(true);
    EXPECT_EQ(Take(), (Journal{"B.enable", "D.enable"}));
    Frame();
    EXPECT_EQ(Take(), (Journal{"A.update", "B.start", "B.update", "D.start", "D.update", "C.update"}));

    // Hiding and showing again: no second Start.
    a->SetActive(false);
    // Showing A enables the subtree again, but Start belongs to a node's first activation only.
    a->SetActive(true);
    Take();
    Frame();
    EXPECT_EQ(Take(), (Journal{"A.update", "B.update", "D.update", "C.update"}));
}

TEST_F(SceneLifecycle, DetachedTreeIsNotActive) {
    auto tree = MakeTree();
    EXPECT_FALSE(tree->IsActiveInHierarchy());
    EXPECT_TRUE(journal.empty());
    Probe* a = Attach(std::move(tree));
    Take();
    // Ownership comes back to the test, and holding it in a local keeps D alive for the check
    // below.
    std::unique_ptr<Node> back = scene.Root()->DetachChild(a);
    EXPECT_EQ(Take(), (Journal{"A.disable", "B.disable", "D.disable", "C.disable"}));
    EXPECT_FALSE(d->IsActiveInHierarchy());
}

// Regression: a child's OnEnable that hid its parent left the later siblings enabled.
TEST_F(SceneLifecycle, OnEnableHidingTheParentStopsTheActivation) {
    auto tree = MakeTree();
    Probe* a = tree.get();
    // The Probe writes its journal entry before running the action, so B.enable appears ahead of
    // A.disable. D and C had not been enabled yet, so they get neither an enable nor a disable.
    b->onEnable = [a](Probe&) { a->SetActive(false); };
    Attach(std::move(tree));
    EXPECT_EQ(Take(), (Journal{"A.enable", "B.enable", "A.disable", "B.disable"}));
    EXPECT_FALSE(a->IsActiveInHierarchy());
    EXPECT_FALSE(c->IsActiveInHierarchy());
    EXPECT_FALSE(d->IsActiveInHierarchy());
}

// Regression: reparenting inside the active tree disabled and re-enabled the node.
TEST_F(SceneLifecycle, ReparentChangesActivityOnlyWhenItMust) {
    Probe* a = Attach(MakeTree());
    Node* shelf = scene.Root()->Add<Node>("Shelf");
    Take();
    // Both the old and the new parent are active, so the move must cause no hook calls.
    b->SetParent(shelf);
    EXPECT_TRUE(Take().empty());
    EXPECT_EQ(b->Parent(), shelf);
    EXPECT_EQ(shelf->Child(shelf->ChildCount() - 1), b);
    EXPECT_EQ(b->Path(), "Canvas/Shelf/B");

    shelf->SetActive(false);
    Take();
    // C goes from an active parent to a hidden one, so its activity really changes; moving back
    // under A reverses it.
    c->SetParent(shelf);
    EXPECT_EQ(Take(), (Journal{"C.disable"}));
    c->SetParent(a);
    EXPECT_EQ(Take(), (Journal{"C.enable"}));

    // Refused moves leave the tree alone: no parent, or under its own descendant.
    c->SetParent(nullptr);
    Probe* grandchild = probe::AddProbe(c, "G", &journal);
    c->SetParent(grandchild);
    EXPECT_EQ(c->Parent(), a);
    EXPECT_EQ(grandchild->Parent(), c);
}

TEST_F(SceneLifecycle, SelfAndSiblingDestroyedDuringUpdate) {
    Probe* a = Attach(MakeTree());
    // Gets Start out of the way, so the journal below holds updates only.
    Frame();
    Take();
    // B destroys itself and its later sibling C while the walk is inside B.
    b->onUpdate = [this](Probe& self) {
        self.Destroy();
        c->Destroy();
    };
    scene.Update(0.016f);
    EXPECT_EQ(Take(), (Journal{"A.update", "B.update"})) << "B's child and C must not run once destroyed";
    EXPECT_EQ(a->ChildCount(), 2u) << "nothing is detached before the flush";
    EXPECT_EQ(a->Find("B"), nullptr) << "a node waiting for destruction is not found";
    scene.FlushDestroyed();
    // Subtrees are torn down one after another in the order Destroy was called: all of B with D,
    // then C.
    EXPECT_EQ(Take(),
              (Journal{"B.disable", "D.disable", "B.destroy", "D.destroy", "C.disable", "C.destroy"}));
    ASSERT_EQ(a->ChildCount(), 0u);
    EXPECT_EQ(deleted, (std::map<std::string, int>{{"B", 1}, {"C", 1}, {"D", 1}}));
    Frame();
    EXPECT_EQ(Take(), (Journal{"A.update"}));
}

// Regression: hooks of a dying subtree that destroyed nodes of it queued pointers freed by the flush.
TEST_F(SceneLifecycle, DestroyFromDestroyHooksIsSafe) {
    Probe* a = Attach(MakeTree());
    Frame();
    // C is already part of the dying subtree, so this request must not queue it a second time.
    a->onDestroy = [this](Probe&) { c->Destroy(); };
    d->onDisable = [](Probe& self) { self.Destroy(); };
    Node* other = scene.Root()->Add<Node>("Other");
    c->onDestroy = [other](Probe&) { other->Destroy(); };
    a->Destroy();
    Take();
    scene.FlushDestroyed();
    EXPECT_EQ(scene.Root()->ChildCount(), 0u) << "Other, destroyed from a hook, goes in the same flush";
    // Indexing yields 0 for a name that was never reported, so a missed deletion fails just as a
    // double one does.
    for (const char* name : {"A", "B", "C", "D", "Other"})
        EXPECT_EQ(deleted[name], 1) << name;
    EXPECT_EQ(std::count(journal.begin(), journal.end(), "C.destroy"), 1);
}

TEST_F(SceneLifecycle, ReorderAndMovesDuringUpdateRunEachNodeOnce) {
    Probe* a = Attach(MakeTree());
    Frame();
    Take();
    // B runs first: it moves to the end and hands D (not run yet) to C.
    b->onUpdate = [this](Probe& self) {
        self.SetAsLastSibling();
        d->SetParent(c);
    };
    // C then takes B, which already ran.
    c->onUpdate = [this](Probe&) { b->SetParent(c); };
    scene.Update(0.016f);
    std::map<std::string, int> runs;
    // Counts the entries rather than comparing their order: a node run twice shows 2, and a
    // skipped one is absent from the map.
    for (const auto& e : Take())
        ++runs[e];
    EXPECT_EQ(runs, (std::map<std::string, int>{
                        {"A.update", 1}, {"B.update", 1}, {"C.update", 1}, {"D.update", 1}}));
    ASSERT_EQ(a->ChildCount(), 1u);
    // Children keep the order of arrival: D was handed over by B's hook, B was taken later by C's.
    EXPECT_EQ(c->Child(0), d);
    EXPECT_EQ(c->Child(1), b);
}

TEST_F(SceneLifecycle, ChildAddedDuringUpdateRunsThatFrame) {
    Probe* a = Attach(MakeTree());
    Frame();
    Take();
    // The new node is enabled at once, inside A's hook, but as the last child it starts and
    // updates only after C.
    a->onUpdate = [this](Probe& self) {
        if (!self.Find("New"))
            probe::AddProbe(&self, "New", &journal);
    };
    scene.Update(0.016f);
    Journal j = Take();
    EXPECT_EQ(j, (Journal{"A.update", "New.enable", "B.update", "D.update", "C.update", "New.start",
                          "New.update"}));
}

TEST_F(SceneLifecycle, DestroyOutsideASceneIsImmediate) {
    auto tree = MakeTree();
    b->Destroy();
    // No disable entries, since the nodes were never enabled outside a scene.
    EXPECT_EQ(Take(), (Journal{"B.destroy", "D.destroy"}));
    EXPECT_EQ(tree->ChildCount(), 1u);
    tree->Destroy();  // a detached root: its hooks run, its owner deletes it
    EXPECT_EQ(Take(), (Journal{"A.destroy", "C.destroy"}));
    EXPECT_TRUE(tree->IsDestroyPending());
}

TEST_F(SceneLifecycle, SceneRootCannotBeDestroyed) {
    testassets::LogCapture log;
    Attach(MakeTree());
    scene.Root()->Destroy();
    // Includes a flush, so a root that had been queued after all would be gone by the checks
    // below.
    Frame();
    EXPECT_FALSE(scene.Root()->IsDestroyPending());
    EXPECT_TRUE(log.Has({"root", "cannot be destroyed"}));
    EXPECT_NE(scene.Root()->Find("A/B/D"), nullptr);
}

TEST_F(SceneLifecycle, SceneTeardownDestroysEverything) {
    auto local = std::make_unique<Scene>();
    std::map<std::string, int> gone;
    local->AddDestroyListener([&](Node* n) { ++gone[n->Name()]; });
    local->Root()->AddChild(MakeTree());
    Take();
    // Ends the scene while the map captured by reference is still alive; that map is declared
    // later than the scene pointer and would otherwise be destroyed first.
    local.reset();
    EXPECT_EQ(Take(), (Journal{"A.disable", "B.disable", "D.disable", "C.disable", "A.destroy", "B.destroy",
                               "D.destroy", "C.destroy"}));
    EXPECT_EQ(gone.size(), 4u);
}

}  // namespace
