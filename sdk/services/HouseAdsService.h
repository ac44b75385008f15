// "House ads": the mediation service kept inside the game. It fills ad
// requests with cards of our own art (one of the twelve looks, "Sponsored",
// the product's name) shown by the HouseAdsLayer of the running scene:
//   - an interstitial is a full-screen card whose close button appears after
//     a few seconds;
//   - a rewarded video is a card with a countdown; it pays when the countdown
//     ends and can be closed early without reward;
//   - the banner (and the collapsible banner) is a strip at the bottom; the
//     collapsible banner loaded with the "collapsible" extra opens expanded,
//     a picture above the strip, and reports it coming up and folding away as
//     full-screen content opened / closed;
//   - the app-open ad (of the second network) is a full-screen welcome card
//     the player closes or plays.
// Loads take `loadLatencySeconds`, fail with `failureRate` (a network error)
// and otherwise fill with `fillRate` (else "no fill"). Every ad shown writes
// one JSON line with its nominal revenue to <data>/ads/impressions.jsonl:
//   {"t": <unix ms>, "format": "interstitial", "network": "house", "placement": "...",
//    "look": 3, "revenue": 0.004, "currency": "USD"}
// and raises the impression notice. Without a layer in the scene a show fails.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "engine/core/Random.h"
#include "sdk/services/AdsService.h"

namespace NimbrelSDK {

class JsonLinesWriter;

struct HouseAdsOptions {
    // "house": the settings; "fill": every load fills at once; "nofill": every load fails.
    enum class Mode { House, Fill, NoFill };
    static std::optional<Mode> ParseMode(const std::string& text);

    Mode mode = Mode::House;
    double fillRate = 0.9;
    double failureRate = 0.05;
    double loadLatencySeconds = 1.0;
    double interstitialCloseDelaySeconds = 3.0;
    double rewardedSeconds = 5.0;
    // Nominal revenue (USD) per impression, by format.
    double interstitialRevenue = 0.004;
    double rewardedRevenue = 0.012;
    double bannerRevenue = 0.0005;
    double appOpenRevenue = 0.006;
    std::string productName = "Doll Atelier";
    // The twelve looks' names, look k at index k - 1.
    std::vector<std::string> looks;
    std::string impressionsPath;  // empty: impressions are not kept
    uint64_t seed = 1;

    // The "house_ads" object of the settings; fields missing keep the defaults above.
    static HouseAdsOptions FromSettings(const nlohmann::json& settings, const std::string& dataDir, Mode mode,
                                        uint64_t seed);
};

class HouseAdsService : public AdsService {
public:
    static constexpr const char* NETWORK = "house";
    static constexpr int LOOK_COUNT = 12;

    explicit HouseAdsService(HouseAdsOptions options, std::function<int64_t()> nowMs = nullptr);
    ~HouseAdsService() override;

    const HouseAdsOptions& Options() const { return _options; }

    void SetMetaData(const std::string& key, const std::string& value) override;
    void Init(const std::string& appKey) override;
    void OnApplicationPause(bool paused) override;

    void LoadInterstitial() override;
    bool IsInterstitialReady() const override { return _interstitial.loaded; }
    void ShowInterstitial() override;

    bool IsRewardedVideoAvailable() const override { return _rewarded.loaded; }
    void ShowRewardedVideo() override;

    void LoadBanner(BannerPosition position) override;
    void DisplayBanner() override;
    void HideBanner() override;
    bool IsBannerShown() const override;

    void LoadCollapsibleBanner(const std::string& unitId, BannerPosition position,
                               const std::map<std::string, std::string>& extras) override;
    void DestroyCollapsibleBanner() override;
    bool HasCollapsibleBanner() const override { return _collapsibleExists; }

    void InitializeMobileAds(std::function<void()> ready) override;
    void LoadAppOpenAd(const std::string& unitId) override;
    bool IsAppOpenAdLoaded() const override { return _appOpenLoaded; }
    void ShowAppOpenAd() override;
    void DestroyAppOpenAd() override;

    // Makes the impression lines durable.
    void Flush();

private:
    struct Slot {
        bool loading = false;
        bool loaded = false;
        int look = 1;
    };
    enum class Outcome { Fill, NoFill, Error };

    Outcome DrawOutcome();
    double Latency() const;
    // Runs `done` after `seconds` of real time (next frame for 0), unless the service is gone.
    void After(double seconds, std::function<void()> done);
    void Load(Slot& slot, std::function<void()> filled, std::function<void(const std::string&)> failed);
    void LoadRewarded();
    void ShowBannerIfReady();
    void Impression(const std::string& format, const std::string& placement, int look, double revenue);
    const std::string& LookName(int look) const;

    HouseAdsOptions _options;
    std::function<int64_t()> _nowMs;
    engine::Random _random;
    std::unique_ptr<JsonLinesWriter> _writer;
    std::shared_ptr<int> _life = std::make_shared<int>(0);
    bool _initialized = false;
    bool _paused = false;

    Slot _interstitial;
    Slot _rewarded;
    Slot _banner;
    BannerPosition _bannerPosition = BannerPosition::Bottom;
    bool _bannerWanted = false;
    bool _bannerCounted = false;  // the impression of the loaded banner was written

    bool _collapsibleExists = false;
    int _collapsibleLook = 1;
    int _collapsibleSerial = 0;  // drops a load answered after a newer one

    bool _appOpenLoaded = false;
    int _appOpenLook = 1;
    int _appOpenSerial = 0;  // drops a load answered after the ad was destroyed
};

}  // namespace NimbrelSDK
