// Boots the run: the first tracking events, the profile's start-up checks and
// the first loading cover; then offers the transition cover, the
// advertisement-before-continuing gate and a few screen facts.
//
// Boot, when the main scene comes up (the manager's first activation):
//   new user -> not new, "first_open", version recorded; "session_start";
//   daily-reward check; loading cover starts; new-day check.
// First frame: the consent step (UMPManager), which starts the tracking and
// remote configuration layer, ad mediation and app-open ads as its outcome
// allows, then UserData::Init.
#pragma once

#include <functional>

#include "game/data/Singleton.h"

class LoadingAdsInter;
class LoadingUI;
class Transition;
namespace NimbrelSDK {
class HouseAdsLayer;
}

class GameManager : public Singleton<GameManager> {
public:
    // Text keys of the toasts the manager shows.
    static constexpr const char* CANNOT_SAVE_TOAST = "toast_cannot_save";
    static constexpr const char* NO_ADS_TOAST = "toast_no_ads";
    static constexpr int TARGET_FRAME_RATE = 60;
    // Screens at most this tall for their width are tablets.
    static constexpr float TABLET_MAX_RATIO = 1.7f;

    const char* TypeName() const override { return "GameManager"; }

    // Runs `callback` after an interstitial when one is eligible, else at once (before returning).
    void ShowLoadingAdsInter(bool isResume, std::function<void()> callback);

    Transition* TransitionEffect() const { return _transition; }
    LoadingUI* GetLoadingUI() const { return _loadingUI; }

    float GetCanvasHeight() const;
    float GetCanvasWidth() const;
    bool IsDeviceTablet() const;
    static bool IsTabletScreen(float width, float height);

    void SetFirstTouched() { firstInteract = true; }
    bool IsDoneLoading() const { return _isDoneLoading; }
    void SetIsDoneLoading(bool done) { _isDoneLoading = done; }
    // Subscribes to the cover's "finished" notice: loading done, and the first
    // touch counted when the tutorial is already behind the player.
    void WatchLoading(LoadingUI& loading);

    // Taps on the home doll (counted by the tab paging).
    int touchCount = 0;
    // The player has interacted (or the tutorial was already done when loading ended).
    bool firstInteract = false;

    // The start-of-run steps; runs once, on the first activation.
    void Boot();

    void Bind(engine::PrefabBinder& binder) override;
    void OnEnable() override;
    void Start() override;

    // The ad-waiting cover shown before an interstitial.
    LoadingAdsInter* loadingAdsInter = nullptr;

private:
    // What the ad layer needs of the game: toasts, the watched-ad task, the player's first touch, loading.
    void ConnectAds();
    // The house collapsible banner never opens expanded over a popup.
    static void KeepBannerOffPopups(NimbrelSDK::HouseAdsLayer& houseAds, engine::Node& popups);
    Transition* _transition = nullptr;
    LoadingUI* _loadingUI = nullptr;
    bool _booted = false;
    bool _isDoneLoading = false;
};
