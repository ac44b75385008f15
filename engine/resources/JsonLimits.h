// The JSON library recurses without a limit, so every document from outside
// (assets, save files, downloads) is checked for nesting before it is parsed.
#pragma once

#include <string_view>

namespace engine {

// The nesting every reader of the game allows.
constexpr int kMaxJsonDepth = 64;

// False when arrays/objects nest deeper than `limit`; brackets inside strings
// do not count.
bool JsonDepthWithin(std::string_view text, int limit = kMaxJsonDepth);

}  // namespace engine
