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

#include <string>
#include <unordered_map>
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
    // preference database is kept aside and a fresh one starts. When even that
    // fails the store runs from memory for this run (logged).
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

    // True while writes reach the database file.
    bool IsPersistent() const { return _db != nullptr; }

private:
    // Stored kinds; the numbers are the file's `kind` column.
    using Value = std::variant<int, float, std::string>;
    enum class OpenOutcome { Ok, BadFile, Failed };

    OpenOutcome TryOpen(std::string* error);
    static OpenOutcome CheckLayout(sqlite3* db, bool integrity, bool* hasTable, std::string* error);
    bool LoadRows(std::string* error, int* rc);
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

    WalCheckpointer _checkpointer;
};

}  // namespace engine
