/*
 * Binds the popup's amount label and writes the received number into it with a plus sign, so 50
 * reads "+50".
 */
#include "game/progression/PopupFreeDiamondReceived.h"

#include "engine/resources/Prefab.h"
#include "engine/ui/Text.h"

void PopupFreeDiamondReceived::Bind(engine::PrefabBinder& binder) {
    Popup::Bind(binder);
    binder.Bind(this, "Panel/TxtDiamond", _txtDiamond);
}

void PopupFreeDiamondReceived::Init(int diamondNum) {
    _diamondNum = diamondNum;
    if (_txtDiamond)
        _txtDiamond->SetText("+" + std::to_string(diamondNum));
}
