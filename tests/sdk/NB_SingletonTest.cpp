/*
 * Exercises the scene-backed singleton through one empty probe type, with a probe of the game's
 * own Singleton beside it to show that the two templates keep separate state. That state outlives
 * a test, so the fixture resets both probes before the app starts and again after it is torn down.
 * Instance() makes or finds a node under the scene root; once that node or even a duplicate is
 * destroyed, it returns null until the next reset. Tests therefore call Destroy(), flush the scene
 * and only then check.
 */
#include <gtest/gtest.h>

#include "SdkTestSupport.h"
#include "engine/scene/Scene.h"
#include "game/data/Singleton.h"
#include "sdk/NB_Singleton.h"

namespace {

class ProbeService : public NimbrelSDK::NB_Singleton<ProbeService> {};
class ProbeManager : public Singleton<ProbeManager> {};

class NB_SingletonTest : public sdktest::SdkTest {
protected:
    void SetUp() override {
        SdkTest::SetUp();
        ProbeService::ResetForTesting();
        ProbeManager::ResetForTesting();
        StartApp();
    }
    void TearDown() override {
        SdkTest::TearDown();
        ProbeService::ResetForTesting();
        ProbeManager::ResetForTesting();
    }
    engine::Node* Root() { return GetApp()->GetScene().Root(); }
    // Looks at direct children of the root only, which is where Instance() puts its node.
    // Duplicates count too.
    int CountProbes() {
        int count = 0;
        for (size_t i = 0; i < Root()->ChildCount(); ++i)
            count += dynamic_cast<ProbeService*>(Root()->Child(i)) != nullptr;
        return count;
    }
};

TEST_F(NB_SingletonTest, CreatesOneSceneNodeNamedAfterTheType) {
    EXPECT_FALSE(ProbeService::Exists());
    ProbeService* first = ProbeService::Instance();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->Name(), "ProbeService");
    EXPECT_EQ(first->Parent(), Root());
    EXPECT_EQ(ProbeService::Instance(), first);
    EXPECT_EQ(CountProbes(), 1);
}

TEST_F(NB_SingletonTest, AnInstanceRegistersWhenCreated) {
    ProbeService* placed = Root()->Add<ProbeService>();
    EXPECT_TRUE(ProbeService::Exists());
    EXPECT_EQ(ProbeService::Instance(), placed);
    // A second object does not take over.
    Root()->Add<ProbeService>();
    EXPECT_EQ(ProbeService::Instance(), placed);
}

TEST_F(NB_SingletonTest, ResetFindsTheObjectInTheSceneInsteadOfCreatingAnother) {
    ProbeService* first = ProbeService::Instance();
    // Reset drops the registration but leaves the node in the scene, so the count stays at 1 when
    // Instance() finds it again.
    ProbeService::Reset();
    EXPECT_FALSE(ProbeService::Exists());
    EXPECT_EQ(ProbeService::Instance(), first);
    EXPECT_EQ(CountProbes(), 1);
}

TEST_F(NB_SingletonTest, AfterDestructionInstanceStaysNull) {
    ProbeService* first = ProbeService::Instance();
    first->Destroy();
    GetApp()->GetScene().FlushDestroyed();
    EXPECT_FALSE(ProbeService::Exists());
    EXPECT_TRUE(ProbeService::IsQuit());
    EXPECT_EQ(ProbeService::Instance(), nullptr);
    EXPECT_EQ(CountProbes(), 0);
}

TEST_F(NB_SingletonTest, DestroyingADuplicateAlsoEndsTheSingleton) {
    ProbeService* kept = ProbeService::Instance();
    // The duplicate never became the instance, yet its destruction alone is enough to make
    // Instance() return null.
    ProbeService* duplicate = Root()->Add<ProbeService>();
    duplicate->Destroy();
    GetApp()->GetScene().FlushDestroyed();
    EXPECT_NE(kept, nullptr);
    EXPECT_EQ(ProbeService::Instance(), nullptr);
}

TEST_F(NB_SingletonTest, TheGamesSingletonKeepsItsOwnValues) {
    ProbeManager* manager = ProbeManager::Instance();
    ASSERT_NE(manager, nullptr);
    EXPECT_EQ(manager->Name(), "ProbeManager");
    ProbeService::Instance()->Destroy();
    GetApp()->GetScene().FlushDestroyed();
    EXPECT_EQ(ProbeService::Instance(), nullptr);
    EXPECT_EQ(ProbeManager::Instance(), manager);
    manager->Destroy();
    GetApp()->GetScene().FlushDestroyed();
    EXPECT_EQ(ProbeManager::Instance(), nullptr);
}

TEST(NB_SingletonWithoutAppTest, TheLayerKeepsTheObjectItself) {
    // The precondition of this test: with an app running, the object would go into its scene
    // instead.
    ASSERT_EQ(engine::RunContext::Current().app, nullptr);
    ProbeService::ResetForTesting();
    ProbeService* probe = ProbeService::Instance();
    ASSERT_NE(probe, nullptr);
    EXPECT_EQ(ProbeService::Instance(), probe);
    ProbeService::ResetForTesting();
    EXPECT_FALSE(ProbeService::Exists());
}

}  // namespace
