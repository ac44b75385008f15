// Entry points for usage events: analytics through FirebaseManager (queued by
// name until the service is ready) and attribution events. StartServices,
// called by the consent step once tracking is allowed, sets the attribution
// host and starts the game-analytics service and the ad-revenue module. None
// of these calls fails towards the caller or waits for a result.
#pragma once

#include <string>
#include <vector>

#include "sdk/NB_Singleton.h"
#include "sdk/services/AnalyticsService.h"

namespace NimbrelSDK {

class SDKManager : public NB_Singleton<SDKManager> {
public:
    const char* TypeName() const override { return "SDKManager"; }
    // Once a run; later calls do nothing.
    void StartServices();

    static void AddTrackingEvent(const std::string& name);
    static void AddTrackingEvent(const std::string& name, const std::vector<Parameter>& parameters);
    // An attribution in-app event with no values.
    static void PushAFEvent(const std::string& name);

private:
    bool _started = false;
};

}  // namespace NimbrelSDK
