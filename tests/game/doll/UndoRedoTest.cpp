// Undo and redo on the play screen: each choice, mix and reset is one step,
// whatever the open tab; a locked item is never given back; a cosplay counts
// an undone pick as it counts a choice.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "PlayScreenFixture.h"
#include "game/data/CosplayData.h"

namespace {

using namespace playtest;

class UndoRedoTest : public PlayScreenFixture {
protected:
    void SetUp() override {
        PlayScreenFixture::SetUp();
        mix = dynamic_cast<ButtonMix*>(play->Find("BtnMix"));
        reset = dynamic_cast<ButtonReset*>(play->Find("BtnReset"));
        undo = dynamic_cast<engine::Button*>(play->Find("BtnUndo"));
        redo = dynamic_cast<engine::Button*>(play->Find("BtnRedo"));
        ASSERT_TRUE(mix && reset && undo && redo);
    }
    // Chooses the first owned item of the open list that the doll does not wear yet.
    void ChooseAnother() {
        for (ItemBtn* button : play->ItemButtons()) {
            if (!button->ActiveSelf() || button->IsItemNone() ||
                button->SkinLink() == doll->Item(button->GetItemType()))
                continue;
            if (user->CheckItem(button->GetItemType(), button->CatalogueIndex(), S::UNLOCK) ||
                user->CheckItem(button->GetItemType(), button->CatalogueIndex(), S::FREE)) {
                button->Click();
                return;
            }
        }
        FAIL() << "no other owned item in the open list";
    }
    // Greyed: not clickable and its overlay shown.
    static bool Greyed(engine::Button* button) {
        return !button->Interactable() && button->Find("Disabled")->ActiveSelf();
    }
    OutfitHistory::Outfit Worn() const { return doll->Items(); }

    ButtonMix* mix = nullptr;
    ButtonReset* reset = nullptr;
    engine::Button* undo = nullptr;
    engine::Button* redo = nullptr;
};

TEST_F(UndoRedoTest, ChoicesAMixAndAResetAreOneStepEachAcrossATabChange) {
    EXPECT_TRUE(Greyed(undo));
    EXPECT_TRUE(Greyed(redo));
    std::vector<OutfitHistory::Outfit> outfits = {Worn()};
    Open(T::FRONT_HAIR);
    ChooseAnother();
    outfits.push_back(Worn());
    Open(T::OUTFIT);
    ChooseAnother();
    outfits.push_back(Worn());
    user->SetNumMix(5);
    mix->Click();
    outfits.push_back(Worn());
    user->SetNumReset(5);
    reset->Click();
    outfits.push_back(Worn());
    ASSERT_TRUE(doll->IsDefaultSkin());
    EXPECT_EQ(play->History().StepsBack(), 4u) << "a mix that changed many types is still one step";
    EXPECT_FALSE(Greyed(undo));

    for (int i = 3; i >= 0; --i) {
        undo->Click();
        EXPECT_EQ(Worn(), outfits[static_cast<size_t>(i)]) << "undo to outfit " << i;
        // The open list marks what the doll wears now.
        ASSERT_TRUE(play->ChosenItem());
        const std::string worn = doll->Item(T::OUTFIT);
        EXPECT_TRUE(play->ChosenItem()->SkinLink() == worn ||
                    (worn.empty() && play->SelectedItemIndex() == 0));
        EXPECT_TRUE(play->ChosenItem()->IsChosenShown());
    }
    EXPECT_TRUE(doll->IsDefaultSkin()) << "back at the start, a reset has nothing to do";
    EXPECT_TRUE(Greyed(undo));
    EXPECT_FALSE(play->Undo());
    EXPECT_EQ(user->NumMix(), 4) << "undoing a mix gives no mix back";

    for (size_t i = 1; i < outfits.size(); ++i) {
        redo->Click();
        EXPECT_EQ(Worn(), outfits[i]) << "redo to outfit " << i;
    }
    EXPECT_TRUE(Greyed(redo));

    // A fresh choice after an undo forgets the redo.
    play->Undo();
    play->Undo();
    Open(T::BACK_HAIR);
    ChooseAnother();
    EXPECT_TRUE(Greyed(redo));
    EXPECT_EQ(play->History().StepsBack(), 3u);

    // Entering a mode again starts from nothing.
    play->SetGameMode(M::BATTLE);
    EXPECT_TRUE(Greyed(undo));
    EXPECT_TRUE(Greyed(redo));
    // The PK panel puts the dressing controls away, these two with them.
    play->OnClickBtnPK();
    EXPECT_FALSE(undo->ActiveSelf());
    EXPECT_FALSE(redo->ActiveSelf());
    play->OnClickBtnExitPK();
    EXPECT_TRUE(undo->ActiveSelf());
}

TEST_F(UndoRedoTest, AStepBackToALockedItemIsSkipped) {
    Open(T::FRONT_HAIR);
    const OutfitHistory::Outfit start = Worn();
    ItemBtn* adItem = FirstIn(S::LOCK_ADS);
    ASSERT_TRUE(adItem);
    _ads->rewardedAvailable = true;
    adItem->Click();
    WatchAd();
    ASSERT_EQ(doll->Item(T::FRONT_HAIR), adItem->SkinLink());
    ChooseAnother();
    const OutfitHistory::Outfit later = Worn();

    // The start-up recomputation locks it again (the remote lock lists changed).
    std::string states = user->GetDataByItemType(T::FRONT_HAIR);
    states[static_cast<size_t>(adItem->CatalogueIndex())] = '0';
    user->SetDataByItemType(T::FRONT_HAIR, states);
    ASSERT_FALSE(GamePlay::OwnsItem(T::FRONT_HAIR, adItem->SkinLink()));

    EXPECT_TRUE(play->Undo());
    EXPECT_EQ(Worn(), start) << "the outfit with the locked item is passed over";
    EXPECT_NE(doll->Item(T::FRONT_HAIR), adItem->SkinLink());
    EXPECT_TRUE(play->Redo());
    EXPECT_EQ(Worn(), later) << "redo passes over it too";

    // Unlocked again, the step is there once more.
    user->HandleItemData(T::FRONT_HAIR, adItem->CatalogueIndex());
    EXPECT_TRUE(play->Undo());
    EXPECT_EQ(doll->Item(T::FRONT_HAIR), adItem->SkinLink());
}

TEST_F(UndoRedoTest, ThePreviewOfTheBuyPanelIsNoStepAndBlocksUndo) {
    Open(T::FRONT_HAIR);
    ChooseAnother();
    const OutfitHistory::Outfit chosen = Worn();
    Open(T::TOP_HAIR);
    ItemBtn* diamondItem = FirstIn(S::LOCK_DIAMOND);
    ASSERT_TRUE(diamondItem);
    diamondItem->Click();
    ASSERT_TRUE(play->CheckShowingBuyItem());
    EXPECT_TRUE(Greyed(undo)) << "greyed with the other actions while the panel is open";
    EXPECT_FALSE(play->Undo());
    EXPECT_EQ(doll->Item(T::TOP_HAIR), diamondItem->SkinLink()) << "the preview stays";

    play->OnClickNoThank();
    // The decline puts the list's none item on where nothing was worn: the same doll, no step.
    EXPECT_EQ(doll->Item(T::TOP_HAIR), "TopHair/TopHair00");
    EXPECT_EQ(play->History().StepsBack(), 1u) << "declining leaves only the choice before";

    // Bought, the item is a step from the outfit before the preview.
    diamondItem->Click();
    user->SetGem(200);
    play->OnClickUseDiamond();
    EXPECT_EQ(play->History().StepsBack(), 2u);
    EXPECT_TRUE(play->Undo());
    EXPECT_EQ(Worn(), chosen);
}

TEST_F(UndoRedoTest, ACosplayCountsUndoneAndRedonePicksAsChoices) {
    constexpr int kCosplayId = 2;
    play->SetGameMode(M::COSPLAY);
    UserCosplayData entry;
    entry.cosplayId = kCosplayId;
    entry.totalItemType = {T::FRONT_HAIR, T::OUTFIT};
    play->InitModeCosplay("", 0, entry);
    Open(T::FRONT_HAIR);
    ItemBtn* target = Item(kCosplayId);
    ASSERT_TRUE(target);
    user->HandleItemData(T::FRONT_HAIR, target->CatalogueIndex());
    target->Click();
    ASSERT_EQ(play->Cosplay().CountItemPick(), 1);

    play->Undo();
    EXPECT_EQ(play->Cosplay().CountItemPick(), 0) << "the target item came off";
    play->Redo();
    EXPECT_EQ(play->Cosplay().CountItemPick(), 1) << "and went on again";
}

}  // namespace
