/*
 * Builds the SQLite-backed store for both factories; the choice between file and memory is just
 * the constructor used.
 */
#include "engine/storage/Prefs.h"

#include "engine/storage/SqlitePrefs.h"
#include "engine/storage/StorageFiles.h"

namespace engine {

std::unique_ptr<Prefs> Prefs::Open(const std::string& dataDir) {
    return std::make_unique<SqlitePrefs>(NormalisedFolder(dataDir) + "/prefs.sqlite");
}

std::unique_ptr<Prefs> Prefs::InMemory() {
    return std::make_unique<SqlitePrefs>();
}

}  // namespace engine
