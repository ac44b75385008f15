// What a cosplay card shows and what a tap on it does, as rules over one
// entry of the cosplay progress: the three state overlays, the best progress,
// and the lock's price (diamonds take precedence over advertisements).
#pragma once

#include <functional>
#include <string>

class CosplayData;
struct UserCosplayData;

struct CosplayCardView {
    bool complete = false;
    bool lock = false;
    bool unlock = false;
    std::string progress;  // "best/targets"
    float fill = 0.0f;
    bool showDiamond = false;
    std::string diamond;
    bool showAds = false;
    std::string ads;  // "watched/needed"
};

namespace CosplayCard {

// Unlocked, or free: neither diamonds nor advertisements asked.
bool IsUnlocked(const UserCosplayData& entry);
CosplayCardView ViewOf(const UserCosplayData& entry);

enum class Tap { Start, NotEnoughDiamond, UnlockedByDiamond, WatchAd };

// The first of: start an unlocked cosplay, pay its price, or ask for an advertisement. Paying takes the
// price from `gem` and stores the unlock; the cosplay starts only on a later tap.
Tap OnTap(CosplayData& collection, int itemId, float& gem);

// A completed advertisement towards entry itemId; stored at once. True when it unlocked the cosplay.
bool OnAdWatched(CosplayData& collection, int itemId);

}  // namespace CosplayCard
