// The dressable doll: one outfit of 33 skin links (one per item type) drawn
// by seven stacked skeleton graphics (back, body, front, left hand, left hand
// accessory, right hand, right hand accessory) in front of its backdrops.
//
// Every dressing operation recomposes the doll: each layer gets a fresh skin
// made of the skins of the worn items, added in a fixed order (later ones win
// a slot), then the skin tone tints the body and hand layers. Attachment
// sprites load when first drawn and are shared through the resource cache, so
// any number of dolls wearing the same items cost one set of atlas pages.
//
// Prefab: children Layers/Back, Layers/Body, Layers/Front, Layers/LeftHand,
// Layers/LeftHandAcc, Layers/RightHand, Layers/RightHandAcc (SkeletonGraphic),
// BlinkPos (one child per item type 0..28 marking where the selection sparkle
// plays) and FxTouch (ParticleEmitter). Prop "background": the name of a
// sibling BackgroundController the doll drives (none: no backdrops).
#pragma once

#include <array>
#include <string>
#include <vector>

#include "engine/core/Random.h"
#include "engine/scene/Node.h"
#include "game/data/Configs.h"

namespace engine {
class ParticleEmitter;
class SkeletonGraphic;
}  // namespace engine

class BackgroundController;

class DollController : public engine::Node {
public:
    static constexpr int LAYER_COUNT = 7;
    // Item types up to this one have a sparkle position; the backdrops after it have none.
    static constexpr int LAST_BLINK_TYPE = static_cast<int>(Configs::ITEM_TYPE::WINGS);
    static constexpr const char* IDLE_ANIMATION = "animation";
    static constexpr const char* HEAD_SKIN = "HeadPink/HeadPink";

    explicit DollController(std::string name = "DollController");
    ~DollController() override;
    const char* TypeName() const override { return "DollController"; }

    // The default outfit and the outfit at creation, by item type.
    static const std::array<std::string, Configs::ITEM_TYPE_COUNT>& DefaultOutfit();
    static const std::array<std::string, Configs::ITEM_TYPE_COUNT>& CreationOutfit();

    // Wears itemSkin for the type (a type outside the 33 changes nothing) and recomposes.
    void ChangeSkin(const std::string& itemSkin, Configs::ITEM_TYPE itemType, bool isChooseItem = false);
    // Writes the default outfit into the fields without recomposing.
    void SetDefaultSkin();
    // The default outfit, recomposed; IsDefaultSkin becomes true.
    void ResetSkin();
    // The default outfit except the kept types, which stay as they are; IsDefaultSkin tells whether
    // that is the default outfit.
    void ResetSkin(const std::vector<Configs::ITEM_TYPE>& keep);
    // What ResetSkin(keep) would dress.
    std::array<std::string, Configs::ITEM_TYPE_COUNT> ResetOutfit(
        const std::vector<Configs::ITEM_TYPE>& keep) const;
    // The default outfit with every entry of data worn over it (matched by its folder word, at any
    // position). Entries a damaged save spoils (no such item) keep the default and are logged once.
    void SetDollData(const std::vector<std::string>& data);
    // Dresses the player's stored outfit.
    void LoadCurrentSkin();
    // Wears exactly these links (undo and redo put a whole earlier outfit back), recomposed once;
    // IsDefaultSkin tells whether that is the default outfit.
    void WearOutfit(const std::array<std::string, Configs::ITEM_TYPE_COUNT>& items);
    const std::array<std::string, Configs::ITEM_TYPE_COUNT>& Items() const { return _items; }
    // The doll's own list of its 33 links in item-type order, refilled on every call: keep a copy
    // (or the encoded text) when it must not follow later dressing.
    const std::vector<std::string>& GetDollData();
    // True when the type's field is exactly skinName (a type outside the 33 compares with "").
    bool CheckCurrentSkin(Configs::ITEM_TYPE type, const std::string& skinName) const;
    // Plays the selection sparkle at the type's position; nothing for the backdrops.
    void ShowBlinkEffect(Configs::ITEM_TYPE itemType);
    // Restarts the idle loop on all seven layers together.
    void SetIdleAnim();
    // A random outfit: the mix types, 5 to 7 other shown types and the scenery about half the time,
    // each an unlocked or free item of its type (never the first two of a longer list, nor the last).
    void RandomSkin();
    void RandomSkin(engine::Random& random);
    // The same draw, with the kept types left as they are (nothing drawn for them shows).
    void RandomSkin(engine::Random& random, const std::vector<Configs::ITEM_TYPE>& keep);
    // The first-outfit tracking event, sent only until the player has saved an avatar.
    void LogEventTotalItem(const std::vector<std::string>& dollData) const;
    void EditDoll(int indexDollEdit) { _indexDollEdit = indexDollEdit; }

    int IndexDollEdit() const { return _indexDollEdit; }
    bool IsDefaultSkin() const { return _isDefaultSkin; }
    engine::SkeletonGraphic* BodyAnim() const { return _midAnim; }
    BackgroundController* GetBackgroundController() const { return _backgroundController; }
    // The link worn for a type; empty for nothing worn or a type outside the 33.
    const std::string& Item(Configs::ITEM_TYPE type) const;
    // The layer graphics in composition order: back, body, front, left hand, left hand accessory,
    // right hand, right hand accessory.
    const std::array<engine::SkeletonGraphic*, LAYER_COUNT>& Layers() const { return _layers; }
    // The skin names the last composition gave each layer, in the order they were added.
    const std::array<std::vector<std::string>, LAYER_COUNT>& ComposedSkins() const { return _composed; }

    // Recomposes the seven layers from the fields, tints them and refreshes the backdrops.
    void UpdateCabinedSkin(bool isChooseItem);

    void Bind(engine::PrefabBinder& binder) override;
    void ApplyProps(const nlohmann::json& props, engine::PrefabContext& context) override;

private:
    enum Layer { BACK, BODY, FRONT, LEFT_HAND, LEFT_HAND_ACC, RIGHT_HAND, RIGHT_HAND_ACC };

    // Puts the kept types of `before` back on and recomposes when that changed anything.
    void KeepItems(const std::array<std::string, Configs::ITEM_TYPE_COUNT>& before,
                   const std::vector<Configs::ITEM_TYPE>& keep);
    // True when the link names an item the catalogue has for the type.
    static bool IsKnownItem(Configs::ITEM_TYPE type, const std::string& link);

    std::array<std::string, Configs::ITEM_TYPE_COUNT> _items;
    engine::SkeletonGraphic* _backAnim = nullptr;
    engine::SkeletonGraphic* _midAnim = nullptr;
    engine::SkeletonGraphic* _frontAnim = nullptr;
    engine::SkeletonGraphic* _leftHandAnim = nullptr;
    engine::SkeletonGraphic* _leftHandAccAnim = nullptr;
    engine::SkeletonGraphic* _rightHandAnim = nullptr;
    engine::SkeletonGraphic* _rightHandAccAnim = nullptr;
    std::array<engine::SkeletonGraphic*, LAYER_COUNT> _layers{};
    std::array<std::vector<std::string>, LAYER_COUNT> _composed;
    engine::Node* blinskPos = nullptr;
    engine::ParticleEmitter* fxTouch = nullptr;
    BackgroundController* _backgroundController = nullptr;
    std::string _backgroundName;
    std::vector<std::string> _listData;
    int _indexDollEdit = 0;
    bool _isDefaultSkin = false;
};
