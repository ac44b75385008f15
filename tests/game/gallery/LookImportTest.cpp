// Reading a look code into the gallery: a refused code changes nothing, a read
// one is a new avatar after every saved one, wearing only what the player owns.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "../GameTestSupport.h"
#include "engine/storage/FileSaveStore.h"
#include "game/data/DataCenter.h"
#include "game/data/GalleryData.h"
#include "game/data/LookCode.h"
#include "game/data/UserData.h"
#include "game/doll/DollController.h"
#include "game/gallery/LookImport.h"
#include "tests/engine/storage/StorageTestSupport.h"

namespace {

using T = Configs::ITEM_TYPE;
using R = LookCode::Refusal;

class LookImportTest : public gametest::GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        // The store has to be in the context before the first AddDoll, because adding an avatar
        // saves the gallery.
        _store = std::make_unique<engine::FileSaveStore>(_dir.path);
        engine::RunContext::Current().saves = _store.get();
        // Item() and States() read the catalogue, so it is loaded before a test body runs.
        DataCenter::Instance()->EnsureLoaded();
        // Two avatars the player made; an import must leave them as they are.
        Gallery().AddDoll(std::string(66, '0'), "Mina", FilterColor::Green, 0.5f);
        Gallery().AddDoll(std::string(64, ' ') + "01", "Player", FilterColor::None, 1.0f);
    }
    void TearDown() override {
        // UserData is reset while the store still exists, then the context pointer is cleared, and
        // only then is the store destroyed.
        UserData::ResetForTesting();
        engine::RunContext::Current().saves = nullptr;
        _store.reset();
        GameTest::TearDown();
    }
    UserData& User() { return *UserData::Instance(); }
    GalleryData& Gallery() { return User().galleryData; }
    std::string File() {
        _store->Flush();
        return storagetest::ReadFile(_dir.File(SaveName::GALLERY_DATA_SAVE_NAME));
    }
    // Catalogue index and name number of the type's n-th preview with a name number above 0.
    static std::pair<int, int> Item(T type, int n) {
        const PreviewList& previews = DataCenter::Instance()->GetPreview(type);
        for (size_t i = 0; i < previews.size(); ++i) {
            const int number = UserData::NameNumber(previews[i]->name);
            // The count drops only on previews that qualify, because && stops at a number of 0.
            // With n = 1 the first match lowers n to 0 and the second is returned.
            if (number > 0 && n-- == 0)
                return {static_cast<int>(i), number};
        }
        // ADD_FAILURE is used because a fatal ASSERT needs a function returning void. The test is
        // marked as failed and goes on with the pair {0, 0}.
        ADD_FAILURE() << "too few previews of " << Configs::Name(type);
        return {0, 0};
    }
    // Every item of the type locked behind an advert, but the given indexes in the given states.
    void States(T type, std::initializer_list<std::pair<int, Configs::STATE_ITEM>> states) {
        // One digit per preview, in catalogue order.
        std::string digits(DataCenter::Instance()->GetPreview(type).size(), '0');
        // The digit is the state's enum value, so index must be a catalogue index within the type,
        // not a name number.
        for (auto [index, state] : states)
            digits[static_cast<size_t>(index)] = static_cast<char>('0' + static_cast<int>(state));
        User().SetDataByItemType(type, digits);
    }
    // Pads to two characters, so 7 becomes "07". Only 0 to 99 fit.
    static std::string Two(int n) {
        return {static_cast<char>('0' + n / 10), static_cast<char>('0' + n % 10)};
    }
    // A type's slot starts at twice its enum value. The outfit is taken by value, so the caller's
    // string stays as it was, and code must be two characters long or the later slots would shift.
    static std::string With(std::string outfit, T type, const std::string& code) {
        return outfit.replace(static_cast<size_t>(type) * 2, 2, code);
    }
    // Runs just this type's entry of the default outfit through UserData's own conversion, which
    // gives the text expected in that slot.
    static std::string DefaultOf(T type) {
        return UserData::ConvertListToStringSkinData(
            {DollController::DefaultOutfit()[static_cast<size_t>(type)]});
    }

    storagetest::TempFolder _dir;
    std::unique_ptr<engine::FileSaveStore> _store;
};

TEST_F(LookImportTest, LockedAndUnknownItemsAreLeftOutAndListedTheOwnedOnesWorn) {
    // Each pair keeps two different numbers: the index finds the item's state, while the name
    // number is what the outfit string carries.
    const auto [lockedIndex, lockedNumber] = Item(T::OUTFIT, 1);
    const auto [ownedIndex, ownedNumber] = Item(T::BACK_HAIR, 2);
    const auto [freeIndex, freeNumber] = Item(T::FRONT_HAIR, 0);
    const auto [dailyIndex, dailyNumber] = Item(T::CHOKER, 0);
    States(T::OUTFIT, {{lockedIndex, Configs::STATE_ITEM::LOCK_DIAMOND}});
    States(T::BACK_HAIR, {{ownedIndex, Configs::STATE_ITEM::UNLOCK}});
    States(T::FRONT_HAIR, {{freeIndex, Configs::STATE_ITEM::FREE}});
    States(T::CHOKER, {{dailyIndex, Configs::STATE_ITEM::LOCK_DAILY}});
    States(T::GLASSES, {});  // the item numbered 0 is free whatever its state says

    std::string wanted(66, ' ');
    // Guards the "00" below: it must mean the first glasses, which States() has just left locked.
    ASSERT_EQ(UserData::NameNumber(DataCenter::Instance()->GetPreview(T::GLASSES).at(0)->name), 0);
    wanted = With(wanted, T::GLASSES, "00");
    wanted = With(wanted, T::OUTFIT, Two(lockedNumber));
    wanted = With(wanted, T::BACK_HAIR, Two(ownedNumber));
    wanted = With(wanted, T::FRONT_HAIR, Two(freeNumber));
    wanted = With(wanted, T::CHOKER, Two(dailyNumber));
    wanted = With(wanted, T::WINGS, "99");  // no such wings in this game
    const std::string before = File();

    const LookImportResult result = LookImport::ImportCode(LookCode::Encode(wanted), User());
    ASSERT_FALSE(result.refusal);
    // The expected look starts from the wanted one, so blank slots must stay blank and the glasses
    // and both hair items must pass through. Only the three refused slots turn into defaults.
    std::string worn = With(wanted, T::OUTFIT, DefaultOf(T::OUTFIT));
    worn = With(worn, T::CHOKER, DefaultOf(T::CHOKER));
    worn = With(worn, T::WINGS, DefaultOf(T::WINGS));
    EXPECT_EQ(result.dollData, worn);
    ASSERT_EQ(result.locked.size(), 3u);
    EXPECT_EQ(result.locked[0].type, T::OUTFIT);
    EXPECT_EQ(result.locked[0].nameNumber, lockedNumber);
    EXPECT_EQ(result.locked[0].itemIndex, lockedIndex);
    EXPECT_EQ(result.locked[1].type, T::CHOKER);
    EXPECT_EQ(result.locked[2].type, T::WINGS);
    EXPECT_EQ(result.locked[2].nameNumber, 99);
    // With no catalogue item to point at, the index is -1, while the number 99 is kept so that the
    // item can still be listed.
    EXPECT_EQ(result.locked[2].itemIndex, -1);

    // A new avatar after the saved ones, which keep their looks, names and filters.
    ASSERT_EQ(Gallery().GetDataCount(), 3);
    EXPECT_EQ(result.galleryIndex, 2);
    EXPECT_EQ(Gallery().GetDollByIndex(2)->DollData, worn);
    // Encode() was given an outfit string and nothing else, so the import has to supply the name
    // itself.
    EXPECT_FALSE(Gallery().GetDollByIndex(2)->DollName.empty());
    EXPECT_EQ(Gallery().GetDollByIndex(0)->DollName, "Mina");
    EXPECT_EQ(Gallery().GetDollByIndex(0)->DollFilterColor, FilterColor::Green);
    EXPECT_EQ(Gallery().GetDollByIndex(1)->DollData, std::string(64, ' ') + "01");
    const std::string after = File();
    // The last two characters, "]}", are left out because the longer file has a comma and the new
    // entry there. Up to that point both texts must be equal.
    EXPECT_EQ(after.substr(0, before.size() - 2), before.substr(0, before.size() - 2))
        << "the stored avatars come first, unchanged";
    EXPECT_FALSE(User().CheckItem(T::OUTFIT, lockedIndex, Configs::STATE_ITEM::UNLOCK))
        << "a code unlocks nothing";
}

TEST_F(LookImportTest, ARefusedCodeChangesNothing) {
    const std::string good = LookCode::Encode(std::string(66, '0'));
    std::string damaged = good;
    // Swaps one character for another and keeps the length, so only a check of the content can
    // notice it.
    damaged[10] = damaged[10] == 'A' ? 'B' : 'A';
    const std::string before = File();
    // Cleared after the setup's own writes, so Written() at the end shows only what the refused
    // imports stored.
    Store().ClearWritten();
    struct Case {
        std::string text;
        R refusal;
    };
    // The code with "look:" in front is also too long, yet the reason given must be the bad
    // character, so the order of the checks matters. Changing the first character to "2" keeps the
    // length and counts as damage.
    for (const Case& c : {Case{"", R::Empty}, Case{good.substr(0, 40), R::Truncated},
                          Case{good + "77", R::TooLong}, Case{damaged, R::Damaged},
                          Case{"2" + good.substr(1), R::Damaged}, Case{"look:" + good, R::BadCharacter}}) {
        const LookImportResult result = LookImport::ImportCode(c.text, User());
        ASSERT_TRUE(result.refusal) << c.text;
        EXPECT_EQ(*result.refusal, c.refusal) << c.text;
        // No avatar was added, so there is no gallery index to give.
        EXPECT_EQ(result.galleryIndex, -1);
    }
    EXPECT_EQ(Gallery().GetDataCount(), 2);
    EXPECT_EQ(File(), before);
    EXPECT_TRUE(Store().Written().empty()) << "nothing stored";
}

}  // namespace
