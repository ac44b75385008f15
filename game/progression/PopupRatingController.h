// The rating prompt that sends satisfied players to the store.
// The dialog's frame, title and close button come from its template; its
// contents grow here.
#pragma once

#include "game/shell/Popup.h"

class PopupRatingController : public Popup {
public:
    PopupRatingController() : Popup("PopupRatingController") {}
    const char* TypeName() const override { return "PopupRatingController"; }
    // Nothing to prepare.
    void Init() {}
};
