/*
 * Fills and shows the house-ad cards and runs their timers. Bind finds the prefab's parts and
 * wires the buttons once; each Show call then fills a card, stores the caller's callbacks and
 * activates the root. Update counts down the close delay, the reward and the expanded banner,
 * while the close methods hide a card and report to the caller. Callbacks may call back into the
 * layer, so state is settled before they run, and they are moved or copied out of their members
 * where running them could replace those members. The two banner kinds share one strip, and
 * _stripKind says whose card it shows.
 */
#include "sdk/services/HouseAdsLayer.h"

#include <cmath>
#include <cstdio>

#include "engine/app/App.h"
#include "engine/resources/Prefab.h"
#include "engine/scene/Scene.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"

namespace NimbrelSDK {
namespace {

// Pads look numbers for sprite names: 7 becomes "07", 12 stays "12".
std::string TwoDigits(int n) {
    char text[8];
    std::snprintf(text, sizeof(text), "%02d", n);
    return text;
}

// Replaces the first "{0}" only: "The {0} look" with "Rose" gives "The Rose look". A text without
// the mark comes back unchanged.
std::string WithArg(std::string text, const std::string& arg) {
    if (size_t at = text.find("{0}"); at != std::string::npos)
        text.replace(at, 3, arg);
    return text;
}

// Real seconds of the last frame (card timers run while the game is paused).
float RealDelta(float deltaTime) {
    engine::App* app = engine::RunContext::Current().app;
    // Without a running app the scaled frame time has to do.
    return app ? app->GetTime().unscaledDeltaTime : deltaTime;
}

}  // namespace

HouseAdsLayer::HouseAdsLayer() : engine::Node("Ads") {}

HouseAdsLayer* HouseAdsLayer::InScene() {
    engine::App* app = engine::RunContext::Current().app;
    return app ? engine::FindInTree<HouseAdsLayer>(app->GetScene().Root()) : nullptr;
}

// Two prefab layouts are served by trying one path and then the other. When the root is missing
// the parts stay null, and the Show methods return early on that.
void HouseAdsLayer::BindCard(engine::PrefabBinder& binder, const char* name, CardParts& parts) {
    if (!binder.Bind(this, name, parts.root))
        return;
    binder.BindOptional(parts.root, "Backdrop", parts.backdrop);
    // Full-screen cards hold the portrait and look name on a card; the banner holds them itself.
    binder.BindOptional(parts.root, "Card/Portrait", parts.portrait);
    if (!parts.portrait)
        binder.Bind(parts.root, "Portrait", parts.portrait);
    binder.Bind(parts.root, "TxtSponsored", parts.sponsored);
    binder.Bind(parts.root, "TxtProduct", parts.product);
    binder.BindOptional(parts.root, "Card/TxtLook", parts.look);
    if (!parts.look)
        binder.BindOptional(parts.root, "TxtLook", parts.look);
    // The banner's "Play" sits on the strip; the interstitial's on its button.
    binder.BindOptional(parts.root, "TxtPlay", parts.play);
    if (!parts.play)
        binder.BindOptional(parts.root, "BtnPlay/Label", parts.play);
    binder.BindOptional(parts.root, "TxtTagline", parts.tagline);
    // Cards start hidden; a Show call brings them up.
    parts.root->SetActive(false);
}

void HouseAdsLayer::Bind(engine::PrefabBinder& binder) {
    BindCard(binder, "Interstitial", _inter);
    BindCard(binder, "Rewarded", _reward);
    BindCard(binder, "Banner", _banner);
    // Looked up as optional first, so a scene without this card never reaches the required binds
    // in BindCard.
    engine::Node* appOpen = nullptr;
    binder.BindOptional(this, "AppOpen", appOpen);
    if (appOpen) {
        BindCard(binder, "AppOpen", _appOpen);
        for (const char* name : {"BtnClose", "BtnContinue"}) {
            engine::Button* close = nullptr;
            if (binder.Bind(_appOpen.root, name, close))
                close->AddListener([this] { CloseAppOpen(); });
        }
        engine::Button* play = nullptr;
        if (binder.Bind(_appOpen.root, "BtnPlay", play))
            play->AddListener([this] {
                // The member is read at the tap, not captured at bind time, because each Show call
                // stores a new callback.
                if (_appOpenOnClick)
                    _appOpenOnClick();
            });
    }
    if (_inter.root) {
        if (binder.Bind(_inter.root, "BtnClose", _interClose))
            _interClose->AddListener([this] { CloseInterstitial(); });
        if (binder.Bind(_inter.root, "BtnPlay", _interPlay))
            _interPlay->AddListener([this] {
                if (_interOnClick)
                    _interOnClick();
            });
        binder.Bind(_inter.root, "TxtCloseIn", _interCloseIn);
    }
    if (_reward.root) {
        if (binder.Bind(_reward.root, "BtnClose", _rewardClose))
            _rewardClose->AddListener([this] { CloseRewarded(); });
        binder.Bind(_reward.root, "Timer/Ring", _rewardRing);
        binder.Bind(_reward.root, "Timer/TxtCount", _rewardCount);
        binder.Bind(_reward.root, "TxtReward", _rewardText);
    }
    if (_banner.root) {
        // The strip's root is itself the button; when it is another kind of node the banner shows
        // but takes no taps.
        _bannerButton = dynamic_cast<engine::Button*>(_banner.root);
        if (_bannerButton)
            _bannerButton->AddListener([this] { ClickBanner(); });
        binder.BindOptional(_banner.root, "Expanded", _bannerExpanded);
        if (_bannerExpanded) {
            binder.Bind(_bannerExpanded, "Picture", _bannerPicture);
            if (binder.Bind(_bannerExpanded, "BtnCollapse", _bannerCollapse))
                _bannerCollapse->AddListener([this] { CollapseBanner(); });
        }
    }
}

HouseAdsLayer::Texts HouseAdsLayer::CurrentTexts() const {
    // Without a source the default English words are used.
    return _textSource ? _textSource() : Texts{};
}

// Puts a card's pictures and words into whatever parts the prefab has; absent parts are skipped.
// The card is kept so RefreshTexts can fill it again, passing the stored card itself, which the
// self-assignment leaves as it is.
void HouseAdsLayer::Fill(CardParts& parts, const Card& card, const Texts& texts) {
    parts.card = card;
    if (parts.backdrop)
        parts.backdrop->SetSprite("Background/Scenery/Scenery" + TwoDigits(card.look));
    if (parts.portrait)
        parts.portrait->SetSprite("UI/Avatars/Avatar" + TwoDigits(card.look));
    if (parts.look) {
        // Look 3 reads lookNames[2]. Look 0 would wrap to a huge index, which the `look >= 1` test
        // below keeps from being used.
        const size_t at = static_cast<size_t>(card.look - 1);
        const std::string& name =
            card.look >= 1 && at < texts.lookNames.size() && !texts.lookNames[at].empty()
                ? texts.lookNames[at]
                : card.lookName;
        // With no name from either the texts or the card, the line falls back to the wording that
        // needs none.
        parts.look->SetText(name.empty() ? texts.newLook : WithArg(texts.look, name));
    }
    if (parts.sponsored)
        parts.sponsored->SetText(texts.sponsored);
    if (parts.product)
        parts.product->SetText(card.productName);
    // The address tells which card is being filled; the interstitial's button gets the longer
    // label.
    if (parts.play)
        parts.play->SetText(&parts == &_inter ? texts.playNow : texts.play);
    if (parts.tagline)
        parts.tagline->SetText(texts.tagline);
}

void HouseAdsLayer::SetTextSource(std::function<Texts()> source) {
    _textSource = std::move(source);
}

void HouseAdsLayer::RefreshTexts() {
    const Texts texts = CurrentTexts();
    for (CardParts* parts : {&_inter, &_reward, &_banner, &_appOpen}) {
        // Hidden cards are left alone, since they are filled afresh when next shown.
        if (parts->root && parts->root->ActiveSelf())
            Fill(*parts, parts->card, texts);
    }
    // The count may not have changed, so the reward line has to be marked stale to be worded
    // again.
    _rewardTextFresh = false;
    if (IsRewardedOpen())
        UpdateRewardedText();
}

void HouseAdsLayer::ShowInterstitial(const Card& card, double closeDelaySeconds,
                                     std::function<void()> onClick, std::function<void()> onClose) {
    if (!_inter.root)
        return;
    Fill(_inter, card, CurrentTexts());
    _interOnClick = std::move(onClick);
    _interOnClose = std::move(onClose);
    _interCloseIn_s = closeDelaySeconds;
    // The close button and the countdown take turns: a delay of 5 shows "5" and hides the button
    // until Update reaches zero, while a delay of 0 offers the button at once.
    _interClose->SetActive(closeDelaySeconds <= 0);
    _interCloseIn->SetActive(closeDelaySeconds > 0);
    _interCloseIn->SetText(std::to_string(static_cast<int>(std::ceil(closeDelaySeconds))));
    _inter.root->SetActive(true);
    _inter.root->SetAsLastSibling();
}

// Does nothing when the card is already down, so a second tap cannot report the closing twice.
void HouseAdsLayer::CloseInterstitial() {
    if (!_inter.root || !_inter.root->ActiveSelf())
        return;
    _inter.root->SetActive(false);
    // Moved out and cleared before the call, so onClose may show the next interstitial without its
    // new callbacks being wiped here. The explicit null is needed because a moved-from
    // std::function has an unspecified value.
    auto onClose = std::move(_interOnClose);
    _interOnClose = nullptr;
    _interOnClick = nullptr;
    if (onClose)
        onClose();
}

void HouseAdsLayer::ShowRewarded(const Card& card, double seconds, std::function<void()> onReward,
                                 std::function<void()> onClose, std::function<void()> onClick) {
    if (!_reward.root)
        return;
    Fill(_reward, card, CurrentTexts());
    _rewardOnReward = std::move(onReward);
    _rewardOnClose = std::move(onClose);
    _rewardOnClick = std::move(onClick);
    _rewardedTotal = seconds;
    _rewardedLeft = seconds;
    _rewardPaid = false;
    // Makes UpdateRewardedText word the line again even if the last card ended on the same count.
    _rewardTextFresh = false;
    UpdateRewardedText();
    _reward.root->SetActive(true);
    _reward.root->SetAsLastSibling();
}

// Rounds up, so 4.2 seconds left reads "5" and the number reaches 0 only when the time is really
// over. Of 10 seconds in total, 4.2 left fills the ring to 0.42; a total of 0 gives an empty ring
// instead of a division by zero.
void HouseAdsLayer::UpdateRewardedText() {
    const int count = static_cast<int>(std::ceil(_rewardedLeft));
    _rewardCount->SetText(_rewardPaid ? "" : std::to_string(count));
    _rewardRing->SetFillAmount(_rewardedTotal > 0 ? static_cast<float>(_rewardedLeft / _rewardedTotal)
                                                  : 0.0f);
    // The words change only when the count does; the source is not asked every frame.
    if (_rewardPaid != _rewardTextPaid || count != _rewardTextCount || !_rewardTextFresh) {
        const Texts texts = CurrentTexts();
        _rewardText->SetText(_rewardPaid  ? texts.rewardEarned
                             : count == 1 ? texts.rewardInOne
                                          : WithArg(texts.rewardIn, std::to_string(count)));
        _rewardTextPaid = _rewardPaid;
        _rewardTextCount = count;
        _rewardTextFresh = true;
    }
}

// The player may close at any moment. Before the countdown ends this drops onReward uncalled, so
// the caller hears only onClose and no reward is paid.
void HouseAdsLayer::CloseRewarded() {
    if (!_reward.root || !_reward.root->ActiveSelf())
        return;
    _reward.root->SetActive(false);
    auto onClose = std::move(_rewardOnClose);
    _rewardOnClose = nullptr;
    _rewardOnReward = nullptr;
    _rewardOnClick = nullptr;
    if (onClose)
        onClose();
}

void HouseAdsLayer::ShowAppOpen(const Card& card, std::function<void()> onClick,
                                std::function<void()> onClose) {
    if (!_appOpen.root)
        return;
    Fill(_appOpen, card, CurrentTexts());
    _appOpenOnClick = std::move(onClick);
    _appOpenOnClose = std::move(onClose);
    _appOpen.root->SetActive(true);
    _appOpen.root->SetAsLastSibling();
}

void HouseAdsLayer::CloseAppOpen() {
    if (!_appOpen.root || !_appOpen.root->ActiveSelf())
        return;
    _appOpen.root->SetActive(false);
    // Same order as in CloseInterstitial: hide, clear, then report, so the callback finds the card
    // already closed.
    auto onClose = std::move(_appOpenOnClose);
    _appOpenOnClose = nullptr;
    _appOpenOnClick = nullptr;
    if (onClose)
        onClose();
}

bool HouseAdsLayer::IsAppOpenOpen() const {
    return _appOpen.root && _appOpen.root->ActiveSelf();
}

bool HouseAdsLayer::IsInterstitialOpen() const {
    return _inter.root && _inter.root->ActiveSelf();
}

bool HouseAdsLayer::IsRewardedOpen() const {
    return _reward.root && _reward.root->ActiveSelf();
}

// Each kind keeps its own flag and callbacks, so both can be up at once; the latest one shown owns
// the strip.
void HouseAdsLayer::ShowBanner(BannerKind kind, const Card& card, bool expanded, BannerCallbacks callbacks) {
    if (!_banner.root)
        return;
    Fill(_banner, card, CurrentTexts());
    if (kind == BannerKind::Collapsible) {
        // The content it replaces folds first, so its closing is heard before the new opening.
        CollapseBanner();
        if (_bannerPicture)
            _bannerPicture->SetSprite("Background/Scenery/Scenery" + TwoDigits(card.look));
        _collapsibleBanner = true;
        _collapsibleCallbacks = std::move(callbacks);
        // Under an open dialog the banner arrives as its strip only, and onExpanded is not called.
        _expanded = expanded && !DialogOpen();
        _expandedLeft = EXPANDED_SECONDS;
    } else {
        _mediationBanner = true;
        _mediationCallbacks = std::move(callbacks);
    }
    _stripKind = kind;
    RefreshBanner();
    // Reported last, when flags and nodes already agree. The callback is copied because it may
    // hide the banner, which clears the member it came from.
    if (kind == BannerKind::Collapsible && _expanded) {
        if (auto onExpanded = _collapsibleCallbacks.onExpanded)
            onExpanded();
    }
}

void HouseAdsLayer::HideBanner(BannerKind kind) {
    if (kind == BannerKind::Mediation) {
        _mediationBanner = false;
        _mediationCallbacks = {};
    } else {
        _collapsibleBanner = false;
        _expanded = false;
        _collapsibleCallbacks = {};
    }
    // The strip passes to the other kind, so taps go to the banner that remains. If that one is
    // not up either, RefreshBanner hides the strip.
    if (kind == _stripKind)
        _stripKind = kind == BannerKind::Mediation ? BannerKind::Collapsible : BannerKind::Mediation;
    RefreshBanner();
}

void HouseAdsLayer::SetDialogCheck(std::function<bool()> isDialogOpen) {
    _isDialogOpen = std::move(isDialogOpen);
}

void HouseAdsLayer::CollapseBanner() {
    // Whether a tap, the timer, a dialog or a new banner folds it, onCollapsed is heard once per
    // expansion, as later calls stop here.
    if (!_expanded)
        return;
    _expanded = false;
    RefreshBanner();
    if (auto onCollapsed = _collapsibleCallbacks.onCollapsed)
        onCollapsed();
}

void HouseAdsLayer::ClickBanner() {
    const BannerCallbacks& callbacks =
        _stripKind == BannerKind::Mediation ? _mediationCallbacks : _collapsibleCallbacks;
    // Copied before the call, since the handler may hide or replace the banner and with it the
    // stored callback.
    if (auto onClick = callbacks.onClick)
        onClick();
}

// Derives what is visible from the flags alone, so callers change the flags first and then call
// this. The strip is up while either kind is; the expanded form belongs to the collapsible kind.
void HouseAdsLayer::RefreshBanner() {
    if (!_banner.root)
        return;
    _banner.root->SetActive(_mediationBanner || _collapsibleBanner);
    if (_bannerExpanded)
        _bannerExpanded->SetActive(_collapsibleBanner && _expanded);
}

void HouseAdsLayer::CloseAll() {
    for (CardParts* parts : {&_inter, &_reward, &_banner, &_appOpen}) {
        if (parts->root)
            parts->root->SetActive(false);
    }
    // Callbacks are dropped without being called, so nothing reaches a caller that is going away.
    _interOnClose = _interOnClick = nullptr;
    _rewardOnClose = _rewardOnReward = _rewardOnClick = nullptr;
    _appOpenOnClose = _appOpenOnClick = nullptr;
    _mediationCallbacks = _collapsibleCallbacks = {};
    _mediationBanner = _collapsibleBanner = _expanded = false;
}

void HouseAdsLayer::Update(float deltaTime) {
    const float dt = RealDelta(deltaTime);
    // A remaining delay of zero or less means the close button is already out.
    if (IsInterstitialOpen() && _interCloseIn_s > 0) {
        _interCloseIn_s -= dt;
        if (_interCloseIn_s <= 0) {
            _interCloseIn->SetActive(false);
            _interClose->SetActive(true);
        } else {
            _interCloseIn->SetText(std::to_string(static_cast<int>(std::ceil(_interCloseIn_s))));
        }
    }
    // Checked each frame, as a dialog can open after the banner has expanded; folding here also
    // keeps the timer below from running.
    if (_expanded && DialogOpen())
        CollapseBanner();
    if (_expanded && _expandedLeft > 0) {
        _expandedLeft -= dt;
        if (_expandedLeft <= 0)
            CollapseBanner();
    }
    if (IsRewardedOpen() && !_rewardPaid) {
        // Held at zero, so a long frame cannot produce a negative count. A card shown with 0
        // seconds pays on its first update.
        _rewardedLeft = std::max(0.0, _rewardedLeft - dt);
        if (_rewardedLeft <= 0) {
            // Set before the callback so the reward is paid once, even if onReward leads back into
            // this card.
            _rewardPaid = true;
            // A copy, because onReward may close the card, and closing clears the member.
            if (auto onReward = _rewardOnReward)
                onReward();
        }
        // Asked again, as onReward may have closed the card just now.
        if (IsRewardedOpen())
            UpdateRewardedText();
    }
}

}  // namespace NimbrelSDK
