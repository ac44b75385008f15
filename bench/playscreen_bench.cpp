// The play screen in dress-up mode, the game booted headless at 1080 x 1920,
// its frames stepped and drawn on the recording device (tweens + update +
// layout + draw submission through the batching the window uses, no
// rasterising):
//  - BM_PlayScreenScrollFrame: one frame while the largest (21-item) list
//    scrolls; target under 1 ms. The counters give the device calls of that
//    frame (target at most 30), the calls the scene submitted before
//    batching and the textures the frame drew from;
//  - BM_PlayScreenTabChange: a tab click that rebuilds the list for another
//    type, with the frame that shows it; target under 2 ms;
//  - BM_HomeFrame, BM_DailyRewardPopupFrame: the device calls of a still
//    frame of home and of a popup over it.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>
#include <set>
#include <string>

#include "bench/BenchGame.h"
#include "engine/core/Log.h"
#include "engine/core/RunContext.h"
#include "engine/platform/FakePlatform.h"
#include "engine/render/BatchingDevice.h"
#include "engine/render/DrawContext.h"
#include "engine/render/RecordingDevice.h"
#include "engine/scene/Scene.h"
#include "engine/testing/GameDriver.h"
#include "engine/tween/TweenManager.h"
#include "engine/ui/ScrollView.h"
#include "game/Boot.h"
#include "game/data/DataCenter.h"
#include "game/doll/CatalogueBtn.h"
#include "game/doll/GamePlay.h"
#include "game/shell/GameBoot.h"

namespace {

constexpr float kDt = 1.0f / 60.0f;

// The game booted to home, its frames drawn on the recording device; the recorder outlives the game
// because labels keep their rasters on its label pages.
struct RecordedGame : BenchGame {
    engine::RecordingDevice recorder{1080, 1920};

    RecordedGame() : BenchGame(FullSize()) {
        if (!booted)
            return;
        // A popup that opened by itself on home is closed first.
        for (const char* popup : {"Main/Popups/PopupDailyReward", "Main/Popups/PopupRating"}) {
            if (driver->Visible(popup)) {
                driver->Tap(std::string(popup) + "/BtnClose");
                driver->Step(0.5);
            }
        }
    }

    // The game goes first, its labels giving their cells back to the recorder's pages.
    ~RecordedGame() { driver.reset(); }
    RecordedGame(const RecordedGame&) = delete;
    RecordedGame& operator=(const RecordedGame&) = delete;

    // One frame as App::RunFrame steps it, drawn on the recorder through the batching.
    int Frame(int* submitted = nullptr, int* textures = nullptr) {
        engine::App& app = driver->GetApp();
        app.GetTime().Advance(kDt);
        engine::TweenManager::Instance().Update(kDt, kDt);
        app.GetScene().Update(kDt);
        app.GetScene().LateUpdate(kDt);
        recorder.Reset();
        engine::BatchingDevice batching(recorder);
        engine::DrawContext context(batching, app.CanvasSize(), app.PixelsPerUnit());
        app.GetScene().Draw(context);
        batching.Flush();
        app.GetScene().FlushDestroyed();
        if (submitted)
            *submitted = context.DrawCalls();
        int calls = 0;
        std::set<std::string> names;
        for (const auto& call : recorder.Calls()) {
            if (call.kind == engine::RecordingDevice::Kind::Quad ||
                call.kind == engine::RecordingDevice::Kind::Geometry) {
                ++calls;
                names.insert(call.texture);
            }
        }
        if (textures)
            *textures = static_cast<int>(names.size());
        return calls;
    }
};

// The game on the dress-up screen.
struct PlayGame : RecordedGame {
    GamePlay* play = nullptr;

    PlayGame() {
        if (!booted)
            return;
        if (!driver->Tap("Main/Home/BtnDressUp")) {
            error = driver->Error();
            return;
        }
        driver->Step(3.0);  // the transition, the banner settled
        play = driver->FindAs<GamePlay>("Main/GamePlay");
        if (!play || !play->IsActiveInHierarchy())
            error = "the dress-up screen did not open";
    }

    // The open type with the most previews among the tabs.
    CatalogueBtn* LargestTab() const {
        CatalogueBtn* best = nullptr;
        size_t most = 0;
        for (CatalogueBtn* tab : play->Catalogues()) {
            const size_t n = DataCenter::Instance()->GetPreview(tab->GetCatalougeItemType()).size();
            if (tab->ActiveSelf() && n > most) {
                most = n;
                best = tab;
            }
        }
        return best;
    }
};

// Frames of a still screen: the device calls, the draws submitted and the textures drawn from.
void StillFrames(benchmark::State& state, RecordedGame& game) {
    for (int i = 0; i < 60; ++i)
        game.Frame();  // every label rasterised, every page decoded, the opening tweens done
    int calls = 0, submitted = 0, textures = 0, worstCalls = 0;
    for (auto _ : state) {
        calls = game.Frame(&submitted, &textures);
        worstCalls = std::max(worstCalls, calls);
    }
    state.counters["device_calls"] = calls;
    state.counters["device_calls_max"] = worstCalls;
    state.counters["submitted"] = submitted;
    state.counters["textures"] = textures;
}

void BM_HomeFrame(benchmark::State& state) {
    RecordedGame game;
    if (!game.error.empty()) {
        state.SkipWithError(game.error.c_str());
        return;
    }
    StillFrames(state, game);
}
BENCHMARK(BM_HomeFrame)->Unit(benchmark::kMicrosecond);

// The daily reward popup over home: seven day cards, their labels and buttons.
void BM_DailyRewardPopupFrame(benchmark::State& state) {
    RecordedGame game;
    if (!game.error.empty()) {
        state.SkipWithError(game.error.c_str());
        return;
    }
    if (!game.driver->Tap("Main/Home/BtnDailyReward")) {
        state.SkipWithError(game.driver->Error().c_str());
        return;
    }
    game.driver->Step(1.0);
    if (!game.driver->Visible("Main/Popups/PopupDailyReward")) {
        state.SkipWithError("the daily reward popup did not open");
        return;
    }
    StillFrames(state, game);
}
BENCHMARK(BM_DailyRewardPopupFrame)->Unit(benchmark::kMicrosecond);

void BM_PlayScreenScrollFrame(benchmark::State& state) {
    PlayGame game;
    if (!game.error.empty()) {
        state.SkipWithError(game.error.c_str());
        return;
    }
    CatalogueBtn* tab = game.LargestTab();
    if (!tab) {
        state.SkipWithError("no tab");
        return;
    }
    tab->HandleChangeCatalouge();
    for (int i = 0; i < 60; ++i)
        game.Frame();  // every label rasterised, every page decoded
    engine::ScrollView* list = game.play->ItemList();
    float position = 1.0f;
    int calls = 0, submitted = 0, textures = 0, worstCalls = 0;
    for (auto _ : state) {
        // Top to bottom in two seconds, then again.
        position -= 0.5f * kDt;
        if (position < 0.0f)
            position = 1.0f;
        list->SetNormalizedPosition(position);
        calls = game.Frame(&submitted, &textures);
        worstCalls = std::max(worstCalls, calls);
    }
    state.counters["items"] =
        static_cast<double>(DataCenter::Instance()->GetPreview(tab->GetCatalougeItemType()).size());
    state.counters["device_calls"] = calls;
    state.counters["device_calls_max"] = worstCalls;
    state.counters["submitted"] = submitted;
    // Every texture drawn costs at least one call: labels and item pictures have their own.
    state.counters["textures"] = textures;
}
BENCHMARK(BM_PlayScreenScrollFrame)->Unit(benchmark::kMicrosecond);

void BM_PlayScreenTabChange(benchmark::State& state) {
    PlayGame game;
    if (!game.error.empty()) {
        state.SkipWithError(game.error.c_str());
        return;
    }
    CatalogueBtn* large = game.LargestTab();
    CatalogueBtn* other = nullptr;
    for (CatalogueBtn* tab : game.play->Catalogues()) {
        if (tab != large && tab->ActiveSelf())
            other = tab;
    }
    if (!large || !other) {
        state.SkipWithError("fewer than two tabs");
        return;
    }
    // Both lists seen once, so their pages are resident as on a second visit.
    for (CatalogueBtn* tab : {large, other}) {
        tab->HandleChangeCatalouge();
        for (int i = 0; i < 30; ++i)
            game.Frame();
    }
    bool toLarge = true;
    for (auto _ : state) {
        (toLarge ? large : other)->HandleChangeCatalouge();
        game.Frame();
        toLarge = !toLarge;
    }
}
BENCHMARK(BM_PlayScreenTabChange)->Unit(benchmark::kMicrosecond);

}  // namespace
