// A gift of items and diamonds; PopupGiftReceivedController shows the same
// gift once it has been received.
// The dialog's frame, title and close button come from its template; the
// gift's rows grow here.
#pragma once

#include <vector>

#include "game/data/ItemData.h"
#include "game/shell/Popup.h"

class PopupGiftController : public Popup {
public:
    explicit PopupGiftController(std::string name = "PopupGift") : Popup(std::move(name)) {}
    const char* TypeName() const override { return "PopupGiftController"; }

    // The item rows land with the gifts themselves; the diamonds are kept for them.
    void Init(const std::vector<ItemData>& /*listItemData*/, int bonusDiamond) {
        _bonusDiamond = bonusDiamond;
    }
    int BonusDiamond() const { return _bonusDiamond; }

private:
    int _bonusDiamond = 0;
};

class PopupGiftReceivedController : public PopupGiftController {
public:
    PopupGiftReceivedController() : PopupGiftController("PopupGiftReceived") {}
    const char* TypeName() const override { return "PopupGiftReceivedController"; }
};
