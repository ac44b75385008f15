// Music, sound and vibration switches.
// The dialog's frame, title and close button come from its template; its
// contents grow here.
#pragma once

#include "game/shell/Popup.h"

class PopupSettingController : public Popup {
public:
    PopupSettingController() : Popup("PopupSettingController") {}
    const char* TypeName() const override { return "PopupSettingController"; }
    // Shows the stored state of the switches.
    void Init() {}
};
