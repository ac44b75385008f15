/*
 * Advances UserData's count and puts the new number into the event names, so the fifth completion
 * sends "completed_level_5" and "ev_complete_level_5"; without a UserData it returns 0 and sends
 * nothing.
 */
#include "game/data/LevelProgress.h"

#include <string>

#include "game/data/UserData.h"
#include "sdk/SDKManager.h"

int RecordCompletedLevel() {
    UserData* user = UserData::Instance();
    if (!user)
        return 0;
    const int n = user->SaveDressUpCount() + 1;
    user->SetSaveDressUpCount(n);
    if (n >= 1 && n <= MAX_ATTRIBUTION_LEVEL)
        NimbrelSDK::SDKManager::PushAFEvent("completed_level_" + std::to_string(n));
    NimbrelSDK::SDKManager::AddTrackingEvent("ev_complete_level_" + std::to_string(n));
    return n;
}
