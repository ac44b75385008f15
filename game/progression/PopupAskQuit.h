// Asks before leaving a play screen for the home screen. Yes closes the
// prompt and goes home through the interstitial gate and the transition,
// then offers the rating prompt; No (and the close button, the background)
// only closes it.
//
// Prefab: the popup template's Panel/BtnYes and Panel/BtnNo.
#pragma once

#include "game/shell/Popup.h"

class PopupAskQuit : public Popup {
public:
    PopupAskQuit() : Popup("PopupAskQuit") {}
    const char* TypeName() const override { return "PopupAskQuit"; }

    void OnClickYes();
    // Runs the transition home (origin DressUp, whatever mode was left), then the rating prompt.
    static void OnShowHomeAndRating();

    void Bind(engine::PrefabBinder& binder) override;
};
