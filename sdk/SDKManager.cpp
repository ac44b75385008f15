#include "sdk/SDKManager.h"

#include "engine/core/RunContext.h"
#include "sdk/FirebaseManager.h"
#include "sdk/NB_Settings.h"
#include "sdk/NB_Utils.h"
#include "sdk/services/Services.h"

namespace NimbrelSDK {

// There is one scene for the whole run, so the object outlives every screen without further care.
SDKManager::SDKManager() {
    const NB_Settings& settings = NB_Settings::Load(engine::RunContext::Current().resources);
    Services::Attribution().SetHost(settings.attributionHostPrefix, settings.attributionHost);
}

void SDKManager::Start() {
    Services::GameAnalytics().Initialize();
    Services::Attribution().StartAdRevenue();
}

void SDKManager::AddTrackingEvent(const std::string& name) {
    if (FirebaseManager* manager = FirebaseManager::Instance())
        manager->LogEvent(name);
}

void SDKManager::AddTrackingEvent(const std::string& name, const std::vector<Parameter>& parameters) {
    if (FirebaseManager* manager = FirebaseManager::Instance())
        manager->LogEvent(name, parameters);
}

void SDKManager::PushAFEvent(const std::string& name) {
    Services::Attribution().SendEvent(name, {});
    NB_Utils::Log("af_sendEvent " + name);
}

}  // namespace NimbrelSDK
