// The analytics and remote-configuration service as the game sees it.
//
// Lifecycle: not ready (events queue by name) -> Init -> dependency check ->
// ready (events sent at once, play-time milestones running, fetch pipeline
// running) -> remote values copied into the preference store (IsDoneRemote).
// A failed dependency check leaves it not ready for the run.
//
// Fetch pipeline, every stage on the main thread: fetch -> FetchComplete
// (activate on success, log throttling or failure) -> fetch again -> activate
// -> copy every defined key into the preference store -> loading-screen
// decision -> IsDoneRemote. The definitions asset is loaded when the object is
// created, so the packaged defaults apply even on runs where Init never runs.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "sdk/NB_RemoteConfig.h"
#include "sdk/NB_Singleton.h"
#include "sdk/services/AnalyticsService.h"

namespace NimbrelSDK {

class FirebaseManager : public NB_Singleton<FirebaseManager> {
public:
    // Waits (minutes of game time) and labels of the play-time milestone events "session_" + label.
    struct Milestone {
        double minutes;
        const char* label;
    };
    static constexpr Milestone MILESTONES[] = {{2, "2m"},   {5, "5m"},   {10, "10m"},
                                               {15, "15m"}, {20, "20m"}, {30, "30m"}};
    static constexpr double SESSION_TIMEOUT_SECONDS = 30 * 60;
    static constexpr float LOADING_DECREASE_SECONDS = 3.0f;

    FirebaseManager();

    const char* TypeName() const override { return "FirebaseManager"; }

    // Starts the service (called by the consent flow).
    void Init();
    // First definition whose VariableName equals key exactly; null when none (or no asset).
    const RemoteConfigData* GetRemoteConfigData(const std::string& key) const;
    void FetchDataAsync();
    void LogEvent(const std::string& name);
    void LogEvent(const std::string& name, const std::vector<Parameter>& parameters);

    static bool IsReady() { return _isReady; }
    static bool IsDoneRemote() { return _isDoneRemote; }

    // Raised once the service is initialised (main thread), in subscription order.
    static inline std::vector<std::function<void()>> onFirebaseInitSuccess;
    // Set by the boot flow while a loading screen exists (LoadingUI.DecreaseTimeLoading), cleared when
    // it goes; the copy step calls it to end loading when no app-open ad will.
    using DecreaseTimeLoading = std::function<void(float timeAdd, bool ignoreCheck)>;
    static void SetDecreaseTimeLoading(DecreaseTimeLoading hook) { _decreaseTimeLoading = std::move(hook); }
    static const DecreaseTimeLoading& GetDecreaseTimeLoading() { return _decreaseTimeLoading; }
    // The game clock (scaled seconds) the milestones run on; null restores the App's clock.
    static void SetClock(std::function<double()> clock);

    // The analytics service, kept once its dependency check succeeded.
    AnalyticsService* app = nullptr;

    const std::vector<std::string>& PendingEvents() const { return _listTempEventFirebase; }
    const NB_RemoteConfig* RemoteConfigAsset() const {
        return _remoteConfigData ? &*_remoteConfigData : nullptr;
    }
    int MilestonesSent() const { return static_cast<int>(_nextMilestone); }

    void Update(float deltaTime) override;

    // Between test cases: class-level state back to a fresh start.
    static void ResetForTesting();

private:
    void LoadDefinitions();
    void OnDependencyCheck(DependencyStatus status);
    void InitializeFirebase();
    void StartMilestones();
    void CheckMilestones();
    void FetchComplete();
    void GetRemoteConfig();
    void CopyRemoteValues();
    void DecideLoadingScreen();
    static double Now();

    std::vector<std::string> _listTempEventFirebase;
    std::optional<NB_RemoteConfig> _remoteConfigData;
    bool _milestonesRunning = false;
    double _milestoneStart = 0.0;
    size_t _nextMilestone = 0;

    static inline bool _isReady = false;
    static inline bool _isDoneRemote = false;
    static inline std::function<double()> _clock;
    static inline DecreaseTimeLoading _decreaseTimeLoading;
};

}  // namespace NimbrelSDK
