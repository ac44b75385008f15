// One remote key: its name (also the preference key of its current value),
// how the value is stored and read, and the packaged default as text.
#pragma once

#include <optional>
#include <string>

namespace NimbrelSDK {

struct RemoteConfigData {
    enum class DATA_TYPE { NUMBER = 0, BOOLEAN = 1, STRING = 2, JSON = 3 };

    std::string VariableName;
    DATA_TYPE Type = DATA_TYPE::NUMBER;
    std::string DefaultValue;
    // NUMBER keys: the values the game can use ("Min" / "Max" in the
    // definitions asset); a fetched value outside is refused.
    std::optional<double> Min;
    std::optional<double> Max;

    static const char* TypeName(DATA_TYPE type);
    // "NUMBER".."JSON"; nullopt for anything else.
    static std::optional<DATA_TYPE> TypeFromName(const std::string& name);
};

}  // namespace NimbrelSDK
