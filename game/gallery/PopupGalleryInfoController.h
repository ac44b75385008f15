// One saved avatar, large: its doll with the avatar's filter, its name to
// edit, and the ways on: photograph again (a new avatar from this outfit),
// edit (dress it again; saving replaces this avatar and keeps its name),
// delete (at once; the cards after it move up) and share (its look code onto
// the clipboard).
//
// Template (Popups/PopupGalleryInfo): the popup frame, "Panel/Picture/Doll"
// (DollController), "Panel/Picture/Filter" (Image), "InputName" (InputField),
// "BtnPhoto", "BtnEdit", "BtnDelete", "BtnShare" (Buttons under Panel, which
// sees through).
#pragma once

#include <string>
#include <vector>

#include "game/shell/Popup.h"

namespace engine {
class Image;
class InputField;
}  // namespace engine
class DollController;
struct DollGalleryData;
class ItemGalleryController;

class PopupGalleryInfoController : public Popup {
public:
    PopupGalleryInfoController() : Popup("PopupGalleryInfo") {}
    const char* TypeName() const override { return "PopupGalleryInfoController"; }

    // Shows entry indexDoll (held by reference: a rename changes it in place) and makes its filter
    // the current one, which the photo screen starts from.
    void Init(int indexDoll, DollGalleryData* dollGalleryData, ItemGalleryController* itemGalleryController);
    void OnSelectInput();
    void OnEndEditName(const std::string& text);
    void OnClickCapture();
    void OnClickEdit();
    void OnClickDelete();
    // Copies the avatar's look code to the clipboard and says so.
    void OnClickShare();

    int IndexDoll() const { return _indexDoll; }
    DollGalleryData* Entry() const { return _dollData; }
    DollController* Doll() const { return dollController; }
    engine::Image* FilterImage() const { return _filter; }
    engine::InputField* InputName() const { return inputFieldDollName; }

    void Bind(engine::PrefabBinder& binder) override;

private:
    // Hides the popup and the gallery, then runs `dress` on the play screen in dress-up once the
    // transition covers the screen.
    void GoDressUp(void (*dress)(const std::vector<std::string>& outfit, int index));

    engine::InputField* inputFieldDollName = nullptr;
    DollController* dollController = nullptr;
    engine::Image* _filter = nullptr;
    int _indexDoll = -1;
    DollGalleryData* _dollData = nullptr;
    std::vector<std::string> _listDollData;
    ItemGalleryController* _itemGalleryController = nullptr;
};
