/*
 * Plays the gallery of saved looks in the whole game, booted on a fake platform: looks go into the
 * user's gallery data, cards and popup buttons are tapped by node path, and both the stored
 * entries and what the screen shows are checked. The fixture boots the game for each test in a
 * data folder of its own. Booting again over the same folder stands for the next run, which is how
 * a change is shown to have reached the disk. Popups animate and screens change under a cover, so
 * game time must be stepped after such taps before visibility is checked.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "ScenarioFixture.h"
#include "engine/platform/FakePlatform.h"
#include "engine/storage/Prefs.h"
#include "engine/testing/ScopedRunContext.h"
#include "engine/ui/Image.h"
#include "engine/ui/InputField.h"
#include "game/data/Configs.h"
#include "game/data/GalleryData.h"
#include "game/data/UserData.h"
#include "game/doll/DollController.h"
#include "game/doll/GamePlay.h"
#include "game/gallery/CaptureController.h"
#include "game/gallery/CaptureFrame.h"
#include "game/gallery/GalleryList.h"
#include "game/gallery/GallerySceneController.h"
#include "game/gallery/ItemGalleryController.h"
#include "game/gallery/PopupGalleryInfoController.h"
#include "game/shell/Home.h"
#include "game/shell/UIManager.h"
#include "sdk/AdMobBanner.h"

namespace {

constexpr const char* kGallery = "Main/Gallery";
constexpr const char* kPopup = "Main/Popups/PopupGalleryInfo";
constexpr float kPopupSeconds = 0.6f;       // the popup's opening or closing animation, with room
constexpr float kTransitionSeconds = 3.0f;  // the cover, its callback and its fade

// An outfit that differs from the default by the outfit item `number`, as a doll data string.
std::string OutfitData(int number) {
    // Two characters per item type, with blanks for the types left unset. OutfitData(3) puts "03"
    // at twice the OUTFIT value and leaves the rest as spaces.
    std::string data(2 * Configs::ITEM_TYPE_COUNT, ' ');
    // Padding keeps the pair two wide for 0 to 99. A three-digit number would lengthen the string
    // and shift every item type after the outfit.
    const std::string two = (number < 10 ? "0" : "") + std::to_string(number);
    data.replace(2 * static_cast<size_t>(Configs::ITEM_TYPE::OUTFIT), 2, two);
    return data;
}

// The game on a fresh profile, past its loading cover, on a platform that takes photos.
class GalleryScreen : public scenario::GameScenario, public ::testing::Test {
protected:
    // The folder and the platform must be in place before Boot, which hands the folder to the
    // driver. A fatal failure in here keeps gtest from running the test body.
    void SetUp() override {
        CreateDataFolder("doll-gallery-");
        _run.Use(&platform);
        platform.productName = "Doll Atelier";
        Boot();
    }
    // The driver goes first, so the folder is not removed under a running game.
    void TearDown() override {
        game.reset();
        RemoveDataFolder();
    }
    // Also called in the middle of a test as a restart: the old driver is destroyed and a new one
    // reads the same folder. Pointers taken from the earlier run are stale afterwards, so
    // `gallery` is fetched again at the end.
    void Boot() {
        game.reset();
        GameBoot::ResetForTesting();
        engine::GameDriver::Options options;
        options.scene = "Main";
        options.dataDir = _dir.string();
        // Coarse frames: these tests wait through popup animations and transitions, not frame timing.
        options.dt = 0.1f;
        game = std::make_unique<engine::GameDriver>(options);
        ASSERT_TRUE(game->Boot()) << game->Error();
        game->StepFrames(2);
        if (engine::Node* cover = game->Find("Main/LoadingUI"))
            cover->SetActive(false);
        // An expanded collapsible banner would take the taps aimed at the popup's lower buttons.
        engine::RunContext::Current().prefs->SetInt("show_collap_ad", 0);
        // The preference is written after the boot, so a banner already up has to be hidden as
        // well.
        NimbrelSDK::AdMobBanner::Instance()->Hide();
        gallery = GallerySceneController::Instance();
        ASSERT_NE(gallery, nullptr);
    }
    // Looked up on each call rather than kept, so it stays right after a second Boot.
    UserData& User() { return *UserData::Instance(); }
    GalleryData& Data() { return User().galleryData; }

    // A look saved the way a player saves one: on the photo screen.
    void SaveThroughPhotoScreen(int outfitNumber) {
        CaptureController* capture = CaptureController::Instance();
        capture->Show(true);
        // The -1 means no entry is being edited, so saving adds a look instead of replacing one.
        capture->Init(UserData::ConvertStringToListSkinData(OutfitData(outfitNumber)), -1);
        game->StepFrames(1);
        ASSERT_TRUE(game->Tap("Main/Capture/BtnSaveAvatar")) << game->Error();
        game->StepFrames(1);
    }
    void OpenGallery() {
        ASSERT_TRUE(game->Tap("Main/Home/BtnGallery")) << game->Error();
        game->StepFrames(1);
        ASSERT_TRUE(game->Visible(kGallery));
    }
    // The number is the entry's index in the gallery, not a place in the card pool: after a delete
    // Card1 is whichever entry is now second, and a scrolled list of 600 has a Card599.
    std::string CardPath(int index) { return std::string(kGallery) + "/Items/Card" + std::to_string(index); }
    PopupGalleryInfoController* OpenCard(int index) {
        // EXPECT rather than ASSERT, because ASSERT returns without a value and would not compile
        // in a function that returns a pointer.
        EXPECT_TRUE(game->Tap(CardPath(index))) << game->Error();
        game->Step(kPopupSeconds);
        EXPECT_TRUE(game->Visible(kPopup));
        return game->FindAs<PopupGalleryInfoController>(kPopup);
    }
    // For buttons under Panel. BtnClose sits directly under the popup, so tests tap it by its full
    // path.
    bool TapPopup(const std::string& button) { return game->Tap(std::string(kPopup) + "/Panel/" + button); }
    // Gives what the doll wears as an item path such as "Outfit/Outfit05", where OutfitOf gives
    // the stored digits, "05".
    std::string Outfit(DollController* doll) { return doll->Item(Configs::ITEM_TYPE::OUTFIT); }
    // The outfit item's two digits in entry index's doll data.
    std::string OutfitOf(int index) {
        // Reads the same two places OutfitData writes. The entry must exist, since the result is
        // dereferenced unchecked.
        return Data().GetDollByIndex(index)->DollData.substr(2 * static_cast<int>(Configs::ITEM_TYPE::OUTFIT),
                                                             2);
    }

    // Declared before the run context and the driver, so it is destroyed after both of them.
    engine::FakePlatform platform;
    engine::ScopedRunContext _run;
    std::unique_ptr<engine::GameDriver> game;
    GallerySceneController* gallery = nullptr;
};

TEST_F(GalleryScreen, ThreeSavesDeleteTheSecondAndTheThirdTakesItsPlace) {
    for (int outfit : {3, 5, 7})
        SaveThroughPhotoScreen(outfit);
    ASSERT_EQ(Data().GetDataCount(), 3);
    OpenGallery();
    EXPECT_FALSE(game->Visible(std::string(kGallery) + "/Empty"));
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(game->Visible(CardPath(i))) << i;

    OpenCard(1);
    ASSERT_TRUE(TapPopup("BtnDelete")) << game->Error();
    game->Step(kPopupSeconds);
    EXPECT_FALSE(game->Visible(kPopup));
    ASSERT_EQ(Data().GetDataCount(), 2);
    // Outfits 03, 05, 07 without index 1 leave 03, 07, so the former third entry must now answer
    // to index 1.
    EXPECT_EQ(OutfitOf(1), "07");
    EXPECT_TRUE(game->Visible(CardPath(1)));
    EXPECT_FALSE(game->Visible(CardPath(2)));

    // Each remaining card opens its own entry, the former third now at index 1.
    const char* expected[] = {"Outfit/Outfit03", "Outfit/Outfit07"};
    for (int i = 0; i < 2; ++i) {
        // The card's own doll is checked as well as the popup's, so a card still drawn with the
        // deleted look would fail here.
        EXPECT_EQ(Outfit(gallery->CardAt(i)->Doll()), expected[i]) << i;
        PopupGalleryInfoController* popup = OpenCard(i);
        ASSERT_NE(popup, nullptr);
        EXPECT_EQ(popup->IndexDoll(), i);
        EXPECT_EQ(Outfit(popup->Doll()), expected[i]);
        ASSERT_TRUE(game->Tap(std::string(kPopup) + "/BtnClose"));
        game->Step(kPopupSeconds);
    }

    // The deletion is on disk: the next run lists the same two.
    Boot();
    ASSERT_EQ(Data().GetDataCount(), 2);
    EXPECT_EQ(OutfitOf(1), "07");
}

TEST_F(GalleryScreen, ClosingAfterDeletingTheNewestDressesHomeInTheNextNewestAndTheLastDeleteEmptiesIt) {
    Data().AddDoll(OutfitData(3), "Player", FilterColor::None, 1.0f);
    Data().AddDoll(OutfitData(5), "Player", FilterColor::None, 1.0f);
    OpenGallery();
    // New looks go to the end of the list, so the newest is index 1, outfit 05, and Home wears it
    // until that entry is deleted.
    EXPECT_EQ(Outfit(Home::Instance()->GetDoll()), "Outfit/Outfit05");
    OpenCard(1);
    ASSERT_TRUE(TapPopup("BtnDelete"));
    game->Step(kPopupSeconds);
    ASSERT_TRUE(game->Tap(std::string(kGallery) + "/BtnBack"));
    game->StepFrames(1);
    EXPECT_FALSE(game->Visible(kGallery));
    // With 05 gone, the last remaining entry is 03, and leaving the gallery has dressed Home in
    // it.
    EXPECT_EQ(Outfit(Home::Instance()->GetDoll()), "Outfit/Outfit03");

    OpenGallery();
    OpenCard(0);
    ASSERT_TRUE(TapPopup("BtnDelete"));
    game->Step(kPopupSeconds);
    EXPECT_EQ(Data().GetDataCount(), 0);
    EXPECT_TRUE(game->Visible(std::string(kGallery) + "/Empty"));
    EXPECT_FALSE(game->Visible(CardPath(0)));
    ASSERT_TRUE(game->Tap(std::string(kGallery) + "/BtnBack"));
    game->StepFrames(1);
    // No entry is left to wear, so Home falls back to the default look.
    EXPECT_TRUE(Home::Instance()->GetDoll()->IsDefaultSkin());
}

TEST_F(GalleryScreen, ARenameIsStoredAsTypedAndTheCardShowsIt) {
    Data().AddDoll(OutfitData(3), "Player", FilterColor::None, 1.0f);
    OpenGallery();
    struct Case {
        const char* typed;
        const char* stored;
    };
    // The field starts from the name; typing adds to it, and an emptied field stores an empty name.
    for (Case c : {Case{" Mina", "Player Mina"}, Case{"", ""}, Case{"  Lulu ", "  Lulu "}}) {
        PopupGalleryInfoController* popup = OpenCard(0);
        ASSERT_NE(popup, nullptr);
        engine::InputField* field = popup->InputName();
        // The first case keeps the field's "Player", so typing " Mina" gives "Player Mina". The
        // other two clear it first. The cases share one entry, so their order matters: the first
        // needs the original name.
        if (std::string(c.typed).empty() || std::string(c.stored) == c.typed)
            field->SetTextWithoutNotify("");
        ASSERT_TRUE(game->Tap(std::string(kPopup) + "/Panel/InputName"));
        EXPECT_TRUE(User().IsClickInputField);
        game->TypeText(c.typed);
        game->PressKey(engine::Key::Return);
        // Checked while the popup is still open: Return alone stores the name and updates the card
        // behind it.
        EXPECT_EQ(Data().GetDollByIndex(0)->DollName, c.stored);
        EXPECT_EQ(game->TextOf(CardPath(0) + "/TxtName"), c.stored);
        ASSERT_TRUE(game->Tap(std::string(kPopup) + "/BtnClose"));
        game->Step(kPopupSeconds);
    }
    Boot();
    // The spaces around the name survive saving and loading too; nothing trims them.
    EXPECT_EQ(Data().GetDollByIndex(0)->DollName, "  Lulu ");
}

TEST_F(GalleryScreen, CardsAndThePopupShowTheEntrysFilterAndThePopupMakesItCurrent) {
    struct Case {
        FilterColor color;
        float strength;
        bool shown;
    };
    // The colour alone decides whether the overlay shows: Red at strength 0 is still active, while
    // None at full strength is not.
    const Case cases[] = {{FilterColor::None, 1.0f, false},
                          {FilterColor::Green, 0.5f, true},
                          {FilterColor::Red, 0.0f, true},
                          {FilterColor::Purple, 1.0f, true}};
    for (const Case& c : cases)
        Data().AddDoll(OutfitData(3), "Player", c.color, c.strength);
    OpenGallery();
    for (int i = 0; i < 4; ++i) {
        const Case& c = cases[i];
        engine::Image* overlay = gallery->CardAt(i)->FilterImage();
        EXPECT_EQ(overlay->ActiveSelf(), c.shown) << i;
        if (c.shown) {
            // The stored strength is a share of the largest overlay alpha, so 0.5 draws at half of
            // MAX_CAPTURE_ALPHA.
            EXPECT_FLOAT_EQ(overlay->color.a, c.strength * Configs::MAX_CAPTURE_ALPHA) << i;
        }
        PopupGalleryInfoController* popup = OpenCard(i);
        EXPECT_EQ(popup->FilterImage()->ActiveSelf(), c.shown) << i;
        EXPECT_EQ(User().currentColorFilter, c.color) << i;
        // The current filter takes the stored strength as it is, not the scaled alpha the overlay
        // draws with.
        EXPECT_FLOAT_EQ(User().currentAlphaFilter, c.strength) << i;
        ASSERT_TRUE(game->Tap(std::string(kPopup) + "/BtnClose"));
        game->Step(kPopupSeconds);
    }
}

TEST_F(GalleryScreen, PhotographingAgainAddsAPlayerEntryAndEditingReplacesKeepingTheName) {
    Data().AddDoll(OutfitData(3), "Mina", FilterColor::Yellow, 0.5f);
    OpenGallery();

    OpenCard(0);
    ASSERT_TRUE(TapPopup("BtnPhoto"));
    game->Step(kTransitionSeconds);
    EXPECT_FALSE(game->Visible(kGallery));
    ASSERT_TRUE(game->Visible("Main/Capture"));
    // Photographing again is not an edit, so the save below adds a second entry and leaves "Mina"
    // untouched.
    EXPECT_EQ(CaptureController::Instance()->IndexDollEdit(), -1);
    EXPECT_EQ(Outfit(CaptureController::Instance()->Frame()->DollCapture()), "Outfit/Outfit03");
    ASSERT_TRUE(game->Tap("Main/Capture/BtnSaveAvatar"));
    ASSERT_EQ(Data().GetDataCount(), 2);
    EXPECT_EQ(Data().GetDollByIndex(1)->DollName, "Player");
    EXPECT_EQ(Data().GetDollByIndex(1)->DollFilterColor, FilterColor::Yellow) << "the filter carries over";
    EXPECT_EQ(Data().GetDollByIndex(0)->DollName, "Mina");

    OpenGallery();
    OpenCard(0);
    ASSERT_TRUE(TapPopup("BtnEdit"));
    game->Step(kTransitionSeconds);
    EXPECT_FALSE(game->Visible(kGallery));
    ASSERT_TRUE(game->Visible("Main/GamePlay"));
    DollController* playDoll = GamePlay::Instance()->GetDoll();
    // The index travels with the play screen's doll, and it is what makes the later save replace
    // entry 0.
    EXPECT_EQ(playDoll->IndexDollEdit(), 0);
    EXPECT_EQ(Outfit(playDoll), "Outfit/Outfit03");
    // Stands in for dressing by hand. The index is set again after the new data, so the doll still
    // points at entry 0 when the photo screen opens.
    playDoll->SetDollData(UserData::ConvertStringToListSkinData(OutfitData(8)));
    playDoll->EditDoll(0);  // dressing keeps the avatar being edited
    GamePlay::Instance()->HandleShowCapture();
    game->StepFrames(1);
    ASSERT_TRUE(game->Tap("Main/Capture/BtnSaveAvatar"));
    // Still two entries: entry 0 went from outfit 03 to 08 and kept its name, where a new photo
    // would have been called "Player".
    ASSERT_EQ(Data().GetDataCount(), 2);
    EXPECT_EQ(Data().GetDollByIndex(0)->DollName, "Mina");
    EXPECT_EQ(OutfitOf(0), "08");
}

TEST_F(GalleryScreen, OnlyTheCardsInViewExistAndTheyArePooled) {
    // Hundreds of avatars, read in as a stored gallery would be.
    nlohmann::json list = nlohmann::json::array();
    constexpr int kCount = 600;
    // Outfits cycle through 01 to 09, so the last entry, 599, wears 06. The names are unique,
    // which lets a card be matched to its entry later.
    for (int i = 0; i < kCount; ++i)
        list.push_back({{"DollData", OutfitData(1 + i % 9)},
                        {"DollName", "Look" + std::to_string(i)},
                        {"DollFilterColor", "None"},
                        {"DollFilterAlpha", 0}});
    std::string error;
    auto loaded = GalleryData::FromJson({{"_listDollGalleryData", list}}, &error);
    ASSERT_TRUE(loaded) << error;
    // Replaces the live gallery before the screen opens, so the list is first shown with all 600
    // entries.
    Data() = std::move(*loaded);
    OpenGallery();
    game->StepFrames(1);
    GalleryList* items = gallery->Items();
    const auto [first, last] = items->VisibleRange();
    EXPECT_EQ(first, 0);
    // Both ends of the range count: 0 to 11 would be 12 cards.
    const int inView = last - first + 1;
    // Loose bounds, so a change of layout passes but a list that lays out all 600 entries does
    // not.
    EXPECT_GT(inView, 3);
    EXPECT_LT(inView, 30);
    const int built = items->BuiltCards();
    EXPECT_LE(built, inView);

    struct Case {
        float position;  // 1 the top, 0 the bottom
        int expectShown;
    };
    // The stops expect entries 599, 300 and 0 in view. Ending at the top matters, because the last
    // check needs the final card out of sight again.
    for (Case c : {Case{0.0f, kCount - 1}, Case{0.5f, kCount / 2}, Case{1.0f, 0}}) {
        items->SetNormalizedPosition(c.position);
        game->StepFrames(1);
        const auto [from, to] = items->VisibleRange();
        EXPECT_LE(from, c.expectShown) << c.position;
        EXPECT_GE(to, c.expectShown) << c.position;
        EXPECT_TRUE(game->Visible(CardPath(c.expectShown))) << c.position;
        // The name shows that a reused card was filled again for its new entry, not just moved.
        EXPECT_EQ(game->TextOf(CardPath(c.expectShown) + "/TxtName"), "Look" + std::to_string(c.expectShown));
        // Counts active gallery cards among the children, leaving out pooled cards that are
        // switched off and children of other types.
        int live = 0;
        for (size_t i = 0; i < items->ChildCount(); ++i)
            live += items->Child(i)->ActiveSelf() && dynamic_cast<ItemGalleryController*>(items->Child(i));
        EXPECT_EQ(live, to - from + 1) << c.position;
    }
    // Scrolling through everything made few more cards than one screen holds (a partly shown row).
    EXPECT_LE(items->BuiltCards(), inView + items->columns);
    // Back at the top, the card seen at the first stop must no longer show.
    EXPECT_FALSE(game->Visible(CardPath(kCount - 1)));
}

}  // namespace
