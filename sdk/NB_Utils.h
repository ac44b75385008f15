// Small helpers of the service layer; every log line carries the SDK's tag.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace NimbrelSDK {

class NB_Utils {
public:
    static constexpr const char* TAG = "NimbrelSDK";

    // Log is plain information, Warning a warning, every other type an error.
    enum class LogType { Log, Warning, Error, Assert, Exception };

    static void Log(const std::string& message, LogType type = LogType::Log);
    static void LogWarning(const std::string& message) { Log(message, LogType::Warning); }
    static void LogError(const std::string& message) { Log(message, LogType::Error); }

    static bool IntToBool(int i) { return i == 1; }
    static int BoolToInt(bool b) { return b ? 1 : 0; }
    // True exactly when the text, lower-cased, is "true".
    static bool StringToBool(const std::string& s);
    // ASCII lower case (keys and switches are ASCII).
    static std::string ToLower(std::string s);
    // A decimal 32-bit integer with optional sign and surrounding spaces; nullopt otherwise.
    static std::optional<int> TryParseInt(const std::string& s);
    // Seconds as whole milliseconds, clamped to [0, a thousand years] (NaN is 0):
    // a duration from outside never overflows the cast or the clock arithmetic after it.
    static int64_t SecondsToMillis(double seconds);
};

}  // namespace NimbrelSDK
