// Tells the player how many free diamonds arrived.
#pragma once

#include "game/shell/Popup.h"

namespace engine {
class Text;
}

class PopupFreeDiamondReceived : public Popup {
public:
    PopupFreeDiamondReceived() : Popup("PopupFreeDiamondReceived") {}
    const char* TypeName() const override { return "PopupFreeDiamondReceived"; }

    // Call after Bind: the text is written only here, and binding later does not fill it in.
    void Init(int diamondNum);
    int DiamondNum() const { return _diamondNum; }

    void Bind(engine::PrefabBinder& binder) override;

private:
    // While null, Init still keeps the number.
    engine::Text* _txtDiamond = nullptr;
    int _diamondNum = 0;
};
