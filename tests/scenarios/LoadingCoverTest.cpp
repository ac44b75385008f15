// The loading overlay is an opaque cover: while it shows, nothing of the home
// screen beneath it is drawn (its labels are not even rasterised); once it is
// gone, home draws, and the pictures only the overlay showed are let go.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "engine/resources/Resources.h"
#include "engine/scene/Scene.h"
#include "engine/testing/GameDriver.h"
#include "engine/ui/Text.h"
#include "game/Boot.h"
#include "game/shell/GameBoot.h"

namespace {

TEST(LoadingCover, HidesTheHomeScreenUntilItEnds) {
    RegisterGameTypes();
    GameBoot::ResetForTesting();
    engine::GameDriver::Options options;
    options.scene = GameBoot::MAIN_SCENE;
    {
        engine::GameDriver driver(options);
        ASSERT_TRUE(driver.Boot()) << driver.Error();
        driver.StepFrames(3);
        engine::Scene& scene = driver.GetApp().GetScene();
        auto* rank = scene.Root()->FindAs<engine::Text>("Main/Home/TxtRank");
        ASSERT_NE(rank, nullptr);
        ASSERT_TRUE(rank->IsActiveInHierarchy());
        ASSERT_NE(scene.ActiveCover(), nullptr);
        EXPECT_NE(scene.ActiveCover()->Path().find("LoadingUI/Backdrop"), std::string::npos)
            << scene.ActiveCover()->Path();
        EXPECT_EQ(rank->RenderCount(), 0) << "home is beneath the cover";

        driver.Step(11.0);
        EXPECT_EQ(scene.ActiveCover(), nullptr);
        EXPECT_GT(rank->RenderCount(), 0);
    }
    GameBoot::ResetForTesting();
}

// The opening screens load their own UI page, not the one every other screen's art is on, and keep
// neither the finished overlay's backdrop nor the hidden transition's.
TEST(LoadingCover, TheOpeningScreensHoldOnlyWhatTheyShow) {
    RegisterGameTypes();
    GameBoot::ResetForTesting();
    engine::GameDriver::Options options;
    options.scene = GameBoot::MAIN_SCENE;
    {
        engine::GameDriver driver(options);
        ASSERT_TRUE(driver.Boot()) << driver.Error();
        engine::TextureStore& textures = driver.GetApp().GetResources().Textures();
        auto resident = [&](const char* file) {
            engine::TexturePagePtr page = textures.Find(file);
            return page && page->IsResident();
        };
        driver.StepFrames(3);
        EXPECT_TRUE(resident("Background/UI/Loading.png"));
        EXPECT_TRUE(resident("atlases/ui_home_0.png"));
        driver.Step(11.0);
        driver.StepFrames(3);
        ASSERT_EQ(driver.GetApp().GetScene().ActiveCover(), nullptr);
        EXPECT_TRUE(resident("atlases/ui_home_0.png"));
        for (const char* file :
             {"Background/UI/Loading.png", "Background/UI/Transition.png", "atlases/ui_0.png"})
            EXPECT_FALSE(resident(file)) << file << " is resident on home";
    }
    GameBoot::ResetForTesting();
}

// Home on a screen at full and at half scale: the backdrop, the doll and the portraits are stored at half
// size only on the half-scale one; the UI page, drawn larger than its pictures in places, is whole on both.
TEST(LoadingCover, HomeStoresItsPicturesAtHalfSizeOnlyOnAHalfScaleScreen) {
    RegisterGameTypes();
    struct Case {
        int width, height;
        int pictureLevel;
    } cases[] = {{1080, 1920, 0}, {540, 960, 1}};
    for (const Case& c : cases) {
        GameBoot::ResetForTesting();
        engine::GameDriver::Options options;
        options.scene = GameBoot::MAIN_SCENE;
        options.width = c.width;
        options.height = c.height;
        options.dt = 0.1f;  // a full-size software frame is slow; the overlay's ten seconds are what count
        engine::GameDriver driver(options);
        ASSERT_TRUE(driver.Boot()) << driver.Error();
        driver.Step(11.0);
        driver.StepFrames(3);
        engine::TextureStore& textures = driver.GetApp().GetResources().Textures();
        auto level = [&](const std::string& file) {
            engine::TexturePagePtr page = textures.Find(file);
            return page && page->IsResident() ? page->Resident()->Level() : -1;
        };
        int backdrops = 0;
        for (int i = 1; i <= 12; ++i) {
            char file[64];
            std::snprintf(file, sizeof file, "Background/Scenery/Scenery%02d.png", i);
            if (level(file) >= 0) {
                ++backdrops;
                EXPECT_EQ(level(file), c.pictureLevel) << file << " at " << c.width;
            }
        }
        EXPECT_EQ(backdrops, 1) << "home shows one scenery at " << c.width;
        EXPECT_EQ(level("atlases/doll_base_0.png"), c.pictureLevel) << c.width;
        EXPECT_EQ(level("atlases/ui_avatars_0.png"), c.pictureLevel) << "the small portraits, " << c.width;
        EXPECT_EQ(level("atlases/ui_home_0.png"), 0) << c.width;
    }
    GameBoot::ResetForTesting();
}

// On a half-scale screen dress-up keeps the UI pages of its slots, tabs and badges at half size: nothing
// on it draws their sprites larger than their pictures (the panel and slots stretched whole over their
// nodes sit on a page of their own, kept whole).
TEST(LoadingCover, DressUpKeepsItsUiPagesAtHalfSizeOnAHalfScaleScreen) {
    RegisterGameTypes();
    GameBoot::ResetForTesting();
    engine::GameDriver::Options options;
    options.scene = GameBoot::MAIN_SCENE;
    options.width = 540;
    options.height = 960;
    options.dt = 0.1f;
    {
        engine::GameDriver driver(options);
        ASSERT_TRUE(driver.Boot()) << driver.Error();
        driver.Step(11.0);
        ASSERT_TRUE(driver.Tap("Main/Home/BtnDressUp"));
        driver.Step(3.0);
        driver.StepFrames(3);
        ASSERT_TRUE(driver.GetApp().GetScene().Root()->Find("Main/GamePlay")->IsActiveInHierarchy());
        engine::TextureStore& textures = driver.GetApp().GetResources().Textures();
        auto level = [&](const std::string& file) {
            engine::TexturePagePtr page = textures.Find(file);
            return page && page->IsResident() ? page->Resident()->Level() : -1;
        };
        EXPECT_EQ(level("atlases/ui_0.png"), 1);
        EXPECT_EQ(level("atlases/ui_tabs_0.png"), 1);
        EXPECT_EQ(level("atlases/ui_stretched_0.png"), 0);
    }
    GameBoot::ResetForTesting();
}

}  // namespace
