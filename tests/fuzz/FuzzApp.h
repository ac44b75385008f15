// One headless App for the whole process, over a scratch asset folder with
// the system's fonts linked in (text is laid out and drawn for real), a small
// window so frames stay cheap, and the engine's widget types registered.
#pragma once

#include <SDL2/SDL.h>

#include <filesystem>
#include <memory>

#include "FuzzSupport.h"
#include "engine/app/App.h"
#include "engine/render/Png.h"
#include "engine/samples/Samples.h"
#include "engine/ui/Widgets.h"

namespace fuzz {

inline const std::filesystem::path& AppAssets() {
    static const std::filesystem::path dir = ScratchDir() / "app-assets";
    return dir;
}

inline engine::App& SharedApp() {
    static std::unique_ptr<engine::App> app = [] {
        SDL_setenv("SDL_AUDIODRIVER", "dummy", 1);
        SDL_setenv("SDL_VIDEODRIVER", "dummy", 1);
        std::error_code ec;
        std::filesystem::create_directories(AppAssets() / "fonts");
        for (const char* font : {"NotoSans-Regular.ttf", "NotoSans-Bold.ttf"}) {
            std::filesystem::create_symlink(std::filesystem::path("/usr/share/fonts/truetype/noto") / font,
                                            AppAssets() / "fonts" / font, ec);
        }
        // One small sprite, so images and atlases have something real to show.
        engine::PixelBuffer pixels;
        pixels.width = 4;
        pixels.height = 4;
        pixels.rgba.assign(4 * 4 * 4, 0xC0);
        engine::WritePng((AppAssets() / "Sprite.png").string(), pixels);
        // The sample skeleton, for prefabs that show one.
        std::filesystem::create_directories(AppAssets() / "Samples");
        std::filesystem::copy_file(DOLL_SOURCE_DIR "/content/layouts/Samples/SampleSkeleton.json",
                                   AppAssets() / "Samples" / "SampleSkeleton.json", ec);
        engine::RegisterEngineTypes();
        engine::RegisterSampleTypes();
        engine::AppConfig config;
        config.headless = true;
        config.windowWidth = 108;
        config.windowHeight = 192;
        config.fixedDt = 1.0f / 60.0f;
        config.assetDir = AppAssets().string();
        config.dataDir = (ScratchDir() / "app-data").string();
        auto made = std::make_unique<engine::App>(config);
        FUZZ_CHECK(made->Init());
        return made;
    }();
    return *app;
}

}  // namespace fuzz
