// Small helpers of the service layer; every log line carries the SDK's tag.
#pragma once

#include <string>

namespace NimbrelSDK {

class NB_Utils {
public:
    static constexpr const char* TAG = "NimbrelSDK";
    static void Log(const std::string& message);
    static void LogWarning(const std::string& message);
    static void LogError(const std::string& message);
};

}  // namespace NimbrelSDK
