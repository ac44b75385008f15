// Object pool: reuse of recycled instances, placement, storage, and nodes
// or templates destroyed behind the pool's back.
#include <gtest/gtest.h>

#include <memory>

#include "../resources/TestAssets.h"
#include "Probe.h"
#include "engine/resources/Prefab.h"
#include "engine/scene/ObjectPool.h"
#include "engine/scene/Scene.h"

using engine::Node;
using engine::ObjectPool;
using engine::Prefab;
using engine::Scene;
using engine::Vec2;

namespace {

// Remembers where it was when enabled, to show Spawn places before activating.
class Coin : public Node {
public:
    Coin() : Node("Coin") {}
    // Takes a snapshot at the moment of activation. If a spawn activated first and placed
    // afterwards, the old parent and position would stay recorded here.
    void OnEnable() override {
        ++enables;
        enabledUnder = Parent() ? Parent()->Name() : "";
        enabledAt = Rect().anchoredPosition;
    }
    // Counts before calling the hook, so a coin that recycles itself in the hook still has that
    // update counted.
    void Update(float) override {
        ++updates;
        if (onUpdate)
            onUpdate(*this);
    }
    // Keeps growing across reuse: 1 means a newly built coin, 2 one that was recycled and spawned
    // again.
    int enables = 0;
    int updates = 0;
    std::string enabledUnder;
    Vec2 enabledAt;
    std::function<void(Coin&)> onUpdate;
};

// Building through Prefab is what makes a node usable as a template; the pool refuses to clone a
// node made with Add.
std::unique_ptr<Node> Build(const char* json, const char* name) {
    auto doc = std::make_shared<const nlohmann::json>(nlohmann::json::parse(json));
    return Prefab::InstantiateJson(doc, name);
}

class ObjectPoolTest : public testing::Test {
protected:
    // The type names must be registered before the fixture's constructor parses its JSON, as that
    // is how the templates become Coin objects and SpawnAs can return them as such.
    static void SetUpTestSuite() {
        Prefab::RegisterType<Coin>("TestPoolCoin");
        Prefab::RegisterType<Node>("Node");
    }
    ObjectPoolTest() {
        holder = scene.Root()->Add<Node>("Holder");
        other = scene.Root()->Add<Node>("Other");
        storage = scene.Root()->Add<Node>("Storage");
        // Templates live hidden in the scene, as in a screen's prefab.
        auto templates = Build(R"({"name": "Templates", "active": false, "children": [
            {"type": "TestPoolCoin", "name": "Coin", "rect": {"size": [30, 30]}, "children": [{"name": "Shine"}]},
            {"type": "TestPoolCoin", "name": "Gem"}]})",
                               "Templates");
        // Only an EXPECT works here, because the fatal ASSERT macros return from the function and
        // cannot be used in a constructor.
        EXPECT_TRUE(templates);
        // Looked up before the move below, which leaves the unique_ptr empty. The nodes keep their
        // addresses when the scene takes ownership, so the raw pointers stay valid.
        coinTemplate = templates->Find("Coin");
        gemTemplate = templates->Find("Gem");
        scene.Root()->AddChild(std::move(templates));
    }
    Coin* SpawnCoin(Node* parent, Vec2 at = {0, 0}) { return pool.SpawnAs<Coin>(coinTemplate, parent, at); }

    Scene scene;
    // Declared after the scene and so destroyed before it, while the nodes it tracks are still
    // alive.
    ObjectPool pool;
    Node *holder, *other, *storage;
    Node *coinTemplate = nullptr, *gemTemplate = nullptr;
};

TEST_F(ObjectPoolTest, SpawnBuildsAnActiveLastChildAtThePosition) {
    // With a child already there, being last is a real check; in an empty holder any position
    // would pass.
    holder->Add<Node>("Existing");
    Coin* coin = SpawnCoin(holder, {12, -34});
    ASSERT_NE(coin, nullptr);
    EXPECT_NE(coin, coinTemplate);
    EXPECT_EQ(coin->Parent(), holder);
    EXPECT_EQ(holder->Child(holder->ChildCount() - 1), coin);
    EXPECT_TRUE(coin->IsActiveInHierarchy()) << "the template is hidden, the instance is not";
    EXPECT_EQ(coin->Rect().anchoredPosition, (Vec2{12, -34}));
    // The size and the Shine child come from the template, while the position comes from the call.
    EXPECT_EQ(coin->Rect().sizeDelta, (Vec2{30, 30}));
    EXPECT_NE(coin->Find("Shine"), nullptr);
    // Exactly one enable: building, placing and activating must not fire it twice.
    EXPECT_EQ(coin->enables, 1);
    EXPECT_EQ(coin->enabledUnder, "Holder");
    EXPECT_EQ(coin->enabledAt, (Vec2{12, -34}));
    EXPECT_TRUE(pool.Owns(coin));
    EXPECT_FALSE(pool.Owns(coinTemplate));
}

TEST_F(ObjectPoolTest, RecycledInstanceIsReusedUnderTheNewParent) {
    Coin* first = SpawnCoin(holder);
    Coin* second = SpawnCoin(holder);
    // One coin is now idle and one live, so the next spawn must pick the first and the one after
    // it must build a new coin.
    pool.Recycle(first);
    EXPECT_FALSE(first->ActiveSelf());
    EXPECT_EQ(pool.IdleCount(coinTemplate), 1u);
    // Gives the new parent a child, so the reused coin has to be placed behind it.
    other->Add<Node>("Before");
    Coin* again = SpawnCoin(other, {5, 6});
    EXPECT_EQ(again, first);
    EXPECT_EQ(again->Parent(), other);
    EXPECT_EQ(other->Child(other->ChildCount() - 1), again);
    EXPECT_EQ(again->enables, 2);
    EXPECT_EQ(again->enabledUnder, "Other");
    EXPECT_EQ(again->enabledAt, (Vec2{5, 6}));
    EXPECT_EQ(pool.IdleCount(coinTemplate), 0u);
    EXPECT_NE(SpawnCoin(holder), second) << "a live instance is never handed out twice";
}

TEST_F(ObjectPoolTest, ReuseUnderTheSameParentMovesItLast) {
    Coin* a = SpawnCoin(holder);
    SpawnCoin(holder);
    // With no storage set, the idle coin stays under the holder as its first child, in front of
    // the second coin. Reuse must move it to the end even though the parent does not change.
    pool.Recycle(a);
    EXPECT_EQ(SpawnCoin(holder), a);
    EXPECT_EQ(holder->Child(holder->ChildCount() - 1), a);
}

TEST_F(ObjectPoolTest, RecyclingTwiceDoesNotDuplicate) {
    Coin* coin = SpawnCoin(holder);
    pool.Recycle(coin);
    pool.Recycle(coin);
    EXPECT_EQ(pool.IdleCount(coinTemplate), 1u);
    // Two spawns in a row would both return the same coin if the second recycle had listed it
    // again.
    Coin* x = SpawnCoin(holder);
    Coin* y = SpawnCoin(holder);
    EXPECT_EQ(x, coin);
    EXPECT_NE(y, coin);
}

TEST_F(ObjectPoolTest, TemplatesKeepSeparateIdleLists) {
    Coin* coin = SpawnCoin(holder);
    pool.Recycle(coin);
    // Both templates build the same class, so only the template pointer keeps their idle coins
    // apart. The idle coin stays put and a new gem is built.
    Coin* gem = pool.SpawnAs<Coin>(gemTemplate, holder, {0, 0});
    ASSERT_NE(gem, nullptr);
    EXPECT_NE(gem, coin);
    EXPECT_EQ(gem->Name(), "Gem");
    EXPECT_EQ(pool.IdleCount(coinTemplate), 1u);
}

TEST_F(ObjectPoolTest, StorageHoldsIdleInstances) {
    pool.SetStorage(storage);
    Coin* coin = SpawnCoin(holder);
    pool.Recycle(coin);
    EXPECT_EQ(coin->Parent(), storage);
    EXPECT_EQ(holder->ChildCount(), 0u) << "idle instances do not count among the holder's children";
    // The coin must be taken out again before the storage is destroyed, or it would die along with
    // its parent.
    EXPECT_EQ(SpawnCoin(holder), coin);
    EXPECT_EQ(coin->Parent(), holder);
    // A storage node destroyed later is simply no longer used.
    storage->Destroy();
    scene.FlushDestroyed();
    // Without a living storage node, recycling leaves the coin where it was, and it can still be
    // reused from there.
    pool.Recycle(coin);
    EXPECT_EQ(coin->Parent(), holder);
    EXPECT_EQ(SpawnCoin(other), coin);
}

TEST_F(ObjectPoolTest, IdleInstanceDestroyedElsewhereIsForgotten) {
    Coin* coin = SpawnCoin(holder);
    // No storage is set, so the idle coin remains the holder's child and is destroyed with it.
    pool.Recycle(coin);
    holder->Destroy();  // the screen holding the idle coin closes
    scene.FlushDestroyed();
    EXPECT_EQ(pool.IdleCount(coinTemplate), 0u);
    // The coin is gone after the flush, so the pointer serves only as an address to look up.
    EXPECT_FALSE(pool.Owns(coin));
    Coin* fresh = SpawnCoin(other);
    ASSERT_NE(fresh, nullptr);
    EXPECT_EQ(fresh->Parent(), other);
    EXPECT_EQ(fresh->enables, 1);
}

TEST_F(ObjectPoolTest, DyingInstanceIsNotReused) {
    Coin* coin = SpawnCoin(holder);
    pool.Recycle(coin);
    coin->Destroy();  // still in memory until the flush
    // This local name hides the fixture's node of the same name for the rest of the test.
    Coin* other = SpawnCoin(holder);
    EXPECT_NE(other, coin);
    Coin* spawned = SpawnCoin(holder);
    spawned->Destroy();
    // The other order: here the node is dying before it is recycled, and the pool drops it at
    // once, without waiting for the flush.
    pool.Recycle(spawned);  // recycling a dying node forgets it
    EXPECT_FALSE(pool.Owns(spawned));
    scene.FlushDestroyed();
    EXPECT_EQ(pool.IdleCount(coinTemplate), 0u);
}

TEST_F(ObjectPoolTest, InstancesOfADeletedTemplateAreDropped) {
    Coin* coin = SpawnCoin(holder);
    Coin* idle = SpawnCoin(holder);
    // Leaves one live and one idle instance, so both kinds are covered when their template
    // disappears.
    pool.Recycle(idle);
    coinTemplate->Destroy();
    scene.FlushDestroyed();
    // A new node may now sit where the template was; it must not inherit the old instances.
    pool.Recycle(coin);
    // Recycling the live coin only marks it for destruction; this second flush is what removes it.
    scene.FlushDestroyed();
    EXPECT_FALSE(pool.Owns(coin)) << "nothing can spawn it again, so it is destroyed";
    EXPECT_FALSE(pool.Owns(idle));
    EXPECT_EQ(holder->ChildCount(), 0u) << "the idle instance of the dead template goes too";
    // The other template still works after its neighbour is gone.
    Coin* gem = pool.SpawnAs<Coin>(gemTemplate, holder, {0, 0});
    EXPECT_NE(gem, nullptr);
}

TEST_F(ObjectPoolTest, ForeignNodesAndBadArguments) {
    testassets::LogCapture log;
    Node* stranger = holder->Add<Node>("Stranger");
    // A foreign node is switched off and reported, but not taken into the pool.
    pool.Recycle(stranger);
    EXPECT_FALSE(stranger->ActiveSelf());
    EXPECT_TRUE(log.Has({"Pool", "Stranger", "not made by this pool"}));
    EXPECT_EQ(pool.Spawn(stranger, holder, {0, 0}), nullptr)
        << "a node not built from a prefab cannot be cloned";
    EXPECT_TRUE(log.Has({"Stranger", "not built from a prefab"}));
    // A null template or parent gives null back, and recycling null does nothing.
    EXPECT_EQ(pool.Spawn(nullptr, holder, {0, 0}), nullptr);
    EXPECT_EQ(pool.Spawn(coinTemplate, nullptr, {0, 0}), nullptr);
    pool.Recycle(nullptr);
}

TEST_F(ObjectPoolTest, RecycleFromItsOwnUpdate) {
    // With storage set, recycling moves the coin out of the holder in the middle of the scene's
    // update. The next coin must still get its turn in that same pass, neither skipped nor run
    // twice.
    pool.SetStorage(storage);
    Coin* coin = SpawnCoin(holder);
    Coin* next = SpawnCoin(holder);
    coin->onUpdate = [this](Coin& self) { pool.Recycle(&self); };
    scene.Update(0.016f);
    EXPECT_EQ(coin->updates, 1);
    EXPECT_EQ(next->updates, 1);
    EXPECT_EQ(coin->Parent(), storage);
    scene.Update(0.016f);
    EXPECT_EQ(coin->updates, 1) << "idle instances do not run";
}

TEST_F(ObjectPoolTest, ClearDestroysIdleInstancesOnly) {
    Coin* live = SpawnCoin(holder);
    Coin* idle = SpawnCoin(holder);
    pool.Recycle(idle);
    // Clear also forgets the live coin: it stays in the scene, but the pool no longer owns it.
    pool.Clear();
    scene.FlushDestroyed();
    EXPECT_EQ(holder->ChildCount(), 1u);
    EXPECT_EQ(holder->Child(0), live);
    EXPECT_FALSE(pool.Owns(live));
}

TEST_F(ObjectPoolTest, AddressReuseAfterChurnIsSafe) {
    // Instances destroyed elsewhere leave records behind; new nodes often reuse their addresses.
    for (int round = 0; round < 50; ++round) {
        for (int i = 0; i < 20; ++i)
            SpawnCoin(holder);
        // Without storage the recycled coins keep their places, so indexes 0 to 9 name ten
        // different children. The round then ends with both idle and live coins destroyed behind
        // the pool's back.
        for (int i = 0; i < 10; ++i)
            pool.Recycle(holder->Child(static_cast<size_t>(i)));
        // Destroy only marks a node, and the child count holds until the flush, so this loop
        // reaches every child.
        for (size_t i = 0; i < holder->ChildCount(); ++i)
            holder->Child(i)->Destroy();
        scene.FlushDestroyed();
    }
    std::vector<Coin*> strangers;
    // Added straight to the scene, these coins may land on addresses that the pool once handed
    // out, yet it must own none of them.
    for (int i = 0; i < 40; ++i)
        strangers.push_back(other->Add<Coin>());
    for (Coin* c : strangers)
        EXPECT_FALSE(pool.Owns(c));
    pool.Recycle(strangers[0]);  // not ours, whatever address it has
    EXPECT_EQ(pool.IdleCount(coinTemplate), 0u);
    // After all the churn, an ordinary spawn, recycle and reuse must still work.
    Coin* coin = SpawnCoin(holder);
    pool.Recycle(coin);
    EXPECT_EQ(pool.IdleCount(coinTemplate), 1u);
    EXPECT_EQ(SpawnCoin(holder), coin);
}

}  // namespace
