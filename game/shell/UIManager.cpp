/*
 * Creates the game's dialogs and opens them on request. Bind builds them from their templates,
 * inactive under the "Popups" layer, and the show methods reuse those instances: ShowPopup
 * activates one and raises it, then the popup's own set-up call fills it for this showing. The
 * node tree owns the popups; the pointers kept here do not, and one is null when its template
 * failed, which is why they are tested before use. Toasts work differently: each is a fresh clone
 * of a hidden template, limited to one per interval.
 */
#include "game/shell/UIManager.h"

#include "engine/core/Log.h"
#include "engine/resources/Prefab.h"
#include "engine/tween/Tweens.h"
#include "game/battle/BattleSceneController.h"
#include "game/battle/VersusSceneController.h"
#include "game/battle/WinLoseController.h"
#include "game/data/GameClock.h"
#include "game/data/UserData.h"
#include "game/gallery/PopupGalleryInfoController.h"
#include "game/gallery/PopupLookCode.h"
#include "game/progression/PopupAskQuit.h"
#include "game/progression/PopupAvatarController.h"
#include "game/progression/PopupClaimGift.h"
#include "game/progression/PopupDailyReward.h"
#include "game/progression/PopupFreeDiamondController.h"
#include "game/progression/PopupFreeDiamondReceived.h"
#include "game/progression/PopupGiftController.h"
#include "game/progression/PopupLeaderboard.h"
#include "game/progression/PopupNewItem.h"
#include "game/progression/PopupProfileController.h"
#include "game/progression/PopupRatingController.h"
#include "game/progression/PopupSettingController.h"
#include "game/progression/PopupTaskController.h"
#include "game/shell/Popup.h"
#include "game/shell/Toast.h"
#include "sdk/AdMobBanner.h"
#include "sdk/NB_Config.h"
#include "sdk/NB_Data.h"

namespace {
constexpr const char* kTag = "UIManager";
}

// Instantiates a template, checks the type of its root and hands the node to the popup layer, so
// _popupParent must be set. Failures are logged and, given a binder, also reported as binding
// errors; a popup created later in play passes null for it.
template <typename T>
T* UIManager::Create(const char* templateName, engine::PrefabBinder* binder) {
    std::string error;
    std::unique_ptr<engine::Node> node =
        engine::Prefab::Instantiate(std::string(ROOT_FOLDER) + templateName, &error);
    auto* popup = dynamic_cast<T*>(node.get());
    if (!popup) {
        // Two failures meet here: no node at all, explained by the loader's error, or a node whose
        // root has the wrong type, for which that error says nothing.
        const std::string why = node ? std::string("its root is not a ") + typeid(T).name() : error;
        if (binder)
            binder->Error(std::string("popup ") + templateName + " cannot be created: " + why);
        LOG_ERROR(kTag, "popup %s cannot be created: %s", templateName, why.c_str());
        return nullptr;
    }
    // Ownership is released just after the cast has succeeded; on the failure path above, the
    // unique_ptr still frees the node. From here until AddChild wraps it again, the raw pointer
    // alone holds the popup.
    node.release();
    popup->SetName(templateName);
    // Made inactive before it joins the tree, so joining does not open it.
    popup->SetActive(false);
    _popupParent->AddChild(std::unique_ptr<engine::Node>(popup));
    popup->InitPopup(_popupParent);
    _all.push_back(popup);
    return popup;
}

void UIManager::Bind(engine::PrefabBinder& binder) {
    binder.Bind(this, "Toast", _toast);
    // This node serves as the pattern that ShowToast clones, so it stays hidden itself.
    if (_toast)
        _toast->SetActive(false);
    // The layer is looked up from the parent, not under this node. Without it no popup is created,
    // while toasts still work.
    if (!Parent() || !binder.Bind(Parent(), "Popups", _popupParent))
        return;
    _askQuit = Create<PopupAskQuit>("PopupAskQuit", &binder);
    _leaderboard = Create<PopupLeaderboard>("PopupLeaderboard", &binder);
    if (_leaderboard)
        _leaderboard->InitListLeaderboard(PopupLeaderboard::DEFAULT_ROWS);
    _profile = Create<PopupProfileController>("PopupProfile", &binder);
    _avatar = Create<PopupAvatarController>("PopupAvatar", &binder);
    _newItem = Create<PopupNewItem>("PopupNewItem", &binder);
    _setting = Create<PopupSettingController>("PopupSetting", &binder);
    _freeDiamond = Create<PopupFreeDiamondController>("PopupFreeDiamond", &binder);
    _gift = Create<PopupGiftController>("PopupGift", &binder);
    _giftReceived = Create<PopupGiftReceivedController>("PopupGiftReceived", &binder);
    _rating = Create<PopupRatingController>("PopupRating", &binder);
    _dailyReward = Create<PopupDailyReward>("PopupDailyReward", &binder);
    _task = Create<PopupTaskController>("PopupTask", &binder);
    if (_task)
        _task->Init();
    _claimGift = Create<PopupClaimGift>("PopupClaimGift", &binder);
    _galleryInfo = Create<PopupGalleryInfoController>("PopupGalleryInfo", &binder);
    _lookCode = Create<PopupLookCode>("PopupLookCode", &binder);
}

// Activating the popup starts its opening animation, and moving it behind its siblings in order
// draws it above popups already open. Null is accepted so that callers can pass a popup whose
// creation failed. Showing one also requests a collapsible banner when a banner instance exists.
void UIManager::ShowPopup(Popup* popup) {
    if (!popup)
        return;
    popup->SetActive(true);
    popup->SetAsLastSibling();
    if (auto* banner = NimbrelSDK::AdMobBanner::Instance())
        banner->LoadAd(NimbrelSDK::BANNER_TYPE::COLLAPSIBLE, false);
}

void UIManager::ShowPopupAskQuit() {
    ShowPopup(_askQuit);
}

// The versus screen is no popup but a scene singleton looked up at call time. It is required; the
// battle and result controllers are optional and go in as null when absent.
void UIManager::ShowVersus(const std::vector<std::string>& playerDollData) {
    if (!VersusSceneController::Exists())
        return;
    VersusSceneController* versus = VersusSceneController::Instance();
    BattleSceneController* battle =
        BattleSceneController::Exists() ? BattleSceneController::Instance() : nullptr;
    WinLoseController* result = WinLoseController::Exists() ? WinLoseController::Instance() : nullptr;
    versus->Show(true);
    versus->Init(playerDollData, battle, result);
}

void UIManager::ShowPopupLeaderboard(int numShow) {
    ShowPopup(_leaderboard);
    // The rows are filled after activation, and the show methods below keep that order; swapping
    // it would make the set-up call work on a popup that is still inactive.
    if (_leaderboard)
        _leaderboard->InitListLeaderboard(numShow);
}

void UIManager::ShowPopupProfile() {
    ShowPopup(_profile);
    if (_profile)
        _profile->Init();
}

void UIManager::ShowPopupAvatar() {
    ShowPopup(_avatar);
    if (_avatar)
        _avatar->Init();
}

void UIManager::ShowPopupNewItem(engine::SpritePtr sprItem) {
    ShowPopup(_newItem);
    if (_newItem)
        _newItem->InitItem(std::move(sprItem));
}

void UIManager::ShowPopupSetting() {
    ShowPopup(_setting);
    if (_setting)
        _setting->Init();
}

void UIManager::ShowPopupFreeDiamond() {
    ShowPopup(_freeDiamond);
    if (_freeDiamond)
        _freeDiamond->Init();
}

void UIManager::ShowPopupGift(const std::vector<ItemData>& listItemData, int bonusDiamond) {
    ShowPopup(_gift);
    if (_gift)
        _gift->Init(listItemData, bonusDiamond);
}

void UIManager::ShowPopupGiftReceived(const std::vector<ItemData>& listItemData, int bonusDiamond) {
    ShowPopup(_giftReceived);
    if (_giftReceived)
        _giftReceived->Init(listItemData, bonusDiamond);
}

// Offers the rating prompt when the player has not rated, the configuration flag is on and the
// stored waiting time has run out.
void UIManager::ShowPopupRating() {
    UserData* user = UserData::Instance();
    if (!user || user->IsRated() ||
        !NimbrelSDK::NB_Data::GetBoolData(NimbrelSDK::NB_Config::FIREBASE_RATING_POPUP))
        return;
    const std::time_t now = GameClock::NowUtc();
    const std::string stored = user->TimeShowRate();
    // The stamp holds the earliest moment for the next prompt, not the time of the last one. If it
    // stands for second 1000, a call at 999 returns and one at 1000 goes on. An empty stamp sets
    // no wait, so the prompt is offered at once.
    if (!stored.empty()) {
        // A stamp that does not read as a time is treated as passed (and rewritten below).
        const auto next = GameClock::ParseTimeStamp(stored);
        if (!next)
            LOG_WARN(kTag, "rating time stamp '%s' is not a time; offering the prompt", stored.c_str());
        else if (*next > now)
            return;
    }
    // Stored before the popup opens, so a player who closes it without rating is still left alone
    // for the full interval.
    user->SetTimeShowRate(GameClock::FormatTimeStamp(now + RATING_INTERVAL_SECONDS));
    ShowPopup(_rating);
    if (_rating)
        _rating->Init();
}

void UIManager::ShowPopupDailyReward() {
    ShowPopup(_dailyReward);
    if (_dailyReward)
        _dailyReward->SetInfoDailyReward();
}

void UIManager::ShowTaskPopup() {
    ShowPopup(_task);
    if (_task)
        _task->Init();
}

void UIManager::ShowPopupClaimGift() {
    ShowPopup(_claimGift);
    if (_claimGift)
        _claimGift->Init();
}

void UIManager::ShowPopupGalleryInfo(int indexDoll, DollGalleryData* dollGalleryData,
                                     ItemGalleryController* itemGalleryController) {
    ShowPopup(_galleryInfo);
    if (_galleryInfo)
        _galleryInfo->Init(indexDoll, dollGalleryData, itemGalleryController);
}

void UIManager::ShowPopupLookCode() {
    ShowPopup(_lookCode);
    if (_lookCode)
        _lookCode->Init();
}

void UIManager::ShowPopupFreeDiamondReceived(int diamondNum) {
    // Built on first use and kept for later calls. A failed creation leaves the pointer null, so
    // the next call tries again.
    if (!_freeDiamondReceived && _popupParent)
        _freeDiamondReceived = Create<PopupFreeDiamondReceived>("PopupFreeDiamondReceived", nullptr);
    ShowPopup(_freeDiamondReceived);
    if (_freeDiamondReceived)
        _freeDiamondReceived->Init(diamondNum);
}

// True from activation until the popup is deactivated, so its opening and closing animations count
// as showing.
bool UIManager::IsShowPopupTask() const {
    return _task && _task->ActiveSelf();
}

// A message that arrives within the interval after the last toast is dropped, not queued.
void UIManager::ShowToast(const std::string& message) {
    if (!_allowToast || !_toast)
        return;
    std::unique_ptr<engine::Node> copy = _toast->Clone();
    auto* toast = dynamic_cast<Toast*>(copy.get());
    if (!toast)
        return;
    // Released after the type check, so the early return above still frees the clone.
    copy.release();
    // The clone comes from a hidden template and has to be activated itself.
    toast->SetActive(true);
    toast->Rect().anchoredPosition = {0, 0};
    AddChild(std::unique_ptr<engine::Node>(toast));
    toast->ShowToast(message, TOAST_HEIGHT, TOAST_TIME);
    // Closes the gate until the delayed call below reopens it. The interval counts from this
    // toast's start and does not depend on how long the toast stays visible.
    _allowToast = false;
    _toastWindow.Kill();
    _toastWindow = engine::DelayedCall(
        TOAST_INTERVAL_SECONDS, [this] { _allowToast = true; }, true);
    _toastWindow.SetTarget(this);
}
