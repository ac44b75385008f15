/*
 * Runs the hub screen: fills it from the player's data on entry and turns its buttons into mode
 * changes, popups and ad requests. Bind resolves the prefab nodes and wires the buttons, Start
 * subscribes to diamond changes, and Update settles once whether the cosplay entry shows. ShowHome
 * is the way in on each return; it redraws picture, diamonds, doll, rank and badges, and may open
 * the daily reward. Battle and dress-up leave through RunTransition, while gallery and cosplay
 * show their screens directly. Managers are fetched at the moment of use and checked for null, so
 * a missing one drops its own step.
 */
#include "game/shell/Home.h"

#include <cmath>

#include "engine/resources/Prefab.h"
#include "game/cosplay/CosplaySceneController.h"
#include "game/data/DataCenter.h"
#include "game/data/EventManager.h"
#include "game/data/GameClock.h"
#include "game/data/UserData.h"
#include "game/doll/DollController.h"
#include "game/gallery/GallerySceneController.h"
#include "game/shell/GameManager.h"
#include "game/shell/MainView.h"
#include "game/shell/SFXManager.h"
#include "game/shell/Transition.h"
#include "game/shell/TutorialController.h"
#include "game/shell/UIManager.h"
#include "sdk/AdMobBanner.h"
#include "sdk/MediationManager.h"
#include "sdk/NB_Data.h"
#include "sdk/SDKManager.h"

namespace {

void PlayButtonSound() {
    if (SFXManager* sfx = SFXManager::Instance())
        sfx->PlaySound(Configs::SOUND_INDEX::BUTTON);
}

void Track(const char* name) {
    NimbrelSDK::SDKManager::AddTrackingEvent(name);
}

// GameManager passes this flag to the app-open ad layer as isReadyResume, so entering battle,
// dress-up or the profile opens that gate. The setter runs only when the flag is still false.
void MarkReadyResume() {
    UserData* user = UserData::Instance();
    if (user && !user->IsReadyResume())
        user->SetIsReadyResume(true);
}

}  // namespace

void Home::Bind(engine::PrefabBinder& binder) {
    binder.Bind(this, "Avatar", _currentProfileAvatar);
    binder.Bind(this, "Doll", _doll);
    binder.Bind(this, "TxtDiamond", _txtGem);
    binder.Bind(this, "TxtRank", txtCurIndexLeaderboard);
    binder.Bind(this, "BtnTask/Noti", _taskNoti);
    binder.Bind(this, "BtnDailyReward/Noti", _dailyNoti);
    binder.Bind(this, "HandTutTouch", _handTutTouch);
    binder.Bind(this, "HandTutTouch2", _handTutTouch2);
    binder.Bind(this, "BtnDailyReward", _buttonReward);
    binder.Bind(this, "BtnCosplay", _btnCosplay);
    struct Handler {
        const char* path;
        void (Home::*fn)();
    };
    // Each row pairs a button's path with its handler; a new button needs a row here and the loop
    // does the wiring.
    const Handler handlers[] = {
        {"BtnLeaderboard", &Home::OnClickLeaderboard},
        {"BtnSetting", &Home::OnClickBtnSetting},
        {"BtnBattle", &Home::OnClickBattle},
        {"BtnDressUp", &Home::OnClickDressUp},
        {"BtnProfile", &Home::OnClickBtnProfile},
        {"BtnDailyReward", &Home::OnClickDailyReward},
        {"BtnFreeDiamond", &Home::OnClickBtnFreeDiamond},
        {"BtnGiftDiamond", &Home::OnClickBtnGiftDiamond},
        {"BtnTask", &Home::OnClickTask},
        {"BtnGallery", &Home::OnClickGallery},
        {"BtnCosplay", &Home::OnClickCosplay},
    };
    for (const Handler& h : handlers) {
        engine::Button* button = nullptr;
        if (binder.Bind(this, h.path, button)) {
            // The member pointer is copied because the table is local to Bind: a reference to the
            // row would dangle by the time the button is clicked.
            auto fn = h.fn;
            button->AddListener([this, fn] { (this->*fn)(); });
        }
    }
    // A neutral look until ShowHome dresses the doll from the gallery.
    if (_doll) {
        _doll->ResetSkin();
        _doll->SetIdleAnim();
    }
    // Until loading has finished, the cosplay entry waits for the remote switch.
    if (_btnCosplay)
        _btnCosplay->SetActive(false);
}

void Home::Start() {
    if (EventManager* events = EventManager::Instance()) {
        // The event list can outlive this screen, so the listener holds a weak token and does
        // nothing once it has expired.
        std::weak_ptr<void> alive = LifeToken();
        events->_updateGem.push_back([this, alive] {
            if (!alive.expired())
                UpdateGem();
        });
    }
}

void Home::Update(float /*deltaTime*/) {
    // The remote switch is read once a run, at the first frame after loading is declared complete.
    if (_middleBarChosen || !NimbrelSDK::MediationManager::IsLoadingComplete())
        return;
    // Set on the first frame that passes the check, so a later change of the switch does not make
    // the button appear or vanish while the player is using the screen.
    _middleBarChosen = true;
    if (_btnCosplay)
        _btnCosplay->SetActive(NimbrelSDK::NB_Data::GetBoolData("show_cosplay_home"));
}

// Takes its whole state as arguments, clock included, so the rule can be tested without any
// manager. An earlier opening or a claimed reward rules the popup out before the origin is looked
// at.
bool Home::ShouldOpenDailyPopup(FromToHome fromToHome, bool alreadyShown, bool claimedToday, bool isShowTut,
                                const std::string& timeShowRate, std::time_t nowUtc) {
    if (alreadyShown || claimedToday)
        return false;
    // Coming from loading, the tutorial flag alone decides; the rating stamp is not read.
    if (fromToHome == FromToHome::Loading)
        return !isShowTut;
    if (timeShowRate.empty())
        return false;
    // A stamp that does not parse counts as no stamp and keeps the popup closed. With now at 1000,
    // a stamp of 1600 leaves 600 seconds and opens it; a stamp of exactly 1000 leaves 0 and does
    // not.
    std::optional<std::time_t> next = GameClock::ParseTimeStamp(timeShowRate);
    return next && std::difftime(*next, nowUtc) > 0;
}

// Redraws the screen from the current profile. The daily-popup check comes after the tutorial's
// Init, and the hands are switched off after both, so they are hidden at that point whatever Init
// did with them.
void Home::ShowHome(FromToHome fromToHome) {
    _lastFrom = fromToHome;
    SetAvatar();
    // The flag holds back only this entry refresh; a gem event still reaches UpdateGem through the
    // listener added in Start.
    if (!_isCancelUpdateGem)
        UpdateGem();
    SetDoll();
    UserData* user = UserData::Instance();
    if (txtCurIndexLeaderboard && user)
        txtCurIndexLeaderboard->SetText("#" + std::to_string(user->IndexCurLeaderboard()));
    if (TutorialController* tutorial = TutorialController::Instance())
        tutorial->Init();
    if (user && ShouldOpenDailyPopup(fromToHome, _isShowPopupDaily, user->IsClaimedDailyRewardNormal(),
                                     user->IsShowTut(), user->TimeShowRate(), GameClock::NowUtc())) {
        if (UIManager* ui = UIManager::Instance())
            ui->ShowPopupDailyReward();
        // Spends the run's one automatic opening. OnClickDailyReward neither reads nor sets this
        // flag, so the button keeps working.
        _isShowPopupDaily = true;
    }
    if (_handTutTouch)
        _handTutTouch->SetActive(false);
    if (_handTutTouch2)
        _handTutTouch2->SetActive(false);
    ShowHideNotiTask();
    ShowHideNotiDaily();
}

void Home::SetAvatar() {
    UserData* user = UserData::Instance();
    DataCenter* data = DataCenter::Instance();
    if (!user || !data || !_currentProfileAvatar)
        return;
    const int index = user->CurrentAvatarIndex();
    // An index outside the avatar list leaves the current picture in place instead of reading past
    // the end.
    if (index >= 0 && static_cast<size_t>(index) < data->_listAvatar.size())
        _currentProfileAvatar->SetSprite(data->_listAvatar[static_cast<size_t>(index)]);
}

void Home::SetDoll() {
    if (!_doll)
        return;
    // The newest saved avatar, or the default outfit while the gallery is empty.
    UserData* user = UserData::Instance();
    // The newest avatar is the last entry: with 3 saved, index 2 is shown. With 0 saved, the count
    // test keeps index -1 from being asked for.
    const int count = user ? user->galleryData.GetDataCount() : 0;
    if (count > 0)
        _doll->SetDollData(
            UserData::ConvertStringToListSkinData(user->galleryData.GetDollByIndex(count - 1)->DollData));
    else
        _doll->ResetSkin();
    _doll->SetIdleAnim();
    _doll->Rect().localScale = {DOLL_SCALE, DOLL_SCALE};
}

void Home::UpdateGem() {
    UserData* user = UserData::Instance();
    // Rounds to the nearest whole number, halves upwards: 12.4 shows 12 and 12.5 shows 13. The
    // integer cast keeps decimals out of the text.
    if (_txtGem && user)
        _txtGem->SetText(std::to_string(static_cast<long long>(std::floor(user->Gem() + 0.5f))));
}

void Home::ShowHideNotiTask() {
    if (!_taskNoti)
        return;
    UserData* user = UserData::Instance();
    _taskNoti->SetActive(user && user->UnClaimTaskLeft() > 0);
}

void Home::ShowHideNotiDaily() {
    UserData* user = UserData::Instance();
    if (_dailyNoti)
        _dailyNoti->SetActive(user && !user->IsClaimedDailyRewardNormal());
}

// Hides both pointing hands and records the first touch, which GameManager reports to the ad layer
// through its firstInteract hook.
void Home::OffHand() {
    if (_handTutTouch)
        _handTutTouch->SetActive(false);
    if (_handTutTouch2)
        _handTutTouch2->SetActive(false);
    if (GameManager* manager = GameManager::Instance())
        manager->SetFirstTouched();
}

// Takes a plain function pointer, so a caller can pass only a lambda without captures; that is why
// the callers look MainView up again inside it. PrefetchPlay is called before the cover starts.
// Without a transition the new screen is shown at once, before this returns.
void Home::RunTransition(void (*show)()) {
    GameManager* manager = GameManager::Instance();
    Transition* transition = manager ? manager->TransitionEffect() : nullptr;
    if (MainView* view = MainView::Instance())
        view->PrefetchPlay();
    if (transition)
        transition->MoveIn(show, Transition::DEFAULT_LOADING_TIME);
    else
        show();
}

void Home::OnClickLeaderboard() {
    PlayButtonSound();
    OffHand();
    Track("ev_open_popup_leaderboard");
    if (UIManager* ui = UIManager::Instance())
        ui->ShowPopupLeaderboard(Configs::NUM_SHOW_LEADERBOARD);
}

void Home::OnClickBtnSetting() {
    PlayButtonSound();
    OffHand();
    Track("ev_open_popup_settings");
    if (UIManager* ui = UIManager::Instance())
        ui->ShowPopupSetting();
}

void Home::OnClickBattle() {
    PlayButtonSound();
    MarkReadyResume();
    OffHand();
    Track("ev_open_battle_mode");
    RunTransition([] {
        if (MainView* view = MainView::Instance())
            view->ShowBattle();
    });
    // Runs as soon as the transition has been requested, without waiting for the cover. With no
    // transition, battle is already showing by now.
    if (TutorialController* tutorial = TutorialController::Instance())
        tutorial->EndTut();
}

void Home::OnClickDressUp() {
    PlayButtonSound();
    MarkReadyResume();
    OffHand();
    Track("ev_open_avatar_mode");
    // Filters left from an earlier visit are cleared before the transition, so dress-up starts
    // with no colour filter and full opacity.
    if (UserData* user = UserData::Instance()) {
        user->currentColorFilter = FilterColor::None;
        user->currentAlphaFilter = 1.0f;
    }
    RunTransition([] {
        if (MainView* view = MainView::Instance())
            view->ShowDressUp();
    });
}

void Home::OnClickBtnProfile() {
    PlayButtonSound();
    MarkReadyResume();
    OffHand();
    Track("ev_open_popup_profile");
    if (UIManager* ui = UIManager::Instance())
        ui->ShowPopupProfile();
}

void Home::OnClickDailyReward() {
    PlayButtonSound();
    OffHand();
    if (UIManager* ui = UIManager::Instance())
        ui->ShowPopupDailyReward();
    Track("ev_open_popup_daily");
}

void Home::OnClickBtnFreeDiamond() {
    PlayButtonSound();
    OffHand();
    if (UIManager* ui = UIManager::Instance())
        ui->ShowPopupFreeDiamond();
}

void Home::OnClickBtnGiftDiamond() {
    PlayButtonSound();
    OffHand();
    NimbrelSDK::MediationManager* ads = NimbrelSDK::MediationManager::Instance();
    if (!ads)
        return;
    // The popup for FREE_DIAMOND_NUM opens only when the ad reports success; a failed one changes
    // nothing here. The callback captures nothing, so it does not depend on this screen still
    // existing.
    ads->ShowRewarded([](bool success) {
        if (success)
            if (UIManager* ui = UIManager::Instance())
                ui->ShowPopupFreeDiamondReceived(Configs::FREE_DIAMOND_NUM);
    });
}

void Home::OnClickTask() {
    PlayButtonSound();
    OffHand();
    Track("ev_open_popup_task");
    if (UIManager* ui = UIManager::Instance())
        ui->ShowTaskPopup();
}

// Exists is asked before Instance, so without a gallery screen this does nothing. The screen is
// made active first and then filled by Init.
void Home::HandleOpenGallery() {
    if (GallerySceneController* gallery =
            GallerySceneController::Exists() ? GallerySceneController::Instance() : nullptr) {
        gallery->Show(true);
        gallery->Init();
    }
}

void Home::HandleRemoveItemGallery(int indexItem) {
    if (GallerySceneController::Exists())
        if (GallerySceneController* gallery = GallerySceneController::Instance())
            gallery->HandleRemoveItemGallery(indexItem);
}

void Home::HandleOpenCosplayScene() {
    if (CosplaySceneController* cosplay =
            CosplaySceneController::Exists() ? CosplaySceneController::Instance() : nullptr) {
        cosplay->Show(true);
        cosplay->Init();
    }
}

// Unlike most handlers this one does not call OffHand: it records the first touch itself and
// leaves the hands as they are. The touch is recorded before the banner is requested, so the
// firstInteract hook can already answer true for that request.
void Home::OnClickGallery() {
    PlayButtonSound();
    HandleOpenGallery();
    Track("ev_open_popup_gallery");
    if (GameManager* manager = GameManager::Instance())
        manager->SetFirstTouched();
    if (auto* banner = NimbrelSDK::AdMobBanner::Instance())
        banner->LoadAd(NimbrelSDK::BANNER_TYPE::COLLAPSIBLE, false);
}

// Records the touch without hiding the hands, as the gallery button does, but requests no banner.
void Home::OnClickCosplay() {
    PlayButtonSound();
    HandleOpenCosplayScene();
    Track("ev_open_cosplay_mode");
    if (GameManager* manager = GameManager::Instance())
        manager->SetFirstTouched();
}
