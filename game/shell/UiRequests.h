// What the dress-up screens ask of the popup layer: one place, so the screens
// name the request and the popup manager decides how it shows.
#pragma once

#include <string>

#include "engine/render/Sprite.h"

namespace UiRequests {

void ShowToast(const std::string& message);
void ShowPopupNewItem(engine::SpritePtr sprItem);
void ShowPopupAskQuit();
void ShowPopupFreeDiamond();
void ShowPopupDailyReward();
void ShowPopupLeaderboard(int numShow);
void ShowPopupSetting();
void ShowPopupProfile();
void ShowPopupFreeDiamondReceived(int diamondNum);
void ShowTaskPopup();
// The interface text of a text id in the player's language; empty for an unknown id.
std::string LocalizedText(int textId);

}  // namespace UiRequests
