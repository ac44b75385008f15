// The outside services the layer talks to, chosen at start-up. Whatever is not
// set explicitly (tests and scenario runs set scripted doubles) is created on
// first use as the local implementation, configured from the settings, the
// App's data folder and the --remote-config flag. Local services are dropped
// when the App quits, after finishing their writes.
#pragma once

#include <memory>

#include "sdk/services/AdsService.h"
#include "sdk/services/AnalyticsService.h"
#include "sdk/services/AttributionService.h"
#include "sdk/services/ConsentService.h"
#include "sdk/services/RemoteConfigService.h"

namespace NimbrelSDK {

class Services {
public:
    static AnalyticsService& Analytics();
    static RemoteConfigService& RemoteConfig();
    static AttributionService& Attribution();
    static GameAnalyticsService& GameAnalytics();
    // The ad-mediation service: house ads unless a test set another.
    static AdsService& Ads();
    // The consent service: the answer kept on the device unless a test set another.
    static ConsentService& Consent();

    static void SetAnalytics(std::unique_ptr<AnalyticsService> service);
    static void SetRemoteConfig(std::unique_ptr<RemoteConfigService> service);
    static void SetAttribution(std::unique_ptr<AttributionService> service);
    static void SetGameAnalytics(std::unique_ptr<GameAnalyticsService> service);
    static void SetAds(std::unique_ptr<AdsService> service);
    static void SetConsent(std::unique_ptr<ConsentService> service);

    // Makes logged events and records durable.
    static void Flush();
    // Drops every service; local ones write what they hold first.
    static void Reset();
};

}  // namespace NimbrelSDK
