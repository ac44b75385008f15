// Cost of a preference write on a real file store (the main thread pays it
// on every setting change) and of queueing a whole save object.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <nlohmann/json.hpp>

#include "engine/storage/Prefs.h"
#include "engine/storage/SaveStore.h"

namespace {

class BenchFolder {
public:
    BenchFolder() {
        static std::atomic<int> counter{0};
        path = (std::filesystem::temp_directory_path() /
                ("doll-prefs-bench-" + std::to_string(getpid()) + "-" + std::to_string(counter++)))
                   .string();
        std::filesystem::remove_all(path);
        std::filesystem::create_directories(path);
    }
    ~BenchFolder() {
        std::error_code ec;
        std::filesystem::remove_all(path, ec);
    }
    std::string path;
};

void BM_PrefsSetInt(benchmark::State& state) {
    BenchFolder dir;
    auto prefs = engine::Prefs::Open(dir.path);
    int i = 0;
    for (auto _ : state) {
        prefs->SetInt("key" + std::to_string(i % 64), i);
        ++i;
    }
}
BENCHMARK(BM_PrefsSetInt)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

void BM_PrefsSetString(benchmark::State& state) {
    BenchFolder dir;
    auto prefs = engine::Prefs::Open(dir.path);
    // An outfit string is the longest value the game writes often.
    std::string value(static_cast<size_t>(state.range(0)), 'o');
    int i = 0;
    for (auto _ : state) {
        value[0] = static_cast<char>('a' + i % 26);
        prefs->SetString("key" + std::to_string(i % 64), value);
        ++i;
    }
}
BENCHMARK(BM_PrefsSetString)
    ->Arg(16)
    ->Arg(512)
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

void BM_PrefsGetInt(benchmark::State& state) {
    auto prefs = engine::Prefs::InMemory();
    for (int i = 0; i < 64; ++i)
        prefs->SetInt("key" + std::to_string(i), i);
    const std::string key = "key17";
    for (auto _ : state)
        benchmark::DoNotOptimize(prefs->GetInt(key));
}
BENCHMARK(BM_PrefsGetInt);

nlohmann::json GalleryObject(int entries) {
    nlohmann::json list = nlohmann::json::array();
    for (int i = 0; i < entries; ++i) {
        list.push_back({{"DollName", "Player"}, {"Outfit", std::string(99, 'a' + i % 26)}, {"Index", i}});
    }
    return {{"list", list}};
}

// Main-thread cost only: the write itself happens on the store's writer thread.
void BM_SaveStoreSaveEnqueue(benchmark::State& state) {
    BenchFolder dir;
    auto store = engine::SaveStore::Open(dir.path);
    nlohmann::json object = GalleryObject(static_cast<int>(state.range(0)));
    for (auto _ : state)
        store->Save("GalleryData", object);
    // Outside the timed loop already (pausing after the loop is refused by the library).
    store->Flush();
}
BENCHMARK(BM_SaveStoreSaveEnqueue)->Arg(10)->Arg(100)->Unit(benchmark::kMicrosecond);

}  // namespace
