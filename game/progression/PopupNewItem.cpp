/*
 * Binds the picture in the panel and gives it the item's sprite, keeping the sprite's proportions
 * so it is not stretched.
 */
#include "game/progression/PopupNewItem.h"

#include "engine/resources/Prefab.h"
#include "engine/ui/Image.h"

void PopupNewItem::Bind(engine::PrefabBinder& binder) {
    Popup::Bind(binder);
    binder.Bind(this, "Panel/Item", _imgItem);
}

void PopupNewItem::InitItem(engine::SpritePtr sprItem) {
    if (!_imgItem)
        return;
    _imgItem->SetSprite(std::move(sprItem));
    _imgItem->SetPreserveAspect(true);
}
