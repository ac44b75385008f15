// Without --data-dir the boot keeps the player's data in the platform's
// folder named by the settings' package id and product name.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>

#include "game/Boot.h"
#include "game/shell/GameBoot.h"
#include "sdk/NB_Settings.h"

namespace {

namespace fs = std::filesystem;

TEST(BootDataFolder, TheSettingsNameThePlatformsFolder) {
    GameBoot::ResetForTesting();
    const fs::path home = fs::temp_directory_path() / ("doll-xdg-" + std::to_string(std::random_device{}()));
    fs::create_directories(home);
    const char* before = std::getenv("XDG_DATA_HOME");
    const std::string saved = before ? before : "";
    setenv("XDG_DATA_HOME", home.c_str(), 1);

    engine::AppConfig config;
    config.headless = true;
    config.fixedDt = 1.0f / 60.0f;
    config.frames = 3;
    config.assetDir = DOLL_ASSET_DIR;
    const int status = Boot(config);
    const NimbrelSDK::NB_Settings settings = NimbrelSDK::NB_Settings::Current();
    GameBoot::ResetForTesting();
    if (before)
        setenv("XDG_DATA_HOME", saved.c_str(), 1);
    else
        unsetenv("XDG_DATA_HOME");

    EXPECT_EQ(status, 0);
    ASSERT_FALSE(settings.packageId.empty());
    const fs::path folder = home / settings.packageId / settings.productName;
    EXPECT_TRUE(fs::exists(folder / "prefs.sqlite")) << folder;
    std::error_code ec;
    fs::remove_all(home, ec);
}

}  // namespace
