/*
 * Dresses a doll from one item link per type, held in _items. Methods that change the outfit write
 * _items and then call UpdateCabinedSkin, which rebuilds the skin lists of the seven skeleton
 * layers, the skin tint and the backdrops from it; SetDefaultSkin and the constructor only write.
 * Stored and random outfits both pass through SetDollData, which starts from the default outfit
 * and takes over the links that name a known item. The _isDefaultSkin flag is kept beside the
 * items and has to be set by whoever changes them.
 */
#include "game/doll/DollController.h"

#include <algorithm>

#include "engine/core/Log.h"
#include "engine/fx/ParticleEmitter.h"
#include "engine/resources/Prefab.h"
#include "engine/resources/PrefabJson.h"
#include "engine/skeleton/AnimationState.h"
#include "engine/skeleton/SkeletonGraphic.h"
#include "game/data/DataCenter.h"
#include "game/data/UserData.h"
#include "game/doll/BackgroundController.h"
#include "game/doll/GamePlay.h"
#include "sdk/SDKManager.h"

namespace {

constexpr const char* kTag = "Doll";
using T = Configs::ITEM_TYPE;
using Outfit = std::array<std::string, Configs::ITEM_TYPE_COUNT>;

// Builds the link form used throughout: the folder word, a slash, the word again and the code, so
// a word Abc with code 01 gives Abc/Abc01.
std::string Link(T type, const char* code) {
    const std::string word(Configs::FolderWord(type));
    return word + "/" + word + code;
}

// Every drawn type wears its none item at creation; the default outfit leaves most of them empty.
Outfit MakeOutfit(bool creation) {
    Outfit outfit;
    for (int t = 0; t < Configs::ITEM_TYPE_COUNT; ++t)
        outfit[static_cast<size_t>(t)] = creation ? Link(static_cast<T>(t), "00") : std::string();
    // These types get a code in both outfits: 01 in the default one, 00 at creation, except the
    // skin, which is 01 in both because the doll needs a tone.
    for (T t : {T::SKIN, T::LEFT_EYE, T::RIGHT_EYE, T::LEFT_IRIS, T::RIGHT_IRIS, T::LEFT_EYEBROW,
                T::RIGHT_EYEBROW, T::FRONT_HAIR, T::BACK_HAIR, T::NOSE, T::MOUTH, T::CHEEKS, T::OUTFIT})
        outfit[static_cast<size_t>(t)] = Link(t, creation && t != T::SKIN ? "00" : "01");
    // Backdrops name their none item in the default outfit too, instead of staying empty.
    for (T t : {T::SCENERY, T::PLAIN, T::PATTERN, T::GRADIENT})
        outfit[static_cast<size_t>(t)] = Link(t, "00");
    return outfit;
}

bool InRange(T type) {
    const int v = static_cast<int>(type);
    return v >= 0 && v < Configs::ITEM_TYPE_COUNT;
}

// Gives the two-digit code at the end of a link, such as 07; a shorter text comes back whole.
std::string LastTwo(const std::string& link) {
    return link.size() < 2 ? link : link.substr(link.size() - 2);
}

}  // namespace

// Only fills the items, since no layer is bound yet; Bind does the first drawing.
DollController::DollController(std::string name) : Node(std::move(name)) {
    const Outfit& creation = CreationOutfit();
    std::copy(creation.begin(), creation.end(), _items.begin());
}

DollController::~DollController() = default;

const Outfit& DollController::DefaultOutfit() {
    static const Outfit outfit = MakeOutfit(false);
    return outfit;
}

const Outfit& DollController::CreationOutfit() {
    static const Outfit outfit = MakeOutfit(true);
    return outfit;
}

// Returns a reference, so an out-of-range type needs a static empty string that outlives the call.
const std::string& DollController::Item(T type) const {
    static const std::string none;
    return InRange(type) ? _items[static_cast<size_t>(type)] : none;
}

// Bind looks the backdrops up by this name, so the props have to be applied before it runs.
void DollController::ApplyProps(const nlohmann::json& props, engine::PrefabContext& context) {
    _backgroundName = engine::PropString(props, "background", _backgroundName, context);
}

void DollController::Bind(engine::PrefabBinder& binder) {
    binder.Bind(this, "Layers/Back", _backAnim);
    binder.Bind(this, "Layers/Body", _midAnim);
    binder.Bind(this, "Layers/Front", _frontAnim);
    binder.Bind(this, "Layers/LeftHand", _leftHandAnim);
    binder.Bind(this, "Layers/LeftHandAcc", _leftHandAccAnim);
    binder.Bind(this, "Layers/RightHand", _rightHandAnim);
    binder.Bind(this, "Layers/RightHandAcc", _rightHandAccAnim);
    binder.Bind(this, "BlinkPos", blinskPos);
    binder.Bind(this, "FxTouch", fxTouch);
    // The backdrops are a sibling of the doll, so they are bound through the parent. With no name
    // the doll simply has none, and UpdateCabinedSkin skips them.
    if (!_backgroundName.empty()) {
        if (Parent())
            binder.Bind(Parent(), _backgroundName, _backgroundController);
        else
            binder.Error("the doll's backdrops '" + _backgroundName + "' must be a sibling of the doll");
    }
    // The order must match the Layer enum, because UpdateCabinedSkin uses one index for both
    // _layers and _composed.
    _layers = {_backAnim,        _midAnim,       _frontAnim,       _leftHandAnim,
               _leftHandAccAnim, _rightHandAnim, _rightHandAccAnim};
    if (std::all_of(_layers.begin(), _layers.end(), [](auto* layer) { return layer != nullptr; }))
        UpdateCabinedSkin(false);
}

// An out-of-range type changes no item, yet the doll is still redrawn and no longer counts as
// default. isChooseItem only matters to the backdrops.
void DollController::ChangeSkin(const std::string& itemSkin, T itemType, bool isChooseItem) {
    if (InRange(itemType))
        _items[static_cast<size_t>(itemType)] = itemSkin;
    UpdateCabinedSkin(isChooseItem);
    _isDefaultSkin = false;
}

// Changes the items without redrawing or touching _isDefaultSkin; the caller has to do both.
void DollController::SetDefaultSkin() {
    const Outfit& outfit = DefaultOutfit();
    std::copy(outfit.begin(), outfit.end(), _items.begin());
}

void DollController::ResetSkin() {
    SetDefaultSkin();
    UpdateCabinedSkin(false);
    _isDefaultSkin = true;
}

// Only computes the result of a reset, leaving the doll as it is: defaults everywhere, with the
// worn item for each type in keep.
Outfit DollController::ResetOutfit(const std::vector<T>& keep) const {
    Outfit outfit = DefaultOutfit();
    for (T type : keep) {
        if (InRange(type))
            outfit[static_cast<size_t>(type)] = _items[static_cast<size_t>(type)];
    }
    return outfit;
}

void DollController::ResetSkin(const std::vector<T>& keep) {
    if (keep.empty())
        return ResetSkin();
    _items = ResetOutfit(keep);
    UpdateCabinedSkin(false);
    // Compared instead of set to true, because a kept item may differ from its default.
    _isDefaultSkin = _items == DefaultOutfit();
}

// Puts the kept types back to what they were in before, a copy that must be taken ahead of the
// change. It redraws only if some item really differs.
void DollController::KeepItems(const Outfit& before, const std::vector<T>& keep) {
    bool changed = false;
    for (T type : keep) {
        if (!InRange(type))
            continue;
        std::string& item = _items[static_cast<size_t>(type)];
        if (item != before[static_cast<size_t>(type)]) {
            item = before[static_cast<size_t>(type)];
            changed = true;
        }
    }
    if (changed)
        UpdateCabinedSkin(false);
}

// Accepts a link only if it has the exact length, carries a number and its name is among the
// type's previews. Without a DataCenter nothing is known, so SetDollData then leaves the default
// outfit.
bool DollController::IsKnownItem(T type, const std::string& link) {
    const std::string word(Configs::FolderWord(type));
    // The word twice, a slash and two digits: a four-letter word needs 4 + 1 + 4 + 2 = 11
    // characters.
    if (link.size() != 2 * word.size() + 3 || UserData::NameNumber(link) < 0)
        return false;
    DataCenter* data = DataCenter::Instance();
    if (!data)
        return false;
    data->EnsureLoaded();
    const std::string_view name = std::string_view(link).substr(word.size() + 1);
    const PreviewList& previews = data->GetPreview(type);
    return std::any_of(previews.begin(), previews.end(), [&](const auto& p) { return p && p->name == name; });
}

// Entries may come in any order, as each finds its type by the link prefix it contains. Types
// without an entry keep the default, and of two valid entries for one type the later wins.
void DollController::SetDollData(const std::vector<std::string>& data) {
    SetDefaultSkin();
    // Rejected entries are gathered so that one warning names them together.
    std::string spoiled;
    for (const std::string& entry : data) {
        if (entry.empty())
            continue;
        for (int t = 0; t < Configs::ITEM_TYPE_COUNT; ++t) {
            const auto type = static_cast<T>(t);
            if (entry.find(UserData::GetSkinLink(type, "")) == std::string::npos)
                continue;
            if (IsKnownItem(type, entry)) {
                _items[static_cast<size_t>(t)] = entry;
            } else {
                spoiled += (spoiled.empty() ? "" : ", ") + entry;
            }
        }
    }
    if (!spoiled.empty())
        LOG_WARN(kTag, "outfit entries naming no item keep the default: %s", spoiled.c_str());
    UpdateCabinedSkin(false);
    _isDefaultSkin = false;
}

// Takes the links by position and as they are, without the check against known items that
// SetDollData makes.
void DollController::WearOutfit(const Outfit& items) {
    _items = items;
    UpdateCabinedSkin(false);
    _isDefaultSkin = items == DefaultOutfit();
}

void DollController::LoadCurrentSkin() {
    SetDefaultSkin();
    UserData* user = UserData::Instance();
    const std::string stored = user ? user->PlayerSkin() : std::string();
    // The stored form holds two characters per type. A wrong length is only logged, and an empty
    // text, as for a new player, is not even that.
    if (!stored.empty() && stored.size() != 2 * Configs::ITEM_TYPE_COUNT)
        LOG_WARN(kTag, "stored outfit has %zu characters instead of %d; dressing what it holds",
                 stored.size(), 2 * Configs::ITEM_TYPE_COUNT);
    SetDollData(UserData::ConvertStringToListSkinData(stored));
}

// Refills one shared member list, which the next call or a redraw with backdrops overwrites; copy
// it to keep an outfit.
const std::vector<std::string>& DollController::GetDollData() {
    _listData.assign(_items.begin(), _items.end());
    return _listData;
}

bool DollController::CheckCurrentSkin(T type, const std::string& skinName) const {
    return Item(type) == skinName;
}

void DollController::ShowBlinkEffect(T itemType) {
    const int t = static_cast<int>(itemType);
    if (t < 0 || t > LAST_BLINK_TYPE || !fxTouch || !blinskPos)
        return;
    if (static_cast<size_t>(t) >= blinskPos->ChildCount()) {
        LOG_ERROR(kTag, "no sparkle position for item type %d", t);
        return;
    }
    // The children of BlinkPos stand in item type order, so the type's number is the child index.
    fxTouch->SetWorldPosition(blinskPos->Child(static_cast<size_t>(t))->WorldPosition());
    // Stopping and clearing first makes the sparkle start afresh when items are chosen in quick
    // succession.
    fxTouch->Stop();
    fxTouch->Clear();
    fxTouch->Play();
}

// Starts the loop on the layers in one pass, so that the parts of the body move in step.
void DollController::SetIdleAnim() {
    for (engine::SkeletonGraphic* layer : _layers) {
        if (layer && layer->AnimationState())
            layer->AnimationState()->SetAnimation(0, IDLE_ANIMATION, true);
    }
}

void DollController::UpdateCabinedSkin(bool isChooseItem) {
    // The lists are rebuilt from nothing, so a removed item leaves no skin behind.
    for (auto& names : _composed)
        names.clear();
    // Empty links, which the default outfit has for many types, add no skin.
    auto add = [this](Layer layer, const std::string& skin) {
        if (!skin.empty())
            _composed[layer].push_back(skin);
    };
    auto item = [this](T type) -> const std::string& { return _items[static_cast<size_t>(type)]; };
    // The head belongs to no item type, so it is added whatever the doll wears.
    _composed[FRONT].push_back(HEAD_SKIN);
    add(BACK, item(T::BACK_HAIR));
    for (T t :
         {T::FRONT_HAIR, T::TOP_HAIR, T::LEFT_EYE, T::RIGHT_EYE, T::LEFT_IRIS, T::RIGHT_IRIS, T::LEFT_EYEBROW,
          T::RIGHT_EYEBROW, T::LEFT_PIGTAIL, T::RIGHT_PIGTAIL, T::LEFT_SIDEBURN, T::RIGHT_SIDEBURN})
        add(FRONT, item(t));
    // Nose and mouth go on the body layer and so take the skin tint below; the cheeks on the front
    // layer do not.
    add(BODY, item(T::NOSE));
    add(BODY, item(T::MOUTH));
    add(FRONT, item(T::CHEEKS));
    // What a hand holds follows the hand's own number on the accessory layer.
    if (!item(T::LEFT_HAND).empty()) {
        add(LEFT_HAND, item(T::LEFT_HAND));
        // A left hand link ending in 07 adds LeftHandAcc/LeftHandAcc07. The check for an empty
        // hand matters here, as the name would otherwise be built without a number.
        add(LEFT_HAND_ACC, "LeftHandAcc/LeftHandAcc" + LastTwo(item(T::LEFT_HAND)));
    }
    if (!item(T::RIGHT_HAND).empty()) {
        add(RIGHT_HAND, item(T::RIGHT_HAND));
        add(RIGHT_HAND_ACC, "RightHandAcc/RightHandAcc" + LastTwo(item(T::RIGHT_HAND)));
    }
    for (T t : {T::OUTFIT, T::NECKLACE, T::CHOKER, T::MASK, T::LEFT_EARRING, T::RIGHT_EARRING, T::BLINDFOLD,
                T::GLASSES, T::HEADDRESS})
        add(FRONT, item(t));
    add(BACK, item(T::WINGS));

    // A name the layer's skeleton lacks is skipped by the graphic and logged once per name.
    for (int layer = 0; layer < LAYER_COUNT; ++layer) {
        if (_layers[layer])
            _layers[layer]->SetSkinComposed(_composed[layer]);
    }

    // Skin codes 01 and 02 share tone 1; tone 0 is never used.
    const int code = UserData::NameNumber(item(T::SKIN));
    // Code 05 gives tone 4. A link without a readable number has a negative code and ends at tone
    // 1 as well.
    size_t tone = static_cast<size_t>(std::max(code - 1, 1));
    DataCenter* data = DataCenter::Instance();
    if (data)
        data->EnsureLoaded();
    // White leaves the layers in their own colours, and stays when there is no colour list.
    engine::Color tint = engine::Color::White();
    if (data && !data->ListSkinColor.empty()) {
        if (tone >= data->ListSkinColor.size()) {
            LOG_ERROR(kTag, "skin '%s' asks for tone %zu of %zu; tone 1 stands in", item(T::SKIN).c_str(),
                      tone, data->ListSkinColor.size());
            tone = 1;
        }
        // Checked again because a list with a single colour has no tone 1 either.
        if (tone < data->ListSkinColor.size())
            tint = data->ListSkinColor[tone];
    }
    // The skin item adds no skin to a layer; it shows only as this tint on the body and the two
    // hands.
    for (engine::SkeletonGraphic* layer : {_midAnim, _leftHandAnim, _rightHandAnim}) {
        if (layer)
            layer->color = tint;
    }

    // The backdrops get the whole outfit in type order, since they read their entries by position.
    if (_backgroundController)
        _backgroundController->UpdateBackground(GetDollData(), this, isChooseItem);
}

void DollController::RandomSkin() {
    RandomSkin(engine::Random::Engine());
}

void DollController::RandomSkin(engine::Random& random) {
    RandomSkin(random, {});
}

// Picks the types first, then an item for each, and dresses the result over the default outfit.
// Without user data or a DataCenter the doll stays as it is.
void DollController::RandomSkin(engine::Random& random, const std::vector<T>& keep) {
    UserData* user = UserData::Instance();
    DataCenter* data = DataCenter::Instance();
    if (!user || !data)
        return;
    data->EnsureLoaded();
    if (!user->listCatalouge)
        LOG_WARN(kTag, "a random outfit before the catalogue tabs are loaded dresses the default outfit");
    const ListCatalouge catalogue = user->listCatalouge.value_or(ListCatalouge{});
    // The mix types always take part; the other shown tabs only compete for the extra places.
    std::vector<int> chosen = catalogue.listTabMixDoll;
    std::vector<int> candidates;
    for (int t : catalogue.listTabShow) {
        if (std::find(chosen.begin(), chosen.end(), t) == chosen.end())
            candidates.push_back(t);
    }
    // The upper bound is exclusive, so 5, 6 or 7 extra types are drawn.
    const int draws = random.Range(5, 8);
    for (int n = 0; n < draws; ++n) {
        if (candidates.empty()) {
            LOG_WARN(kTag, "only %d of %d extra types to draw a random outfit from", n, draws);
            break;
        }
        // The last remaining candidate is never drawn while two or more remain.
        const int j = candidates.size() >= 2 ? random.Range(0, static_cast<int>(candidates.size()) - 1) : 0;
        chosen.push_back(candidates[static_cast<size_t>(j)]);
        // Removing the drawn type keeps it from being drawn twice.
        candidates.erase(candidates.begin() + j);
    }
    // Adds a scenery about every second time. If the type was chosen already it gets two links,
    // and SetDollData keeps the later one.
    if (random.Range(0, 2) == 1)
        chosen.push_back(static_cast<int>(T::SCENERY));

    GamePlay* gamePlay = GamePlay::Exists() ? GamePlay::Instance() : nullptr;
    // With no play screen or no open tab this stays empty and equals no type below, so no list is
    // marked.
    const std::optional<T> openTab = gamePlay ? gamePlay->OpenTabType() : std::nullopt;
    std::vector<std::string> outfit;
    std::vector<int> eligible;
    for (int t : chosen) {
        const auto type = static_cast<T>(t);
        const PreviewList& previews = data->GetPreview(type);
        const int length = static_cast<int>(user->GetDataByItemType(type).size());
        const int lower = length > 2 ? 2 : 0;
        // With 10 entries and 9 previews the range is 2 to 8, both included. The preview bound
        // keeps the index valid for the name lookup below; with a single entry upper is -1 and the
        // loop does not run.
        const int upper = std::min(length - 2, static_cast<int>(previews.size()) - 1);
        // Drawing uniformly among the owned and free items is the redraw loop without its risk of
        // never ending when the lists leave none.
        eligible.clear();
        for (int i = lower; i <= upper; ++i) {
            if (user->CheckItem(type, i, Configs::STATE_ITEM::UNLOCK) ||
                user->CheckItem(type, i, Configs::STATE_ITEM::FREE))
                eligible.push_back(i);
        }
        if (eligible.empty()) {
            LOG_WARN(kTag, "no unlocked or free %s in the random range; it keeps its default",
                     std::string(Configs::Name(type)).c_str());
            continue;
        }
        const int i = eligible[static_cast<size_t>(random.Range(0, static_cast<int>(eligible.size())))];
        outfit.push_back(UserData::GetSkinLink(type, previews[static_cast<size_t>(i)]->name));
        // Only the play doll's draw marks the play screen's list (an opponent's never does); a play
        // screen without a doll of its own takes any doll's.
        const bool kept = std::find(keep.begin(), keep.end(), type) != keep.end();
        // A kept type is left unmarked because KeepItems puts its old item back, and the list
        // would show an item the doll does not wear.
        if (openTab == type && !kept && gamePlay && (!gamePlay->GetDoll() || gamePlay->GetDoll() == this))
            gamePlay->UpdateSelectItemPreview(i);
    }
    // The draw above is the same with or without kept types, so pinning one changes no other.
    const Outfit before = _items;
    // Clears everything that was not drawn back to the default, which is why the worn items were
    // copied just before for KeepItems.
    SetDollData(outfit);
    KeepItems(before, keep);
}

// Reports the outfit only until the first avatar is saved. The position in dollData gives the tab
// number, so the list must be in type order, as GetDollData returns it.
void DollController::LogEventTotalItem(const std::vector<std::string>& dollData) const {
    UserData* user = UserData::Instance();
    if (!user || user->SaveDressUpCount() > 0)
        return;
    std::vector<NimbrelSDK::Parameter> parameters;
    for (size_t i = 0; i < dollData.size(); ++i) {
        // None items (00) and empty links give a number below 1 and are left out. Number 7 at
        // index 4 is sent as tab_5 with the value tab_5_item_7.
        const int n = UserData::NameNumber(dollData[i]);
        if (n < 1)
            continue;
        const std::string tab = "tab_" + std::to_string(i + 1);
        parameters.emplace_back(tab, tab + "_item_" + std::to_string(n));
    }
    NimbrelSDK::SDKManager::AddTrackingEvent("ev_complete_lv1", parameters);
}
