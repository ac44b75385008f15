/*
 * Holds the process-wide pointer to the current preference store, which it does not own, and
 * builds SQLite-backed stores, either on a file or, without a path, in memory only.
 */
#include "engine/storage/Prefs.h"

#include "engine/storage/SqlitePrefs.h"
#include "engine/storage/StorageFiles.h"

namespace engine {
namespace {
Prefs* gCurrent = nullptr;
}  // namespace

Prefs* Prefs::Current() {
    return gCurrent;
}
void Prefs::SetCurrent(Prefs* prefs) {
    gCurrent = prefs;
}

std::unique_ptr<Prefs> Prefs::Open(const std::string& dataDir) {
    return std::make_unique<SqlitePrefs>(NormalisedFolder(dataDir) + "/prefs.sqlite");
}

std::unique_ptr<Prefs> Prefs::InMemory() {
    return std::make_unique<SqlitePrefs>();
}

}  // namespace engine
