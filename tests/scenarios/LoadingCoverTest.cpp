// The loading overlay is an opaque cover: while it shows, nothing of the home
// screen beneath it is drawn (its labels are not even rasterised); once it is
// gone, home draws, and the pictures only the overlay showed are let go.
#include <gtest/gtest.h>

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

}  // namespace
