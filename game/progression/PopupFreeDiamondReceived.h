// Tells the player how many free diamonds arrived; closing it pays them as a
// coin shower into the diamond counter of the screen showing (home, else the
// play screen), one twentieth a coin.
//
// Prefab: Panel/TxtDiamond, Panel/BtnOk (closes).
#pragma once

#include "game/shell/Popup.h"

namespace engine {
class Text;
}

class PopupFreeDiamondReceived : public Popup {
public:
    PopupFreeDiamondReceived() : Popup("PopupFreeDiamondReceived") {}
    const char* TypeName() const override { return "PopupFreeDiamondReceived"; }

    void Init(int diamondNum);
    int DiamondNum() const { return _diamondNum; }
    // Closes and pays; a second close of the same showing pays nothing.
    void OnClickClose() override;

    void Bind(engine::PrefabBinder& binder) override;

private:
    engine::Text* _txtDiamond = nullptr;
    int _diamondNum = 0;
    bool _paid = true;
};
