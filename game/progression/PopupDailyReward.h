// The seven-day reward calendar.
// The dialog's frame, title and close button come from its template; its
// contents grow here.
#pragma once

#include "game/shell/Popup.h"

class PopupDailyReward : public Popup {
public:
    PopupDailyReward() : Popup("PopupDailyReward") {}
    const char* TypeName() const override { return "PopupDailyReward"; }
    // Shows the days claimed and the day to claim.
    void SetInfoDailyReward() {}
};
