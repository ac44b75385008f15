// Without --data-dir the boot keeps the player's data in the platform's
// folder named by the settings' package id and product name.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>

#include "engine/resources/Resources.h"
#include "game/Boot.h"
#include "game/shell/GameBoot.h"
#include "sdk/NB_Settings.h"

namespace {

namespace fs = std::filesystem;

struct BootResult {
    int status = 0;
    NimbrelSDK::NB_Settings settings;
};

// Boots the game a few frames with the platform's data root at `home`.
BootResult BootWithDataHome(const fs::path& home) {
    const char* before = std::getenv("XDG_DATA_HOME");
    const std::string saved = before ? before : "";
    setenv("XDG_DATA_HOME", home.c_str(), 1);
    engine::AppConfig config;
    config.headless = true;
    config.fixedDt = 1.0f / 60.0f;
    config.frames = 3;
    config.assetDir = DOLL_ASSET_DIR;
    BootResult result;
    result.status = Boot(config);
    engine::Resources assets(DOLL_ASSET_DIR, nullptr);
    result.settings = NimbrelSDK::NB_Settings::Load(assets);
    GameBoot::ResetForTesting();
    if (before)
        setenv("XDG_DATA_HOME", saved.c_str(), 1);
    else
        unsetenv("XDG_DATA_HOME");
    return result;
}

TEST(BootDataFolder, TheSettingsNameThePlatformsFolder) {
    GameBoot::ResetForTesting();
    const fs::path home = fs::temp_directory_path() / ("doll-xdg-" + std::to_string(std::random_device{}()));
    fs::create_directories(home);
    const BootResult run = BootWithDataHome(home);

    EXPECT_EQ(run.status, 0);
    ASSERT_FALSE(run.settings.packageId.empty());
    const fs::path folder = home / run.settings.packageId / run.settings.productName;
    EXPECT_TRUE(fs::exists(folder / "prefs.sqlite")) << folder;
    std::error_code ec;
    fs::remove_all(home, ec);
}

// A profile in the folder of earlier builds is carried into the settings' folder, not left behind.
TEST(BootDataFolder, AProfileInTheEarlierFolderIsCarriedOver) {
    GameBoot::ResetForTesting();
    const fs::path home = fs::temp_directory_path() / ("doll-xdg-" + std::to_string(std::random_device{}()));
    const fs::path earlier = home / "DollAtelier" / "DollAtelier";
    fs::create_directories(earlier);
    {
        std::FILE* f = std::fopen((earlier / "keepsake.txt").c_str(), "w");
        ASSERT_NE(f, nullptr);
        std::fputs("the player's", f);
        std::fclose(f);
    }
    const BootResult run = BootWithDataHome(home);

    EXPECT_EQ(run.status, 0);
    const fs::path folder = home / run.settings.packageId / run.settings.productName;
    EXPECT_TRUE(fs::exists(folder / "keepsake.txt")) << folder;
    EXPECT_FALSE(fs::exists(earlier / "keepsake.txt"));
    std::error_code ec;
    fs::remove_all(home, ec);
}

}  // namespace
