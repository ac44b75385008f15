// The save store behind SaveStore::Open: one compact JSON file per name.
//
// Save() only queues: the object is copied into a pending table that Load and
// Exists answer from, and a writer thread writes names in the order they were
// first queued, always the newest object of a name (several saves of one name
// before the writer gets to it become one write). A write is
//   <name>.tmp written + fsync -> current file linked to <name>.bak ->
//   rename <name>.tmp over <name> -> fsync of the folder,
// so <name> is at every moment a whole old or a whole new object, and the
// previous generation survives as <name>.bak. A current file that does not
// parse is never made the backup nor replaced unseen: it is moved to
// <name>.corrupt-<time> first. A write that fails (disk full) is logged and
// the object stays in memory, so Load still sees it for the rest of the run.
// Objects keep their members' order from SaveOrdered to the file.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <unordered_map>
#include <unordered_set>

#include <nlohmann/json.hpp>

#include "engine/storage/SaveStore.h"

namespace engine {

class FileSaveStore final : public SaveStore {
public:
    // Runs on the writer thread before each write; tests hold the writer there.
    using WriteHook = std::function<void(const std::string& name, const nlohmann::json& object)>;

    explicit FileSaveStore(std::string folder, WriteHook beforeWrite = {});
    // Waits for pending writes.
    ~FileSaveStore() override;
    FileSaveStore(const FileSaveStore&) = delete;
    FileSaveStore& operator=(const FileSaveStore&) = delete;

    bool Exists(const std::string& name) override;
    void Save(const std::string& name, const nlohmann::json& object) override;
    void SaveOrdered(const std::string& name, const nlohmann::ordered_json& object) override;
    std::optional<nlohmann::json> Load(const std::string& name) override;
    std::optional<nlohmann::json> Reject(const std::string& name, const std::string& reason) override;
    void Flush() override;

    // A name is one plain file name: not empty, no '/', no "..", no NUL, not ".".
    static bool IsValidName(const std::string& name);

private:
    using ObjectPtr = std::shared_ptr<const nlohmann::ordered_json>;
    struct Pending {
        ObjectPtr object;
        uint64_t sequence = 0;  // bumps with every Save of the name
        bool queued = false;    // in _queue (false while only being written)
    };

    bool CheckName(const std::string& name, const char* action) const;
    void Queue(const std::string& name, ObjectPtr object);
    std::string PathOf(const std::string& name) const { return _folder + "/" + name; }
    std::optional<nlohmann::json> LoadFromDisk(const std::string& name);
    // The previous generation; mainFailed says the current file was there but unusable.
    std::optional<nlohmann::json> LoadBackup(const std::string& name, bool mainFailed);
    // Moves a file that does not parse out of the way; false when it stays.
    bool KeepAside(const std::string& path, const std::string& reason);
    void WriterLoop();
    bool Write(const std::string& name, const nlohmann::ordered_json& object, std::string* error);
    void BackUpCurrent(const std::string& name);
    bool IsVerified(const std::string& name);
    void MarkVerified(const std::string& name);

    std::string _folder;
    WriteHook _beforeWrite;
    std::mutex _mutex;
    std::condition_variable _wake;
    std::condition_variable _idle;
    std::deque<std::string> _queue;                         // guarded by _mutex
    std::unordered_map<std::string, Pending> _pending;      // guarded by _mutex
    std::unordered_map<std::string, ObjectPtr> _unwritten;  // failed writes, guarded by _mutex
    // Names whose current file is known to parse (read or written this run); guarded by _mutex.
    std::unordered_set<std::string> _verified;
    uint64_t _nextSequence = 0;  // guarded by _mutex
    bool _stop = false;          // guarded by _mutex
    std::thread _writer;
};

}  // namespace engine
