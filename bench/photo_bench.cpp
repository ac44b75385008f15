// Photos:
//  - encoding one frame-sized photo (820 x 1100) as a 24-bit PNG at the fast
//    level, on the calling thread as the worker runs it; target at least
//    20 MP/s;
//  - rendering the whole game off-screen at canvas size (1080 x 1920) and
//    reading the frame back, plus the encode: one photo end to end, target
//    under 250 ms;
//  - the main-thread frame that takes the picture (render + read-back; the
//    encode and the write run on the worker), target under 16 ms.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "bench/BenchGame.h"
#include "engine/core/Log.h"
#include "engine/platform/FakePlatform.h"
#include "engine/render/Png.h"
#include "engine/testing/GameDriver.h"
#include "game/Boot.h"
#include "game/data/UserData.h"
#include "game/gallery/CaptureController.h"
#include "game/gallery/CaptureFrame.h"
#include "game/gallery/PhotoSaver.h"
#include "game/shell/GameBoot.h"

namespace {

// A picture with the smooth areas and edges of a dressed doll: gradients with a little noise.
engine::PixelBuffer PhotoLike(int w, int h) {
    engine::PixelBuffer p;
    p.width = w;
    p.height = h;
    p.rgba.resize(static_cast<size_t>(w) * h * 4);
    std::mt19937 rng(7);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            uint8_t* px = p.At(x, y);
            const int noise = static_cast<int>(rng() % 6);
            px[0] = static_cast<uint8_t>((x * 255 / w + noise) & 0xFF);
            px[1] = static_cast<uint8_t>(((y / 40) % 2 ? 180 : 120) + noise);
            px[2] = static_cast<uint8_t>(((x / 90 + y / 90) % 3) * 70 + noise);
            px[3] = 255;
        }
    }
    return p;
}

void BM_EncodePhotoRgb(benchmark::State& state) {
    const engine::PixelBuffer photo = PhotoLike(820, 1100);
    size_t bytes = 0;
    for (auto _ : state) {
        std::vector<uint8_t> png = engine::EncodePngRgb(photo, 1);
        bytes = png.size();
        benchmark::DoNotOptimize(png.data());
    }
    const double megapixels = 820.0 * 1100.0 / 1e6;
    state.counters["MP/s"] = benchmark::Counter(megapixels * state.iterations(), benchmark::Counter::kIsRate);
    state.counters["png_kB"] = static_cast<double>(bytes) / 1024.0;
}
BENCHMARK(BM_EncodePhotoRgb)->Unit(benchmark::kMillisecond);

// The game booted headless at 1080 x 1920 with the photo screen open.
struct PhotoGame : BenchGame {
    PhotoGame() : BenchGame(FullSize()) {
        if (!booted)
            return;
        capture = CaptureController::Instance();
        if (!capture)
            return;
        capture->Show(true);
        capture->Init(UserData::ConvertStringToListSkinData(std::string(66, ' ')), -1);
        driver->StepFrames(2);
    }
    CaptureController* capture = nullptr;
};

void BM_CapturePlusEncode(benchmark::State& state) {
    PhotoGame game;
    if (!game.capture) {
        state.SkipWithError("the game did not boot");
        return;
    }
    for (auto _ : state) {
        engine::PixelBuffer pixels =
            game.driver->GetApp().RenderOffscreen(game.capture->Frame()->WorldRect(), game.capture);
        std::vector<uint8_t> png = engine::EncodePngRgb(pixels, 1);
        benchmark::DoNotOptimize(png.data());
    }
}
BENCHMARK(BM_CapturePlusEncode)->Unit(benchmark::kMillisecond);

// Tap, then the frame that draws the picture and hands it to the worker (which is not waited for).
void BM_PhotoStartMainThreadFrame(benchmark::State& state) {
    PhotoGame game;
    if (!game.capture) {
        state.SkipWithError("the game did not boot");
        return;
    }
    for (auto _ : state) {
        game.capture->OnClickButtonCapture();
        game.driver->StepFrames(1);
        state.PauseTiming();
        game.capture->Saver().WaitIdle();
        game.driver->StepFrames(1);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_PhotoStartMainThreadFrame)->Unit(benchmark::kMillisecond);

}  // namespace

namespace {

// The same screen's ordinary frame, for comparison: what taking a picture adds on top of it.
void BM_PhotoScreenPlainFrame(benchmark::State& state) {
    PhotoGame game;
    if (!game.capture) {
        state.SkipWithError("the game did not boot");
        return;
    }
    for (auto _ : state)
        game.driver->StepFrames(1);
}
BENCHMARK(BM_PhotoScreenPlainFrame)->Unit(benchmark::kMillisecond);

}  // namespace
