// Looks inside photos: a photo the game takes carries its look code in a PNG
// text chunk that other PNG tools read, and dropping a photo on the window
// brings that look in as a new avatar; a file that is no such photo is
// refused with its reason and changes nothing.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <SDL2/SDL.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "ScenarioFixture.h"
#include "engine/platform/FakePlatform.h"
#include "engine/render/Png.h"
#include "engine/testing/ScopedRunContext.h"
#include "engine/ui/Text.h"
#include "game/data/UserData.h"
#include "game/doll/DollController.h"
#include "game/gallery/CaptureController.h"
#include "game/gallery/LookImport.h"
#include "game/gallery/LookPhotoImporter.h"
#include "game/gallery/PhotoSaver.h"
#include "game/shell/Localization.h"

namespace {

using T = Configs::ITEM_TYPE;

// Fixture that boots a fresh game per test on a recording platform and its own data folder, then
// feeds it files through real SDL drop events.
class LookPhoto : public scenario::GameScenario, public ::testing::Test {
protected:
    void SetUp() override {
        // The folder and the platform have to be in place before Start, because the game picks
        // both up as it boots.
        CreateDataFolder("doll-lookphoto-");
        _run.Use(&platform);
        game = Start();
        ASSERT_TRUE(game);
        // Past the loading cover and the item states' computation: the drop is read from then on.
        game->Step(14.0);
        ASSERT_TRUE(UserData::Instance()->IsLockItemDone);
    }
    void TearDown() override {
        // The game goes first so that nothing is still running on the data folder when it is
        // removed.
        game.reset();
        RemoveDataFolder();
    }
    UserData& User() { return *UserData::Instance(); }
    int Avatars() { return User().galleryData.GetDataCount(); }
    void Drop(const std::string& path) {
        SDL_Event e{};
        e.type = SDL_DROPFILE;
        // SDL gives the receiver of a drop event a string to release with SDL_free, so the path is
        // copied with SDL's allocator instead of pointing into `path`.
        e.drop.file = SDL_strdup(path.c_str());
        game->GetApp().HandleEvent(e);
        // The drop is not judged at once: the game runs on for 0.8 seconds so that the import and
        // its popup can settle before a test looks.
        game->Step(0.8);
    }
    std::string Write(const std::string& name, const std::vector<uint8_t>& bytes) {
        const std::filesystem::path file = _dir / name;
        // The stream is a temporary, so it is flushed and closed at the end of this statement and
        // the file is complete before its path is returned. Binary mode keeps the bytes as they
        // are.
        std::ofstream(file, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        return file.string();
    }
    // A photo of `outfit` taken on the photo screen, as the album got it.
    std::vector<uint8_t> TakePhoto(const std::vector<std::string>& outfit) {
        CaptureController* capture = CaptureController::Instance();
        capture->Show(true);
        // The -1 means that no gallery entry is being edited.
        capture->Init(outfit, -1);
        game->StepFrames(1);
        capture->OnClickButtonCapture();
        // The click only starts the capture; the picture is taken in the next frame, and the saver
        // then works on its own until WaitIdle returns. The last step lets the game take in the
        // result.
        game->StepFrames(1);
        capture->Saver().WaitIdle();
        game->Step(0.5);
        capture->Show(false);
        // ASSERT macros cannot be used in a function that returns a value, so a missing photo is
        // recorded here and an empty vector returned, which also avoids calling back() on an empty
        // list.
        EXPECT_FALSE(platform.photos.empty());
        return platform.photos.empty() ? std::vector<uint8_t>{} : platform.photos.back().pngBytes;
    }
    // A tiny stand-alone picture of 4 by 3 pixels at four bytes each, 48 bytes in all; the refusal
    // cases depend on the file around the pixels, not on what they show.
    static engine::PixelBuffer Pixels() {
        engine::PixelBuffer pixels;
        pixels.width = 4;
        pixels.height = 3;
        pixels.rgba.assign(4 * 3 * 4, 200);
        return pixels;
    }
    std::string Message() { return game->TextOf("Main/Popups/PopupLookCode/TxtMessage"); }

    // Members are destroyed in reverse order, so the platform outlives the run context that holds
    // its address and the game that uses it.
    engine::FakePlatform platform;
    engine::ScopedRunContext _run;
    std::unique_ptr<engine::GameDriver> game;
};

// Runs a shell command and collects its standard output until fread returns 0. The exit status is
// dropped, and a pipe that cannot be opened gives an empty string, so callers have to check the
// text itself.
std::string Output(const std::string& command) {
    std::string out;
    if (FILE* pipe = popen(command.c_str(), "r")) {
        char buffer[512];
        while (size_t n = fread(buffer, 1, sizeof buffer, pipe))
            out.append(buffer, n);
        pclose(pipe);
    }
    return out;
}

TEST_F(LookPhoto, APhotoCarriesItsLookForOtherToolsAndDroppingItAddsThatLook) {
    std::vector<std::string> outfit(DollController::DefaultOutfit().begin(),
                                    DollController::DefaultOutfit().end());
    // Outfit lists are indexed by item type, so this replaces just the back hair and leaves the
    // other default items in place.
    outfit[static_cast<size_t>(T::BACK_HAIR)] = "BackHair/BackHair02";
    const std::string dollData = UserData::ConvertListToStringSkinData(outfit);
    const std::string photo = Write("photo.png", TakePhoto(outfit));

    // Read back by a PNG reader other than ours.
    ASSERT_EQ(std::system("command -v pngcheck > /dev/null 2>&1"), 0)
        << "pngcheck comes with install-deps.sh";
    // With -t pngcheck prints the contents of text chunks, so the key and the share code can be
    // searched for in its output.
    const std::string listed = Output("pngcheck -t '" + photo + "'");
    EXPECT_NE(listed.find(std::string(LookImport::PHOTO_NOTE_KEY) + ":"), std::string::npos) << listed;
    EXPECT_NE(listed.find(LookImport::ShareCode(dollData)), std::string::npos) << listed;
    EXPECT_NE(listed.find("OK:"), std::string::npos) << listed;

    const int before = Avatars();
    Drop(photo);
    // A new avatar goes to the end, so its index equals the old count: with 2 avatars before, it
    // is number 2. The assertion stops the test before that index is used on a list that did not
    // grow.
    ASSERT_EQ(Avatars(), before + 1);
    EXPECT_EQ(User().galleryData.GetDollByIndex(before)->DollData, dollData);
    EXPECT_TRUE(game->Visible("Main/Gallery")) << "at home the gallery opens on the new avatar";
    EXPECT_TRUE(game->Visible("Main/Popups/PopupGalleryInfo"));
}

TEST_F(LookPhoto, AFileThatIsNoSuchPhotoIsRefusedForItsReasonAndChangesNothing) {
    // Doll data takes two characters per item type, so 66 spaces make a blank look of 33 slots.
    const std::string code = LookImport::ShareCode(std::string(66, ' '));
    std::string mistyped = code;
    // Swapping 'A' for 'B' and anything else for 'A' guarantees that the character really changes.
    mistyped[7] = mistyped[7] == 'A' ? 'B' : 'A';
    std::vector<uint8_t> carrying = engine::EncodePngRgb(Pixels(), 1, {{LookImport::PHOTO_NOTE_KEY, code}});
    std::vector<uint8_t> damaged = carrying;
    // A std::string keeps its length, so zero bytes in the PNG do not end the search for the code.
    const std::string where(damaged.begin(), damaged.end());
    damaged[where.find(code) + 3] ^= 0x01;  // the chunk's CRC no longer matches
    std::vector<uint8_t> cut = engine::EncodePngRgb(Pixels());
    // An IEND chunk has no data and takes 12 bytes: 4 for the length, 4 for the type and 4 for the
    // CRC.
    cut.resize(cut.size() - 12);  // no IEND
    const std::string fifo = (_dir / "pipe.png").string();
    // Opening a pipe for reading normally blocks until somebody writes to it, and nobody does
    // here.
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);

    struct Case {
        const char* what;
        std::string path;
        const char* messageKey;
    };
    // The table keeps two kinds of damage apart: a chunk that fails its CRC is reported as a
    // damaged photo, while an intact chunk with a wrong code gets the message for a damaged code.
    const Case cases[] = {
        {"a PNG without the chunk", Write("plain.png", engine::EncodePngRgb(Pixels())), "look_photo_no_code"},
        {"a damaged chunk", Write("damaged.png", damaged), "look_photo_damaged"},
        {"a sound chunk with a mistyped code",
         Write("mistyped.png", engine::EncodePngRgb(Pixels(), 1, {{LookImport::PHOTO_NOTE_KEY, mistyped}})),
         "look_damaged"},
        {"another key only", Write("other.png", engine::EncodePngRgb(Pixels(), 1, {{"Comment", code}})),
         "look_photo_no_code"},
        {"a PNG cut short", Write("cut.png", cut), "look_photo_unreadable"},
        {"a text file", Write("notes.txt", {'h', 'i', '\n'}), "look_photo_unreadable"},
        {"a folder", _dir.string(), "look_photo_unreadable"},
        {"a missing file", (_dir / "gone.png").string(), "look_photo_unreadable"},
        {"a pipe, which must not hang the game", fifo, "look_photo_unreadable"},
    };
    const int before = Avatars();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Drop(c.path);
        EXPECT_TRUE(game->Visible("Main/Popups/PopupLookCode"));
        EXPECT_EQ(Message(), Localization::Str(c.messageKey));
        // The count is compared with the one taken before the loop, so an avatar slipped in by an
        // earlier case would show as well.
        EXPECT_EQ(Avatars(), before);
    }
    // The same popup then reads a good photo.
    Drop(Write("good.png", carrying));
    EXPECT_EQ(Avatars(), before + 1);
}

}  // namespace
