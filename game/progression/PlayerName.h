// The player's name as it may be stored and shown to others: no control or
// direction-changing characters (which could reorder or hide the text around
// it on the leaderboard), no spaces around it, at most NAME_MAX_CHARS code
// points, never empty.
#pragma once

#include <string>

constexpr int NAME_MAX_CHARS = 20;
constexpr const char* DEFAULT_PLAYER_NAME = "Player";

// `typed` cleaned; `previous` (itself cleaned, else the default name) when nothing printable is left.
std::string CleanPlayerName(const std::string& typed, const std::string& previous);
