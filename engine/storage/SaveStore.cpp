/*
 * Supplies the fallbacks for stores that keep neither member order nor backups, and the factory
 * that prepares the folder and returns the file-based store.
 */
#include "engine/storage/SaveStore.h"

#include <filesystem>

#include <nlohmann/json.hpp>

#include "engine/core/Log.h"
#include "engine/storage/FileSaveStore.h"
#include "engine/storage/StorageFiles.h"

namespace engine {

void SaveStore::SaveOrdered(const std::string& name, const nlohmann::ordered_json& object) {
    // The plain json type sorts members by key, so z, a comes out as a, z.
    Save(name, nlohmann::json(object));
}

std::optional<nlohmann::json> SaveStore::Reject(const std::string& name, const std::string& reason) {
    LOG_ERROR("SaveStore", "'%s' is unusable (%s) and this store keeps no earlier generation", name.c_str(),
              reason.c_str());
    return std::nullopt;
}

std::unique_ptr<SaveStore> SaveStore::Open(const std::string& dataDir) {
    const std::string folder = NormalisedFolder(dataDir);
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    // A failed creation is only logged, and the caller still gets a store.
    if (ec)
        LOG_ERROR("SaveStore", "data folder '%s' cannot be created: %s", folder.c_str(),
                  ec.message().c_str());
    return std::make_unique<FileSaveStore>(folder);
}

}  // namespace engine
