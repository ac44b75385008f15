// Asks before leaving a play screen for the home screen.
// The dialog's frame, title and close button come from its template; its
// contents grow here.
#pragma once

#include "game/shell/Popup.h"

class PopupAskQuit : public Popup {
public:
    PopupAskQuit() : Popup("PopupAskQuit") {}
    const char* TypeName() const override { return "PopupAskQuit"; }
};
