/*
 * Builds the main scene and keeps the lists of types that prefabs and tests depend on.
 * RegisterTypes has to run before BuildMainScene, because the prefab's nodes are created from the
 * registered names. BuildMainScene opens the run's services, instantiates the prefab, checks it
 * with MissingBootNode and then attaches it to the App's scene. ResetForTesting clears the
 * process-wide instances, so that one test's scene does not leak into the next.
 */
#include "game/shell/GameBoot.h"

#include <memory>
#include <string>

#include "engine/app/App.h"
#include "engine/core/Log.h"
#include "engine/resources/Prefab.h"
#include "engine/scene/Scene.h"
#include "game/ads/ConsentForm.h"
#include "game/ads/LoadingAdsInter.h"
#include "game/ads/UMPManager.h"
#include "game/battle/BattleCrowd.h"
#include "game/battle/BattleSceneController.h"
#include "game/battle/BattleWhyPanel.h"
#include "game/battle/VersusSceneController.h"
#include "game/battle/WinLoseController.h"
#include "game/cosplay/CosplayPreview.h"
#include "game/cosplay/CosplaySceneController.h"
#include "game/cosplay/CosplayUI.h"
#include "game/cosplay/ItemCosplay.h"
#include "game/cosplay/WinLoseCosplayController.h"
#include "game/data/DataCenter.h"
#include "game/data/EventManager.h"
#include "game/data/UserData.h"
#include "game/data/WaifuHelper.h"
#include "game/doll/BackgroundController.h"
#include "game/doll/BlinkEffect.h"
#include "game/doll/BuyItemUseGemController.h"
#include "game/doll/CatalogueBtn.h"
#include "game/doll/DollController.h"
#include "game/doll/DollLooks.h"
#include "game/doll/GamePlay.h"
#include "game/doll/ItemBtn.h"
#include "game/doll/PageView.h"
#include "game/doll/QuickActions.h"
#include "game/doll/TouchDollController.h"
#include "game/gallery/CaptureController.h"
#include "game/gallery/CaptureFrame.h"
#include "game/gallery/FilterPanel.h"
#include "game/gallery/GalleryList.h"
#include "game/gallery/GallerySceneController.h"
#include "game/gallery/ItemGalleryController.h"
#include "game/gallery/LookPhotoImporter.h"
#include "game/gallery/PopupGalleryInfoController.h"
#include "game/gallery/PopupLookCode.h"
#include "game/progression/GiftController.h"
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
#include "game/progression/SplashCoin.h"
#include "game/shell/ArtImage.h"
#include "game/shell/BootContext.h"
#include "game/shell/GameManager.h"
#include "game/shell/Home.h"
#include "game/shell/Language.h"
#include "game/shell/LanguageEvent.h"
#include "game/shell/LanguagePicker.h"
#include "game/shell/LoadingUI.h"
#include "game/shell/Localization.h"
#include "game/shell/MainView.h"
#include "game/shell/SFXManager.h"
#include "game/shell/SwitchButton.h"
#include "game/shell/TextValue.h"
#include "game/shell/Toast.h"
#include "game/shell/TouchManager.h"
#include "game/shell/Transition.h"
#include "game/shell/TutorialController.h"
#include "game/shell/UIManager.h"
#include "sdk/AdMobBanner.h"
#include "sdk/AppOpenAdManager.h"
#include "sdk/FirebaseManager.h"
#include "sdk/MediationManager.h"
#include "sdk/NB_Settings.h"
#include "sdk/SDKManager.h"
#include "sdk/services/HouseAdsLayer.h"
#include "sdk/services/Services.h"

namespace {

constexpr const char* kTag = "GameBoot";

}  // namespace

// Returns false, with the reason logged, when the prefab cannot be built or lacks a required node.
// The tree is owned by a local pointer until the end, so a failed build is destroyed on return and
// the App's scene is not touched. The services opened at the start remain open and are closed by
// their quit listener.
bool GameBoot::BuildMainScene(engine::App& app) {
    // Comes first so that the stores, the platform and the clock exist before any node of the
    // scene is created.
    BootContext::Open(app);
    // Set before the prefab is instantiated, so the language choice is in place while the nodes
    // are being built.
    Localization::SetRunLanguage(app.Config().lang);
    std::string error;
    std::unique_ptr<engine::Node> root = engine::Prefab::Instantiate(MAIN_SCENE, &error);
    if (!root) {
        LOG_ERROR(kTag, "the main scene cannot be built: %s", error.c_str());
        return false;
    }
    // Building without an error is not enough: a prefab can be well formed and still lack a node
    // the game waits for. Stopping here gives a clear log line instead of a screen that hangs.
    if (std::string missing = MissingBootNode(*root); !missing.empty()) {
        LOG_ERROR(kTag, "the main scene has no node '%s' of its type: the build is broken", missing.c_str());
        return false;
    }
    // Photos dropped on the window (or named on the command line) bring their looks in.
    root->Add<LookPhotoImporter>()->Listen(app);
    // Ownership passes to the scene and root becomes null, so anything that needs the tree, such
    // as adding the importer, has to happen above.
    app.GetScene().Root()->AddChild(std::move(root));
    return true;
}

// Gives the path of the first required node that is absent, or an empty string when both are
// there. FindAs asks for the type as well as the name, so a node called GameManager of another
// class counts as missing. For a root named Main without a MainView the result is "Main/MainView";
// if both are missing, only GameManager is reported.
std::string GameBoot::MissingBootNode(const engine::Node& root) {
    // The loading screen waits on the first, the home buttons on the second.
    if (!root.FindAs<GameManager>("GameManager"))
        return root.Name() + "/GameManager";
    if (!root.FindAs<MainView>("MainView"))
        return root.Name() + "/MainView";
    return "";
}

// Links the type names written in prefabs to C++ classes. A new node class that a prefab uses
// needs a line here. The string is what the prefab data refers to, so renaming a class can leave
// it alone, while changing the string means changing the prefabs too.
void GameBoot::RegisterTypes() {
    using engine::Prefab;
    // Matches what ArtImage returns from TypeName(); SplashCoin further down follows the same
    // pattern, so keep the two spellings together.
    Prefab::RegisterType<ArtImage>("ArtImage");
    Prefab::RegisterType<GameManager>("GameManager");
    Prefab::RegisterType<UserData>("UserData");
    Prefab::RegisterType<EventManager>("EventManager");
    Prefab::RegisterType<DataCenter>("DataCenter");
    Prefab::RegisterType<MainView>("MainView");
    Prefab::RegisterType<SFXManager>("SFXManager");
    Prefab::RegisterType<TouchManager>("TouchManager");
    Prefab::RegisterType<LoadingUI>("LoadingUI");
    Prefab::RegisterType<Transition>("Transition");
    Prefab::RegisterType<Home>("Home");
    Prefab::RegisterType<Localization>("Localization");
    Prefab::RegisterType<LanguageEvent>("LanguageEvent");
    Prefab::RegisterType<Language>("Language");
    Prefab::RegisterType<LanguagePicker>("LanguagePicker");
    Prefab::RegisterType<GamePlay>("GamePlay");
    Prefab::RegisterType<DollController>("DollController");
    Prefab::RegisterType<BackgroundController>("BackgroundController");
    Prefab::RegisterType<BlinkEffect>("BlinkEffect");
    Prefab::RegisterType<ItemBtn>("ItemBtn");
    Prefab::RegisterType<CatalogueBtn>("CatalogueBtn");
    Prefab::RegisterType<BuyItemUseGemController>("BuyItemUseGemController");
    Prefab::RegisterType<PageView>("PageView");
    // ButtonMix and ButtonReset have no header of their own name among the includes. The same goes
    // for several item and button classes below, so search for the class, not for a file.
    Prefab::RegisterType<ButtonMix>("ButtonMix");
    Prefab::RegisterType<ButtonReset>("ButtonReset");
    Prefab::RegisterType<TouchDollController>("TouchDollController");
    Prefab::RegisterType<TutorialController>("TutorialController");
    Prefab::RegisterType<DollLooks>("DollLooks");
    Prefab::RegisterType<Kurumi>("Kurumi");
    Prefab::RegisterType<Kurisu>("Kurisu");
    Prefab::RegisterType<Miku>("Miku");
    // ButtonAnimation is not in this table: its constructor needs a Button, and it is attached
    // from code through AddTo or AddToAll.
    Prefab::RegisterType<SwitchButton>("SwitchButton");
    Prefab::RegisterType<TextValue>("TextValue");
    Prefab::RegisterType<UIManager>("UIManager");
    Prefab::RegisterType<Toast>("Toast");
    Prefab::RegisterType<LoadingAdsInter>("LoadingAdsInter");
    Prefab::RegisterType<UMPManager>("UMPManager");
    Prefab::RegisterType<ConsentForm>("ConsentForm");
    Prefab::RegisterType<PopupAskQuit>("PopupAskQuit");
    Prefab::RegisterType<PopupLeaderboard>("PopupLeaderboard");
    // Type names and popup names can differ: the popup developer command expects PopupProfile,
    // while the type is PopupProfileController.
    Prefab::RegisterType<PopupProfileController>("PopupProfileController");
    Prefab::RegisterType<PopupAvatarController>("PopupAvatarController");
    Prefab::RegisterType<BtnAvatarController>("BtnAvatarController");
    Prefab::RegisterType<PopupNewItem>("PopupNewItem");
    Prefab::RegisterType<PopupSettingController>("PopupSettingController");
    Prefab::RegisterType<PopupFreeDiamondController>("PopupFreeDiamondController");
    Prefab::RegisterType<PopupGiftController>("PopupGiftController");
    Prefab::RegisterType<PopupGiftReceivedController>("PopupGiftReceivedController");
    Prefab::RegisterType<PopupRatingController>("PopupRatingController");
    Prefab::RegisterType<PopupDailyReward>("PopupDailyReward");
    Prefab::RegisterType<ItemDailyReward>("ItemDailyReward");
    Prefab::RegisterType<PopupTaskController>("PopupTaskController");
    Prefab::RegisterType<ItemTaskController>("ItemTaskController");
    Prefab::RegisterType<GiftController>("GiftController");
    Prefab::RegisterType<PopupClaimGift>("PopupClaimGift");
    Prefab::RegisterType<PopupGalleryInfoController>("PopupGalleryInfoController");
    Prefab::RegisterType<PopupLookCode>("PopupLookCode");
    Prefab::RegisterType<CaptureController>("CaptureController");
    Prefab::RegisterType<VersusSceneController>("VersusSceneController");
    Prefab::RegisterType<BattleSceneController>("BattleSceneController");
    Prefab::RegisterType<WinLoseController>("WinLoseController");
    Prefab::RegisterType<BattleWhyPanel>("BattleWhyPanel");
    Prefab::RegisterType<TextBonusController>("TextBonusController");
    Prefab::RegisterType<CommentController>("CommentController");
    Prefab::RegisterType<ItemCommentController>("ItemCommentController");
    Prefab::RegisterType<SplashCoin>("SplashCoin");
    Prefab::RegisterType<ItemLeaderboard>("ItemLeaderboard");
    Prefab::RegisterType<TopLeaderboard>("TopLeaderboard");
    Prefab::RegisterType<ProgressGift>("ProgressGift");
    Prefab::RegisterType<CaptureFrame>("CaptureFrame");
    Prefab::RegisterType<FilterPanel>("FilterPanel");
    Prefab::RegisterType<BtnFilterController>("BtnFilterController");
    Prefab::RegisterType<GallerySceneController>("GallerySceneController");
    Prefab::RegisterType<GalleryList>("GalleryList");
    Prefab::RegisterType<ItemGalleryController>("ItemGalleryController");
    Prefab::RegisterType<CosplaySceneController>("CosplaySceneController");
    Prefab::RegisterType<ItemCosplay>("ItemCosplay");
    Prefab::RegisterType<CosplayUI>("CosplayUI");
    Prefab::RegisterType<CosplayPreview>("CosplayPreview");
    Prefab::RegisterType<WinLoseCosplayController>("WinLoseCosplayController");
    Prefab::RegisterType<PopupFreeDiamondReceived>("PopupFreeDiamondReceived");
    // The SDK classes are registered without their namespace, so prefabs write plain SDKManager. A
    // game class with the same short name would compete for the same key.
    Prefab::RegisterType<NimbrelSDK::SDKManager>("SDKManager");
    Prefab::RegisterType<NimbrelSDK::FirebaseManager>("FirebaseManager");
    Prefab::RegisterType<NimbrelSDK::MediationManager>("MediationManager");
    Prefab::RegisterType<NimbrelSDK::AdMobBanner>("AdMobBanner");
    Prefab::RegisterType<NimbrelSDK::AppOpenAdManager>("AppOpenAdManager");
    Prefab::RegisterType<NimbrelSDK::HouseAdsLayer>("HouseAdsLayer");
}

// Forgets the instances and settings that outlive a scene within one process. A new singleton
// needs a line here, or a later test may meet the instance of an earlier one. BootContext is not
// covered, because its quit listener empties it. The warn-once records in ArtImage and AvatarRow
// are function statics out of reach from here, so a warning logged in one test stays silent in the
// next.
void GameBoot::ResetForTesting() {
    UserData::ResetForTesting();
    Singleton<GameManager>::ResetForTesting();
    Singleton<EventManager>::ResetForTesting();
    Singleton<Localization>::ResetForTesting();
    Singleton<LanguageEvent>::ResetForTesting();
    // Replaces the language that BuildMainScene took from the App's configuration, which would
    // otherwise carry over to a test that does not set one.
    Localization::SetRunLanguage(-1);
    Singleton<DataCenter>::ResetForTesting();
    Singleton<MainView>::ResetForTesting();
    Singleton<SFXManager>::ResetForTesting();
    Singleton<Home>::ResetForTesting();
    Singleton<GamePlay>::ResetForTesting();
    Singleton<TutorialController>::ResetForTesting();
    Singleton<UIManager>::ResetForTesting();
    Singleton<CaptureController>::ResetForTesting();
    Singleton<GallerySceneController>::ResetForTesting();
    Singleton<CosplaySceneController>::ResetForTesting();
    Singleton<VersusSceneController>::ResetForTesting();
    Singleton<BattleSceneController>::ResetForTesting();
    Singleton<WinLoseController>::ResetForTesting();
    Singleton<WinLoseCosplayController>::ResetForTesting();
    // SplashCoin::inst() returns the existing instance, so code that asks for it after a reset
    // must not be handed the node of the previous scene.
    Singleton<SplashCoin>::ResetForTesting();
    UMPManager::ResetForTesting();
    NimbrelSDK::MediationManager::ResetForTesting();
    NimbrelSDK::AdMobBanner::ResetForTesting();
    NimbrelSDK::AppOpenAdManager::ResetForTesting();
    NimbrelSDK::FirebaseManager::ResetForTesting();
    NimbrelSDK::SDKManager::ResetForTesting();
    // The services behind the SDK are shared state as well, so resetting the manager singletons
    // above would not be enough by itself.
    NimbrelSDK::Services::Reset();
}
