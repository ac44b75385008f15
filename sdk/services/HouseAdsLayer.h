// Where house ads appear: the scene's ad layer (Main/Ads) with its three
// children built from prefabs, Interstitial, Rewarded and Banner. The house-ads
// service looks it up in the running scene (InScene) when it shows or takes
// down a card. Card timers count real time, so ads run while the game is paused.
//
//   Interstitial  Backdrop, Card/Portrait, Card/TxtLook, TxtSponsored, TxtProduct, BtnPlay,
//                 BtnClose (shown after the close delay), TxtCloseIn
//   Rewarded      Backdrop, Card/Portrait, Card/TxtLook, TxtSponsored, TxtProduct,
//                 Timer/Ring (radial fill), Timer/TxtCount, TxtReward, BtnClose (always there)
//   Banner        Portrait, TxtSponsored, TxtProduct; Expanded (Picture, BtnCollapse) for the
//                 collapsible banner's expanded form
//   AppOpen       (optional) Backdrop, Card/Portrait, Card/TxtLook, TxtSponsored, TxtProduct,
//                 BtnPlay, BtnContinue and BtnClose (both close it)
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "engine/scene/Node.h"

namespace engine {
class Button;
class Image;
class Text;
}  // namespace engine

namespace NimbrelSDK {

class HouseAdsLayer : public engine::Node {
public:
    struct Card {
        int look = 1;
        std::string lookName;
        std::string productName;
    };
    enum class BannerKind { Mediation, Collapsible };
    // The words on the cards. The service speaks English; a game hands the layer its own through
    // SetTextSource. "{0}" stands for the look's name in `look` and for the seconds in `rewardIn`.
    struct Texts {
        std::string sponsored = "Sponsored";
        std::string play = "Play";
        std::string playNow = "Play now";
        std::string tagline = "Dress up, battle and shine!";
        std::string look = "The {0} look";
        std::string newLook = "New look!";
        std::string rewardIn = "Reward in {0} seconds";
        std::string rewardInOne = "Reward in 1 second";
        std::string rewardEarned = "Reward earned! Close to collect";
        // Look k's name at k - 1; a missing or empty one keeps the name the card came with.
        std::vector<std::string> lookNames;
    };

    HouseAdsLayer();
    const char* TypeName() const override { return "HouseAdsLayer"; }
    // The running scene's layer (the first one in the tree), or null.
    static HouseAdsLayer* InScene();

    void ShowInterstitial(const Card& card, double closeDelaySeconds, std::function<void()> onClick,
                          std::function<void()> onClose);
    // onReward runs once when the countdown ends; onClose when the player closes the card.
    void ShowRewarded(const Card& card, double seconds, std::function<void()> onReward,
                      std::function<void()> onClose, std::function<void()> onClick);
    // What a banner hears back: a tap on the strip (or on the expanded picture above it), and the
    // collapsible banner's expanded form coming up and folding back into the strip.
    struct BannerCallbacks {
        std::function<void()> onClick;
        std::function<void()> onExpanded;
        std::function<void()> onCollapsed;
    };
    // The collapsible banner's expanded form folds itself away after EXPANDED_SECONDS, or when
    // the player folds it, or when the next collapsible banner replaces it.
    static constexpr double EXPANDED_SECONDS = 4.0;
    void ShowBanner(BannerKind kind, const Card& card, bool expanded, BannerCallbacks callbacks);
    // Takes the banner down without notices (an expanded form goes with it).
    void HideBanner(BannerKind kind);
    bool IsBannerExpanded() const { return _collapsibleBanner && _expanded; }
    // While this answers true (a dialog is open over the game) the collapsible banner never
    // covers it: an expanded form folds at once and a banner arriving meanwhile shows as its strip.
    void SetDialogCheck(std::function<bool()> isDialogOpen);
    // The app-open card: onClick when the player plays the advertised game, onClose when closed.
    void ShowAppOpen(const Card& card, std::function<void()> onClick, std::function<void()> onClose);
    bool HasAppOpen() const { return _appOpen.root != nullptr; }
    bool IsAppOpenOpen() const;
    // Takes every card and banner down without notices (the service is going away).
    void CloseAll();

    // Read whenever a card is filled, so a card speaks the language of the moment it is shown.
    void SetTextSource(std::function<Texts()> source);
    // Re-words the cards on screen (the banner stays up while the player changes the language).
    void RefreshTexts();

    bool IsInterstitialOpen() const;
    bool IsRewardedOpen() const;
    double RewardedSecondsLeft() const { return _rewardedLeft; }

    void Bind(engine::PrefabBinder& binder) override;
    void Update(float deltaTime) override;

private:
    struct CardParts {
        engine::Node* root = nullptr;
        engine::Image* backdrop = nullptr;
        engine::Image* portrait = nullptr;
        engine::Text* look = nullptr;
        engine::Text* sponsored = nullptr;
        engine::Text* product = nullptr;
        engine::Text* play = nullptr;
        engine::Text* tagline = nullptr;
        Card card;
    };
    void BindCard(engine::PrefabBinder& binder, const char* name, CardParts& parts);
    Texts CurrentTexts() const;
    void Fill(CardParts& parts, const Card& card, const Texts& texts);
    void CloseInterstitial();
    void CloseRewarded();
    void RefreshBanner();
    void CollapseBanner();
    void ClickBanner();
    bool DialogOpen() const { return _isDialogOpen && _isDialogOpen(); }
    void UpdateRewardedText();

    std::function<Texts()> _textSource;
    CardParts _inter;
    engine::Button* _interClose = nullptr;
    engine::Button* _interPlay = nullptr;
    engine::Text* _interCloseIn = nullptr;
    double _interCloseIn_s = 0;
    std::function<void()> _interOnClose;
    std::function<void()> _interOnClick;

    CardParts _reward;
    engine::Button* _rewardClose = nullptr;
    engine::Image* _rewardRing = nullptr;
    engine::Text* _rewardCount = nullptr;
    engine::Text* _rewardText = nullptr;
    double _rewardedTotal = 0;
    double _rewardedLeft = 0;
    bool _rewardPaid = false;
    // What the reward line says now, so it is re-worded only when the count or the language changes.
    bool _rewardTextFresh = false;
    bool _rewardTextPaid = false;
    int _rewardTextCount = -1;
    std::function<void()> _rewardOnReward;
    std::function<void()> _rewardOnClose;
    std::function<void()> _rewardOnClick;

    CardParts _appOpen;
    std::function<void()> _appOpenOnClose;
    std::function<void()> _appOpenOnClick;
    void CloseAppOpen();

    CardParts _banner;
    engine::Button* _bannerButton = nullptr;
    engine::Node* _bannerExpanded = nullptr;
    engine::Image* _bannerPicture = nullptr;
    engine::Button* _bannerCollapse = nullptr;
    bool _mediationBanner = false;
    bool _collapsibleBanner = false;
    bool _expanded = false;
    double _expandedLeft = 0;
    BannerCallbacks _mediationCallbacks;
    BannerCallbacks _collapsibleCallbacks;
    // Whose card the strip shows, and so whose a tap on it is.
    BannerKind _stripKind = BannerKind::Mediation;
    std::function<bool()> _isDialogOpen;
};

}  // namespace NimbrelSDK
