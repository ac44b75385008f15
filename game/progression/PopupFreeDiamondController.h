// Free diamonds for watching an advertisement.
// The dialog's frame, title and close button come from its template; its
// contents grow here.
#pragma once

#include "game/shell/Popup.h"

class PopupFreeDiamondController : public Popup {
public:
    PopupFreeDiamondController() : Popup("PopupFreeDiamondController") {}
    const char* TypeName() const override { return "PopupFreeDiamondController"; }
    void Init() {}
};
