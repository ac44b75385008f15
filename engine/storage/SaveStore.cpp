#include "engine/storage/SaveStore.h"

#include <filesystem>

#include "engine/core/Log.h"
#include "engine/storage/FileSaveStore.h"
#include "engine/storage/StorageFiles.h"

namespace engine {
namespace {
SaveStore* gCurrent = nullptr;
}  // namespace

SaveStore* SaveStore::Current() {
    return gCurrent;
}
void SaveStore::SetCurrent(SaveStore* store) {
    gCurrent = store;
}

std::unique_ptr<SaveStore> SaveStore::Open(const std::string& dataDir) {
    const std::string folder = NormalisedFolder(dataDir);
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    if (ec)
        LOG_ERROR("SaveStore", "data folder '%s' cannot be created: %s", folder.c_str(),
                  ec.message().c_str());
    return std::make_unique<FileSaveStore>(folder);
}

}  // namespace engine
