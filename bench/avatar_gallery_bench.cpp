// The saved-avatar gallery at 100 and at 5,000 avatars, through the whole game
// headless at 1080 x 1920 on the software renderer:
//  - opening it (the home button's work: show, list from the top) and the
//    first frame that composes and draws the cards;
//  - a scrolling frame, the list moved every frame so rows keep entering.
// Only the cards in view exist, so 5,000 must cost at most 1.5 times 100.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "bench/BenchGame.h"
#include "engine/core/Log.h"
#include "engine/platform/FakePlatform.h"
#include "engine/testing/GameDriver.h"
#include "game/Boot.h"
#include "game/data/Configs.h"
#include "game/data/GalleryData.h"
#include "game/data/UserData.h"
#include "game/gallery/GalleryList.h"
#include "game/gallery/GallerySceneController.h"
#include "game/shell/GameBoot.h"

namespace {

// Looks that differ in their outfit and hair, so cards do not all share one composition.
std::string LookData(int i) {
    std::string data(2 * Configs::ITEM_TYPE_COUNT, ' ');
    auto put = [&](Configs::ITEM_TYPE type, int number) {
        const std::string two = (number < 10 ? "0" : "") + std::to_string(number);
        data.replace(2 * static_cast<size_t>(type), 2, two);
    };
    put(Configs::ITEM_TYPE::OUTFIT, 1 + i % 9);
    put(Configs::ITEM_TYPE::FRONT_HAIR, 1 + (i / 9) % 5);
    return data;
}

struct GalleryGame : BenchGame {
    explicit GalleryGame(int avatars) : BenchGame(FullSize()) {
        if (!booted)
            return;
        nlohmann::json list = nlohmann::json::array();
        for (int i = 0; i < avatars; ++i)
            list.push_back({{"DollData", LookData(i)},
                            {"DollName", "Look " + std::to_string(i)},
                            {"DollFilterColor", i % 3 ? "None" : "Green"},
                            {"DollFilterAlpha", 0.5}});
        auto loaded = GalleryData::FromJson({{"_listDollGalleryData", list}}, nullptr);
        UserData* user = UserData::Instance();
        if (!loaded || !user)
            return;
        user->galleryData = std::move(*loaded);
        gallery = GallerySceneController::Instance();
    }
    void Open() {
        gallery->Show(true);
        gallery->Init();
    }
    GallerySceneController* gallery = nullptr;
};

void BM_GalleryOpen(benchmark::State& state) {
    GalleryGame game(static_cast<int>(state.range(0)));
    if (!game.gallery) {
        state.SkipWithError("the game did not boot");
        return;
    }
    for (auto _ : state) {
        game.Open();
        game.driver->StepFrames(1);
        state.PauseTiming();
        game.gallery->Show(false);
        game.driver->StepFrames(1);
        state.ResumeTiming();
    }
    state.counters["cards_built"] = game.gallery->Items()->BuiltCards();
}
BENCHMARK(BM_GalleryOpen)->Arg(100)->Arg(5000)->Unit(benchmark::kMillisecond);

void BM_GalleryScrollFrame(benchmark::State& state) {
    GalleryGame game(static_cast<int>(state.range(0)));
    if (!game.gallery) {
        state.SkipWithError("the game did not boot");
        return;
    }
    game.Open();
    game.driver->StepFrames(2);
    GalleryList* items = game.gallery->Items();
    // A fling's speed: a card row enters every few frames. 100 avatars wrap back to the top about
    // every 400 frames, a jump that refills every card, so the 100 figure carries that too.
    constexpr float kPerFrame = 40.0f;
    float scrolled = 0;
    for (auto _ : state) {
        scrolled += kPerFrame;
        const float range = items->Content()->Rect().sizeDelta.y - items->LocalRect().h;
        if (scrolled > range)
            scrolled = 0;
        items->Content()->Rect().anchoredPosition.y = scrolled;
        game.driver->StepFrames(1);
    }
    state.counters["cards_built"] = items->BuiltCards();
}
BENCHMARK(BM_GalleryScrollFrame)->Arg(100)->Arg(5000)->Unit(benchmark::kMillisecond);

}  // namespace
