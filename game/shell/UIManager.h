// Creates every popup once, from its template "Popups\<name>", opens them on
// request and shows the short floating toasts.
//
// Creation order (when the manager is built): PopupAskQuit, PopupLeaderboard
// (then its nine rows), PopupProfile, PopupAvatar, PopupNewItem, PopupSetting,
// PopupFreeDiamond, PopupGift, PopupGiftReceived, PopupRating,
// PopupDailyReward, PopupTask (then its table), PopupClaimGift,
// PopupGalleryInfo, PopupLookCode; PopupFreeDiamondReceived on first use. Each lives at
// <popup parent>/<template name> (Main/Popups/PopupSetting, ...).
//
// Opening: activate (the popup's opening animation), bring to front, ask for
// the collapsible banner, then the popup's own set-up. Toasts: at most one
// starts per 0.6 s of real time; later ones inside the window are dropped.
#pragma once

#include <string>
#include <vector>

#include "engine/render/Sprite.h"
#include "engine/tween/Sequence.h"
#include "game/data/Singleton.h"

class Popup;
class PopupAskQuit;
class PopupLeaderboard;
class PopupProfileController;
class PopupAvatarController;
class PopupNewItem;
class PopupSettingController;
class PopupFreeDiamondController;
class PopupGiftController;
class PopupGiftReceivedController;
class PopupRatingController;
class PopupDailyReward;
class PopupTaskController;
class PopupClaimGift;
class PopupGalleryInfoController;
class PopupFreeDiamondReceived;
class PopupLookCode;
class Toast;
struct ItemData;
struct DollGalleryData;
class ItemGalleryController;

class UIManager : public Singleton<UIManager> {
public:
    // "Popups" and one backslash: the resource loader takes either separator.
    static constexpr const char* ROOT_FOLDER = "Popups\\";
    static constexpr float TOAST_INTERVAL_SECONDS = 0.6f;
    static constexpr float TOAST_HEIGHT = 300.0f;
    static constexpr float TOAST_TIME = 2.0f;
    static constexpr long RATING_INTERVAL_SECONDS = 24 * 60 * 60;

    const char* TypeName() const override { return "UIManager"; }

    void ShowPopupAskQuit();
    void ShowPopupLeaderboard(int numShow = 9);
    void ShowPopupProfile();
    void ShowPopupAvatar();
    void ShowPopupNewItem(engine::SpritePtr sprItem);
    void ShowPopupSetting();
    void ShowPopupFreeDiamond();
    void ShowPopupGift(const std::vector<ItemData>& listItemData, int bonusDiamond);
    void ShowPopupGiftReceived(const std::vector<ItemData>& listItemData, int bonusDiamond);
    // At most once a day until the player rates, and only while "rating_popup" is on.
    void ShowPopupRating();
    void ShowPopupDailyReward();
    void ShowTaskPopup();
    void ShowPopupClaimGift();
    void ShowPopupGalleryInfo(int indexDoll, DollGalleryData* dollGalleryData,
                              ItemGalleryController* itemGalleryController);
    void ShowPopupFreeDiamondReceived(int diamondNum);
    // The look-code field, empty.
    void ShowPopupLookCode();
    // Opens a battle: the versus introduction with the player's outfit, handing on to the battle
    // and result screens of the play screen.
    void ShowVersus(const std::vector<std::string>& playerDollData);

    bool IsShowPopupTask() const;
    void ShowToast(const std::string& message);
    bool AllowToast() const { return _allowToast; }

    PopupAskQuit* _popupAskQuit() const { return _askQuit; }
    PopupLeaderboard* _popupLeaderboard() const { return _leaderboard; }
    PopupProfileController* _popupProfileController() const { return _profile; }
    PopupAvatarController* _popupAvatarController() const { return _avatar; }
    PopupNewItem* _popupNewItem() const { return _newItem; }
    PopupSettingController* _popupSettingController() const { return _setting; }
    PopupFreeDiamondController* _popupFreeDiamondController() const { return _freeDiamond; }
    PopupGiftController* _popupGiftController() const { return _gift; }
    PopupGiftReceivedController* _popupGiftReceivedController() const { return _giftReceived; }
    PopupRatingController* _popupRatingController() const { return _rating; }
    PopupDailyReward* _popupDailyReward() const { return _dailyReward; }
    PopupTaskController* _popupTaskController() const { return _task; }
    PopupClaimGift* _popupClaimGift() const { return _claimGift; }
    PopupGalleryInfoController* _popupGalleryInfoController() const { return _galleryInfo; }
    PopupFreeDiamondReceived* _popupFreeDiamondReceived() const { return _freeDiamondReceived; }
    PopupLookCode* _popupLookCode() const { return _lookCode; }
    // Every popup created so far, in creation order.
    const std::vector<Popup*>& AllPopups() const { return _all; }

    void ShowPopup(Popup* popup);

    void Bind(engine::PrefabBinder& binder) override;

private:
    template <typename T>
    T* Create(const char* templateName, engine::PrefabBinder* binder);

    engine::Node* _popupParent = nullptr;
    Toast* _toast = nullptr;
    bool _allowToast = true;
    engine::Sequence _toastWindow;
    std::vector<Popup*> _all;

    PopupAskQuit* _askQuit = nullptr;
    PopupLeaderboard* _leaderboard = nullptr;
    PopupProfileController* _profile = nullptr;
    PopupAvatarController* _avatar = nullptr;
    PopupNewItem* _newItem = nullptr;
    PopupSettingController* _setting = nullptr;
    PopupFreeDiamondController* _freeDiamond = nullptr;
    PopupGiftController* _gift = nullptr;
    PopupGiftReceivedController* _giftReceived = nullptr;
    PopupRatingController* _rating = nullptr;
    PopupDailyReward* _dailyReward = nullptr;
    PopupTaskController* _task = nullptr;
    PopupClaimGift* _claimGift = nullptr;
    PopupGalleryInfoController* _galleryInfo = nullptr;
    PopupFreeDiamondReceived* _freeDiamondReceived = nullptr;
    PopupLookCode* _lookCode = nullptr;
};
