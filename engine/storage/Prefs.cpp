#include "engine/storage/Prefs.h"

#include "engine/storage/SqlitePrefs.h"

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
    std::string folder = dataDir.empty() ? "." : dataDir;
    while (folder.size() > 1 && folder.back() == '/')
        folder.pop_back();
    return std::make_unique<SqlitePrefs>(folder + "/prefs.sqlite");
}

std::unique_ptr<Prefs> Prefs::InMemory() {
    return std::make_unique<SqlitePrefs>();
}

}  // namespace engine
