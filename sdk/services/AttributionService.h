// The outside install-attribution service: a few in-app events and the ad
// revenue, sent to its host.
#pragma once

#include <map>
#include <string>

namespace NimbrelSDK {

struct AdRevenue {
    std::string network;    // the network that served the ad
    std::string mediation;  // the mediation layer that reported it
    std::string currency = "USD";
    double revenue = 0.0;
    std::map<std::string, std::string> extra;  // ad unit, format, placement, country ...
};

class AttributionService {
public:
    virtual ~AttributionService() = default;

    virtual void SetHost(const std::string& hostPrefix, const std::string& hostName) = 0;
    virtual void SendEvent(const std::string& name, const std::map<std::string, std::string>& values) = 0;
    // Starts the ad-revenue module; revenue is recorded from then on.
    virtual void StartAdRevenue() = 0;
    virtual void LogAdRevenue(const AdRevenue& revenue) = 0;
    virtual void Flush() {}
};

// The game-analytics service, which the layer only starts.
class GameAnalyticsService {
public:
    virtual ~GameAnalyticsService() = default;
    virtual void Initialize() = 0;
    virtual bool IsInitialized() const = 0;
};

}  // namespace NimbrelSDK
