// Free diamonds for watching an advertisement: FREE_DIAMOND_NUM (300) once
// it pays out, shown in the received popup and paid as flying coins.
//
// Prefab: Panel/BtnWatch.
#pragma once

#include "game/shell/Popup.h"

class PopupFreeDiamondController : public Popup {
public:
    PopupFreeDiamondController() : Popup("PopupFreeDiamondController") {}
    const char* TypeName() const override { return "PopupFreeDiamondController"; }

    void Init();
    void OnClickBtnWatch();

    void Bind(engine::PrefabBinder& binder) override;
};
