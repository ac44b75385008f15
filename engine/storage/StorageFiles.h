// File helpers the stores share: reading whole files, the durable parts of an
// atomic replace, naming bad files kept aside, and a depth-limited JSON parse.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

namespace engine {

// Deepest array/object nesting a stored document may have. The JSON library
// parses recursively, so deeper input is refused before it reaches it.
constexpr int kMaxStoredJsonDepth = 64;

// The one rule for a data folder's spelling: empty is the working folder
// ("."), and trailing slashes go (the root stays "/").
std::string NormalisedFolder(std::string folder);

// UTC time as "20250102T030405Z", for names of files kept aside.
std::string FileTimeStamp();

// The first free "<path>.corrupt-<time>" (then "-2", "-3", ...): neither it nor
// it + any of `companionSuffixes` exists, so keeping a file aside never
// replaces an earlier one.
std::string CorruptAsidePath(const std::string& path, const std::vector<std::string>& companionSuffixes = {});

// The whole file; nullopt when it cannot be read (*errorNumber gets errno).
std::optional<std::string> ReadWholeFile(const std::string& path, int* errorNumber = nullptr);

// Creates or truncates `path`, writes `data`, fsyncs and closes it.
// False with *error on any failure (the partial file is removed).
bool WriteFileSynced(const std::string& path, std::string_view data, std::string* error);

// fsync of a folder, so renames inside it survive a power cut.
bool SyncFolder(const std::string& folder, std::string* error);

// Parses a stored document: nullopt with *reason when it is empty, too deep or not JSON.
std::optional<nlohmann::json> ParseStoredJson(std::string_view text, std::string* reason);

}  // namespace engine
