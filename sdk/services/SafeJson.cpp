#include "sdk/services/SafeJson.h"

#include "engine/resources/JsonLimits.h"

namespace NimbrelSDK {

bool SafeJson::DepthWithin(std::string_view text, int maxDepth) {
    return engine::JsonDepthWithin(text, maxDepth);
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
    // The parser takes a NUL byte for the end of the input: what followed it
    // would be dropped unread. JSON text never holds one (strings escape it).
    if (text.find('\0') != std::string_view::npos)
        return fail("document holds a NUL byte at offset " + std::to_string(text.find('\0')));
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
