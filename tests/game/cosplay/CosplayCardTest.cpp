// What a catalogue card shows for an entry, and unlocking by diamonds and by
// advertisements, stored as it happens.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>

#include "../GameTestSupport.h"
#include "engine/core/MainThread.h"
#include "game/cosplay/CosplayCard.h"
#include "game/data/CosplayData.h"
#include "game/data/Slave.h"
#include "sdk/FirebaseManager.h"
#include "sdk/services/ScriptedServices.h"
#include "sdk/services/Services.h"

namespace {

// Tests build entries in a bare CosplayData, tap them through CosplayCard with a diamond balance
// of their own, and read back the entry, the view and the events sent. The services are scripted
// ones so that events can be counted.
class CosplayCardTest : public gametest::GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        auto analytics = std::make_unique<NimbrelSDK::ScriptedAnalyticsService>();
        // Read before the move hands the service over to Services; it is not to be used after
        // TearDown.
        events = analytics.get();
        NimbrelSDK::Services::SetAnalytics(std::move(analytics));
        NimbrelSDK::Services::SetAttribution(std::make_unique<NimbrelSDK::ScriptedAttributionService>());
        NimbrelSDK::FirebaseManager::ResetForTesting();
        NimbrelSDK::FirebaseManager::Instance()->Init();
        engine::MainThread::Drain();
    }
    void TearDown() override {
        NimbrelSDK::Services::Reset();
        GameTest::TearDown();
    }
    // Returns the number of times an event was sent, not just whether it was, so that a repeated
    // unlock event would be caught.
    int Sent(const std::string& name) const {
        const auto names = events->EventNames();
        return static_cast<int>(std::count(names.begin(), names.end(), name));
    }
    // Entry 0 with these prices; its target is the eleven default types.
    UserCosplayData& One(int ads, int diamond) {
        // Appends, so the returned entry is the newest one and has index 0 only on the first call
        // in a test.
        data.AddNewCosplay(4, ads, diamond, Slave::GetTabDefaultCosplay());
        return *data.GetCosplayByIndex(data.GetDataCount() - 1);
    }
    NimbrelSDK::ScriptedAnalyticsService* events = nullptr;
    CosplayData data;
};

TEST_F(CosplayCardTest, OverlaysProgressAndThePriceShownWithDiamondsBeforeAdvertisements) {
    struct Case {
        const char* what;
        int ads, diamond, watched, best;
        bool unlocked, complete;
        bool lock, unlock, doneLayer, showDiamond, showAds;
        const char* progress;
        float fill;
    };
    // The order matters: after the loop, entries 1 and 2 are read again for their price texts "30"
    // and "1/3". The free entry shows as open although its unlocked flag is false, because both
    // its prices are 0.
    const Case cases[] = {
        {"free", 0, 0, 0, 0, false, false, false, true, false, false, false, "0/11", 0.0f},
        {"price and ads: only the price", 2, 30, 0, 0, false, false, true, false, false, true, false, "0/11",
         0.0f},
        {"ads only", 3, 0, 1, 0, false, false, true, false, false, false, true, "0/11", 0.0f},
        {"unlocked with a best", 3, 0, 3, 5, true, false, false, true, false, false, false, "5/11",
         5.0f / 11},
        {"complete", 0, 30, 0, 11, true, true, false, false, true, false, false, "11/11", 1.0f},
    };
    for (const Case& c : cases) {
        UserCosplayData& e = One(c.ads, c.diamond);
        // The fields are set directly so that each combination is tested on its own, without the
        // taps that would lead to it.
        e.numWatchedAds = c.watched;
        e.prevProgress = c.best;
        e.isUnlock = c.unlocked;
        e.isComplete = c.complete;
        const CosplayCardView v = CosplayCard::ViewOf(e);
        EXPECT_EQ(v.lock, c.lock) << c.what;
        EXPECT_EQ(v.unlock, c.unlock) << c.what;
        EXPECT_EQ(v.complete, c.doneLayer) << c.what;
        EXPECT_EQ(v.showDiamond, c.showDiamond) << c.what;
        EXPECT_EQ(v.showAds, c.showAds) << c.what;
        EXPECT_EQ(v.progress, c.progress) << c.what;
        EXPECT_FLOAT_EQ(v.fill, c.fill) << c.what;
    }
    EXPECT_EQ(CosplayCard::ViewOf(*data.GetCosplayByIndex(1)).diamond, "30");
    EXPECT_EQ(CosplayCard::ViewOf(*data.GetCosplayByIndex(2)).ads, "1/3");
}

TEST_F(CosplayCardTest, DiamondsUnlockWithoutStartingAndTooFewChangeNothing) {
    One(2, 30);
    // One diamond short of the price of 30. The tap must neither take what is there nor unlock
    // anything.
    float gem = 29;
    EXPECT_EQ(CosplayCard::OnTap(data, 0, gem), CosplayCard::Tap::NotEnoughDiamond);
    EXPECT_FLOAT_EQ(gem, 29);
    EXPECT_FALSE(data.GetCosplayByIndex(0)->isUnlock);

    gem = 30;
    // OnTap takes the price from the balance passed in, 30 - 30 = 0. This tap only unlocks, and a
    // further one is needed to start.
    EXPECT_EQ(CosplayCard::OnTap(data, 0, gem), CosplayCard::Tap::UnlockedByDiamond);
    EXPECT_FLOAT_EQ(gem, 0);
    EXPECT_TRUE(data.GetCosplayByIndex(0)->isUnlock);
    EXPECT_EQ(Sent("ev_diamond_unlock_cosplay"), 1);
    EXPECT_EQ(CosplayCard::OnTap(data, 0, gem), CosplayCard::Tap::Start) << "the second tap starts it";

    // The second entry, at index 1. The balance is 0 by now, so a start here shows that a free
    // cosplay needs no diamonds.
    One(0, 0);
    EXPECT_EQ(CosplayCard::OnTap(data, 1, gem), CosplayCard::Tap::Start) << "a free cosplay starts at once";
}

TEST_F(CosplayCardTest, ThreeAdvertisementsCountUpAndUnlockOnceOnTheThird) {
    One(3, 0);
    float gem = 1000;
    const char* shown[] = {"1/3", "2/3", "3/3"};
    EXPECT_EQ(CosplayCard::ViewOf(*data.GetCosplayByIndex(0)).ads, "0/3");
    for (int i = 0; i < 3; ++i) {
        // The tap itself only asks for an advertisement; the count moves in OnAdWatched, which
        // returns true for the one that completes the unlock, here the third.
        ASSERT_EQ(CosplayCard::OnTap(data, 0, gem), CosplayCard::Tap::WatchAd) << i;
        EXPECT_EQ(CosplayCard::OnAdWatched(data, 0), i == 2) << i;
        EXPECT_EQ(CosplayCard::ViewOf(*data.GetCosplayByIndex(0)).ads, shown[i]);
        EXPECT_EQ(data.GetCosplayByIndex(0)->numWatchedAds, i + 1);
    }
    EXPECT_TRUE(data.GetCosplayByIndex(0)->isUnlock);
    // An entry priced in advertisements alone never touches the balance.
    EXPECT_FLOAT_EQ(gem, 1000);
    // The count stays at 3 and the unlock event is not sent again.
    EXPECT_FALSE(CosplayCard::OnAdWatched(data, 0)) << "a late answer after the unlock counts nothing";
    EXPECT_EQ(data.GetCosplayByIndex(0)->numWatchedAds, 3);
    EXPECT_EQ(Sent("ev_ads_unlock_cosplay"), 1);
}

}  // namespace
