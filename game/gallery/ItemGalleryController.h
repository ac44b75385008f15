// One card of the gallery: a small doll wearing a saved avatar's outfit on its
// backdrop, the avatar's filter over it and its name below. A tap opens the
// avatar's popup. Cards are pooled by the gallery list: Init fills a card
// again whenever it starts showing another avatar.
//
// Prefab (Gallery/Gallery, Items/CardTemplate): children "Picture/Doll"
// (DollController), "Picture/Filter" (Image, the overlay) and "TxtName" (Text).
#pragma once

#include "engine/ui/Button.h"

namespace engine {
class Image;
class Text;
}  // namespace engine
class DollController;
struct DollGalleryData;

class ItemGalleryController : public engine::Button {
public:
    ItemGalleryController() : engine::Button("ItemGalleryController") {}
    const char* TypeName() const override { return "ItemGalleryController"; }

    // Shows entry `index` of the gallery (null: an empty card).
    void Init(int index, DollGalleryData* dollGalleryData);
    // Dresses the doll from the entry and shows its name.
    void RefreshUI();
    void OnClickItem();

    int Index() const { return _index; }
    DollGalleryData* Entry() const { return _dollGalleryData; }
    DollController* Doll() const { return _dollController; }
    engine::Image* FilterImage() const { return _filter; }
    engine::Text* TxtName() const { return _txtDollName; }

    void Bind(engine::PrefabBinder& binder) override;

private:
    DollController* _dollController = nullptr;
    engine::Text* _txtDollName = nullptr;
    engine::Image* _filter = nullptr;
    DollGalleryData* _dollGalleryData = nullptr;
    int _index = -1;
};
