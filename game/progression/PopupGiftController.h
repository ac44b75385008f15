// A gift of items and diamonds. PopupGiftController offers it for a rewarded
// advertisement (the home screen's gift box); PopupGiftReceivedController is a
// second instance that shows what was just obtained (gifts, the daily reward,
// the claim gift).
//
// Prefab: Panel/Items/Frame1..Frame3 (each with a child Item), the third
// holding its own picture for a gift without a list; Panel/Items/DiamondBox
// (child TxtDiamond); the offer's Panel/BtnWatch, the received one's
// Panel/BtnOk (closes).
#pragma once

#include <array>
#include <vector>

#include "game/data/ItemData.h"
#include "game/shell/Popup.h"

namespace engine {
class Image;
class Text;
}  // namespace engine

class PopupGiftController : public Popup {
public:
    static constexpr int FRAMES = 3;

    explicit PopupGiftController(std::string name = "PopupGift") : Popup(std::move(name)) {}
    const char* TypeName() const override { return "PopupGiftController"; }

    // Shows the items' pictures and the bonus diamonds (when above 0).
    void Init(const std::vector<ItemData>& listItemData, int bonusDiamond);
    // Pays the gift when the advertisement pays out.
    void OnClickWatchButton();
    // What the advertisement's success grants (also reached without one by tests and tools).
    void GrantGift();

    int BonusDiamond() const { return _bonusDiamond; }
    const std::vector<ItemData>& ListItemToUnlock() const { return _listItemToUnlock; }
    engine::Node* Frame(int i) const { return _frames[static_cast<size_t>(i)]; }
    engine::Node* DiamondBox() const { return _diamondBox; }

    void Bind(engine::PrefabBinder& binder) override;

private:
    std::array<engine::Node*, FRAMES> _frames{};
    std::array<engine::Image*, FRAMES> _listItemImage{};
    std::array<float, FRAMES> _frameX{};
    engine::Node* _diamondBox = nullptr;
    engine::Text* _txtDiamond = nullptr;
    std::vector<ItemData> _listItemToUnlock;
    int _bonusDiamond = 0;
};

class PopupGiftReceivedController : public PopupGiftController {
public:
    PopupGiftReceivedController() : PopupGiftController("PopupGiftReceived") {}
    const char* TypeName() const override { return "PopupGiftReceivedController"; }
};

// Unlocks the items (refreshing the play screen's item buttons of their types when it shows).
void UnlockGiftItems(const std::vector<ItemData>& items);
