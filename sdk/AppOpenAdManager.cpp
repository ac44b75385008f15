/*
 * Loads, shows and reloads the app-open ad and reports paid impressions. Init installs the notice
 * handlers and starts the ads SDK, whose callback makes the first load; OnLoaded then tries to
 * show the ad at once as the start-up ad. Closing or failing schedules the next load through a
 * growing back-off. Separately, Start listens for pauses, and a return to the foreground leads
 * through a short delay to ShowResumeAd. Both routes meet in ShowAppOpenAd, which checks
 * _isDisplayed, _isForeground and the ad's expiry.
 */
#include "sdk/AppOpenAdManager.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <map>
#include <sstream>
#include <stdexcept>

#include "engine/app/App.h"
#include "engine/tween/Tweens.h"
#include "sdk/AdMobBanner.h"
#include "sdk/FirebaseManager.h"
#include "sdk/MediationManager.h"
#include "sdk/NB_Data.h"
#include "sdk/NB_Settings.h"
#include "sdk/NB_Utils.h"
#include "sdk/SDKManager.h"
#include "sdk/services/AttributionService.h"
#include "sdk/services/Services.h"

namespace NimbrelSDK {
namespace {

double SystemNowSeconds() {
    using namespace std::chrono;
    return duration<double>(system_clock::now().time_since_epoch()).count();
}

// Attempt 1 gives 2 seconds, attempt 3 gives 8, and attempt 6 or later stays at 64.
float Backoff(int retryAttempt) {
    return static_cast<float>(std::pow(2.0, std::min(retryAttempt, AppOpenAdManager::MAX_BACKOFF_EXPONENT)));
}

// The classic locale fixes the decimal point as "." and adds no digit grouping, whatever the
// global locale is. Seventeen significant digits are enough to read the same double back.
std::string InvariantDouble(double value) {
    std::ostringstream out;
    out.imbue(std::locale::classic());
    out.precision(17);
    out << value;
    return out.str();
}

const AdSource& LoadedAdapter(const AdPaidValue& paid) {
    if (!paid.loadedAdapter)
        throw std::invalid_argument("paid impression without a loaded adapter response");
    return *paid.loadedAdapter;
}

// Sends the impression once analytics is ready, waiting 2, 4, 8 ... seconds between tries.
void SendImpressionWhenReady(std::vector<Parameter> parameters, float wait) {
    if (FirebaseManager::IsReady()) {
        SDKManager::AddTrackingEvent("ad_impression", parameters);
        return;
    }
    // The parameters are moved into the closure because this call's copy is gone when the timer
    // fires. The wait doubles without a cap, and tries go on until analytics is ready.
    engine::DelayedCall(
        wait, [parameters = std::move(parameters), wait] { SendImpressionWhenReady(parameters, wait * 2); },
        true);
}

}  // namespace

AppOpenAdManager::AppOpenAdManager() {
    const NB_Settings& settings = NB_Settings::Load(engine::RunContext::Current().resources);
    auto unit = [&](const char* key) {
        auto it = settings.adUnitIds.find(key);
        return it == settings.adUnitIds.end() ? std::string() : it->second;
    };
    AndroidUnitID = unit("app_open");
    IOSUnitID = unit("app_open_ios");
    _testUnitId = AdsService::TEST_APP_OPEN_UNIT_ID;
    // The desktop runs the Android build's choices.
    _isAndroid = true;
}

void AppOpenAdManager::ResetForTesting() {
    NB_Singleton<AppOpenAdManager>::ResetForTesting();
    // The hooks and the clock are static, so resetting the instance alone would carry them into
    // the next test.
    hooks = {};
    _clock = nullptr;
}

void AppOpenAdManager::SetClock(std::function<double()> nowSeconds) {
    _clock = std::move(nowSeconds);
}

double AppOpenAdManager::Now() {
    return _clock ? _clock() : SystemNowSeconds();
}

// The result refers to a member, so it is valid only as long as this instance.
const std::string& AppOpenAdManager::UnitId() const {
    const std::string& platform = _isAndroid ? AndroidUnitID : IOSUnitID;
    return platform.empty() ? _testUnitId : platform;
}

void AppOpenAdManager::Start() {
    // The flag keeps a repeated Start from adding a second listener. Without an app it stays
    // false, so a later Start can still register.
    if (engine::App* app = engine::RunContext::Current().app; app && !_appStateHooked) {
        _appStateHooked = true;
        std::weak_ptr<void> life = LifeToken();
        app->AddPauseListener([this, life](bool paused) {
            if (!life.expired())
                OnAppStateChanged(!paused);
        });
    }
}

void AppOpenAdManager::Init() {
    if (_initialized)
        return;
    // Set before the SDK starts, so a second Init cannot replace the handlers or trigger another
    // first load.
    _initialized = true;
    std::weak_ptr<void> life = LifeToken();
    AdsService& ads = Services::Ads();
    AppOpenNotices& n = ads.appOpenNotices;
    // Wraps a member handler so that a notice arriving after this instance is gone does nothing.
    auto guarded = [this, life](void (AppOpenAdManager::*handler)()) {
        return [this, life, handler] {
            if (!life.expired())
                (this->*handler)();
        };
    };
    n.onLoaded = guarded(&AppOpenAdManager::OnLoaded);
    n.onOpened = guarded(&AppOpenAdManager::OnOpened);
    n.onClosed = guarded(&AppOpenAdManager::OnClosed);
    n.onLoadFailed = [this, life](const std::string& error) {
        if (!life.expired())
            OnLoadFailed(error);
    };
    n.onShowFailed = [this, life](const std::string& error) {
        if (!life.expired())
            OnShowFailed(error);
    };
    n.onPaid = [](const AdPaidValue& paid) {
        // A record that cannot be built or sent must not take the game down from a notice.
        try {
            LogPaidImpression(FORMAT_APP_OPEN, paid);
        } catch (...) {
            NB_Utils::LogWarning("Log ad open impression fail!");
        }
    };
    n.onImpression = [] { NB_Utils::Log("App open ad impression recorded"); };
    n.onClicked = [] { NB_Utils::Log("App open ad clicked"); };
    // Comes after the handlers are in place, so the notices of the first load already find them.
    ads.InitializeMobileAds([this, life] {
        if (life.expired())
            return;
        // The collapsible banner may be requested from now on too.
        AdMobBanner::SetMobileAdsStarted(true);
        LoadAppOpenAd();
    });
}

void AppOpenAdManager::LoadAppOpenAd() {
    AdsService& ads = Services::Ads();
    // The old ad is dropped before the new request, so until OnLoaded runs IsAdAvailable() is
    // false.
    ads.DestroyAppOpenAd();
    _appOpenAd = false;
    ads.LoadAppOpenAd(UnitId());
}

bool AppOpenAdManager::IsAdTimeValid() const {
    // The comparison is strict: an ad loaded at 1000 expires at 15400 and is no longer valid at
    // exactly that second. Before the first load _expireTime is 0.
    return Now() < _expireTime;
}

bool AppOpenAdManager::IsAdAvailable() const {
    return _appOpenAd && Services::Ads().IsAppOpenAdLoaded() && IsAdTimeValid();
}

void AppOpenAdManager::DecreaseLoading(float seconds) {
    if (const auto& decrease = FirebaseManager::GetDecreaseTimeLoading())
        decrease(seconds, false);
}

void AppOpenAdManager::OnLoaded() {
    // The expiry and the flag must be set before ShowAppOpenAd, which would otherwise find no
    // available ad.
    _expireTime = Now() + AD_LIFETIME_SECONDS;
    _appOpenAd = true;
    NB_Utils::Log("App open ad loaded");
    ShowAppOpenAd(true);
}

void AppOpenAdManager::OnLoadFailed(const std::string& error) {
    NB_Utils::Log("App open ad failed to load: " + error);
    DecreaseLoading(3);
    ScheduleReload();
    ClearDisplayedLater();
}

void AppOpenAdManager::ShowAppOpenAd(bool isShowAOA) {
    // _isDisplayed stays true for a second after closing, which also blocks a new ad in that time.
    if (_isDisplayed || !_isForeground)
        return;
    if (!IsAdAvailable()) {
        // An ad kept past its lifetime would never show again: replace it.
        if (_appOpenAd && !IsAdTimeValid()) {
            NB_Utils::Log("App open ad expired; loading a fresh one");
            // When the replacement arrives, OnLoaded offers it as a start-up ad, so once loading
            // is complete it is kept for a later resume.
            LoadAppOpenAd();
        }
        return;
    }
    if (isShowAOA) {
        if (!NB_Data::GetBoolData("show_open_ads"))
            return;
        // A new user needs both switches on; other users need only "show_open_ads".
        if (MediationManager::IsNewUserAOA() && !NB_Data::GetBoolData("show_open_ads_first_open"))
            return;
        // The start-up ad only ever covers the loading screen.
        if (MediationManager::IsLoadingComplete())
            return;
    }
    Services::Ads().ShowAppOpenAd();
}

void AppOpenAdManager::OnOpened() {
    _isDisplayed = true;
    // Makes the next ShowResumeAd skip, so a return to the game after this ad does not bring up
    // another one.
    MediationManager::IsSkipResumeAds = true;
    DecreaseLoading(0);
}

void AppOpenAdManager::OnClosed() {
    MediationManager::ToggleIsShowingAds(false);
    // A shown ad is used up, so it is marked gone before its replacement is scheduled.
    _appOpenAd = false;
    ScheduleReload();
    ClearDisplayedLater();
    DecreaseLoading(1);
}

void AppOpenAdManager::OnShowFailed(const std::string& error) {
    NB_Utils::Log("App open ad failed to show: " + error);
    _appOpenAd = false;
    ScheduleReload();
    ClearDisplayedLater();
}

void AppOpenAdManager::ScheduleReload() {
    // Counted before the wait is computed, so the first reload comes after 2 seconds, not 1.
    ++_retryAttempt;
    std::weak_ptr<void> life = LifeToken();
    engine::DelayedCall(
        Backoff(_retryAttempt),
        [this, life] {
            if (!life.expired())
                LoadAppOpenAd();
        },
        true);
}

// Clears the flag after one second. The shortest reload wait is 2 seconds, so a scheduled reload
// finds it already cleared.
void AppOpenAdManager::ClearDisplayedLater() {
    std::weak_ptr<void> life = LifeToken();
    engine::DelayedCall(
        DISPLAYED_CLEAR_SECONDS,
        [this, life] {
            if (!life.expired())
                _isDisplayed = false;
        },
        true);
}

void AppOpenAdManager::OnAppStateChanged(bool foreground) {
    // Only a change from background to foreground counts; a repeated "foreground" report does
    // nothing. The old state must be read before the next line overwrites it.
    const bool cameBack = foreground && !_isForeground;
    _isForeground = foreground;
    // An unset isDoneLoading hook counts as loading not done, so no resume ad is scheduled.
    if (!cameBack || MediationManager::IsShowingAds() || !hooks.isDoneLoading || !hooks.isDoneLoading())
        return;
    std::weak_ptr<void> life = LifeToken();
    engine::DelayedCall(
        RESUME_DELAY_SECONDS,
        [this, life] {
            if (!life.expired())
                ShowResumeAd();
        },
        true);
}

void AppOpenAdManager::ShowResumeAd() {
    const bool ready = hooks.isReadyResume && hooks.isReadyResume();
    if (!MediationManager::IsSkipResumeAds && ready && NB_Data::GetBoolData("resume_ads"))
        ShowAppOpenAd(false);
    // Cleared whether or not an ad was shown, so one skip covers a single resume check and the
    // next return is judged afresh.
    MediationManager::IsSkipResumeAds = false;
}

std::vector<Parameter> AppOpenAdManager::ImpressionParameters(const char* format, const AdPaidValue& paid) {
    const AdSource& source = LoadedAdapter(paid);
    // The service reports millionths of a currency unit: 2500 becomes 0.0025.
    const double value = static_cast<double>(paid.valueMicros) / 1000000.0;
    return {
        {"ad_platform", AD_PLATFORM},       {"ad_source", source.name}, {"ad_unit_name", source.id},
        {"ad_format", std::string(format)}, {"value", value},           {"currency", paid.currencyCode},
    };
}

void AppOpenAdManager::LogPaidImpression(const char* format, const AdPaidValue& paid) {
    // Built first because it throws when there is no loaded adapter: nothing has been sent by
    // then, and the dereference on the next line is valid.
    std::vector<Parameter> parameters = ImpressionParameters(format, paid);
    const AdSource& source = *paid.loadedAdapter;
    SendImpressionWhenReady(parameters, IMPRESSION_RETRY_SECONDS);
    const double value = static_cast<double>(paid.valueMicros) / 1000000.0;
    AdRevenue revenue;
    revenue.network = source.name;
    revenue.mediation = AD_PLATFORM;
    revenue.revenue = value;
    revenue.currency = paid.currencyCode;
    revenue.extra = {{"ad_platform", AD_PLATFORM},      {"ad_source", source.name},
                     {"ad_unit_name", source.id},       {"ad_format", format},
                     {"value", InvariantDouble(value)}, {"currency", paid.currencyCode}};
    // Attribution gets the record right away, even while the analytics event is still waiting for
    // its retry.
    Services::Attribution().LogAdRevenue(revenue);
}

}  // namespace NimbrelSDK
