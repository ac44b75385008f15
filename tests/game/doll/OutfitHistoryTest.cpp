// The line of outfits behind undo and redo, on small made-up outfits: which
// steps it keeps, where the cursor goes, and the steps a locked item skips.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "game/doll/OutfitHistory.h"

namespace {

using T = Configs::ITEM_TYPE;
using Outfit = OutfitHistory::Outfit;

// An outfit that differs from the blank one only in the outfit type's link.
Outfit Wearing(const std::string& outfitLink) {
    // Links not set here stay empty, which means nothing worn. The skin is the same in each
    // outfit, so it does not make a step by itself.
    Outfit outfit;
    outfit[static_cast<size_t>(T::SKIN)] = "Skin/Skin01";
    outfit[static_cast<size_t>(T::OUTFIT)] = outfitLink;
    return outfit;
}

// Undo and Redo return null when there is nowhere to go; "(none)" lets that show as a plain
// mismatch in a failed check instead of a crash.
std::string OutfitOf(const Outfit* outfit) {
    return outfit ? (*outfit)[static_cast<size_t>(T::OUTFIT)] : "(none)";
}

std::string Link(int n) {
    return "Outfit/Outfit" + std::string(n < 10 ? "0" : "") + std::to_string(n);
}

// Stands in for a player with all items, so these tests see the cursor alone and no skipping.
const OutfitHistory::Owns kOwnsAll = [](T, const std::string&) { return true; };

TEST(OutfitHistory, ANewStepDropsWhatLayAheadAndAnUnchangedOutfitIsNoStep) {
    OutfitHistory history;
    history.Start(Wearing(Link(1)));
    EXPECT_FALSE(history.CanUndo(kOwnsAll));
    EXPECT_FALSE(history.Record(Wearing(Link(1)))) << "the same outfit again is no step";
    // An empty link and the 00 item are the same to the eye, so telling them apart would give an
    // undo that changes nothing visible.
    Outfit noneItem = Wearing(Link(1));
    noneItem[static_cast<size_t>(T::TOP_HAIR)] = "TopHair/TopHair00";
    EXPECT_FALSE(history.Record(noneItem)) << "a none item where nothing was worn looks the same";
    EXPECT_TRUE(history.Record(Wearing(Link(2))));
    EXPECT_TRUE(history.Record(Wearing(Link(3))));
    EXPECT_EQ(OutfitOf(history.Undo(kOwnsAll)), Link(2));
    EXPECT_TRUE(history.CanRedo(kOwnsAll));

    history.Record(Wearing(Link(4)));
    EXPECT_FALSE(history.CanRedo(kOwnsAll)) << "a new step after an undo forgets the undone one";
    EXPECT_EQ(OutfitOf(history.Undo(kOwnsAll)), Link(2));
    EXPECT_EQ(OutfitOf(history.Undo(kOwnsAll)), Link(1));
    EXPECT_EQ(history.Undo(kOwnsAll), nullptr);
    EXPECT_EQ(OutfitOf(history.Current()), Link(1)) << "a refused undo does not move";

    // Starting again clears both directions, even though outfits lay ahead of the cursor.
    history.Start(Wearing(Link(9)));
    EXPECT_FALSE(history.CanUndo(kOwnsAll));
    EXPECT_FALSE(history.CanRedo(kOwnsAll));
}

TEST(OutfitHistory, TheFiftyFirstStepDropsTheOldest) {
    OutfitHistory history;
    history.Start(Wearing(Link(0)));
    // The starting outfit is no step, so 50 steps make a line of 51 outfits, 0 to 50.
    for (int step = 1; step <= OutfitHistory::MAX_STEPS; ++step)
        history.Record(Wearing(Link(step)));
    EXPECT_EQ(history.StepsBack(), 50u);

    // Outfit 0 falls off the front and the line is now 1 to 51, still 50 steps back from the end.
    history.Record(Wearing(Link(51)));
    EXPECT_EQ(history.StepsBack(), 50u);
    std::string last;
    int undone = 0;
    while (const Outfit* outfit = history.Undo(kOwnsAll)) {
        last = OutfitOf(outfit);
        ++undone;
    }
    EXPECT_EQ(undone, 50);
    EXPECT_EQ(last, Link(1)) << "the outfit before the first step is gone";
    int redone = 0;
    // Going all the way back loses nothing: the same 50 steps lead forward again.
    while (history.Redo(kOwnsAll))
        ++redone;
    EXPECT_EQ(redone, 50);
    EXPECT_EQ(OutfitOf(history.Current()), Link(51));
}

TEST(OutfitHistory, AStepBackToALockedItemIsSkippedUntilTheItemIsOwned) {
    OutfitHistory history;
    history.Start(Wearing(Link(1)));
    history.Record(Wearing(Link(2)));  // since locked again
    history.Record(Wearing(Link(3)));
    history.Record(Wearing(Link(4)));  // since locked again
    std::set<std::string> locked = {Link(2), Link(4)};
    // The set is captured by reference, so the erase further down changes the answer without a new
    // function.
    const OutfitHistory::Owns owns = [&](T, const std::string& link) { return !locked.count(link); };

    EXPECT_EQ(OutfitOf(history.Undo(owns)), Link(3));
    EXPECT_EQ(OutfitOf(history.Undo(owns)), Link(1)) << "outfit 2 is skipped";
    EXPECT_FALSE(history.CanUndo(owns));
    // From outfit 1 the next one ahead is 2, which is locked, so the cursor goes on to 3.
    EXPECT_EQ(OutfitOf(history.Redo(owns)), Link(3)) << "redo skips it too";
    EXPECT_FALSE(history.CanRedo(owns)) << "outfit 4 is the only one ahead, and it is locked";
    EXPECT_EQ(history.Redo(owns), nullptr);

    locked.erase(Link(2));
    // Skipped outfits stay in the line; ownership is asked afresh at each step.
    EXPECT_EQ(OutfitOf(history.Undo(owns)), Link(2)) << "unlocked, the skipped step is back";
}

TEST(OutfitHistory, OnlyWhatAStepWouldPutOnMustBeOwned) {
    // The doll may wear an item it never unlocked (a default piece); keeping it on gives nothing.
    Outfit start = Wearing(Link(1));
    start[static_cast<size_t>(T::WINGS)] = "Wings/Wings05";
    Outfit next = start;
    next[static_cast<size_t>(T::OUTFIT)] = Link(2);

    OutfitHistory history;
    history.Start(start);
    history.Record(next);
    // Refuses just the wings, which both outfits wear. If each link of the target were asked
    // about, this undo would be refused.
    const OutfitHistory::Owns notWings = [](T type, const std::string&) { return type != T::WINGS; };
    EXPECT_EQ(OutfitOf(history.Undo(notWings)), Link(1)) << "the wings stay on in both outfits";

    // Taking a piece off (an empty link) never needs owning anything.
    history.Start(Wearing(Link(1)));
    Outfit topHair = Wearing(Link(1));
    topHair[static_cast<size_t>(T::TOP_HAIR)] = "TopHair/TopHair03";
    history.Record(topHair);
    const OutfitHistory::Owns nothing = [](T, const std::string&) { return false; };
    // The top hair goes from TopHair03 to an empty link, so the step is allowed although nothing
    // is owned.
    EXPECT_NE(history.Undo(nothing), nullptr);
    EXPECT_EQ(history.Redo(nothing), nullptr) << "putting the top hair back needs it owned";
}

}  // namespace
