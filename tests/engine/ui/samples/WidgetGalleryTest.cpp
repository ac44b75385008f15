/*
 * Boots the widget gallery scene in a GameDriver and works it as a player would, by taps, drags
 * and keys, addressing nodes by their path in the scene. Each test gets its own freshly booted
 * driver, so counters and pages start anew. Input is followed by Step where the result needs time
 * to settle, then labels, page visibility and the gallery's own state are read back.
 */
#include "engine/samples/WidgetGallery.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/samples/Samples.h"
#include "engine/testing/GameDriver.h"
#include "engine/ui/Widgets.h"

namespace engine {
namespace {

const std::string kPages = "WidgetGallery/Pages";

class WidgetGalleryTest : public ::testing::Test {
protected:
    // Static, since it runs while the driver member is being initialised, before SetUp.
    static GameDriver::Options MakeOptions() {
        GameDriver::Options options;
        options.scene = "WidgetGallery";
        return options;
    }
    void SetUp() override {
        // Types are registered before Boot so that they are known when the scene loads.
        RegisterEngineTypes();
        RegisterSampleTypes();
        ASSERT_TRUE(driver.Boot()) << driver.Error();
        gallery = driver.FindAs<WidgetGallery>("WidgetGallery");
        ASSERT_TRUE(gallery);
        driver.Step(0.2);
    }
    // Only the page the pager rests on is drawn.
    void ExpectOnlyPageShown(int page) {
        for (int i = 0; i < WidgetGallery::kPageCount; ++i) {
            std::string path = kPages + "/Content/" + WidgetGallery::PageNames()[i];
            EXPECT_EQ(driver.Visible(path), i == page) << path;
        }
    }

    GameDriver driver{MakeOptions()};
    WidgetGallery* gallery = nullptr;
};

TEST_F(WidgetGalleryTest, TabsAndDragsTurnThePagesAndThePagerSnaps) {
    ExpectOnlyPageShown(0);
    // Steps build on one another: each starts on the page the last one left, here 0, 3, 4, 4, 3,
    // 5, 5, 0, 0.
    struct Step {
        const char* tab;  // tapped, or null for a drag across the pager
        float dx;
        int page;
    } steps[] = {
        {"TabFills", 0, 3},    {nullptr, -100, 4},  // a short swipe left turns one page
        {nullptr, 60, 4},                           // too short: snaps back
        {nullptr, 150, 3},                          // a short swipe right turns back
        {"TabSkeleton", 0, 5}, {nullptr, -600, 5},  // past the last page: springs back to it
        {"TabButtons", 0, 0},  {nullptr, 300, 0},   // before the first
    };
    for (const Step& s : steps) {
        if (s.tab) {
            ASSERT_TRUE(driver.Tap("WidgetGallery/Tabs/" + std::string(s.tab))) << driver.Error();
        } else {
            ASSERT_TRUE(driver.Drag(kPages, s.dx, 0)) << driver.Error();
        }
        // Time for the pager to finish its slide or snap back; the visibility check needs it at
        // rest.
        driver.Step(0.6);
        EXPECT_EQ(gallery->CurrentPage(), s.page) << (s.tab ? s.tab : "drag") << " " << s.dx;
        ExpectOnlyPageShown(s.page);
    }
}

TEST_F(WidgetGalleryTest, WidgetsDriveTheirLabels) {
    const std::string card = kPages + "/Content/Buttons/";
    ASSERT_TRUE(driver.Tap(card + "ButtonsCard/BtnNormal"));
    // The tap itself succeeds on a disabled button; the label shows that it was not counted.
    ASSERT_TRUE(driver.Tap(card + "ButtonsCard/BtnDisabled"));
    EXPECT_EQ(driver.TextOf(card + "ButtonsCard/TapCount"), "Tapped 1 time")
        << "a disabled button counts nothing";
    ASSERT_TRUE(driver.Tap(card + "InputCard/NameField"));
    driver.TypeText("Lan");
    EXPECT_EQ(driver.TextOf(card + "InputCard/Greeting"), "Hello, Lan!");
    driver.PressKey(Key::Return);
    // A long pull to the left ends at the bottom of the range, 0%.
    ASSERT_TRUE(driver.Drag(card + "SliderCard/VolumeSlider", -1000, 0));
    EXPECT_EQ(driver.TextOf(card + "SliderCard/SliderValue"), "Volume 0%");

    ASSERT_TRUE(driver.Tap("WidgetGallery/Tabs/TabSkeleton"));
    driver.Step(1.0);
    ASSERT_TRUE(driver.Tap(kPages + "/Content/Skeleton/BtnBurst"));
    driver.Step(0.1);
    EXPECT_EQ(gallery->BurstCount(), 1);
    EXPECT_EQ(driver.TextOf(kPages + "/Content/Skeleton/BurstLabel"), "Bursts: 1");
}

}  // namespace
}  // namespace engine
