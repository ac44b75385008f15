// Pinned types on the play screen: stored in the preferences, left alone by
// mix (whatever the seed) and by reset, and toggled by a tab's long press.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "PlayScreenFixture.h"
#include "engine/core/Random.h"

namespace {

using namespace playtest;

// Checks that chosen item types can be held fixed while the rest of the doll changes. The tests
// follow the pins from the stored string, through the tab's long press that edits it, to the two
// bulk actions, mix and reset, that have to leave pinned types alone. Mix is given its pins as an
// argument here, while reset works from the pins kept in the user data. Both tests first wear
// items that differ from the default, because a pinned type on its default item could not be told
// from one that was reset.
class PinnedTypesTest : public PlayScreenFixture {
protected:
    // Wears the first owned item of the type's list that is not its default.
    void WearOwned(T type) {
        Open(type);
        for (ItemBtn* button : play->ItemButtons()) {
            // Surplus buttons stay in the list as inactive ones, and the none item or the default
            // would leave nothing for a reset to undo. The default outfit is indexed by the type's
            // number.
            if (!button->ActiveSelf() || button->IsItemNone() ||
                button->SkinLink() == DollController::DefaultOutfit()[static_cast<size_t>(type)])
                continue;
            // Clicking a locked item would start an advert, a notice or the buy panel instead of
            // simply dressing the doll.
            if (GamePlay::OwnsItem(type, button->SkinLink())) {
                button->Click();
                return;
            }
        }
        FAIL() << "no owned item for type " << static_cast<int>(type);
    }
};

TEST_F(PinnedTypesTest, StoredPinsReadBackInTypeOrderAndDamageIsSkipped) {
    struct Case {
        const char* stored;
        std::vector<T> expected;
    } cases[] = {
        {"", {}},
        {"7", {T::FRONT_HAIR}},
        {"19,7", {T::FRONT_HAIR, T::OUTFIT}},
        {"7,7,32", {T::FRONT_HAIR, T::GRADIENT}},
        {"7,,x,33,-1,0", {T::SKIN, T::FRONT_HAIR}},
        {"1e1,07 ,19", {T::OUTFIT}},
    };
    for (const Case& c : cases) {
        // Writes the raw string past the setter, so the reader alone has to sort, drop repeats and
        // skip damage. "7,,x,33,-1,0" keeps only 7 and 0 and returns them as 0, 7; "1e1" is not
        // read as a number with an exponent.
        Store().SetString(Configs::PINNED_TYPES, c.stored);
        EXPECT_EQ(user->PinnedTypes(), c.expected) << '"' << c.stored << '"';
    }
    // The setter tidies as well: 19, 7, 19 is stored as "7,19".
    user->SetPinnedTypes({T::OUTFIT, T::FRONT_HAIR, T::OUTFIT});
    EXPECT_EQ(Store().GetString(Configs::PINNED_TYPES), "7,19");
}

TEST_F(PinnedTypesTest, ALongPressOnATabPinsItsTypeAndAnotherUnpinsIt) {
    CatalogueBtn* tab = Tab(T::FRONT_HAIR);
    ASSERT_TRUE(tab);
    engine::Node* badge = tab->Find("Pin");
    ASSERT_TRUE(badge);
    EXPECT_GT(tab->LongPress(), 0.0f);
    EXPECT_FALSE(badge->ActiveSelf());

    tab->OnLongPressCatalogue();
    EXPECT_TRUE(user->IsPinned(T::FRONT_HAIR));
    EXPECT_EQ(Store().GetString(Configs::PINNED_TYPES), "7");
    EXPECT_TRUE(badge->ActiveSelf());
    EXPECT_NE(play->OpenTabType(), T::FRONT_HAIR) << "pinning opens no tab";

    tab->OnLongPressCatalogue();
    EXPECT_FALSE(user->IsPinned(T::FRONT_HAIR));
    EXPECT_FALSE(badge->ActiveSelf());
}

TEST_F(PinnedTypesTest, PinnedTypesSurviveMixOverManySeedsAndTheOthersMixAsWithoutPins) {
    ASSERT_TRUE(user->listCatalouge);
    ASSERT_FALSE(user->listCatalouge->listTabMixDoll.empty());
    // Two types mix always draws, one it draws now and then, and the scenery it adds half the time.
    const auto alwaysMixed = static_cast<T>(user->listCatalouge->listTabMixDoll.front());
    const std::vector<int>& mixed = user->listCatalouge->listTabMixDoll;
    ASSERT_NE(std::find(mixed.begin(), mixed.end(), static_cast<int>(T::FRONT_HAIR)), mixed.end());
    ASSERT_EQ(std::find(mixed.begin(), mixed.end(), static_cast<int>(T::NECKLACE)), mixed.end());
    const std::vector<T> pinned = {alwaysMixed, T::FRONT_HAIR, T::NECKLACE, T::SCENERY};
    for (T type : pinned)
        WearOwned(type);
    Open(T::FRONT_HAIR);
    const OutfitHistory::Outfit start = doll->Items();
    ItemBtn* marked = play->ChosenItem();
    ASSERT_TRUE(marked);

    int othersChanged = 0;
    // Both draws of a round start from the same outfit and seed. An unpinned type must get exactly
    // what it gets without pins, so a pinned type may not shift the random sequence for the types
    // drawn after it.
    for (uint64_t seed = 1; seed <= 200; ++seed) {
        doll->WearOutfit(start);
        engine::Random unpinnedDraw(seed);
        doll->RandomSkin(unpinnedDraw);
        const OutfitHistory::Outfit withoutPins = doll->Items();

        doll->WearOutfit(start);
        // Puts the mark back on the worn front hair, so that the check below judges the pinned
        // draw and not the unpinned one before it.
        play->UpdateSelectItemPreview(marked->CatalogueIndex());
        engine::Random pinnedDraw(seed);
        doll->RandomSkin(pinnedDraw, pinned);
        const OutfitHistory::Outfit dressed = doll->Items();
        for (size_t t = 0; t < dressed.size(); ++t) {
            const bool isPinned = std::find(pinned.begin(), pinned.end(), static_cast<T>(t)) != pinned.end();
            EXPECT_EQ(dressed[t], isPinned ? start[t] : withoutPins[t]) << "seed " << seed << ", type " << t;
        }
        EXPECT_EQ(play->ChosenItem(), marked) << "seed " << seed << ": the open pinned list keeps its mark";
        // Adds 1 for a seed that changed anything; a few seeds may happen to draw what is already
        // worn.
        othersChanged += dressed != start;
    }
    EXPECT_GT(othersChanged, 190) << "the unpinned types still mix";
}

TEST_F(PinnedTypesTest, ResetKeepsPinnedTypesAndSpendsNothingWhenItWouldChangeNothing) {
    auto* reset = dynamic_cast<ButtonReset*>(play->Find("BtnReset"));
    ASSERT_TRUE(reset);
    user->SetNumReset(5);
    WearOwned(T::FRONT_HAIR);
    WearOwned(T::OUTFIT);
    const std::string hair = doll->Item(T::FRONT_HAIR);
    user->SetPinnedTypes({T::FRONT_HAIR});

    reset->Click();
    EXPECT_EQ(user->NumReset(), 4);
    EXPECT_EQ(doll->Item(T::FRONT_HAIR), hair);
    EXPECT_EQ(doll->Item(T::OUTFIT), DollController::DefaultOutfit()[static_cast<size_t>(T::OUTFIT)]);
    EXPECT_FALSE(doll->IsDefaultSkin());

    // The pinned hair is now the only difference from the default, so the count stays at 4.
    reset->Click();
    EXPECT_EQ(user->NumReset(), 4) << "nothing left for a reset to change";

    // Unpinned, the same doll has something to reset again.
    user->SetPinnedTypes({});
    reset->Click();
    EXPECT_EQ(user->NumReset(), 3);
    EXPECT_TRUE(doll->IsDefaultSkin());

    // Both resets were steps: undo brings the pinned reset's outfit back, then the outfit before it.
    EXPECT_TRUE(play->Undo());
    EXPECT_EQ(doll->Item(T::FRONT_HAIR), hair);
    EXPECT_TRUE(play->Undo());
    EXPECT_NE(doll->Item(T::OUTFIT), DollController::DefaultOutfit()[static_cast<size_t>(T::OUTFIT)]);
}

}  // namespace
