// The game booted headless on the virtual clock, on a data folder of the
// test's own that outlives one run, so a test can start the game again on it.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <random>
#include <string>

#include "engine/testing/GameDriver.h"
#include "game/Boot.h"
#include "game/shell/GameBoot.h"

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
        engine::GameDriver::Options options;
        options.scene = "Main";
        options.dataDir = _dir.string();
        options.lang = lang;
        auto driver = std::make_unique<engine::GameDriver>(options);
        EXPECT_TRUE(driver->Boot()) << driver->Error();
        return driver;
    }

    std::filesystem::path _dir;
};

}  // namespace scenario
