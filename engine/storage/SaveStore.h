// Whole objects as compact UTF-8 JSON files in the data folder, one file per
// name, named exactly as given. Writes are atomic (temp file, fsync, rename,
// fsync of the folder) and run in order on one writer thread, so the main
// thread never waits for the disk; Load and Exists see writes still pending.
// The previous generation stays as <name>.bak; a file that does not parse is
// moved to <name>.corrupt-<time> and the backup is loaded instead; a reader
// that finds a parsed object unusable hands it back with Reject, which does
// the same.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include <nlohmann/json_fwd.hpp>

#include "engine/core/RunContext.h"

namespace engine {

class SaveStore {
public:
    virtual ~SaveStore() = default;

    static std::unique_ptr<SaveStore> Open(const std::string& dataDir);

    virtual bool Exists(const std::string& name) = 0;
    // Queues the write of a whole object; the latest object per name wins.
    virtual void Save(const std::string& name, const nlohmann::json& object) = 0;
    // The same, keeping the members in the order given (a file format may fix it).
    // A store that cannot keep the order saves the object as Save does.
    virtual void SaveOrdered(const std::string& name, const nlohmann::ordered_json& object);
    // nullopt when there is no object (or neither file nor backup parses; logged).
    virtual std::optional<nlohmann::json> Load(const std::string& name) = 0;
    // The object Load gave parses but its reader cannot use it: the current file
    // is kept aside as one that does not parse would be, and the previous
    // generation comes back instead (nullopt when there is none that parses).
    virtual std::optional<nlohmann::json> Reject(const std::string& name, const std::string& reason);
    // Waits until every queued write is on disk.
    virtual void Flush() = 0;
};

}  // namespace engine
