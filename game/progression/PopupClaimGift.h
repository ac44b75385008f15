// The bonus gift for claiming every daily task. A background tap does not
// close it (the player must take the gift) unless its template gives the
// mask its own button.
#pragma once

#include "game/shell/Popup.h"

class PopupClaimGift : public Popup {
public:
    PopupClaimGift() : Popup("PopupClaimGift") {}
    const char* TypeName() const override { return "PopupClaimGift"; }

    void Init() {}

protected:
    bool MaskClosesPopup() const override { return false; }
};
