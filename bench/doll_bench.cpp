// The game's doll on the baked content, drawn onto the recording device
// (submission cost, no rasterising): composing a full outfit, one doll's
// update and draw, and ten dolls on one screen. Targets: compose under
// 0.5 ms, one doll under 0.3 ms a frame, ten dolls under 2 ms with no more
// texture pages than one doll ("pages" counts the textures the dolls made).
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/render/DrawContext.h"
#include "engine/render/RecordingDevice.h"
#include "engine/resources/Prefab.h"
#include "engine/resources/Resources.h"
#include "engine/scene/Scene.h"
#include "engine/skeleton/SkeletonData.h"
#include "engine/ui/Widgets.h"
#include "game/data/DataCenter.h"
#include "game/data/UserData.h"
#include "game/doll/DollController.h"
#include "game/doll/DollLooks.h"
#include "game/shell/GameBoot.h"

namespace {

constexpr float kDt = 1.0f / 60.0f;

struct DollStage {
    explicit DollStage(int dolls, bool sameOutfit = true) {
        engine::RegisterEngineTypes();
        GameBoot::RegisterTypes();
        engine::RunContext::Current().resources = &resources;
        scene.SetCanvasSize({1080, 1920});
        // The previews are resident from the start; only what the dolls add is counted.
        DataCenter::Instance()->EnsureLoaded();
        const int before = device.LiveTextures();
        for (int i = 0; i < dolls; ++i) {
            auto made = engine::Prefab::Instantiate("Doll/Doll");
            auto* doll = dynamic_cast<DollController*>(scene.Root()->AddChild(std::move(made)));
            if (dolls > 1) {
                doll->Rect().localScale = {0.3f, 0.3f};
                doll->Rect().anchoredPosition = {-400.0f + 200.0f * (i % 5), 200.0f + 900.0f * (i / 5)};
            }
            const int look = sameOutfit ? 1 : i % DollLooks::LOOK_COUNT + 1;
            doll->SetDollData(UserData::ConvertStringToListSkinData(DollLooks::LookOutfit(look)));
            list.push_back(doll);
        }
        Frame();
        pages = device.LiveTextures() - before;
    }
    ~DollStage() {
        // The catalogue holds previews on this stage's device; it goes before the device does.
        GameBoot::ResetForTesting();
        engine::RunContext::Current().resources = nullptr;
    }
    void Frame() {
        scene.Update(kDt);
        scene.LateUpdate(kDt);
        device.Reset();
        engine::DrawContext context(device, scene.CanvasSize(), 1.0f);
        scene.Draw(context);
    }

    engine::RecordingDevice device{1080, 1920};
    engine::Resources resources{DOLL_ASSET_DIR, &device};
    engine::Scene scene;
    std::vector<DollController*> list;
    int pages = 0;
};

void BM_SetDollDataFullOutfit(benchmark::State& state) {
    DollStage stage(1);
    const std::vector<std::string> outfit = UserData::ConvertStringToListSkinData(DollLooks::LookOutfit(1));
    for (auto _ : state)
        stage.list[0]->SetDollData(outfit);
    state.counters["entries"] = static_cast<double>(outfit.size());
}
BENCHMARK(BM_SetDollDataFullOutfit)->Unit(benchmark::kMicrosecond);

void BM_OneDollFrame(benchmark::State& state) {
    DollStage stage(1);
    for (auto _ : state)
        stage.Frame();
    state.counters["calls"] = static_cast<double>(stage.device.Calls().size());
    state.counters["pages"] = stage.pages;
}
BENCHMARK(BM_OneDollFrame)->Unit(benchmark::kMicrosecond);

void BM_TenDollsFrame(benchmark::State& state) {
    DollStage stage(10, state.range(0) == 1);
    for (auto _ : state)
        stage.Frame();
    state.counters["calls"] = static_cast<double>(stage.device.Calls().size());
    state.counters["pages"] = stage.pages;
}
// 1: ten dolls in the same outfit; 0: the ten dressed in ten different looks.
BENCHMARK(BM_TenDollsFrame)->Arg(1)->Arg(0)->Unit(benchmark::kMicrosecond);

}  // namespace
