/*
 * Simulates an ad network inside the game: a load draws a random outcome, waits out the configured
 * latency and answers through a notice, and a show puts a card on the running scene's
 * HouseAdsLayer. Interstitial, rewarded and plain banner loads share Load with a Slot each, while
 * the collapsible banner and the app-open ad use serial numbers, so a newer request replaces an
 * older one. Deferred work and layer callbacks test the _life token before they touch the service.
 * Shown ads are recorded by Impression. Rewarded videos load by themselves, but not before Init.
 */
#include "sdk/services/HouseAdsService.h"

#include <chrono>
#include <cmath>
#include <filesystem>

#include <nlohmann/json.hpp>

#include "engine/core/MainThread.h"
#include "engine/tween/Tweens.h"
#include "sdk/NB_Utils.h"
#include "sdk/services/HouseAdsLayer.h"
#include "sdk/services/JsonLinesWriter.h"

namespace NimbrelSDK {
namespace {

int64_t SystemNowMs() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

// Notices nobody has subscribed to are empty functions, and calling an empty std::function throws,
// so the service raises its notices through this check.
template <typename F, typename... A>
void Fire(const F& notice, A&&... args) {
    if (notice)
        notice(std::forward<A>(args)...);
}

// What the layer's collapsible banner reports, raised as the service's notices while it lives.
HouseAdsLayer::BannerCallbacks CollapsibleCallbacks(CollapsibleBannerNotices& notices,
                                                    std::weak_ptr<int> life) {
    // Takes a pointer to member so that one helper serves three notices. The member is read when
    // the event happens, so a handler set after the banner came up is still used. The life test
    // comes first because the notices reference dangles once the service is destroyed.
    auto notice = [&notices, life](std::function<void()> CollapsibleBannerNotices::*which) {
        return [&notices, life, which] {
            if (!life.expired())
                Fire(notices.*which);
        };
    };
    HouseAdsLayer::BannerCallbacks callbacks;
    callbacks.onClick = notice(&CollapsibleBannerNotices::onClicked);
    callbacks.onExpanded = notice(&CollapsibleBannerNotices::onFullScreenOpened);
    callbacks.onCollapsed = notice(&CollapsibleBannerNotices::onFullScreenClosed);
    return callbacks;
}

// Reads one optional setting, with both bounds inclusive. A missing key falls back silently; a
// wrong type or an out-of-range value is logged and falls back too, and is not clamped: a
// fill_rate of 1.5 gives the default 0.9, not 1.
double Number(const nlohmann::json& object, const char* key, double fallback, double low, double high) {
    auto it = object.find(key);
    if (it == object.end())
        return fallback;
    if (!it->is_number() || it->get<double>() < low || it->get<double>() > high) {
        NB_Utils::LogWarning(std::string("house_ads.") + key +
                             " must be a number in range; using the default");
        return fallback;
    }
    return it->get<double>();
}

}  // namespace

// Empty text counts as "house", so an unset option needs no special case at the caller. Matching
// is case-sensitive, and unknown text gives nullopt so that the caller decides what to do with it.
std::optional<HouseAdsOptions::Mode> HouseAdsOptions::ParseMode(const std::string& text) {
    if (text.empty() || text == "house")
        return Mode::House;
    if (text == "fill")
        return Mode::Fill;
    if (text == "nofill")
        return Mode::NoFill;
    return std::nullopt;
}

HouseAdsOptions HouseAdsOptions::FromSettings(const nlohmann::json& settings, const std::string& dataDir,
                                              Mode mode, uint64_t seed) {
    HouseAdsOptions o;
    o.mode = mode;
    o.seed = seed;
    if (settings.is_object()) {
        // Each level is tested for its type before it is read, so settings of the wrong shape
        // leave the defaults in place and do not throw.
        if (auto name = settings.find("product_name"); name != settings.end() && name->is_string())
            o.productName = name->get<std::string>();
        auto house = settings.find("house_ads");
        if (house != settings.end() && house->is_object()) {
            o.fillRate = Number(*house, "fill_rate", o.fillRate, 0, 1);
            o.failureRate = Number(*house, "failure_rate", o.failureRate, 0, 1);
            o.loadLatencySeconds = Number(*house, "load_latency_seconds", o.loadLatencySeconds, 0, 60);
            o.interstitialCloseDelaySeconds =
                Number(*house, "interstitial_close_delay_seconds", o.interstitialCloseDelaySeconds, 0, 60);
            o.rewardedSeconds = Number(*house, "rewarded_seconds", o.rewardedSeconds, 0, 120);
            if (auto revenue = house->find("revenue_usd"); revenue != house->end() && revenue->is_object()) {
                o.interstitialRevenue = Number(*revenue, "interstitial", o.interstitialRevenue, 0, 10);
                o.rewardedRevenue = Number(*revenue, "rewarded_video", o.rewardedRevenue, 0, 10);
                o.bannerRevenue = Number(*revenue, "banner", o.bannerRevenue, 0, 10);
                o.appOpenRevenue = Number(*revenue, "app_open", o.appOpenRevenue, 0, 10);
            }
            if (auto looks = house->find("looks"); looks != house->end() && looks->is_array()) {
                // Entries that are not strings are dropped, which moves every later name down by
                // one look number.
                for (const auto& look : *looks) {
                    if (look.is_string())
                        o.looks.push_back(look.get<std::string>());
                }
            }
        }
    }
    // Applied after the settings so that a forced mode wins over them. DrawOutcome has no branch
    // for Fill and depends on these rates; options built by hand with Mode::Fill would still fail
    // at their own rates. NoFill keeps the configured latency, so its failures arrive as late as
    // real answers would.
    if (mode == Mode::Fill) {
        o.fillRate = 1;
        o.failureRate = 0;
        o.loadLatencySeconds = 0;
    } else if (mode == Mode::NoFill) {
        o.fillRate = 0;
    }
    if (!dataDir.empty())
        o.impressionsPath = (std::filesystem::path(dataDir) / "ads" / "impressions.jsonl").string();
    return o;
}

// The seed is read from _options and not from the parameter, which has already been moved from.
// This works because _options is declared before _random in the class; members are initialized in
// declaration order. An empty nowMs selects the system clock, and an empty path leaves _writer
// null, which Impression and Flush both test.
HouseAdsService::HouseAdsService(HouseAdsOptions options, std::function<int64_t()> nowMs)
    : _options(std::move(options)), _nowMs(nowMs ? std::move(nowMs) : SystemNowMs), _random(_options.seed) {
    if (!_options.impressionsPath.empty())
        _writer = std::make_unique<JsonLinesWriter>(_options.impressionsPath);
}

// _life is released only after this body, when the members are destroyed; from then on, callbacks
// still queued by After find it expired and do nothing.
HouseAdsService::~HouseAdsService() {
    if (HouseAdsLayer* layer = HouseAdsLayer::InScene())
        layer->CloseAll();
}

void HouseAdsService::SetMetaData(const std::string& key, const std::string& value) {
    NB_Utils::Log("house ads meta data " + key + " = " + value);
}

void HouseAdsService::Init(const std::string&) {
    if (_initialized)
        return;
    // Must be set before LoadRewarded, which returns at once while it is false. It also makes
    // repeated calls harmless: the completion notice and the first rewarded load happen once.
    _initialized = true;
    After(0, [this] { Fire(notices.onInitCompleted); });
    LoadRewarded();
}

void HouseAdsService::OnApplicationPause(bool paused) {
    _paused = paused;
}

// The failure draw comes first and the fill rate applies only to what survives it. With uniform
// draws and the defaults 0.05 and 0.9, about 5% of loads are errors, 0.95 * 0.9 = 85.5% fill and
// the remaining 9.5% are "no fill".
HouseAdsService::Outcome HouseAdsService::DrawOutcome() {
    if (_options.mode == HouseAdsOptions::Mode::NoFill)
        return Outcome::NoFill;
    if (_random.Value() < _options.failureRate)
        return Outcome::Error;
    return _random.Value() < _options.fillRate ? Outcome::Fill : Outcome::NoFill;
}

double HouseAdsService::Latency() const {
    return _options.loadLatencySeconds;
}

void HouseAdsService::After(double seconds, std::function<void()> done) {
    // A weak pointer is captured so that pending work does not keep the token alive. The test does
    // not hold the service either, so the destructor has to run on the same thread as these
    // callbacks.
    std::weak_ptr<int> life = _life;
    auto guarded = [life, done = std::move(done)] {
        if (!life.expired())
            done();
    };
    if (seconds <= 0)
        engine::MainThread::Post(std::move(guarded));
    else
        engine::DelayedCall(static_cast<float>(seconds), std::move(guarded), true);
}

// Starts at most one load per slot. A call during a load is dropped along with its callbacks, and
// the earlier call's callbacks answer; a call on a full slot reports the ad it already holds.
// Answers go through After, even at zero latency, so callers are not called back from inside their
// own request. The slot is captured by reference and must therefore be a member of this service.
void HouseAdsService::Load(Slot& slot, std::function<void()> filled,
                           std::function<void(const std::string&)> failed) {
    if (slot.loading || slot.loaded) {
        if (slot.loaded)
            After(0, filled);
        return;
    }
    slot.loading = true;
    // Outcome and look are drawn at request time, and the look even for a load that will fail, so
    // the random sequence follows the order of requests and not the order of answers.
    const Outcome outcome = DrawOutcome();
    const int look = _random.Range(1, LOOK_COUNT + 1);
    After(Latency(), [&slot, outcome, look, filled, failed] {
        slot.loading = false;
        if (outcome == Outcome::Fill) {
            // The slot is updated before the callback runs, so a handler may show the ad straight
            // from its ready notice.
            slot.loaded = true;
            slot.look = look;
            filled();
        } else {
            failed(outcome == Outcome::Error ? "network error" : "no fill");
        }
    });
}

void HouseAdsService::LoadInterstitial() {
    Load(
        _interstitial, [this] { Fire(notices.onInterstitialReady); },
        [this](const std::string& error) { Fire(notices.onInterstitialLoadFailed, error); });
}

void HouseAdsService::ShowInterstitial() {
    HouseAdsLayer* layer = HouseAdsLayer::InScene();
    if (!_interstitial.loaded || !layer) {
        // The missing layer is named first, even if no ad is loaded either. The slot is left as it
        // was, so an ad that had nowhere to go can still be shown later.
        After(0, [this, why = std::string(layer ? "no ad loaded" : "nowhere to show it")] {
            Fire(notices.onInterstitialShowFailed, why);
        });
        return;
    }
    // One load pays for one show: the slot is emptied before the layer is called, so the next show
    // needs a new load.
    _interstitial.loaded = false;
    const int look = _interstitial.look;
    HouseAdsLayer::Card card{look, LookName(look), _options.productName};
    std::weak_ptr<int> life = _life;
    layer->ShowInterstitial(
        card, _options.interstitialCloseDelaySeconds,
        [this, life] {
            if (!life.expired())
                Fire(notices.onInterstitialClicked);
        },
        [this, life] {
            if (!life.expired())
                Fire(notices.onInterstitialClosed);
        });
    Fire(notices.onInterstitialOpened);
    Fire(notices.onInterstitialShowSucceeded);
    Impression("interstitial", "DefaultInterstitial", look, _options.interstitialRevenue);
}

// Keeps a rewarded video in stock without the game asking: Init starts the first load, closing a
// shown video starts the next, and a failure schedules another try.
void HouseAdsService::LoadRewarded() {
    if (!_initialized)
        return;
    Load(
        _rewarded, [this] { Fire(notices.onRewardedAvailable); },
        [this](const std::string& error) {
            NB_Utils::Log("house rewarded video not loaded: " + error);
            Fire(notices.onRewardedUnavailable);
            // The service keeps trying on its own, as mediation SDKs do.
            After(std::max(2.0, Latency()), [this] { LoadRewarded(); });
        });
}

void HouseAdsService::ShowRewardedVideo() {
    HouseAdsLayer* layer = HouseAdsLayer::InScene();
    if (!_rewarded.loaded || !layer) {
        After(0, [this, why = std::string(layer ? "no ad loaded" : "nowhere to show it")] {
            Fire(notices.onRewardedShowFailed, why);
        });
        return;
    }
    _rewarded.loaded = false;
    Fire(notices.onRewardedUnavailable);
    const int look = _rewarded.look;
    HouseAdsLayer::Card card{look, LookName(look), _options.productName};
    std::weak_ptr<int> life = _life;
    // The callbacks go in as reward, close, click, whereas ShowInterstitial takes click, then
    // close. They all have the same type, so swapping two would still compile.
    layer->ShowRewarded(
        card, _options.rewardedSeconds,
        [this, life] {
            if (!life.expired())
                Fire(notices.onRewardedRewarded);
        },
        [this, life] {
            if (life.expired())
                return;
            Fire(notices.onRewardedClosed);
            // Reloads only after the closed notice, so listeners hear the end of this video before
            // anything about the next one.
            LoadRewarded();
        },
        [this, life] {
            if (!life.expired())
                Fire(notices.onRewardedClicked);
        });
    Fire(notices.onRewardedOpened);
    Impression("rewarded_video", "DefaultRewardedVideo", look, _options.rewardedRevenue);
}

void HouseAdsService::LoadBanner(BannerPosition position) {
    _bannerPosition = position;
    // Emptying the slot first makes Load fetch a new ad; otherwise it would report the old one
    // again. Clearing _bannerCounted gives the new ad an impression of its own.
    _banner.loaded = false;
    _bannerCounted = false;
    Load(
        _banner,
        [this] {
            // Loading and DisplayBanner may come in either order: whichever happens second finds
            // both conditions met and puts the strip up.
            Fire(notices.onBannerLoaded);
            ShowBannerIfReady();
        },
        [this](const std::string& error) { Fire(notices.onBannerLoadFailed, error); });
}

void HouseAdsService::DisplayBanner() {
    _bannerWanted = true;
    ShowBannerIfReady();
}

void HouseAdsService::HideBanner() {
    // The loaded ad stays in its slot, so a later DisplayBanner brings the same one back without a
    // new load or a second impression.
    _bannerWanted = false;
    if (HouseAdsLayer* layer = HouseAdsLayer::InScene())
        layer->HideBanner(HouseAdsLayer::BannerKind::Mediation);
}

// Answers from the service's own flags and does not ask the layer.
bool HouseAdsService::IsBannerShown() const {
    return _bannerWanted && _banner.loaded;
}

void HouseAdsService::ShowBannerIfReady() {
    HouseAdsLayer* layer = HouseAdsLayer::InScene();
    if (!_bannerWanted || !_banner.loaded || !layer)
        return;
    std::weak_ptr<int> life = _life;
    HouseAdsLayer::BannerCallbacks callbacks;
    callbacks.onClick = [this, life] {
        if (life.expired())
            return;
        Fire(notices.onBannerClicked);
        Fire(notices.onBannerLeftApplication);
    };
    layer->ShowBanner(HouseAdsLayer::BannerKind::Mediation,
                      {_banner.look, LookName(_banner.look), _options.productName}, false,
                      std::move(callbacks));
    // The strip can be put up many times for one load, after hiding or a change of scene, but its
    // revenue counts once.
    if (!_bannerCounted) {
        _bannerCounted = true;
        Impression("banner", "DefaultBanner", _banner.look, _options.bannerRevenue);
    }
}

void HouseAdsService::LoadCollapsibleBanner(const std::string&, BannerPosition,
                                            const std::map<std::string, std::string>& extras) {
    _collapsibleExists = true;
    // Every request takes a new number and its answer compares it: if load 1 is still waiting when
    // load 2 starts, the answer to 1 finds 2 here and ends without a notice.
    const int serial = ++_collapsibleSerial;
    const Outcome outcome = DrawOutcome();
    const int look = _random.Range(1, LOOK_COUNT + 1);
    // Only the presence of the key counts; its value is ignored.
    const bool expanded = extras.count("collapsible") > 0;
    After(Latency(), [this, serial, outcome, look, expanded] {
        if (serial != _collapsibleSerial || !_collapsibleExists)
            return;
        if (outcome != Outcome::Fill) {
            Fire(collapsibleNotices.onLoadFailed,
                 std::string(outcome == Outcome::Error ? "network error" : "no fill"));
            return;
        }
        _collapsibleLook = look;
        Fire(collapsibleNotices.onLoaded);
        // A newer load or a destroy while the notice ran leaves this content unshown.
        if (serial != _collapsibleSerial || !_collapsibleExists)
            return;
        HouseAdsLayer* layer = HouseAdsLayer::InScene();
        if (!layer) {
            // A banner nobody sees earns nothing.
            NB_Utils::Log("house collapsible banner has nowhere to show");
            return;
        }
        layer->ShowBanner(HouseAdsLayer::BannerKind::Collapsible,
                          {look, LookName(look), _options.productName}, expanded,
                          CollapsibleCallbacks(collapsibleNotices, _life));
        Impression("banner", "CollapsibleBanner", look, _options.bannerRevenue);
        Fire(collapsibleNotices.onImpression);
        // The paid value is in millionths of a dollar: 0.0005 becomes 500. It is rounded because
        // the product may fall just under the whole number, and a plain cast would then lose one
        // unit.
        Fire(collapsibleNotices.onPaid,
             AdPaidValue{static_cast<int64_t>(std::llround(_options.bannerRevenue * 1e6)), "USD",
                         AdSource{NETWORK, "CollapsibleBanner-" + std::to_string(look)}});
    });
}

void HouseAdsService::DestroyCollapsibleBanner() {
    // Either change alone stops a pending answer. HasCollapsibleBanner turns false at once, while
    // after a load it is true from the request on, before anything has filled.
    _collapsibleExists = false;
    ++_collapsibleSerial;
    if (HouseAdsLayer* layer = HouseAdsLayer::InScene())
        layer->HideBanner(HouseAdsLayer::BannerKind::Collapsible);
}

void HouseAdsService::InitializeMobileAds(std::function<void()> ready) {
    // There is nothing to set up, but the caller still gets its answer later and not inside this
    // call. An empty callback is accepted.
    After(0, [ready = std::move(ready)] {
        if (ready)
            ready();
    });
}

void HouseAdsService::LoadAppOpenAd(const std::string& unitId) {
    const int serial = ++_appOpenSerial;
    // The previous ad is given up when the request starts, so a failed load leaves none to show.
    _appOpenLoaded = false;
    const Outcome outcome = DrawOutcome();
    const int look = _random.Range(1, LOOK_COUNT + 1);
    NB_Utils::Log("house app open ad requested for " + unitId);
    After(Latency(), [this, serial, outcome, look] {
        if (serial != _appOpenSerial)
            return;
        if (outcome != Outcome::Fill) {
            Fire(appOpenNotices.onLoadFailed,
                 std::string(outcome == Outcome::Error ? "network error" : "no fill"));
            return;
        }
        _appOpenLoaded = true;
        _appOpenLook = look;
        Fire(appOpenNotices.onLoaded);
    });
}

void HouseAdsService::DestroyAppOpenAd() {
    ++_appOpenSerial;
    _appOpenLoaded = false;
}

void HouseAdsService::ShowAppOpenAd() {
    HouseAdsLayer* layer = HouseAdsLayer::InScene();
    if (!_appOpenLoaded || !layer || !layer->HasAppOpen()) {
        // The reason is fixed now, when the show fails, and not when the notice runs, by which
        // time a load may have changed _appOpenLoaded.
        After(0, [this, why = std::string(_appOpenLoaded ? "nowhere to show it" : "no ad loaded")] {
            Fire(appOpenNotices.onShowFailed, why);
        });
        return;
    }
    _appOpenLoaded = false;
    const int look = _appOpenLook;
    std::weak_ptr<int> life = _life;
    layer->ShowAppOpen(
        {look, LookName(look), _options.productName},
        [this, life] {
            if (!life.expired())
                Fire(appOpenNotices.onClicked);
        },
        [this, life] {
            if (!life.expired())
                Fire(appOpenNotices.onClosed);
        });
    Fire(appOpenNotices.onOpened);
    Impression("app_open", "AppOpen", look, _options.appOpenRevenue);
    Fire(appOpenNotices.onImpression);
    Fire(appOpenNotices.onPaid, AdPaidValue{static_cast<int64_t>(std::llround(_options.appOpenRevenue * 1e6)),
                                            "USD", AdSource{NETWORK, "AppOpen-" + std::to_string(look)}});
}

void HouseAdsService::Impression(const std::string& format, const std::string& placement, int look,
                                 double revenue) {
    if (_writer) {
        // dump() without an indent puts the object on a single line, as the file format needs.
        // nlohmann::json sorts its keys, so they are written alphabetically and not in the order
        // given here.
        nlohmann::json line = {{"t", _nowMs()},          {"format", format}, {"network", NETWORK},
                               {"placement", placement}, {"look", look},     {"revenue", revenue},
                               {"currency", "USD"}};
        _writer->Append(line.dump());
    }
    // The collapsible banner and the app-open ad belong to the second network, which reports its own
    // revenue.
    if (placement == "CollapsibleBanner" || placement == "AppOpen")
        return;
    Fire(notices.onImpression,
         AdImpression{NETWORK, format, placement, placement + "-" + std::to_string(look), revenue});
}

void HouseAdsService::Flush() {
    if (_writer)
        _writer->Flush();
}

// Looks count from 1, so look 3 reads index 2. When the settings name fewer looks than can be
// drawn, the rest get the shared empty string; it is static because the function returns a
// reference.
const std::string& HouseAdsService::LookName(int look) const {
    static const std::string none;
    if (look >= 1 && look <= static_cast<int>(_options.looks.size()))
        return _options.looks[static_cast<size_t>(look - 1)];
    return none;
}

}  // namespace NimbrelSDK
