// The preference store behind Prefs::Open and Prefs::InMemory.
//
// Every value lives in an in-memory mirror that answers all reads; a store
// with a file also writes each change as one autocommitted upsert on the
// main connection (WAL, synchronous=NORMAL: no fsync on the caller's thread,
// durable across a killed process). A WalCheckpointer replaces SQLite's own
// auto-checkpoint, so the fsyncs of a checkpoint never land on the main
// thread during play.
//
// Not thread-safe: the game calls it from the main thread only.
#pragma once

#include <chrono>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <variant>

#include "engine/storage/Prefs.h"
#include "engine/storage/WalCheckpointer.h"

struct sqlite3;
struct sqlite3_stmt;

namespace engine {

class SqlitePrefs final : public Prefs {
public:
    // Frames in the WAL after which the checkpoint worker is woken.
    static constexpr int kCheckpointFrames = WalCheckpointer::kFrames;

    // Memory only: nothing is read or written on disk.
    SqlitePrefs();
    // Opens (or creates) the database at `path`; a file that is not a
    // preference database is kept aside and a fresh one starts. A store that
    // cannot be written (full disk, read-only folder) is read as it is, and the
    // changes of the run are written back once the folder takes writes again
    // (tried on Save and at most every kRetryInterval on a change). When even
    // reading fails the store runs from memory for this run (logged).
    explicit SqlitePrefs(std::string path);
    ~SqlitePrefs() override;
    SqlitePrefs(const SqlitePrefs&) = delete;
    SqlitePrefs& operator=(const SqlitePrefs&) = delete;

    int GetInt(const std::string& key, int fallback = 0) const override;
    float GetFloat(const std::string& key, float fallback = 0.0f) const override;
    std::string GetString(const std::string& key, const std::string& fallback = "") const override;
    void SetInt(const std::string& key, int value) override;
    void SetFloat(const std::string& key, float value) override;
    void SetString(const std::string& key, const std::string& value) override;
    bool HasKey(const std::string& key) const override;
    void DeleteKey(const std::string& key) override;
    void DeleteAll() override;
    void Save() override;
    bool CanSave() const override { return _db != nullptr || _path.empty(); }

    // True while writes reach the database file.
    bool IsPersistent() const { return _db != nullptr; }

    static constexpr std::chrono::seconds kRetryInterval{30};

private:
    // Stored kinds; the numbers are the file's `kind` column.
    using Value = std::variant<int, float, std::string>;
    enum class OpenOutcome { Ok, BadFile, Failed };

    OpenOutcome TryOpen(std::string* error);
    static OpenOutcome CheckLayout(sqlite3* db, bool integrity, bool* hasTable, std::string* error);
    bool LoadRows(sqlite3* db, std::string* error, int* rc);
    // The rows of a store that cannot be opened for writing; false when even that fails.
    bool LoadReadOnly(std::string* error);
    // Opens the file for writing again and writes what changed meanwhile.
    void TryWriteBack(bool now);
    void NoteUnsaved(const std::string& key);
    void KeepBadFileAside(const std::string& reason);
    void CloseDatabase();
    void Put(const std::string& key, Value value);
    void Run(sqlite3_stmt* statement, const char* what, const std::string& key);

    std::string _path;
    sqlite3* _db = nullptr;
    sqlite3_stmt* _upsert = nullptr;
    sqlite3_stmt* _delete = nullptr;
    sqlite3_stmt* _deleteAll = nullptr;
    std::unordered_map<std::string, Value> _values;
    // While the file cannot be written: keys changed since, and whether all were deleted.
    bool _readOnly = false;
    std::unordered_set<std::string> _unsaved;
    bool _unsavedDeleteAll = false;
    std::chrono::steady_clock::time_point _nextRetry{};

    WalCheckpointer _checkpointer;
};

}  // namespace engine
