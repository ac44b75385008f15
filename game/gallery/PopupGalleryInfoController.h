// One saved avatar of the gallery: its name, picture and actions.
// The dialog's frame, title and close button come from its template; the
// avatar's details grow here.
#pragma once

#include "game/shell/Popup.h"

struct DollGalleryData;
class ItemGalleryController;

class PopupGalleryInfoController : public Popup {
public:
    PopupGalleryInfoController() : Popup("PopupGalleryInfo") {}
    const char* TypeName() const override { return "PopupGalleryInfoController"; }

    void Init(int indexDoll, const DollGalleryData* dollGalleryData,
              ItemGalleryController* itemGalleryController) {
        _indexDoll = indexDoll;
        _dollGalleryData = dollGalleryData;
        _itemGalleryController = itemGalleryController;
    }
    int IndexDoll() const { return _indexDoll; }

private:
    int _indexDoll = -1;
    const DollGalleryData* _dollGalleryData = nullptr;
    ItemGalleryController* _itemGalleryController = nullptr;
};
