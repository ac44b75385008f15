// The rating prompt that sends satisfied players to the store. Five stars
// mark the game rated and open its store page; one to four stars only close
// the prompt, so it may come back a day later. Either way an interstitial
// may follow once the prompt has closed.
//
// Prefab: Panel/Stars/Star1..Star5 (Star5 rates five, the others one to
// four), Panel/BtnRateFiveStars, Panel/BtnRateOneToFourStars.
#pragma once

#include <string>

#include "game/shell/Popup.h"

class PopupRatingController : public Popup {
public:
    PopupRatingController() : Popup("PopupRatingController") {}
    const char* TypeName() const override { return "PopupRatingController"; }
    // Nothing to prepare.
    void Init() {}

    void OnClickBtnRateFiveStars();
    void OnClickBtnRateOneToFourStars();

    // The store's details page of the application `packageId`; empty when the id is not a package
    // name (letters, digits, '_' and '.'), so nothing else can ride into the address.
    static std::string StoreLink(const std::string& packageId);

    void Bind(engine::PrefabBinder& binder) override;

private:
    void HideThenInterstitial();
};
