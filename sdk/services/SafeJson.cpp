#include "sdk/services/SafeJson.h"

namespace NimbrelSDK {

bool SafeJson::DepthWithin(std::string_view text, int maxDepth) {
    int depth = 0;
    bool inString = false;
    bool escaped = false;
    for (char c : text) {
        if (inString) {
            if (escaped) {
                escaped = false;
            } else if (c == '\\') {
                escaped = true;
            } else if (c == '"') {
                inString = false;
            }
            continue;
        }
        if (c == '"') {
            inString = true;
        } else if (c == '{' || c == '[') {
            if (++depth > maxDepth)
                return false;
        } else if (c == '}' || c == ']') {
            --depth;
        }
    }
    return true;
}

std::optional<nlohmann::json> SafeJson::Parse(std::string_view text, std::string* error, size_t maxBytes,
                                              int maxDepth) {
    auto fail = [&](std::string reason) -> std::optional<nlohmann::json> {
        if (error)
            *error = std::move(reason);
        return std::nullopt;
    };
    if (text.size() > maxBytes) {
        return fail("document of " + std::to_string(text.size()) + " bytes exceeds the limit of " +
                    std::to_string(maxBytes));
    }
    if (!DepthWithin(text, maxDepth))
        return fail("document nests deeper than " + std::to_string(maxDepth));
    nlohmann::json value = nlohmann::json::parse(text.begin(), text.end(), nullptr, false);
    if (value.is_discarded())
        return fail("document is not valid JSON");
    return value;
}

std::string SafeJson::Dump(const nlohmann::json& value) {
    return value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

}  // namespace NimbrelSDK
