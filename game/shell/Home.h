// The hub the player returns to after every mode: the player's latest avatar
// doll, the profile picture, diamonds and leaderboard rank, one button per
// mode and per meta-game popup, the badges of unclaimed tasks and the daily
// reward, and the first-start tutorial. The daily reward opens by itself at
// most once a run (see ShouldOpenDailyPopup).
//
// Prefab: Avatar (Image), Doll (DollController), TxtDiamond, TxtRank,
// BtnBattle, BtnDressUp, BtnCosplay, BtnGallery, BtnLeaderboard, BtnSetting,
// BtnProfile, BtnDailyReward (child Noti), BtnFreeDiamond, BtnGiftDiamond,
// BtnTask (child Noti), HandTutTouch, HandTutTouch2, Tutorial
// (TutorialController over BlackPanel and HandTut).
#pragma once

#include <ctime>
#include <string>

#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "game/data/Singleton.h"
#include "game/shell/FromToHome.h"

class DollController;

class Home : public Singleton<Home> {
public:
    static constexpr float DOLL_SCALE = 0.8f;

    const char* TypeName() const override { return "Home"; }

    void Show(bool isShow) { SetActive(isShow); }
    void ShowHome(FromToHome fromToHome);
    FromToHome LastFrom() const { return _lastFrom; }
    void SetAvatar();
    void SetDoll();
    void UpdateGem();
    void ShowHideNotiTask();
    void ShowHideNotiDaily();
    void OffHand();
    // Shows the gallery screen and lists the saved avatars.
    void HandleOpenGallery();
    // Entry indexItem left the gallery: the gallery screen drops its card.
    void HandleRemoveItemGallery(int indexItem);
    void HandleOpenCosplayScene();

    // Whether entering home opens the daily reward by itself: once a run, while today's reward is
    // unclaimed; from loading unless the tutorial runs; from a mode only while the rating prompt is
    // not due (its next moment stored and still ahead of now).
    static bool ShouldOpenDailyPopup(FromToHome fromToHome, bool alreadyShown, bool claimedToday,
                                     bool isShowTut, const std::string& timeShowRate, std::time_t nowUtc);

    DollController* GetDoll() const { return _doll; }
    engine::Text* TxtGem() const { return _txtGem; }
    engine::Node* TaskNoti() const { return _taskNoti; }
    engine::Node* HandTutTouch() const { return _handTutTouch; }
    engine::Node* HandTutTouch2() const { return _handTutTouch2; }
    engine::Node* ButtonReward() const { return _buttonReward; }
    bool IsShowPopupDaily() const { return _isShowPopupDaily; }

    // When set, entering home leaves the diamond text as it is.
    bool _isCancelUpdateGem = false;

    void Bind(engine::PrefabBinder& binder) override;
    void Start() override;
    void Update(float deltaTime) override;

private:
    void OnClickLeaderboard();
    void OnClickBtnSetting();
    void OnClickBattle();
    void OnClickDressUp();
    void OnClickBtnProfile();
    void OnClickDailyReward();
    void OnClickBtnFreeDiamond();
    void OnClickBtnGiftDiamond();
    void OnClickTask();
    void OnClickGallery();
    void OnClickCosplay();
    void RunTransition(void (*show)());

    engine::Image* _currentProfileAvatar = nullptr;
    DollController* _doll = nullptr;
    engine::Text* _txtGem = nullptr;
    engine::Text* txtCurIndexLeaderboard = nullptr;
    engine::Node* _taskNoti = nullptr;
    engine::Node* _dailyNoti = nullptr;
    engine::Node* _handTutTouch = nullptr;
    engine::Node* _handTutTouch2 = nullptr;
    engine::Node* _buttonReward = nullptr;
    engine::Node* _btnCosplay = nullptr;
    FromToHome _lastFrom = FromToHome::Loading;
    bool _isShowPopupDaily = false;
    bool _middleBarChosen = false;
};
