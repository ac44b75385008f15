// The real game's screens drawn through the batching show the picture their
// separate calls show, on the software renderer the headless game uses: home,
// the play screen with its doll, tabs and a scrolled item list whose cells its
// clip cuts, and popups over home, one of them with a scrolled list of its own.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <string>

#include "engine/app/App.h"
#include "engine/core/RunContext.h"
#include "engine/platform/FakePlatform.h"
#include "engine/render/BatchingDevice.h"
#include "engine/render/DrawContext.h"
#include "engine/scene/Scene.h"
#include "engine/testing/GameDriver.h"
#include "game/Boot.h"
#include "game/shell/GameBoot.h"

namespace {

struct Picture {
    engine::PixelBuffer pixels;
    int calls = 0;  // what reached the device
};

// The scene as it stands drawn once, straight to the device or through the batching.
Picture Draw(engine::App& app, bool batched) {
    engine::RenderDevice& device = app.Device();
    Picture out;
    device.SetRenderTarget(nullptr);
    device.Clear(engine::Color::Black());
    if (batched) {
        engine::BatchingDevice batching(device);
        engine::DrawContext context(batching, app.CanvasSize(), app.PixelsPerUnit());
        app.GetScene().Draw(context);
        out.pixels = batching.ReadPixels({0, 0, device.OutputWidth(), device.OutputHeight()});
        out.calls = batching.SubmittedCalls();
    } else {
        engine::DrawContext context(device, app.CanvasSize(), app.PixelsPerUnit());
        app.GetScene().Draw(context);
        out.pixels = device.ReadPixels({0, 0, device.OutputWidth(), device.OutputHeight()});
        out.calls = context.DrawCalls();
    }
    return out;
}

void ExpectSamePicture(engine::App& app, const std::string& screen) {
    Draw(app, false);  // labels rasterised and pages decoded for this device first
    const Picture separate = Draw(app, false);
    const Picture batched = Draw(app, true);
    ASSERT_EQ(separate.pixels.rgba.size(), batched.pixels.rgba.size()) << screen;
    ASSERT_FALSE(separate.pixels.Empty()) << screen;
    int worst = 0;
    size_t differing = 0;
    for (size_t i = 0; i < separate.pixels.rgba.size(); ++i) {
        const int d = std::abs(separate.pixels.rgba[i] - batched.pixels.rgba[i]);
        worst = std::max(worst, d);
        differing += d > 0;
    }
    // Merged quads are drawn as triangles: a rounding step at most, never a draw out of order or a
    // texel moved.
    EXPECT_LE(worst, 2) << screen << ": " << differing << " channels differ";
    EXPECT_LT(batched.calls * 2, separate.calls) << screen << ": the batching merged little";
}

// The game booted past its loading cover, whatever opened by itself on home closed.
void ToHome(engine::GameDriver& driver) {
    driver.Step(11.0);
    for (const char* popup : {"Main/Popups/PopupDailyReward", "Main/Popups/PopupRating"}) {
        if (driver.Visible(popup)) {
            driver.Tap(std::string(popup) + "/BtnClose");
            driver.Step(0.5);
        }
    }
    ASSERT_TRUE(driver.Visible("Main/Home"));
}

void Open(engine::GameDriver& driver, const std::string& button, const std::string& screen, double wait) {
    ASSERT_TRUE(driver.Tap(button)) << driver.Error();
    driver.Step(wait);
    ASSERT_TRUE(driver.Visible(screen)) << screen;
}

// A list dragged and let go: it is still gliding, its edge rows cut by its clip.
void Scroll(engine::GameDriver& driver, const std::string& list, float dy) {
    ASSERT_TRUE(driver.Drag(list, 0, dy)) << driver.Error();
    driver.Step(0.1);
}

TEST(BatchedFrames, EveryScreenShowsThePictureItsSeparateCallsShow) {
    struct Case {
        const char* screen;
        int width, height;  // the phone size puts clips and quads on whole pixels, the half size does not
        std::function<void(engine::GameDriver&)> reach;
    };
    const Case cases[] = {
        {"home", 540, 960, [](engine::GameDriver&) {}},
        {"daily reward popup", 540, 960,
         [](engine::GameDriver& d) {
             Open(d, "Main/Home/BtnDailyReward", "Main/Popups/PopupDailyReward", 1.0);
         }},
        {"leaderboard popup, list scrolled", 540, 960,
         [](engine::GameDriver& d) {
             Open(d, "Main/Home/BtnLeaderboard", "Main/Popups/PopupLeaderboard", 1.5);
             Scroll(d, "Main/Popups/PopupLeaderboard/Panel/Rows", 150);
         }},
        {"play screen", 540, 960,
         [](engine::GameDriver& d) { Open(d, "Main/Home/BtnDressUp", "Main/GamePlay", 3.0); }},
        {"play screen, list scrolled", 540, 960,
         [](engine::GameDriver& d) {
             Open(d, "Main/Home/BtnDressUp", "Main/GamePlay", 3.0);
             Scroll(d, "Main/GamePlay/Items", 130);
         }},
        {"play screen at phone size, list scrolled", 1080, 1920,
         [](engine::GameDriver& d) {
             Open(d, "Main/Home/BtnDressUp", "Main/GamePlay", 3.0);
             Scroll(d, "Main/GamePlay/Items", 130);
         }},
    };
    engine::FakePlatform platform;
    engine::RunContext::Current().platform = &platform;
    RegisterGameTypes();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.screen);
        GameBoot::ResetForTesting();
        engine::GameDriver::Options options;
        options.scene = GameBoot::MAIN_SCENE;
        options.width = c.width;
        options.height = c.height;
        engine::GameDriver driver(options);
        ASSERT_TRUE(driver.Boot()) << driver.Error();
        ToHome(driver);
        c.reach(driver);
        if (HasFatalFailure())
            break;
        ExpectSamePicture(driver.GetApp(), c.screen);
    }
    GameBoot::ResetForTesting();
    engine::RunContext::Current().platform = nullptr;
}

}  // namespace
