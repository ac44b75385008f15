/*
 * Ticks the loading cover by hand at sixty frames a second and checks when it finishes and what it
 * leaves behind. Timed events pause the cover or move its end, either directly or through the hook
 * held by FirebaseManager. A cover is started with LoadingScreen before the first tick, and a
 * GameManager that should hear of its end is attached before that. While it runs it is reachable
 * through LoadingUI::Instance, which is null again once it finishes. The flags in MediationManager
 * outlive a cover, so they carry over from one to the next unless reset.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "../GameTestSupport.h"
#include "engine/platform/FakePlatform.h"
#include "engine/testing/ScopedRunContext.h"
#include "game/data/UserData.h"
#include "game/shell/GameManager.h"
#include "game/shell/LoadingUI.h"
#include "sdk/FirebaseManager.h"
#include "sdk/MediationManager.h"

namespace {

constexpr float kDt = 1.0f / 60.0f;

// One event of the early-end table, at a moment of the cover's clock.
struct Event {
    // Compared with the runner's own time, which keeps counting while the cover is paused. Events
    // must be listed in rising order, because the runner looks only at the next one.
    float at;
    std::function<void(LoadingUI&)> fire;
};

struct LoadingCase {
    const char* what;
    bool network;
    std::vector<Event> events;
    float expectedEnd;  // seconds of frames (paused ones included) until the cover finishes
};

class LoadingUITest : public gametest::GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        // Puts network reachability under the test's control.
        _run.Use(&_platform);
    }

    // Runs the cover frame by frame (events fire before the frame that passes their time);
    // returns the frame time at which it finished, or -1.
    float RunUntilFinished(LoadingUI& loading, std::vector<Event> events, float limit = 40.0f) {
        // Counts from zero on each call, so a second run on the same cover returns only the
        // additional time.
        float t = 0;
        size_t next = 0;
        while (t < limit) {
            // The small slack absorbs rounding from adding 1/60 over and over, which could
            // otherwise fire an event a frame late.
            while (next < events.size() && events[next].at <= t + 1e-4f) {
                // With no live cover the event is skipped but still consumed, so the loop moves
                // on.
                if (LoadingUI::Instance())
                    events[next].fire(loading);
                ++next;
            }
            loading.Tick(kDt);
            t += kDt;
            if (loading.IsLoadingComplete)
                return t;
        }
        return -1;
    }

    // Declared before _run, which was given its address: members are destroyed in reverse order,
    // so the platform outlives the context.
    engine::FakePlatform _platform;
    engine::ScopedRunContext _run;
};

auto Decrease(float seconds, bool ignoreCheck = false) {
    return [seconds, ignoreCheck](LoadingUI& l) { l.DecreaseTimeLoading(seconds, ignoreCheck); };
}
auto Pause() {
    return [](LoadingUI& l) { l.SetIsStart(false); };
}

TEST_F(LoadingUITest, EarlyEndEventsMoveTheEndAsTheTableSays) {
    // A plain call sets the end to its own time plus its seconds, so 3 at 1 s ends at 4 s. A
    // consent pause stops the clock and its dismissal grants ten seconds from that moment: paused
    // at 2, resumed at 7, finished at 17. In the last row the dismissal at 3 would end at 13, yet
    // the plain call at 4 still counts and ends it at 5.
    const LoadingCase cases[] = {
        {"nothing happens: ten seconds", true, {}, 10.0f},
        {"no network at start: three seconds", false, {}, 3.0f},
        {"no network, then app-open closed changes nothing", false, {{2.0f, Decrease(1)}}, 3.0f},
        {"remote config says no open ad at 1 s", true, {{1.0f, Decrease(3)}}, 4.0f},
        {"app-open failed at 4 s", true, {{4.0f, Decrease(3)}}, 7.0f},
        {"app-open opened at 6 s ends on the next frame", true, {{6.0f, Decrease(0)}}, 6.0f + kDt},
        {"app-open closed at 5 s", true, {{5.0f, Decrease(1)}}, 6.0f},
        {"only the first plain call counts", true, {{1.0f, Decrease(3)}, {2.0f, Decrease(0)}}, 4.0f},
        {"consent form at 2 s, dismissed at 7 s", true, {{2.0f, Pause()}, {7.0f, Decrease(10, true)}}, 17.0f},
        {"consent dismissal after a 3 s shortening still runs 10 more",
         true,
         {{1.0f, Decrease(3)}, {2.0f, Pause()}, {6.0f, Decrease(10, true)}},
         16.0f},
        {"dismissal does not use up the first plain call",
         true,
         {{1.0f, Pause()}, {3.0f, Decrease(10, true)}, {4.0f, Decrease(1)}},
         5.0f},
    };
    for (const LoadingCase& c : cases) {
        SCOPED_TRACE(c.what);
        // The previous row's cover left this flag set.
        NimbrelSDK::MediationManager::SetIsLoadingComplete(false);
        _platform.networkReachable = c.network;
        auto loading = std::make_unique<LoadingUI>();
        loading->LoadingScreen();
        const float end = RunUntilFinished(*loading, c.events);
        ASSERT_GT(end, 0) << "did not finish";
        EXPECT_NEAR(end, c.expectedEnd, kDt * 1.5f);
        EXPECT_EQ(LoadingUI::Instance(), nullptr);
    }
}

TEST_F(LoadingUITest, FinishingSetsTheFlagsAndRemovesTheCover) {
    // With the tutorial out of the way, finishing is expected to set firstInteract as well; the
    // next test covers the other case.
    UserData::Instance()->SetIsShowTut(false);
    GameManager* manager = GameManager::Instance();
    auto loading = std::make_unique<LoadingUI>();
    manager->WatchLoading(*loading);
    EXPECT_EQ(LoadingUI::Instance(), loading.get());
    ASSERT_TRUE(NimbrelSDK::FirebaseManager::GetDecreaseTimeLoading());
    loading->LoadingScreen();
    EXPECT_TRUE(NimbrelSDK::MediationManager::IsNewUserAOA());
    RunUntilFinished(*loading, {});
    EXPECT_TRUE(loading->IsLoadingComplete);
    EXPECT_TRUE(NimbrelSDK::MediationManager::IsLoadingComplete());
    EXPECT_FALSE(NimbrelSDK::MediationManager::IsNewUserAOA());
    EXPECT_TRUE(manager->IsDoneLoading());
    EXPECT_TRUE(manager->firstInteract);
    EXPECT_EQ(LoadingUI::Instance(), nullptr);
    // The service layer's hook is gone with the cover, so late remote answers touch nothing.
    EXPECT_FALSE(NimbrelSDK::FirebaseManager::GetDecreaseTimeLoading());
}

TEST_F(LoadingUITest, TutorialStillToShowLeavesFirstInteractionUnset) {
    GameManager* manager = GameManager::Instance();
    auto loading = std::make_unique<LoadingUI>();
    manager->WatchLoading(*loading);
    loading->LoadingScreen();
    RunUntilFinished(*loading, {});
    EXPECT_TRUE(manager->IsDoneLoading());
    EXPECT_FALSE(manager->firstInteract);
}

TEST_F(LoadingUITest, ServiceLayerHookShortensTheLiveCover) {
    auto loading = std::make_unique<LoadingUI>();
    loading->LoadingScreen();
    // The hook at 2 s moves the end to 5 s. The limit of 4 stops this run a second early, so the
    // cover must still be unfinished and the next run needs about one second more.
    RunUntilFinished(
        *loading,
        {{2.0f, [](LoadingUI&) { NimbrelSDK::FirebaseManager::GetDecreaseTimeLoading()(3, false); }}}, 4.0f);
    EXPECT_FALSE(loading->IsLoadingComplete);
    const float end = RunUntilFinished(*loading, {});
    EXPECT_NEAR(end, 1.0f, kDt * 1.5f);  // 5 s in all
}

TEST_F(LoadingUITest, BarFillFollowsTheClockAndMayJumpBack) {
    auto loading = std::make_unique<LoadingUI>();
    loading->LoadingScreen();
    for (int i = 0; i < 300; ++i)
        loading->Tick(kDt);  // 5 s of 10
    EXPECT_NEAR(loading->LoadingTimeTracking() / loading->LoadingTime(), 0.5f, 1e-3);
    loading->SetIsStart(false);
    loading->DecreaseTimeLoading(10, true);
    loading->Tick(kDt);
    // Five seconds had passed and ten are granted, so the total becomes 15 and the fill drops from
    // 0.5 to about 0.33.
    EXPECT_NEAR(loading->LoadingTime(), 15.0f, 1e-3);
    EXPECT_LT(loading->LoadingTimeTracking() / loading->LoadingTime(), 0.5f);
}

}  // namespace
