// The simulated leaderboard of 999 rivals around the player.
// The dialog's frame, title and close button come from its template; its
// rows grow here.
#pragma once

#include "game/shell/Popup.h"

class PopupLeaderboard : public Popup {
public:
    static constexpr int DEFAULT_ROWS = 9;

    PopupLeaderboard() : Popup("PopupLeaderboard") {}
    const char* TypeName() const override { return "PopupLeaderboard"; }

    // Lays out `numShow` rows around the player.
    void InitListLeaderboard(int numShow) { _numShow = numShow; }
    int NumShow() const { return _numShow; }

private:
    int _numShow = DEFAULT_ROWS;
};
