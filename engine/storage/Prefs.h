// The key-value preference store: int, float and string values by key,
// on SQLite in <data dir>/prefs.sqlite (table prefs(key TEXT PRIMARY KEY,
// kind INTEGER NOT NULL, value); kind 0 int, 1 float, 2 string; outside
// tools read this layout). Reads come from an in-memory mirror loaded at
// open; every write is one autocommitted upsert (WAL, synchronous=NORMAL),
// so a write that returned survives a killed process.
#pragma once

#include <memory>
#include <string>

#include "engine/core/RunContext.h"

namespace engine {

class Prefs {
public:
    virtual ~Prefs() = default;

    // Opens <dataDir>/prefs.sqlite; a file that cannot be opened or read is kept
    // aside as prefs.sqlite.corrupt-<time> and a fresh store starts (logged).
    static std::unique_ptr<Prefs> Open(const std::string& dataDir);
    // A store that lives in memory only (tests, tools).
    static std::unique_ptr<Prefs> InMemory();

    // A read of a key stored with another kind returns the fallback.
    virtual int GetInt(const std::string& key, int fallback = 0) const = 0;
    virtual float GetFloat(const std::string& key, float fallback = 0.0f) const = 0;
    virtual std::string GetString(const std::string& key, const std::string& fallback = "") const = 0;
    virtual void SetInt(const std::string& key, int value) = 0;
    virtual void SetFloat(const std::string& key, float value) = 0;
    virtual void SetString(const std::string& key, const std::string& value) = 0;
    virtual bool HasKey(const std::string& key) const = 0;
    virtual void DeleteKey(const std::string& key) = 0;
    virtual void DeleteAll() = 0;
    // Makes every write durable (checkpoint); called when the app pauses or quits.
    virtual void Save() = 0;
    // False while changes cannot reach the disk (a full or read-only data
    // folder): they hold in memory and are written once it takes writes again.
    virtual bool CanSave() const { return true; }
};

}  // namespace engine
