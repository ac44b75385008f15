// The player's profile: name, avatar picture and statistics.
// The dialog's frame, title and close button come from its template; its
// contents grow here.
#pragma once

#include "game/shell/Popup.h"

class PopupProfileController : public Popup {
public:
    PopupProfileController() : Popup("PopupProfileController") {}
    const char* TypeName() const override { return "PopupProfileController"; }
    // Refreshes the profile from the stored values.
    void Init() {}
};
