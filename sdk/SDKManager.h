// Entry points for usage events: analytics through FirebaseManager (queued by
// name until the service is ready) and attribution events. Its object sets
// the attribution host when created and starts the game-analytics service and
// the ad-revenue module when it starts. None of these calls fails towards the
// caller or waits for a result.
#pragma once

#include <string>
#include <vector>

#include "sdk/NB_Singleton.h"
#include "sdk/services/AnalyticsService.h"

namespace NimbrelSDK {

class SDKManager : public NB_Singleton<SDKManager> {
public:
    SDKManager();

    const char* TypeName() const override { return "SDKManager"; }
    void Start() override;

    static void AddTrackingEvent(const std::string& name);
    static void AddTrackingEvent(const std::string& name, const std::vector<Parameter>& parameters);
    // An attribution in-app event with no values.
    static void PushAFEvent(const std::string& name);
};

}  // namespace NimbrelSDK
