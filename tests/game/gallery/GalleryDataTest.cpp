/*
 * Runs the player's gallery through adding, editing, removing and reloading over a real save store
 * on disk, and checks both the entries in memory and the stored text. The fixture's Reopen() drops
 * UserData and the store and opens a new store on the same folder, so what a test reads afterwards
 * had to come from a file. File() flushes before it reads, since a change may still be waiting in
 * the store. The damage tests write the save file directly and then reopen it. The last test needs
 * no store and hands JSON straight to GalleryData::FromJson.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "../GameTestSupport.h"
#include "engine/storage/FileSaveStore.h"
#include "engine/storage/SaveStore.h"
#include "game/data/Configs.h"
#include "game/data/GalleryData.h"
#include "game/data/UserData.h"
#include "tests/engine/storage/StorageTestSupport.h"

namespace {

using storagetest::ReadFile;
using storagetest::TempFolder;
using storagetest::WriteFile;

// An outfit string holds two characters per item type, so 66 characters are 33 slots, here with
// "00" in each.
const std::string kOutfitA(66, '0');
// Also 66 characters: 32 blank slots and "03" in the last, so an edit from kOutfitA to this one is
// visible.
const std::string kOutfitB = std::string(64, ' ') + "03";

// A profile over a real save store in a fresh folder; Reopen() is the next start.
class GalleryDataTest : public gametest::GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        Reopen();
    }
    // Same order as in Reopen(): UserData and the context let go of the store before it is
    // destroyed, and the base fixture is torn down last.
    void TearDown() override {
        UserData::ResetForTesting();
        engine::RunContext::Current().saves = nullptr;
        _store.reset();
        GameTest::TearDown();
    }
    // The context pointer is cleared before the store it points to dies. The explicit reset
    // matters too: make_unique alone would build the new store while the old one was still open on
    // the same folder. Several tests call this without flushing, so they also rely on pending
    // changes reaching the disk when the old store goes.
    void Reopen() {
        UserData::ResetForTesting();
        engine::RunContext::Current().saves = nullptr;
        _store.reset();
        _store = std::make_unique<engine::FileSaveStore>(_dir.path);
        engine::RunContext::Current().saves = _store.get();
    }
    // Asks Instance() each time, because a reference kept across Reopen() would belong to the
    // UserData that was reset.
    GalleryData& Gallery() { return UserData::Instance()->galleryData; }
    std::string File() {
        _store->Flush();
        return ReadFile(_dir.File(SaveName::GALLERY_DATA_SAVE_NAME));
    }
    std::string Stored(const std::string& name) { return _dir.File(name); }

    // Declared before _store, so the folder object outlives the store when the fixture is
    // destroyed.
    TempFolder _dir;
    std::unique_ptr<engine::FileSaveStore> _store;
};

TEST_F(GalleryDataTest, FirstSaveCreatesTheFileWithOnePlayerEntryInTheFileForm) {
    EXPECT_EQ(Gallery().GetDataCount(), 0);
    // Without the flush a write still waiting in the store would go unnoticed and the check below
    // would prove nothing.
    _store->Flush();
    EXPECT_TRUE(_dir.Matching("gallery").empty()) << "nothing is written before the first change";

    Gallery().AddDoll(kOutfitA, "Player", FilterColor::Green, 0.35f);
    // The comparison is on exact text, so key order and spacing count. So does the number: 0.35f
    // widened to double would print as 0.3499999940395355, while the file must hold 0.35.
    EXPECT_EQ(File(),
              "{\"_listDollGalleryData\":[{\"DollData\":\"" + kOutfitA +
                  "\",\"DollName\":\"Player\",\"DollFilterColor\":\"Green\",\"DollFilterAlpha\":0.35}]}");

    Reopen();
    ASSERT_EQ(Gallery().GetDataCount(), 1);
    const DollGalleryData* entry = Gallery().GetDollByIndex(0);
    EXPECT_EQ(entry->DollData, kOutfitA);
    EXPECT_EQ(entry->DollName, "Player");
    EXPECT_EQ(entry->DollFilterColor, FilterColor::Green);
    EXPECT_FLOAT_EQ(entry->DollFilterAlpha, 0.35f);
}

TEST_F(GalleryDataTest, EditKeepsAChangedNameAndRemoveShiftsTheRest) {
    Gallery().AddDoll(kOutfitA, "Player", FilterColor::None, 1.0f);
    Gallery().AddDoll(kOutfitA, "Player", FilterColor::Red, 0.5f);
    Gallery().AddDoll(kOutfitA, "Player", FilterColor::Purple, 0.25f);
    Gallery().GetDollByIndex(1)->DollName = "Mina";
    // The rename is a plain write into the entry, so the test asks for the save itself. AddDoll,
    // EditDoll and RemoveDoll are followed by no such call and must still reach the file.
    UserData::Instance()->SaveGalleryData();

    // EditDoll takes no name, so the entry has to keep "Mina" while its outfit, filter and
    // strength change.
    Gallery().EditDoll(1, kOutfitB, FilterColor::Yellow, 0.75f);
    Reopen();
    ASSERT_EQ(Gallery().GetDataCount(), 3);
    EXPECT_EQ(Gallery().GetDollByIndex(1)->DollName, "Mina");
    EXPECT_EQ(Gallery().GetDollByIndex(1)->DollData, kOutfitB);
    EXPECT_EQ(Gallery().GetDollByIndex(1)->DollFilterColor, FilterColor::Yellow);

    // Removing index 0 moves "Mina" from 1 to 0 and the purple entry from 2 to 1.
    Gallery().RemoveDoll(0);
    Reopen();
    ASSERT_EQ(Gallery().GetDataCount(), 2);
    EXPECT_EQ(Gallery().GetDollByIndex(0)->DollName, "Mina");
    EXPECT_EQ(Gallery().GetDollByIndex(1)->DollFilterColor, FilterColor::Purple);

    // Out of range changes nothing and writes nothing new.
    const std::string before = File();
    // Two entries are left, so 2 is the first index past the end.
    Gallery().RemoveDoll(2);
    Gallery().RemoveDoll(-1);
    Gallery().EditDoll(5, kOutfitA, FilterColor::Red, 1.0f);
    EXPECT_EQ(Gallery().GetDataCount(), 2);
    EXPECT_EQ(Gallery().GetDollByIndex(2), nullptr);
    EXPECT_EQ(File(), before);
}

TEST_F(GalleryDataTest, EntriesKeepTheirAddressWhileOthersComeAndGo) {
    Gallery().AddDoll(kOutfitA, "first", FilterColor::None, 1.0f);
    Gallery().AddDoll(kOutfitA, "second", FilterColor::None, 1.0f);
    // Taken before 50 more entries arrive. A plain vector of entries would move them as it grew
    // and leave this pointer dangling.
    DollGalleryData* second = Gallery().GetDollByIndex(1);
    for (int i = 0; i < 50; ++i)
        Gallery().AddDoll(kOutfitA, "more", FilterColor::None, 1.0f);
    Gallery().RemoveDoll(0);
    // Compares addresses, not contents: the entry itself must now be at index 0, not a copy
    // shifted down into another slot.
    EXPECT_EQ(Gallery().GetDollByIndex(0), second);
    EXPECT_EQ(second->DollName, "second");
}

TEST_F(GalleryDataTest, StrengthIsKeptWithinZeroToOne) {
    Gallery().AddDoll(kOutfitA, "a", FilterColor::Green, 1.7f);
    Gallery().AddDoll(kOutfitA, "b", FilterColor::Green, -0.2f);
    // NaN compares false with both bounds, so an ordinary clamp would let it through; it has to
    // end as 0.
    Gallery().AddDoll(kOutfitA, "c", FilterColor::Green, std::nanf(""));
    EXPECT_EQ(Gallery().GetDollByIndex(0)->DollFilterAlpha, 1.0f);
    EXPECT_EQ(Gallery().GetDollByIndex(1)->DollFilterAlpha, 0.0f);
    EXPECT_EQ(Gallery().GetDollByIndex(2)->DollFilterAlpha, 0.0f);
}

// A name typed with bytes that are not UTF-8 still saves the gallery.
TEST_F(GalleryDataTest, ANameThatIsNotUtf8StillSaves) {
    // The bytes 0xff and 0xfe never occur in UTF-8, and nlohmann's dump throws on such text by
    // default. Only "Mi" is checked afterwards, which leaves open what becomes of the two bad
    // bytes.
    Gallery().AddDoll(kOutfitA, std::string("Mi\xff\xfe"), FilterColor::None, 1.0f);
    Reopen();
    ASSERT_EQ(Gallery().GetDataCount(), 1);
    EXPECT_EQ(Gallery().GetDollByIndex(0)->DollName.substr(0, 2), "Mi");
}

// What a damaged gallery file reads as: whatever the damage, the previous
// generation comes back and the damaged file is kept aside, not overwritten.
TEST_F(GalleryDataTest, ADamagedFileIsKeptAsideAndTheBackupIsUsed) {
    // The last two cases are valid JSON with the right outer shape, so only a check of the fields
    // inside an entry can refuse them.
    const std::string damages[] = {
        "{\"_listDollGalleryData\":[{\"DollData\":\"01",  // cut short
        "",                                               // emptied
        "[1,2,3]",                                        // not an object
        "{\"_listDollGalleryData\":7}",                   // not a list
        "{\"_listDollGalleryData\":[{\"DollData\":5,\"DollName\":\"x\",\"DollFilterColor\":\"None\","
        "\"DollFilterAlpha\":1}]}",  // wrong type
        "{\"_listDollGalleryData\":[{\"DollData\":\"\",\"DollName\":\"x\",\"DollFilterColor\":\"Blue\","
        "\"DollFilterAlpha\":1}]}",  // unknown filter
    };
    for (const std::string& damage : damages) {
        SCOPED_TRACE(damage);
        TempFolder fresh;
        // Swapping the paths points the fixture's helpers at an unused folder, so backups and
        // set-aside files of one case can't be counted in the next.
        std::swap(_dir.path, fresh.path);
        Reopen();
        Gallery().AddDoll(kOutfitA, "old", FilterColor::None, 1.0f);
        // Flushing between the two changes makes them two separate writes. Merged into one, they
        // would leave no generation holding "old" alone.
        _store->Flush();
        Gallery().AddDoll(kOutfitB, "new", FilterColor::Red, 0.5f);  // "old" alone is now the backup
        _store->Flush();
        WriteFile(Stored(SaveName::GALLERY_DATA_SAVE_NAME), damage);

        Reopen();
        // One entry, not two: "new" was only in the damaged generation.
        ASSERT_EQ(Gallery().GetDataCount(), 1);
        EXPECT_EQ(Gallery().GetDollByIndex(0)->DollName, "old");
        ASSERT_EQ(_dir.Matching(std::string(SaveName::GALLERY_DATA_SAVE_NAME) + ".corrupt").size(), 1u);
        EXPECT_EQ(
            ReadFile(_dir.File(_dir.Matching(std::string(SaveName::GALLERY_DATA_SAVE_NAME) + ".corrupt")[0])),
            damage);

        // The next change writes a whole gallery again, from the recovered entries.
        Gallery().AddDoll(kOutfitA, "after", FilterColor::None, 1.0f);
        Reopen();
        ASSERT_EQ(Gallery().GetDataCount(), 2);
        EXPECT_EQ(Gallery().GetDollByIndex(1)->DollName, "after");
        // Hands each folder object its own path back before fresh goes out of scope.
        std::swap(_dir.path, fresh.path);
    }
}

TEST_F(GalleryDataTest, ADamagedFileWithoutABackupStartsEmptyAndKeepsTheFile) {
    // The store is closed first, so the next one meets the damage as it would at a start. Nothing
    // was saved before, so there is no backup to fall back on.
    _store.reset();
    engine::RunContext::Current().saves = nullptr;
    WriteFile(Stored(SaveName::GALLERY_DATA_SAVE_NAME), "{\"_listDollGalleryData\":\"lost\"}");
    Reopen();
    EXPECT_EQ(Gallery().GetDataCount(), 0);
    EXPECT_EQ(_dir.Matching(std::string(SaveName::GALLERY_DATA_SAVE_NAME) + ".corrupt").size(), 1u);
}

// The filter is stored by name; the value form an older writer might leave is read too.
TEST(GalleryDataForm, FilterColoursByNameAndByValue) {
    struct Case {
        nlohmann::json color;
        // Empty means that FromJson must refuse the whole gallery, not just skip the entry.
        std::optional<FilterColor> expected;
    };
    // Names match by exact case, so "green" is refused. Numbers must be whole and from 0 to 4: 5
    // and -1 lie just outside, and 1.5 is not cut down to 1.
    const Case cases[] = {{"None", FilterColor::None},
                          {"Green", FilterColor::Green},
                          {"Yellow", FilterColor::Yellow},
                          {"Purple", FilterColor::Purple},
                          {"Red", FilterColor::Red},
                          {4, FilterColor::Red},
                          {0, FilterColor::None},
                          {"green", std::nullopt},
                          {5, std::nullopt},
                          {-1, std::nullopt},
                          {nullptr, std::nullopt},
                          {1.5, std::nullopt}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.color.dump());
        // The extra pair of braces makes the value an array with one object in it; without it
        // nlohmann would build the bare object.
        nlohmann::json object = {
            {"_listDollGalleryData",
             {{{"DollData", ""}, {"DollName", ""}, {"DollFilterColor", c.color}, {"DollFilterAlpha", 0.5}}}}};
        std::string error;
        auto gallery = GalleryData::FromJson(object, &error);
        ASSERT_EQ(gallery.has_value(), c.expected.has_value()) << error;
        if (gallery) {
            EXPECT_EQ(gallery->GetDollByIndex(0)->DollFilterColor, *c.expected);
        }
    }
}

}  // namespace
