// The loading overlay is an opaque cover: while it shows, nothing of the home
// screen beneath it is drawn (its labels are not even rasterised); once it is
// gone, home draws.
#include <gtest/gtest.h>

#include <string>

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

}  // namespace
