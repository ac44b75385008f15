// Start-up of the game: from nothing to the main scene's first frame, headless
// on the software renderer at the phone's 1080 x 1920, on a fresh data folder
// (a first start) and on one used before (every later start). Reports the
// process's resident memory after the boot as a counter, since start-up and
// memory are what a 2 GB phone feels.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <string>

#include "engine/core/Log.h"
#include "engine/testing/GameDriver.h"
#include "game/Boot.h"
#include "game/shell/GameBoot.h"

namespace {

namespace fs = std::filesystem;

double ResidentMiB() {
    std::ifstream statm("/proc/self/statm");
    long pages = 0, resident = 0;
    statm >> pages >> resident;
    return static_cast<double>(resident) * static_cast<double>(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

void Boot(benchmark::State& state, const fs::path& dataDir) {
    GameBoot::ResetForTesting();
    engine::GameDriver::Options options;
    options.scene = "Main";
    options.dataDir = dataDir.string();
    options.width = 1080;
    options.height = 1920;
    engine::GameDriver driver(options);
    if (!driver.Boot()) {
        state.SkipWithError(driver.Error().c_str());
        return;
    }
    driver.StepFrames(1);
    state.counters["rss_MiB"] = ResidentMiB();
}

void BM_FirstStart(benchmark::State& state) {
    RegisterGameTypes();
    engine::SetLogLevel(engine::LogLevel::Error);
    fs::path dir = fs::temp_directory_path() / ("doll-startup-" + std::to_string(std::random_device{}()));
    for (auto _ : state) {
        state.PauseTiming();
        fs::remove_all(dir);
        fs::create_directories(dir);
        state.ResumeTiming();
        Boot(state, dir);
    }
    fs::remove_all(dir);
}
BENCHMARK(BM_FirstStart)->Unit(benchmark::kMillisecond)->Iterations(10);

void BM_LaterStart(benchmark::State& state) {
    RegisterGameTypes();
    engine::SetLogLevel(engine::LogLevel::Error);
    fs::path dir = fs::temp_directory_path() / ("doll-startup-" + std::to_string(std::random_device{}()));
    fs::create_directories(dir);
    Boot(state, dir);  // the first start, untimed
    for (auto _ : state)
        Boot(state, dir);
    fs::remove_all(dir);
}
BENCHMARK(BM_LaterStart)->Unit(benchmark::kMillisecond)->Iterations(10);

}  // namespace
