/*
 * Keeps one instance of each outside service in a process-wide registry. A getter builds the local
 * implementation when its slot is empty, reading settings and flags only at that moment, so later
 * changes to them reach a service only after it is dropped and built again. A setter or Reset
 * destroys what the slot held, so references from the getters must not be kept across either. The
 * registry has no lock and must not be used from several threads at once.
 */
#include "sdk/services/Services.h"

#include "engine/app/App.h"
#include "sdk/NB_Settings.h"
#include "sdk/services/HouseAdsService.h"
#include "sdk/services/LocalAnalyticsService.h"
#include "sdk/services/LocalAttributionService.h"
#include "sdk/services/LocalConsentService.h"
#include "sdk/services/LocalRemoteConfigService.h"

namespace NimbrelSDK {
namespace {

struct Registry {
    std::unique_ptr<AnalyticsService> analytics;
    std::unique_ptr<RemoteConfigService> remoteConfig;
    std::unique_ptr<AttributionService> attribution;
    std::unique_ptr<GameAnalyticsService> gameAnalytics;
    std::unique_ptr<AdsService> ads;
    std::unique_ptr<ConsentService> consent;
    // True once the quit listener is added, so that building several services adds it only once.
    bool quitHooked = false;
};

Registry& Get() {
    static Registry registry;
    return registry;
}

std::string DataDir() {
    engine::App* app = engine::RunContext::Current().app;
    return app ? app->DataDir() : std::string();
}

// Local services hold threads and open files: release them while the App is still there.
void HookQuit() {
    Registry& r = Get();
    engine::App* app = engine::RunContext::Current().app;
    // Without an App the flag stays false, and the next service built through a hooking getter
    // tries again. The listener then drops every service, including those built earlier without an
    // App.
    if (r.quitHooked || !app)
        return;
    r.quitHooked = true;
    app->AddQuitListener([] { Services::Reset(); });
}

}  // namespace

AnalyticsService& Services::Analytics() {
    Registry& r = Get();
    if (!r.analytics) {
        r.analytics = std::make_unique<LocalAnalyticsService>(LocalAnalyticsService::OptionsFromSettings(
            NB_Settings::Load(engine::RunContext::Current().resources), DataDir()));
        HookQuit();
    }
    return *r.analytics;
}

RemoteConfigService& Services::RemoteConfig() {
    Registry& r = Get();
    if (!r.remoteConfig) {
        engine::App* app = engine::RunContext::Current().app;
        std::string flag = app ? app->Config().remoteConfig : std::string();
        r.remoteConfig =
            std::make_unique<LocalRemoteConfigService>(LocalRemoteConfigService::OptionsFromSettings(
                NB_Settings::Load(engine::RunContext::Current().resources), flag));
        HookQuit();
    }
    return *r.remoteConfig;
}

AttributionService& Services::Attribution() {
    Registry& r = Get();
    if (!r.attribution) {
        r.attribution = std::make_unique<LocalAttributionService>(DataDir());
        HookQuit();
    }
    return *r.attribution;
}

GameAnalyticsService& Services::GameAnalytics() {
    Registry& r = Get();
    // Adds no quit listener of its own; the instance goes when Reset runs for another reason, such
    // as a listener another getter added.
    if (!r.gameAnalytics)
        r.gameAnalytics = std::make_unique<LocalGameAnalyticsService>();
    return *r.gameAnalytics;
}

AdsService& Services::Ads() {
    Registry& r = Get();
    if (!r.ads) {
        engine::App* app = engine::RunContext::Current().app;
        const std::string flag = app ? app->Config().ads : std::string();
        // A flag that ParseMode does not recognise falls back to house ads instead of failing.
        auto mode = HouseAdsOptions::ParseMode(flag).value_or(HouseAdsOptions::Mode::House);
        r.ads = std::make_unique<HouseAdsService>(
            HouseAdsOptions::FromSettings(NB_Settings::Load(engine::RunContext::Current().resources).raw,
                                          DataDir(), mode, app ? app->Config().seed : 1));
        HookQuit();
    }
    return *r.ads;
}

ConsentService& Services::Consent() {
    Registry& r = Get();
    if (!r.consent) {
        engine::App* app = engine::RunContext::Current().app;
        r.consent = std::make_unique<LocalConsentService>(app ? app->Config().consent : std::string());
    }
    return *r.consent;
}

// As with the other setters, the previous service is destroyed here, and passing null makes the
// next getter build the local one. No quit listener is added.
void Services::SetAnalytics(std::unique_ptr<AnalyticsService> service) {
    Get().analytics = std::move(service);
}
void Services::SetRemoteConfig(std::unique_ptr<RemoteConfigService> service) {
    Get().remoteConfig = std::move(service);
}
void Services::SetAttribution(std::unique_ptr<AttributionService> service) {
    Get().attribution = std::move(service);
}
void Services::SetGameAnalytics(std::unique_ptr<GameAnalyticsService> service) {
    Get().gameAnalytics = std::move(service);
}

void Services::SetAds(std::unique_ptr<AdsService> service) {
    Get().ads = std::move(service);
}

void Services::SetConsent(std::unique_ptr<ConsentService> service) {
    Get().consent = std::move(service);
}

// Reads the slots directly instead of through the getters, which would build a service only to
// flush it.
void Services::Flush() {
    Registry& r = Get();
    // The cast gives null for an empty slot and for any other ads implementation, and both are
    // skipped.
    if (auto* house = dynamic_cast<HouseAdsService*>(r.ads.get()))
        house->Flush();
    if (r.analytics)
        r.analytics->Flush();
    if (r.attribution)
        r.attribution->Flush();
}

// Slots are emptied in this order, and emptying an empty one does nothing, so repeated calls are
// harmless. A service's destructor must not call the getter of a slot already emptied: that would
// build a new instance which outlives this call.
void Services::Reset() {
    Registry& r = Get();
    r.analytics.reset();
    r.remoteConfig.reset();
    r.attribution.reset();
    r.gameAnalytics.reset();
    r.ads.reset();
    r.consent.reset();
    // Lets services built later hook the App current by then. After a Reset by hand the same App
    // can get a second listener; at quit it finds the slots already empty.
    r.quitHooked = false;
}

}  // namespace NimbrelSDK
