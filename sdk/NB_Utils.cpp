#include "sdk/NB_Utils.h"

#include "engine/app/Log.h"

namespace NimbrelSDK {

void NB_Utils::Log(const std::string& message) { LOG_INFO(TAG, "%s", message.c_str()); }
void NB_Utils::LogWarning(const std::string& message) { LOG_WARN(TAG, "%s", message.c_str()); }
void NB_Utils::LogError(const std::string& message) { LOG_ERROR(TAG, "%s", message.c_str()); }

}  // namespace NimbrelSDK
