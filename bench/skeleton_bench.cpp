// Frame cost of the doll: seven stacked skeleton graphics with 35 region
// attachments in all, every bone animated, drawn onto the recording device
// (submission cost, no rasterising). Target: under 0.3 ms a frame.
// The skeleton data and an atlas page are written to a temp asset folder so
// sprites load through Resources as in the game.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <memory>

#include <nlohmann/json.hpp>

#include "engine/core/Random.h"
#include "engine/fx/ParticleEmitter.h"
#include "engine/render/DrawContext.h"
#include "engine/render/Png.h"
#include "engine/render/RecordingDevice.h"
#include "engine/resources/Resources.h"
#include "engine/scene/Scene.h"
#include "engine/skeleton/SkeletonGraphic.h"

using nlohmann::json;
using namespace engine;

namespace {

// The product of the two counts is bounded by the atlas: WriteAtlas packs 32-pixel cells into a
// 256-pixel page, 8 to a row and 8 rows, so more than 64 parts would put rects outside the image.
constexpr int kLayers = 7;
constexpr int kAttachmentsPerLayer = 5;  // 35 in all

// Owns a temp asset folder from construction to destruction. The process id and a counter make the
// name unique, so scenes built one after another in a process, or by two processes at once, don't
// share files.
class BenchAssets {
public:
    BenchAssets() {
        static std::atomic<int> counter{0};
        path = std::filesystem::temp_directory_path() /
               ("doll-skeleton-bench-" + std::to_string(getpid()) + "-" + std::to_string(counter++));
        // Clears what an earlier process with the same id may have left. The subfolders must exist
        // before any write, because an ofstream creates files but not directories.
        std::filesystem::remove_all(path);
        std::filesystem::create_directories(path / "atlases");
        std::filesystem::create_directories(path / "Doll");
        WriteAtlas();
        for (int layer = 0; layer < kLayers; ++layer)
            Write("Doll/Layer" + std::to_string(layer) + ".json", Layer(layer));
    }
    ~BenchAssets() {
        // The error_code overload keeps a failed delete from throwing out of the destructor.
        std::error_code ec;
        std::filesystem::remove_all(path, ec);
    }
    std::filesystem::path path;

private:
    // The stream is a temporary, so the file is flushed and closed when the statement ends and can
    // be read straight away.
    void Write(const std::string& rel, const json& j) { std::ofstream(path / rel) << j.dump(); }

    void WriteAtlas() {
        PixelBuffer page;
        page.width = page.height = 256;
        page.rgba.assign(256 * 256 * 4, 200);
        WritePng((path / "atlases/doll_0.png").string(), page);
        json sprites = json::object();
        for (int layer = 0; layer < kLayers; ++layer) {
            for (int i = 0; i < kAttachmentsPerLayer; ++i) {
                int n = layer * kAttachmentsPerLayer + i;
                // Part numbers run on across layers: layer 2, attachment 3 is n = 13, column 5 of
                // row 1, so its rect starts at (160, 32). Layer must number the parts the same
                // way.
                sprites["Doll/Part" + std::to_string(n)] = {{"rect", {(n % 8) * 32, (n / 8) * 32, 32, 32}}};
            }
        }
        Write("atlases/doll_0.json", {{"image", "atlases/doll_0.png"}, {"sprites", sprites}});
        Write("atlases/index.json", {{"pages", {"atlases/doll_0.json"}}});
    }

    // A root and a chain of five bones, one attachment each, all bones animated.
    static json Layer(int layer) {
        json bones = json::array({{{"name", "root"}}});
        json slots = json::array();
        json skin = json::object();
        json timelines = json::object();
        for (int i = 0; i < kAttachmentsPerLayer; ++i) {
            std::string bone = "b" + std::to_string(i);
            bones.push_back({{"name", bone},
                             {"parent", i == 0 ? "root" : "b" + std::to_string(i - 1)},
                             {"y", 60},
                             {"rotation", 5 * i}});
            // The names have to line up: slot "s3" finds its picture in the skin under "s3", then
            // "part", whose path is a sprite name from WriteAtlas.
            slots.push_back({{"name", "s" + std::to_string(i)}, {"bone", bone}, {"attachment", "part"}});
            int n = layer * kAttachmentsPerLayer + i;
            skin["s" + std::to_string(i)] = {
                {"part", {{"width", 120}, {"height", 90}, {"path", "Doll/Part" + std::to_string(n)}}}};
            json ease = json::array({0.42, 0, 0.58, 1});
            timelines[bone] = {
                {"rotate",
                 {{{"time", 0}, {"value", 0}, {"curve", ease}},
                  {{"time", 1}, {"value", 8}},
                  {{"time", 2}, {"value", 0}}}},
                {"translate", {{{"time", 0}, {"x", 0}, {"y", 0}}, {{"time", 2}, {"x", 4}, {"y", 2}}}},
                {"scale",
                 {{{"time", 0}, {"x", 1}, {"y", 1}, {"curve", ease}},
                  {{"time", 2}, {"x", 1.05}, {"y", 0.95}}}}};
        }
        // The duration equals the last key time above. DollScene starts "animation" and
        // BM_DollRecompose composes "default" by these names.
        return {{"bones", bones},
                {"slots", slots},
                {"skins", {{"default", skin}}},
                {"animations", {{"animation", {{"duration", 2}, {"bones", timelines}}}}}};
    }
};

// Member order matters: the files and the device must exist before resources takes their path and
// address, and in reverse order the scene is destroyed before all three.
struct DollScene {
    BenchAssets assets;
    RecordingDevice device{1080, 1920};
    Resources resources{assets.path.string(), &device};
    Scene scene;
    std::vector<SkeletonGraphic*> layers;

    DollScene() {
        // Set before the layers are made, since they are handed only a data path and no pointer to
        // resources.
        RunContext::Current().resources = &resources;
        for (int layer = 0; layer < kLayers; ++layer) {
            auto* g = scene.Root()->Add<SkeletonGraphic>("Layer" + std::to_string(layer));
            g->SetSkeletonDataPath("Doll/Layer" + std::to_string(layer));
            g->startingAnimation = "animation";
            g->scale = 0.8f;
            g->Initialize(false);
            layers.push_back(g);
        }
        Draw();  // load the sprites before measuring
    }
    // Runs while the members are still alive, so the context never points at a destroyed
    // Resources. The cache is static and the next scene reuses the same relative paths from a new
    // folder, so it is emptied here.
    ~DollScene() {
        RunContext::Current().resources = nullptr;
        SkeletonData::ClearCache();
    }
    void Draw() {
        // Without the reset the calls of every frame would pile up and the "calls" counter would
        // not be that of one frame.
        device.Reset();
        DrawContext context(device, {1080, 1920}, 1.0f);
        scene.Draw(context);
    }
};

void BM_DollFrame(benchmark::State& state) {
    DollScene doll;
    for (auto _ : state) {
        // A fixed step makes the work independent of real time: 120 iterations cover the
        // two-second animation.
        doll.scene.Update(1.0f / 60.0f);
        doll.Draw();
        benchmark::DoNotOptimize(doll.device.Calls().data());
    }
    state.counters["calls"] = static_cast<double>(doll.device.Calls().size());
}
BENCHMARK(BM_DollFrame)->Unit(benchmark::kMicrosecond);

// The same step without drawing; the difference from BM_DollFrame is the cost of submission.
void BM_DollUpdateOnly(benchmark::State& state) {
    DollScene doll;
    for (auto _ : state)
        doll.scene.Update(1.0f / 60.0f);
}
BENCHMARK(BM_DollUpdateOnly)->Unit(benchmark::kMicrosecond);

void BM_DollRecompose(benchmark::State& state) {
    // Dressing: every layer gets a fresh composed skin and its setup pose.
    DollScene doll;
    // One iteration covers all seven layers, with no update or draw in the timed loop.
    for (auto _ : state) {
        for (SkeletonGraphic* g : doll.layers)
            g->SetSkinComposed({"default"});
    }
}
BENCHMARK(BM_DollRecompose)->Unit(benchmark::kMicrosecond);

void BM_TouchSparkles(benchmark::State& state) {
    // Five touch effects alive at once, 40 particles each.
    RecordingDevice device{1080, 1920};
    Scene scene;
    // A fixed seed keeps the random sequence the same from run to run.
    Random::Engine().Seed(3);
    for (int i = 0; i < 5; ++i) {
        auto* e = scene.Root()->Add<ParticleEmitter>();
        e->bursts = {{0, 40}};
        e->loop = true;
        e->duration = 0.5f;
        // With a burst every 0.5 s, particles living up to 0.6 s overlap the next burst by at most
        // 0.1 s, while those at 0.4 s are gone before it.
        e->lifetime = {0.4f, 0.6f};
        e->speed = {100, 300};
        e->spread = 360;
        e->gravity = {0, -400};
    }
    for (auto _ : state) {
        scene.Update(1.0f / 60.0f);
        device.Reset();
        DrawContext context(device, {1080, 1920}, 1.0f);
        scene.Draw(context);
    }
}
BENCHMARK(BM_TouchSparkles)->Unit(benchmark::kMicrosecond);

}  // namespace
