// Frame cost of the widget gallery, one figure per page:
//  - on the recording device (tweens + update + layout + draw submission, no
//    rasterising), the engine's own cost; target under 1 ms a frame;
//  - through the whole App on the software renderer at 1080 x 1920, what a
//    headless frame costs with pixels;
//  - the pooled list scrolling every frame with 200 and with 20000 rows, which
//    must cost the same.
#include <benchmark/benchmark.h>

#include <cmath>
#include <filesystem>
#include <memory>

#include "engine/app/App.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/render/DrawContext.h"
#include "engine/render/RecordingDevice.h"
#include "engine/resources/Prefab.h"
#include "engine/resources/Resources.h"
#include "engine/samples/RecyclingList.h"
#include "engine/samples/Samples.h"
#include "engine/samples/WidgetGallery.h"
#include "engine/scene/Scene.h"
#include "engine/tween/TweenManager.h"
#include "engine/ui/Widgets.h"

using namespace engine;

namespace {

constexpr float kDt = 1.0f / 60.0f;
const Vec2 kCanvas{1080, 1920};

// The gallery on the recording device, stepped as App::RunFrame does.
struct RecordedGallery {
    RecordingDevice device{1080, 1920};
    Resources resources{DOLL_ASSET_DIR, &device};
    Scene scene;
    WidgetGallery* gallery = nullptr;

    RecordedGallery() {
        RegisterEngineTypes();
        RegisterSampleTypes();
        RunContext::Current().resources = &resources;
        Random::Engine().Seed(1);
        scene.SetCanvasSize(kCanvas);
        std::unique_ptr<Node> root = Prefab::Instantiate("WidgetGallery");
        if (root)
            gallery = dynamic_cast<WidgetGallery*>(scene.Root()->AddChild(std::move(root)));
        Frame();
    }
    ~RecordedGallery() {
        TweenManager::Instance().KillAll();
        RunContext::Current().resources = nullptr;
    }
    void Frame() {
        TweenManager::Instance().Update(kDt, kDt);
        scene.Update(kDt);
        scene.LateUpdate(kDt);
        device.Reset();
        DrawContext context(device, kCanvas, 1.0f);
        scene.Draw(context);
        scene.FlushDestroyed();
    }
    void Settle(int page) {
        gallery->ShowPage(page, false);
        for (int i = 0; i < 120; ++i)
            Frame();  // every text rasterised, the pool filled
    }
};

void BM_GalleryFrameRecording(benchmark::State& state) {
    SetLogLevel(LogLevel::Warning);
    RecordedGallery g;
    if (!g.gallery) {
        state.SkipWithError("the gallery prefab did not load");
        return;
    }
    g.Settle(static_cast<int>(state.range(0)));
    for (auto _ : state)
        g.Frame();
    state.SetLabel(WidgetGallery::PageNames()[state.range(0)]);
    state.counters["draw_calls"] = static_cast<double>(g.device.Calls().size());
}
BENCHMARK(BM_GalleryFrameRecording)
    ->DenseRange(0, WidgetGallery::kPageCount - 1)
    ->Unit(benchmark::kMicrosecond);

void BM_GalleryListScrollingRecording(benchmark::State& state) {
    SetLogLevel(LogLevel::Warning);
    RecordedGallery g;
    if (!g.gallery) {
        state.SkipWithError("the gallery prefab did not load");
        return;
    }
    auto* list = g.gallery->FindAs<RecyclingList>("Pages/Content/List/ListView");
    list->SetRowCount(static_cast<int>(state.range(0)));
    g.Settle(1);
    // Moves by about a row a frame, so rows keep leaving and entering.
    float step = 140.0f / (list->RowCount() * 144.0f);
    float position = 1.0f;
    for (auto _ : state) {
        position -= step;
        if (position < 0)
            position = 1.0f;
        list->SetNormalizedPosition(position);
        g.Frame();
    }
    state.counters["row_nodes"] = list->BuiltRows();
}
BENCHMARK(BM_GalleryListScrollingRecording)->Arg(200)->Arg(20000)->Unit(benchmark::kMicrosecond);

// The whole App headless: software rasterising into a 1080 x 1920 target.
void BM_GalleryFrameSoftware(benchmark::State& state) {
    SetLogLevel(LogLevel::Warning);
    RegisterEngineTypes();
    RegisterSampleTypes();
    AppConfig config;
    config.headless = true;
    config.windowWidth = 1080;
    config.windowHeight = 1920;
    config.fixedDt = kDt;
    config.assetDir = DOLL_ASSET_DIR;
    std::filesystem::path data = std::filesystem::temp_directory_path() / "doll-gallery-bench";
    config.dataDir = data.string();
    {
        App app(config);
        if (!app.Init() || !app.LoadScene("WidgetGallery")) {
            state.SkipWithError("the app or the gallery did not start");
            return;
        }
        app.RunFrame(kDt);
        auto* gallery = app.GetScene().Root()->FindAs<WidgetGallery>("WidgetGallery");
        gallery->ShowPage(static_cast<int>(state.range(0)), false);
        for (int i = 0; i < 60; ++i)
            app.RunFrame(kDt);
        for (auto _ : state)
            app.RunFrame(kDt);
        state.SetLabel(WidgetGallery::PageNames()[state.range(0)]);
        TweenManager::Instance().KillAll();
    }
    std::error_code ec;
    std::filesystem::remove_all(data, ec);
}
BENCHMARK(BM_GalleryFrameSoftware)
    ->DenseRange(0, WidgetGallery::kPageCount - 1)
    ->Unit(benchmark::kMicrosecond);

}  // namespace
