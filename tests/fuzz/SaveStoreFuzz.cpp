// Stored objects as the save store reads them back: a current file and its
// backup, either of which may be damaged. Input: the current file's bytes,
// then (after a "----" line) the backup's; without the line there is no backup.
//
// Checked: the current file wins when it parses, else the backup, else there
// is no object; a damaged current file is kept aside, never deleted; what is
// saved next loads back and parses from disk, and the file it replaced
// becomes the backup.
#include <cstdint>
#include <filesystem>
#include <string>

#include <nlohmann/json.hpp>

#include "FuzzSupport.h"
#include "engine/storage/FileSaveStore.h"
#include "engine/storage/StorageFiles.h"

namespace {

int CountAside(const std::filesystem::path& folder, const std::string& prefix) {
    int count = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        if (entry.path().filename().string().rfind(prefix + ".corrupt-", 0) == 0)
            ++count;
    }
    return count;
}

// A parsed document written compactly parses to the same value.
void CheckRoundTrip(const nlohmann::json& value) {
    std::string text = value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    std::string reason;
    auto again = engine::ParseStoredJson(text, &reason);
    FUZZ_CHECK(again && *again == value);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::QuietLog();
    size_t found = 0;
    auto parts = fuzz::SplitParts(data, size, 2, &found);
    const std::string& current = parts[0];
    const bool hasBackup = found > 1;
    const std::string& backup = parts[1];

    std::string reason;
    auto parsedCurrent = engine::ParseStoredJson(current, &reason);
    if (parsedCurrent) {
        CheckRoundTrip(*parsedCurrent);
    } else {
        FUZZ_CHECK(!reason.empty());
    }
    std::optional<nlohmann::json> parsedBackup;
    if (hasBackup) {
        parsedBackup = engine::ParseStoredJson(backup, &reason);
    }

    const auto folder = fuzz::ScratchDir() / "saves";
    std::error_code ec;
    std::filesystem::remove_all(folder, ec);
    std::filesystem::create_directories(folder);
    const std::string name = "profile";
    fuzz::WriteFile(folder / name, current);
    if (hasBackup)
        fuzz::WriteFile(folder / (name + ".bak"), backup);

    engine::FileSaveStore store(folder.string());
    FUZZ_CHECK(store.Exists(name));
    std::optional<nlohmann::json> loaded = store.Load(name);
    if (parsedCurrent) {
        FUZZ_CHECK(loaded && *loaded == *parsedCurrent);
        FUZZ_CHECK(CountAside(folder, name) == 0);
    } else {
        FUZZ_CHECK(CountAside(folder, name) >= 1);
        if (parsedBackup) {
            FUZZ_CHECK(loaded && *loaded == *parsedBackup);
        } else {
            FUZZ_CHECK(!loaded);
        }
    }

    // The next generation: what was loaded saved back as it is, or a fresh object.
    nlohmann::json next = loaded ? *loaded : nlohmann::json{{"generation", 2}};
    store.Save(name, next);
    store.Flush();
    auto reloaded = store.Load(name);
    FUZZ_CHECK(reloaded && *reloaded == next);
    auto onDisk = engine::ReadWholeFile((folder / name).string());
    FUZZ_CHECK(onDisk);
    auto parsedDisk = engine::ParseStoredJson(*onDisk, &reason);
    FUZZ_CHECK(parsedDisk && *parsedDisk == next);
    if (parsedCurrent) {
        auto backupNow = engine::ReadWholeFile((folder / (name + ".bak")).string());
        FUZZ_CHECK(backupNow);
        auto parsedBackupNow = engine::ParseStoredJson(*backupNow, &reason);
        FUZZ_CHECK(parsedBackupNow && *parsedBackupNow == *parsedCurrent);
    }
    return 0;
}
