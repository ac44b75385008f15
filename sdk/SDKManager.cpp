#include "sdk/SDKManager.h"

#include "engine/core/RunContext.h"
#include "sdk/FirebaseManager.h"
#include "sdk/NB_Settings.h"
#include "sdk/NB_Utils.h"
#include "sdk/services/Services.h"

namespace NimbrelSDK {

// The attribution and game-analytics services hear nothing before the consent step allows it.
void SDKManager::StartServices() {
    if (_started)
        return;
    _started = true;
    const NB_Settings& settings = NB_Settings::Load(engine::RunContext::Current().resources);
    Services::Attribution().SetHost(settings.attributionHostPrefix, settings.attributionHost);
    Services::GameAnalytics().Initialize();
    Services::Attribution().StartAdRevenue();
}

void SDKManager::AddTrackingEvent(const std::string& name) {
    // With no FirebaseManager object the event is dropped here; queueing happens only inside an
    // existing manager.
    if (FirebaseManager* manager = FirebaseManager::Instance())
        manager->LogEvent(name);
}

void SDKManager::AddTrackingEvent(const std::string& name, const std::vector<Parameter>& parameters) {
    if (FirebaseManager* manager = FirebaseManager::Instance())
        manager->LogEvent(name, parameters);
}

void SDKManager::PushAFEvent(const std::string& name) {
    // The empty map means the event goes out by name alone.
    Services::Attribution().SendEvent(name, {});
    NB_Utils::Log("af_sendEvent " + name);
}

}  // namespace NimbrelSDK
