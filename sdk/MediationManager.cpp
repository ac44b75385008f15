#include "sdk/MediationManager.h"

#include "engine/storage/Prefs.h"
#include "sdk/NB_Config.h"
#include "sdk/NB_Utils.h"

namespace NimbrelSDK {

bool MediationManager::IsNewUserAOA() {
    engine::Prefs* prefs = engine::Prefs::Current();
    return !prefs || NB_Utils::IntToBool(prefs->GetInt(NB_Config::IS_NEW_USER_AOA, 1));
}

void MediationManager::SetIsNewUserAOA(bool value) {
    if (engine::Prefs* prefs = engine::Prefs::Current())
        prefs->SetInt(NB_Config::IS_NEW_USER_AOA, NB_Utils::BoolToInt(value));
}

void MediationManager::ResetForTesting() {
    NB_Singleton<MediationManager>::ResetForTesting();
    IsLoadingComplete = false;
}

}  // namespace NimbrelSDK
