/*
 * Drives the photo screen of a booted game with taps and slider moves, then checks the display,
 * the user data, the album and the attribution events. The fixture puts a fake platform and a
 * scripted attribution service in place, and Open sets the filter and outfit before each scenario.
 * Saving to the album spans several steps: the tap starts the capture, the next frame takes the
 * picture, the saver finishes on its own, and a later step brings the outcome to the status line
 * and the daily tasks. Tests therefore step a frame, call WaitIdle and step again before checking.
 * Saving an avatar needs no such wait.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "ScenarioFixture.h"
#include "engine/platform/FakePlatform.h"
#include "engine/render/Png.h"
#include "engine/testing/ScopedRunContext.h"
#include "engine/ui/Image.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "game/data/Configs.h"
#include "game/data/UserData.h"
#include "game/doll/DollController.h"
#include "game/gallery/CaptureController.h"
#include "game/gallery/CaptureFrame.h"
#include "game/gallery/FilterPanel.h"
#include "game/gallery/PhotoSaver.h"
#include "sdk/services/ScriptedServices.h"
#include "sdk/services/Services.h"

namespace {

constexpr const char* kCapture = "Main/Capture";

// The photo screen opened over the game on a test platform that records photos.
class PhotoScreen : public scenario::GameScenario, public ::testing::Test {
protected:
    void SetUp() override {
        CreateDataFolder("doll-photo-");
        _run.Use(&platform);
        // Set before the game starts; the saved photo is later expected in an album of this name.
        platform.productName = "Doll Atelier";
        game = Start();
        ASSERT_TRUE(game);
        game->StepFrames(2);
        // The first start's loading cover would take every tap for ten seconds; this test is not about it.
        if (engine::Node* cover = game->Find("Main/LoadingUI"))
            cover->SetActive(false);
        auto attribution = std::make_unique<NimbrelSDK::ScriptedAttributionService>();
        // Ownership moves to Services on the next line, so a plain pointer is kept for reading the
        // recorded events. It is valid only while that service stays installed.
        this->attribution = attribution.get();
        NimbrelSDK::Services::SetAttribution(std::move(attribution));
        capture = CaptureController::Instance();
        ASSERT_NE(capture, nullptr);
    }
    void TearDown() override {
        // The game is shut down before its data folder disappears.
        game.reset();
        RemoveDataFolder();
    }
    UserData& User() { return *UserData::Instance(); }
    // Stores the filter choice first, so that the screen comes up with it, then shows and fills
    // the screen. An indexDollEdit of -1 makes a later avatar save add an entry; an index from 0
    // up makes it replace that entry.
    void Open(FilterColor color, float strength, int indexDollEdit = -1) {
        User().currentColorFilter = color;
        User().currentAlphaFilter = strength;
        capture->Show(true);
        // Starts from a blank look of 66 characters, two per item type, and then dresses it in a
        // single known outfit that tests can find again in the saved data.
        std::vector<std::string> outfit = UserData::ConvertStringToListSkinData(std::string(66, ' '));
        outfit[static_cast<int>(Configs::ITEM_TYPE::OUTFIT)] = "Outfit/Outfit03";
        capture->Init(outfit, indexDollEdit);
        game->StepFrames(1);
    }
    engine::Image* Overlay() { return capture->Frame()->FilterImage(); }
    engine::Slider* Strength() {
        return game->FindAs<engine::Slider>(std::string(kCapture) + "/SliderStrength");
    }
    bool Tap(const std::string& child) { return game->Tap(std::string(kCapture) + "/" + child); }

    // Declared ahead of the run context and the game so that it is destroyed after both.
    engine::FakePlatform platform;
    engine::ScopedRunContext _run;
    std::unique_ptr<engine::GameDriver> game;
    NimbrelSDK::ScriptedAttributionService* attribution = nullptr;
    CaptureController* capture = nullptr;
};

TEST_F(PhotoScreen, FilterNoneAtAnyStrengthShowsNoOverlayAndColoursFollowTheSlider) {
    Open(FilterColor::None, 1.0f);
    EXPECT_FALSE(Overlay()->ActiveSelf());
    // Button 0 stands for None and button 1 for Green, in step with the Filter1 node tapped below.
    EXPECT_TRUE(capture->Filters()->Buttons()[0]->IsTickShown());

    // None: moving the slider keeps the overlay hidden and stores strength 0.
    Strength()->SetValue(0.5f);
    EXPECT_FALSE(Overlay()->ActiveSelf());
    EXPECT_EQ(User().currentAlphaFilter, 0.0f);

    // Green afterwards shows at slider x 0.35 while the stored strength stays 0 until the slider moves.
    ASSERT_TRUE(Tap("Filters/Filter1")) << game->Error();
    EXPECT_TRUE(Overlay()->ActiveSelf());
    // The slider still stands at 0.5 from the move made under None, so the overlay gets half of
    // the maximum, 0.175 with a maximum of 0.35.
    EXPECT_FLOAT_EQ(Overlay()->color.a, 0.5f * Configs::MAX_CAPTURE_ALPHA);
    EXPECT_EQ(User().currentColorFilter, FilterColor::Green);
    EXPECT_EQ(User().currentAlphaFilter, 0.0f);
    EXPECT_TRUE(capture->Filters()->Buttons()[1]->IsTickShown());
    EXPECT_FALSE(capture->Filters()->Buttons()[0]->IsTickShown());

    struct Case {
        float slider;
        float alpha;
    };
    // The overlay's alpha is the slider value times the maximum, so 0.25 gives 0.0875. The last
    // case spells out 0.35 and thereby pins the constant, which the other two would not notice
    // changing.
    for (Case c : {Case{0.0f, 0.0f}, Case{1.0f, Configs::MAX_CAPTURE_ALPHA}, Case{0.25f, 0.25f * 0.35f}}) {
        Strength()->SetValue(c.slider);
        EXPECT_FLOAT_EQ(Overlay()->color.a, c.alpha) << c.slider;
        // What is stored is the slider's own value, not the scaled alpha that is drawn.
        EXPECT_FLOAT_EQ(User().currentAlphaFilter, c.slider);
    }
}

TEST_F(PhotoScreen, MirrorTwiceRestoresAndReopeningUndoesAMirror) {
    Open(FilterColor::None, 1.0f);
    ASSERT_TRUE(Tap("BtnMirror")) << game->Error();
    EXPECT_TRUE(capture->Frame()->IsMirrored());
    ASSERT_TRUE(Tap("BtnMirror"));
    EXPECT_FALSE(capture->Frame()->IsMirrored());
    // Leaves the frame mirrored on purpose, so that reopening has something to undo.
    ASSERT_TRUE(Tap("BtnMirror"));
    Open(FilterColor::None, 1.0f);
    EXPECT_FALSE(capture->Frame()->IsMirrored());
    const engine::Vec2 scale = capture->Frame()->DollCapture()->Rect().localScale;
    // Equal scales on both axes rule out a flip left on the doll itself, which the flag alone
    // would not reveal.
    EXPECT_EQ(scale.x, scale.y);
}

// The photo is the frame's rectangle at one pixel per canvas unit, 24-bit, written while the screen runs.
TEST_F(PhotoScreen, APhotoIsTheFrameAsA24BitPngAndTheScreenStaysUsable) {
    Open(FilterColor::Green, 0.5f);
    ASSERT_TRUE(Tap("BtnMirror"));
    capture->OnClickButtonCapture();  // what the tap runs, without the frames a tap steps
    EXPECT_TRUE(capture->IsCapturing());
    EXPECT_FALSE(game->Visible(std::string(kCapture) + "/BtnSave")) << "controls hide for the picture";
    // A single frame is enough to take the picture and bring the controls back; encoding and
    // writing do not hold the screen.
    game->StepFrames(1);
    EXPECT_FALSE(capture->IsCapturing());
    EXPECT_TRUE(game->Visible(std::string(kCapture) + "/BtnSave")) << "the screen is usable while it saves";
    // Waits for the saver's own work; the step after it lets the game react and update the status
    // line.
    capture->Saver().WaitIdle();
    game->Step(0.5);

    ASSERT_EQ(platform.photos.size(), 1u);
    const auto& photo = platform.photos[0];
    EXPECT_EQ(photo.albumName, "Doll Atelier");
    // rfind with position 0 matches only at the start, so this is a prefix check.
    EXPECT_EQ(photo.fileName.rfind("Photo", 0), 0u);
    // The digits depend on the clock, so only the length is compared: 5 letters, 14 digits and 4
    // characters for the extension make 23.
    EXPECT_EQ(photo.fileName.size(), std::string("Photo25122026201500.png").size());
    ASSERT_GT(photo.pngBytes.size(), 26u);
    // Byte 25 is the colour type in the PNG header: 8 bytes of signature, 8 of chunk length and
    // type, 4 of width, 4 of height and 1 of bit depth come before it. The size check above keeps
    // the index in range.
    EXPECT_EQ(photo.pngBytes[25], 2) << "truecolour without alpha";
    auto pixels = engine::DecodePng(photo.pngBytes.data(), photo.pngBytes.size(), "photo");
    ASSERT_TRUE(pixels);
    const engine::Rect frame = capture->Frame()->WorldRect();
    EXPECT_EQ(pixels->width, static_cast<int>(frame.w));
    EXPECT_EQ(pixels->height, static_cast<int>(frame.h));
    EXPECT_EQ(game->TextOf(std::string(kCapture) + "/Status"), "Saved to album");

    // An outside checker reads the file as a sound PNG.
    if (std::system("command -v pngcheck > /dev/null 2>&1") == 0) {
        // The copy goes into the test's data folder, which TearDown removes. Without pngcheck
        // installed this part is skipped and the decoding above still stands.
        const std::filesystem::path file = _dir / "photo-check.png";
        std::ofstream(file, std::ios::binary)
            .write(reinterpret_cast<const char*>(photo.pngBytes.data()),
                   static_cast<std::streamsize>(photo.pngBytes.size()));
        EXPECT_EQ(std::system(("pngcheck -q '" + file.string() + "'").c_str()), 0);
    }
}

TEST_F(PhotoScreen, AFailedWriteSaysSoAndLosesNothingElse) {
    Open(FilterColor::Red, 1.0f);
    // Makes the fake album refuse the photo; the capture itself still runs as usual.
    platform.savePhotoSucceeds = false;
    const int gallery = User().galleryData.GetDataCount();
    ASSERT_TRUE(Tap("BtnSave"));
    game->StepFrames(1);
    capture->Saver().WaitIdle();
    game->Step(0.5);
    EXPECT_EQ(game->TextOf(std::string(kCapture) + "/Status"), "Photo not saved");
    // The controls must come back after a failure too, or the player could not try again.
    EXPECT_TRUE(game->Visible(std::string(kCapture) + "/BtnSaveAvatar"));
    EXPECT_EQ(User().galleryData.GetDataCount(), gallery);
    // The next photo goes through once the album takes it again.
    platform.savePhotoSucceeds = true;
    ASSERT_TRUE(Tap("BtnSave"));
    game->StepFrames(1);
    capture->Saver().WaitIdle();
    game->Step(0.5);
    EXPECT_EQ(game->TextOf(std::string(kCapture) + "/Status"), "Saved to album");
}

TEST_F(PhotoScreen, SavingAddsAPlayerEntryOrReplacesTheEditedOneKeepingItsName) {
    Open(FilterColor::Green, 0.5f);
    ASSERT_TRUE(Tap("BtnSaveAvatar"));
    // Saving an avatar closes the photo screen, which is why the second half of the test opens it
    // again.
    EXPECT_FALSE(capture->ActiveSelf());
    ASSERT_EQ(User().galleryData.GetDataCount(), 1);
    const DollGalleryData* first = User().galleryData.GetDollByIndex(0);
    EXPECT_EQ(first->DollName, "Player");
    EXPECT_EQ(first->DollFilterColor, FilterColor::Green);
    EXPECT_FLOAT_EQ(first->DollFilterAlpha, 0.5f);
    // The saved look also becomes the player's current skin, in the same string form.
    EXPECT_EQ(first->DollData, User().PlayerSkin());
    // Each item type owns two characters at twice its index, so Outfit/Outfit03 is found there as
    // "03".
    EXPECT_EQ(first->DollData.substr(2 * static_cast<int>(Configs::ITEM_TYPE::OUTFIT), 2), "03");

    User().galleryData.GetDollByIndex(0)->DollName = "Mina";
    // Index 0 now names the entry to replace, so the count stays at 1 and the filter changes while
    // the new name survives.
    Open(FilterColor::Purple, 1.0f, 0);
    ASSERT_TRUE(Tap("BtnSaveAvatar"));
    ASSERT_EQ(User().galleryData.GetDataCount(), 1);
    EXPECT_EQ(User().galleryData.GetDollByIndex(0)->DollName, "Mina");
    EXPECT_EQ(User().galleryData.GetDollByIndex(0)->DollFilterColor, FilterColor::Purple);
}

TEST_F(PhotoScreen, TheAttributionEventGoesOutForTheFirstTwentySavesOnly) {
    struct Case {
        int before;
        bool attributed;
    };
    // The event is named after the save being made, one more than the count before it: 4 leads to
    // completed_level_5, while 20 would lead to completed_level_21 and is past the limit.
    for (Case c : {Case{4, true}, Case{20, false}, Case{0, true}}) {
        // Events from the previous case are dropped so that they cannot satisfy this one.
        attribution->events.clear();
        User().SetSaveDressUpCount(c.before);
        Open(FilterColor::None, 1.0f);
        ASSERT_TRUE(Tap("BtnSaveAvatar"));
        const std::string expected = "completed_level_" + std::to_string(c.before + 1);
        bool sent = false;
        for (const auto& e : attribution->events)
            sent = sent || e.name == expected;
        EXPECT_EQ(sent, c.attributed) << expected;
        // The count goes up even when no event is sent.
        EXPECT_EQ(User().SaveDressUpCount(), c.before + 1);
    }
}

// Task 1 counts a photo that reached the album (not a failed write), task 7 a saved avatar.
TEST_F(PhotoScreen, APhotoInTheAlbumAndASavedAvatarCountTheirDailyTasks) {
    // The first number of each pair is the task and the second its progress. Results are read by
    // position, so index 0 is task 1 and index 1 is task 7.
    User().SaveItemTaskProgress({{1, 0}, {7, 0}, {3, 0}, {4, 0}, {5, 0}}, {0, 0, 0, 0, 0});
    User().SetFirstInitTaskPerDay(true);
    User().SetUnClaimTaskLeft(0);
    Open(FilterColor::None, 1.0f);
    platform.savePhotoSucceeds = false;
    ASSERT_TRUE(Tap("BtnSave"));
    game->StepFrames(1);
    capture->Saver().WaitIdle();
    game->Step(0.5);
    EXPECT_EQ(User().LoadItemTaskProgress()[0].second, 0) << "a failed write is no saved photo";
    platform.savePhotoSucceeds = true;
    ASSERT_TRUE(Tap("BtnSave"));
    game->StepFrames(1);
    capture->Saver().WaitIdle();
    game->Step(0.5);
    EXPECT_EQ(User().LoadItemTaskProgress()[0].second, 1);
    ASSERT_TRUE(Tap("BtnSaveAvatar"));
    EXPECT_EQ(User().LoadItemTaskProgress()[1].second, 1);
    // Starting from 0, the photo that reached the album and the saved avatar leave two tasks to
    // claim; the failed write added none.
    EXPECT_EQ(User().UnClaimTaskLeft(), 2);
}

}  // namespace
