/*
 * Holds plain stateless conversions: tagged logging, lower-casing, strict integer parsing and
 * seconds to milliseconds. StringToBool builds on ToLower; otherwise the functions stand alone and
 * keep nothing between calls.
 */
#include "sdk/NB_Utils.h"

#include <algorithm>

#include <cctype>
#include <charconv>

#include "engine/core/Log.h"

namespace NimbrelSDK {

void NB_Utils::Log(const std::string& message, LogType type) {
    switch (type) {
        case LogType::Log:
            LOG_INFO(TAG, "%s", message.c_str());
            break;
        case LogType::Warning:
            LOG_WARN(TAG, "%s", message.c_str());
            break;
        default:
            LOG_ERROR(TAG, "%s", message.c_str());
            break;
    }
}

std::string NB_Utils::ToLower(std::string s) {
    // tolower is undefined for negative char values, hence the cast through unsigned char.
    for (char& c : s)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

std::optional<int> NB_Utils::TryParseInt(const std::string& s) {
    size_t begin = 0, end = s.size();
    while (begin < end && std::isspace(static_cast<unsigned char>(s[begin])))
        ++begin;
    while (end > begin && std::isspace(static_cast<unsigned char>(s[end - 1])))
        --end;
    // from_chars accepts a leading minus but no plus, so a plus is stepped over first.
    if (begin < end && s[begin] == '+')
        ++begin;
    if (begin == end)
        return std::nullopt;
    int value = 0;
    auto [ptr, ec] = std::from_chars(s.data() + begin, s.data() + end, value);
    // Both tests are needed: "12a" stops early at the letter, while "3000000000" is consumed whole
    // but reports out of range.
    if (ec != std::errc() || ptr != s.data() + end)
        return std::nullopt;
    return value;
}

bool NB_Utils::StringToBool(const std::string& s) {
    return ToLower(s) == "true";
}

int64_t NB_Utils::SecondsToMillis(double seconds) {
    constexpr double kMaxSeconds = 1000.0 * 365 * 24 * 3600;
    // The negated comparison also catches NaN, for which a plain seconds <= 0 would be false.
    if (!(seconds > 0))
        return 0;
    return static_cast<int64_t>(std::min(seconds, kMaxSeconds) * 1000.0);
}

}  // namespace NimbrelSDK
