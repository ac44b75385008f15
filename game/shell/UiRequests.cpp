#include "game/shell/UiRequests.h"

#include "engine/core/Log.h"
#include "game/shell/GameManager.h"
#include "game/shell/MainView.h"

namespace {

constexpr const char* kTag = "UiRequests";

}  // namespace

namespace UiRequests {

void ShowToast(const std::string& message) {
    LOG_INFO(kTag, "toast: %s", message.c_str());
}

void ShowPopupNewItem(engine::SpritePtr /*sprItem*/) {
    LOG_INFO(kTag, "new item");
}

void ShowPopupAskQuit() {
    // Without the prompt the player still gets home, through the same gate the prompt's yes uses.
    auto goHome = [] {
        if (MainView* view = MainView::Instance())
            view->ShowHome(FromToHome::DressUp);
    };
    if (GameManager* manager = GameManager::Instance())
        manager->ShowLoadingAdsInter(false, goHome);
    else
        goHome();
}

void ShowPopupFreeDiamond() {}
void ShowPopupDailyReward() {}
void ShowPopupLeaderboard(int /*numShow*/) {}
void ShowPopupSetting() {}
void ShowPopupProfile() {}
void ShowPopupFreeDiamondReceived(int /*diamondNum*/) {}
void ShowTaskPopup() {}

std::string LocalizedText(int textId) {
    if (textId == 65)
        return "Claim it from the daily reward!";
    return "";
}

}  // namespace UiRequests
