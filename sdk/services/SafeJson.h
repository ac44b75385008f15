// Parsing of JSON that comes from outside (remote documents, values, files):
// bounded size, bounded nesting checked before parsing (the parser recurses),
// no exceptions, and a reason when the text is refused.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace NimbrelSDK {

struct SafeJson {
    static constexpr size_t MAX_DOCUMENT_BYTES = 1024 * 1024;
    static constexpr int MAX_DEPTH = 64;

    // True when no object or array nests deeper than maxDepth (strings are skipped).
    static bool DepthWithin(std::string_view text, int maxDepth);
    // nullopt with *error filled when the text is too large, too deep or malformed.
    static std::optional<nlohmann::json> Parse(std::string_view text, std::string* error,
                                               size_t maxBytes = MAX_DOCUMENT_BYTES,
                                               int maxDepth = MAX_DEPTH);
    // Compact text; invalid UTF-8 is replaced rather than thrown on.
    static std::string Dump(const nlohmann::json& value);
};

}  // namespace NimbrelSDK
