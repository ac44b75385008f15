// Chooses the profile's avatar picture.
// The dialog's frame, title and close button come from its template; its
// contents grow here.
#pragma once

#include "game/shell/Popup.h"

class PopupAvatarController : public Popup {
public:
    PopupAvatarController() : Popup("PopupAvatarController") {}
    const char* TypeName() const override { return "PopupAvatarController"; }
    void Init() {}
};
