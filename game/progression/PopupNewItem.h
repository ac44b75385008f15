// Shows an item the player has just been given.
#pragma once

#include "engine/render/Sprite.h"
#include "game/shell/Popup.h"

namespace engine {
class Image;
}

class PopupNewItem : public Popup {
public:
    PopupNewItem() : Popup("PopupNewItem") {}
    const char* TypeName() const override { return "PopupNewItem"; }

    // The item's preview in the middle of the panel.
    void InitItem(engine::SpritePtr sprItem);
    engine::Image* ItemImage() const { return _imgItem; }

    void Bind(engine::PrefabBinder& binder) override;

private:
    engine::Image* _imgItem = nullptr;
};
