// The real game booted headless for a bench and run past its first loading cover: a silent
// log, the game's singletons fresh, a fake platform in the run context. `error` says why a
// boot failed; a bench skips with it.
#pragma once

#include <memory>
#include <string>

#include "engine/core/Log.h"
#include "engine/core/RunContext.h"
#include "engine/platform/FakePlatform.h"
#include "engine/testing/GameDriver.h"
#include "game/Boot.h"
#include "game/shell/GameBoot.h"

struct BenchGame {
    // A phone's full resolution: the software renderer's cost grows with the pixels.
    static engine::GameDriver::Options FullSize() {
        engine::GameDriver::Options options;
        options.width = 1080;
        options.height = 1920;
        return options;
    }

    explicit BenchGame(engine::GameDriver::Options options) {
        engine::SetLogSink([](engine::LogLevel, const std::string&, const std::string&) {});
        RegisterGameTypes();
        GameBoot::ResetForTesting();
        platform.productName = "Doll Atelier";
        engine::RunContext::Current().platform = &platform;
        options.scene = "Main";
        driver = std::make_unique<engine::GameDriver>(options);
        if (!driver->Boot()) {
            error = driver->Error();
            return;
        }
        driver->Step(11.0);  // past the first loading cover
        booted = true;
    }
    ~BenchGame() {
        driver.reset();
        engine::RunContext::Current().platform = nullptr;
        engine::SetLogSink(nullptr);
    }
    BenchGame(const BenchGame&) = delete;
    BenchGame& operator=(const BenchGame&) = delete;

    engine::FakePlatform platform;
    std::unique_ptr<engine::GameDriver> driver;
    bool booted = false;
    std::string error;
};
