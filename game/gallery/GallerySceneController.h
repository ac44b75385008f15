// The gallery screen: every saved avatar as a card in a scrolling grid (only
// the cards in view exist), a layer shown while nothing is saved, a button to
// start a new look, one to read a friend's look code and the way back home. A card opens the avatar's popup,
// which renames, photographs again, edits or deletes it.
//
// Prefab (Gallery/Gallery): "Items" (GalleryList; its CardTemplate is an
// ItemGalleryController), "Empty" (the empty-gallery layer), "BtnBack",
// "BtnNew", "BtnImport".
#pragma once

#include <functional>

#include "game/data/Singleton.h"

class GalleryList;
class ItemGalleryController;

class GallerySceneController : public Singleton<GallerySceneController> {
public:
    const char* TypeName() const override { return "GallerySceneController"; }

    // Shows or hides the screen; the home doll then wears the newest avatar.
    void Show(bool isShow);
    // Lists the collection from the top.
    void Init();
    // The entry at indexItem is gone: later cards move up, the empty layer follows.
    void HandleRemoveItemGallery(int indexItem);
    // The card of entry index shows its entry again (after a rename), if it is in view.
    void RefreshItem(int index);
    void OnClickClose();
    void OnClickCreateNewAvatar();
    // Opens the look-code field.
    void OnClickImport();

    // The transition cover, then `show` while it hides the screen (at once without a cover).
    static void RunTransition(std::function<void()> show);

    GalleryList* Items() const { return _contentHolder; }
    engine::Node* EmptyLayer() const { return layEmptyGallery; }
    // The card showing entry index, or null when out of view.
    ItemGalleryController* CardAt(int index) const;

    void Bind(engine::PrefabBinder& binder) override;

private:
    void BindCard(engine::Node* card, int index);
    void ShowEmptyLayer();

    GalleryList* _contentHolder = nullptr;
    engine::Node* layEmptyGallery = nullptr;
};
