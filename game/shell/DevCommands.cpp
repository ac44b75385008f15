/*
 * Registers script commands that reach the popup, toast and ad code directly. Each handler looks
 * up its managers when the command runs, so registration does not need a scene. A handler returns
 * false with a message in error when something is missing; true means the request was passed on,
 * and the outcome of an ad shows up later in the log.
 */
#include "game/shell/DevCommands.h"

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/testing/ScriptRunner.h"
#include "game/progression/GiftDraw.h"
#include "game/progression/PopupGiftController.h"
#include "game/shell/GameManager.h"
#include "game/shell/UIManager.h"
#include "sdk/MediationManager.h"

namespace {

constexpr const char* kTag = "DevCommands";

// Shared guard for the commands that need a UIManager. It runs the action before returning, so
// callers may capture locals by reference; error must not be null.
bool WithUI(std::string* error, const std::function<void(UIManager&)>& run) {
    UIManager* ui = UIManager::Instance();
    if (!ui) {
        *error = "no popup manager in this scene";
        return false;
    }
    run(*ui);
    return true;
}

}  // namespace

void RegisterDevCommands() {
    using engine::ScriptRunner;
    ScriptRunner::RegisterCommand("popup", [](const std::string& name, std::string* error) {
        // Built on the first popup command and kept afterwards. The entries take the manager as a
        // parameter instead of capturing it, so none holds on to one from an earlier scene. Keys
        // must match exactly, and popups that need data get fixed samples, except PopupGift, which
        // draws its items anew on each call.
        static const std::map<std::string, std::function<void(UIManager&)>> shows = {
            {"PopupAskQuit", [](UIManager& ui) { ui.ShowPopupAskQuit(); }},
            {"PopupLeaderboard", [](UIManager& ui) { ui.ShowPopupLeaderboard(); }},
            {"PopupProfile", [](UIManager& ui) { ui.ShowPopupProfile(); }},
            {"PopupAvatar", [](UIManager& ui) { ui.ShowPopupAvatar(); }},
            {"PopupNewItem", [](UIManager& ui) { ui.ShowPopupNewItem(nullptr); }},
            {"PopupSetting", [](UIManager& ui) { ui.ShowPopupSetting(); }},
            {"PopupFreeDiamond", [](UIManager& ui) { ui.ShowPopupFreeDiamond(); }},
            {"PopupGift",
             [](UIManager& ui) { ui.ShowPopupGift(DrawLockedItems(engine::Random::Engine()), 200); }},
            {"PopupGiftReceived", [](UIManager& ui) { ui.ShowPopupGiftReceived({}, 0); }},
            {"PopupRating", [](UIManager& ui) { ui.ShowPopupRating(); }},
            {"PopupDailyReward", [](UIManager& ui) { ui.ShowPopupDailyReward(); }},
            {"PopupTask", [](UIManager& ui) { ui.ShowTaskPopup(); }},
            {"PopupClaimGift", [](UIManager& ui) { ui.ShowPopupClaimGift(); }},
            {"PopupGalleryInfo", [](UIManager& ui) { ui.ShowPopupGalleryInfo(0, nullptr, nullptr); }},
            {"PopupFreeDiamondReceived", [](UIManager& ui) { ui.ShowPopupFreeDiamondReceived(300); }},
        };
        auto it = shows.find(name);
        // The name is checked before the manager, so a misspelt popup is reported as such even in
        // a scene without a UIManager.
        if (it == shows.end()) {
            *error = "no popup named '" + name + "'";
            return false;
        }
        return WithUI(error, it->second);
    });
    ScriptRunner::RegisterCommand("toast", [](const std::string& text, std::string* error) {
        return WithUI(error, [&](UIManager& ui) { ui.ShowToast(text); });
    });
    ScriptRunner::RegisterCommand("interstitial", [](const std::string&, std::string* error) {
        GameManager* manager = GameManager::Instance();
        auto* mediation = NimbrelSDK::MediationManager::Instance();
        if (!manager || !mediation) {
            *error = "no game manager or mediation in this scene";
            return false;
        }
        // Readiness is read once, at this moment, and handed to the gate. The callback captures
        // nothing, so it may run after this command has returned.
        manager->ShowLoadingAdsInter(mediation->IsInterstitialReady(),
                                     [] { LOG_INFO(kTag, "interstitial gate passed"); });
        return true;
    });
    ScriptRunner::RegisterCommand("rewarded", [](const std::string&, std::string* error) {
        auto* mediation = NimbrelSDK::MediationManager::Instance();
        if (!mediation) {
            *error = "no mediation in this scene";
            return false;
        }
        mediation->ShowRewarded(
            [](bool rewarded) { LOG_INFO(kTag, "rewarded video answered %s", rewarded ? "true" : "false"); });
        // The answer is still open here; the callback logs whether the reward was granted.
        return true;
    });
}
