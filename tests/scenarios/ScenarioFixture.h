// The game booted headless on the virtual clock, on a data folder of the
// test's own that outlives one run, so a test can start the game again on it.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <random>
#include <string>

#include <nlohmann/json.hpp>

#include "engine/testing/GameDriver.h"
#include "game/Boot.h"
#include "game/shell/GameBoot.h"
#include "sdk/services/HouseAdsService.h"
#include "sdk/services/Services.h"

namespace scenario {

class GameScenario {
protected:
    void CreateDataFolder(const std::string& prefix) {
        RegisterGameTypes();
        GameBoot::ResetForTesting();
        _dir = std::filesystem::temp_directory_path() / (prefix + std::to_string(std::random_device{}()));
        std::filesystem::create_directories(_dir);
    }
    void RemoveDataFolder() {
        GameBoot::ResetForTesting();
        std::error_code ec;
        std::filesystem::remove_all(_dir, ec);
    }

    // A new run of the game on the folder, booted into the main scene (in the
    // language given, as --lang does; -1 the stored one).
    std::unique_ptr<engine::GameDriver> Start(int lang = -1) {
        GameBoot::ResetForTesting();
        auto driver = std::make_unique<engine::GameDriver>(RunOptions(lang));
        EXPECT_TRUE(driver->Boot()) << driver->Error();
        return driver;
    }

    // A run of the main scene on the folder, in the language given (-1 the stored one).
    engine::GameDriver::Options RunOptions(int lang = -1) const {
        engine::GameDriver::Options options;
        options.scene = "Main";
        options.dataDir = _dir.string();
        options.lang = lang;
        return options;
    }

    // House ads that fill at once, so a video can be watched or closed early. Set
    // before the boot: the scene starts its mediation layer on its first frame.
    void UseHouseAdsThatFill() const {
        NimbrelSDK::Services::SetAds(
            std::make_unique<NimbrelSDK::HouseAdsService>(NimbrelSDK::HouseAdsOptions::FromSettings(
                nlohmann::json::object(), _dir.string(), NimbrelSDK::HouseAdsOptions::Mode::Fill, 1)));
    }

    std::filesystem::path _dir;
};

}  // namespace scenario
