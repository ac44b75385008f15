/*
 * Runs the dressing screen for the dress-up, battle and cosplay modes. SetGameMode is the entry to
 * a visit: it resets the doll, starts a new undo history, fills the tabs and item list, then lays
 * out the controls for the mode. Picks, offers to buy and undo steps all meet in the doll's
 * outfit, while _itemChoose, _openTabType and the pooled item buttons track what the list shows of
 * it. The buy, PK and cosplay panels each hide the item list, and undo is refused while it is
 * hidden.
 */
#include "game/doll/GamePlay.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Log.h"
#include "engine/core/RunContext.h"
#include "engine/input/InputSystem.h"
#include "engine/resources/Prefab.h"
#include "engine/scene/Scene.h"
#include "game/battle/WinLoseController.h"
#include "game/cosplay/CosplayPreview.h"
#include "game/cosplay/CosplayUI.h"
#include "game/cosplay/WinLoseCosplayController.h"
#include "game/data/DataCenter.h"
#include "game/data/EventManager.h"
#include "game/data/TaskAdvance.h"
#include "game/data/UserData.h"
#include "game/doll/BackgroundController.h"
#include "game/doll/BuyItemUseGemController.h"
#include "game/doll/CatalogueBtn.h"
#include "game/doll/DollController.h"
#include "game/doll/ItemBtn.h"
#include "game/doll/PageView.h"
#include "game/doll/QuickActions.h"
#include "game/gallery/CaptureController.h"
#include "game/shell/ButtonAnimation.h"
#include "game/shell/Language.h"
#include "game/shell/Localization.h"
#include "game/shell/MainView.h"
#include "game/shell/SFXManager.h"
#include "game/shell/UIManager.h"
#include "sdk/AdMobBanner.h"
#include "sdk/MediationManager.h"
#include "sdk/SDKManager.h"

namespace {

constexpr const char* kTag = "GamePlay";

void PlayButtonSound() {
    if (SFXManager* sfx = SFXManager::Instance())
        sfx->PlaySound(Configs::SOUND_INDEX::BUTTON);
}

// A tap at the button's centre would land on it: shown, clickable and not covered.
bool TapReaches(engine::Button* button) {
    if (!button || !button->IsActiveInHierarchy() || !button->Interactable())
        return false;
    // A button outside a scene cannot be hit-tested, so being shown and interactable is enough.
    const engine::Scene* scene = button->GetScene();
    if (!scene)
        return true;
    const engine::Vec2 centre = button->WorldMatrix().Apply(button->LocalRect().Center());
    // The hit may be a child of the button, such as its label, so the walk climbs the parents. A
    // popup on top gives a chain that never meets the button, and the result is false.
    for (engine::Node* hit = scene->HitTest(centre); hit; hit = hit->Parent()) {
        if (hit == button)
            return true;
    }
    return false;
}

// Takes a null button quietly, so Bind can wire controls that a prefab lacks without a check at
// each one.
void Listen(engine::Button* button, std::function<void()> fn) {
    if (button)
        button->AddListener(std::move(fn));
}

}  // namespace

void GamePlay::Bind(engine::PrefabBinder& binder) {
    binder.Bind(this, "ItemBtn", _itemBtn_Pref);
    binder.Bind(this, "CatalogueBtn", catalogueBtnPrefab);
    binder.Bind(this, "TxtDiamond", _gemText);
    binder.Bind(this, "TxtMode", _txtMode);
    binder.Bind(this, "Doll", _dollGamePlay);
    binder.Bind(this, "TabBar", _topBtnsScrollView);
    binder.Bind(this, "TabBar/Tabs", _catalogueContent);
    // Items is bound as a plain node, and the cast leaves _scrListItem null if it is not a
    // ScrollView. Hiding the list needs only the node, while scrolling checks the second pointer.
    if (binder.Bind(this, "Items", layoutListItems))
        _scrListItem = dynamic_cast<engine::ScrollView*>(layoutListItems);
    binder.Bind(this, "Items/Grid", _content);
    binder.Bind(this, "BuyPanel", layoutBuyItem);
    binder.Bind(this, "BuyPanel/BtnUseDiamond/TxtPrice", txtPriceDiamond);
    binder.Bind(this, "PKPanel", layoutPKPanel);
    binder.Bind(this, "ItemsControl", itemsControll);
    binder.Bind(this, "BuyItemUseGem", buyItemUseGemController);
    binder.Bind(this, "PageView", _pageView);
    binder.Bind(this, "BtnPhoto", _btnTakePhoto);
    binder.Bind(this, "BtnPK", _btnPK);
    binder.Bind(this, "BtnBack", _btnBack);
    binder.Bind(this, "BtnMix", _btnMix);
    binder.Bind(this, "BtnReset", _btnReset);
    binder.Bind(this, "BtnUndo", _btnUndo);
    binder.Bind(this, "BtnUndo/Disabled", _undoDisabled);
    binder.Bind(this, "BtnRedo", _btnRedo);
    binder.Bind(this, "BtnRedo/Disabled", _redoDisabled);
    Listen(_btnUndo, [this] {
        PlayButtonSound();
        Undo();
    });
    Listen(_btnRedo, [this] {
        PlayButtonSound();
        Redo();
    });
    binder.Bind(this, "CosplayUI", cosplayUI);
    binder.Bind(this, "CosplayPanel", layoutCosplay);
    binder.Bind(this, "CosplayPanel/Preview", _panelPreview);
    binder.Bind(this, "CosplayPanel/Preview/ImgDollPreview/Picture/Doll", _panelDoll);
    binder.BindOptional(this, "BtnPrevTab", _btnPrevTab);
    binder.BindOptional(this, "BtnNextTab", _btnNextTab);
    // One local serves all the panel buttons below. Each Listen call attaches to the button at
    // once, so reusing the variable does not disturb earlier listeners.
    engine::Button* button = nullptr;
    Listen(_btnBack, [this] { OnClickBackHomeDressUp(); });
    Listen(_btnTakePhoto, [this] { OnClickCapture(); });
    Listen(_btnPK, [this] { OnClickBtnPK(); });
    if (binder.Bind(this, "BuyPanel/BtnUseDiamond", button))
        Listen(button, [this] { OnClickUseDiamond(); });
    if (binder.Bind(this, "BuyPanel/BtnWatchAds", button))
        Listen(button, [this] { OnClickWatchAds(); });
    if (binder.Bind(this, "BuyPanel/BtnNoThanks", button))
        Listen(button, [this] { OnClickNoThank(); });
    if (binder.Bind(this, "PKPanel/BtnEnter", button))
        Listen(button, [this] { OnClickBtnEnterPK(); });
    if (binder.Bind(this, "PKPanel/BtnExit", button))
        Listen(button, [this] { OnClickBtnExitPK(); });
    if (binder.Bind(this, "CosplayPanel/BtnCheck", button))
        Listen(button, [this] { OnClickCheckWinLoseCosplay(); });
    if (binder.Bind(this, "CosplayPanel/BtnExit", button))
        Listen(button, [this] { OnClickExitLayoutCosplay(); });
    binder.BindOptional(this, "BtnFreeDiamond", button);
    Listen(button, [this] { OnClickBtnFreeDiamond(); });
    // Templates stay hidden; the list and the tab bar get copies.
    if (_itemBtn_Pref)
        _itemBtn_Pref->SetActive(false);
    if (catalogueBtnPrefab)
        catalogueBtnPrefab->SetActive(false);
}

void GamePlay::Start() {
    if (EventManager* events = EventManager::Instance()) {
        // The event list holds this callback beyond the node's own lifetime. The weak token tells
        // it when the node is gone, before `this` is touched.
        std::weak_ptr<void> alive = LifeToken();
        events->_updateGem.push_back([this, alive] {
            if (!alive.expired())
                ShowGem();
        });
    }
    if (txtPriceDiamond)
        txtPriceDiamond->SetText(std::to_string(Configs::PRICE_DIAMOND_BUY_ITEM));
    // The lower area depends on the canvas height, which is taken from the parent, so without a
    // parent the prefab's sizes stand.
    if (Parent())
        SizeLowerArea(Parent()->Size().y);
    ShowGem();
    if (engine::InputSystem* input = engine::RunContext::Current().input) {
        std::weak_ptr<void> alive = LifeToken();
        // Returns true only when a step was really taken; a blocked button or an empty history
        // gives false. The id is kept so OnDestroy can remove the listener.
        _shortcutListener = input->AddShortcutListener([this, alive](engine::Key key) {
            if (alive.expired())
                return false;
            // The keys do what a tap on their button would: nothing under a popup, an advert or a cover.
            engine::Button* button = key == engine::Key::Undo ? _btnUndo : _btnRedo;
            if (!TapReaches(button))
                return false;
            return key == engine::Key::Undo ? Undo() : Redo();
        });
    }
    RefreshUndoButtons();
}

void GamePlay::OnDestroy() {
    if (engine::InputSystem* input = engine::RunContext::Current().input; input && _shortcutListener)
        input->RemoveShortcutListener(_shortcutListener);
    // Zero stands for no listener, so a second call removes nothing.
    _shortcutListener = 0;
}

void GamePlay::Update(float) {
    // Unlocks elsewhere (gifts, the daily reward) can make a skipped step reachable.
    RefreshUndoButtons();
}

// The test the history applies to each worn link when looking for a step it may go to. An empty
// link means nothing is worn and always passes; a link whose item is not among the type's previews
// fails, as does everything else while the user or catalogue data is absent.
bool GamePlay::OwnsItem(Configs::ITEM_TYPE type, const std::string& link) {
    if (link.empty())
        return true;
    UserData* user = UserData::Instance();
    DataCenter* data = DataCenter::Instance();
    if (!user || !data)
        return false;
    // A link built from an empty name is the part shared by the type's links. Checking it first
    // makes the substr below valid and rejects a link that belongs to another type.
    const std::string prefix = UserData::GetSkinLink(type, "");
    if (link.compare(0, prefix.size(), prefix) != 0)
        return false;
    const std::string_view name = std::string_view(link).substr(prefix.size());
    const PreviewList& previews = data->GetPreview(type);
    for (size_t i = 0; i < previews.size(); ++i) {
        if (previews[i] && previews[i]->name == name) {
            // Ownership is looked up by the position in the preview list, not by the number in the
            // item's name.
            const int index = static_cast<int>(i);
            return user->CheckItem(type, index, Configs::STATE_ITEM::UNLOCK) ||
                   user->CheckItem(type, index, Configs::STATE_ITEM::FREE);
        }
    }
    return false;
}

// While an item is on offer the doll wears it only as a preview, so stepping then would mix the
// preview into the history. The second test covers the PK and cosplay panels, which hide the list.
bool GamePlay::HistoryAvailable() const {
    return _dollGamePlay && !CheckShowingBuyItem() && (!layoutListItems || layoutListItems->ActiveSelf());
}

// Call this after the doll has changed, since it records what the doll wears at that moment.
void GamePlay::RecordDressingStep() {
    if (!_dollGamePlay)
        return;
    _history.Record(_dollGamePlay->Items());
    RefreshUndoButtons();
}

bool GamePlay::CanUndo() const {
    return HistoryAvailable() && _history.CanUndo(&GamePlay::OwnsItem);
}

bool GamePlay::CanRedo() const {
    return HistoryAvailable() && _history.CanRedo(&GamePlay::OwnsItem);
}

bool GamePlay::Undo() {
    if (!HistoryAvailable())
        return false;
    // The history moves its own position here and returns the outfit to wear, or null when no
    // earlier step passes OwnsItem. The doll is untouched in the null case.
    const OutfitHistory::Outfit* target = _history.Undo(&GamePlay::OwnsItem);
    if (!target)
        return false;
    WearFromHistory(*target);
    return true;
}

bool GamePlay::Redo() {
    if (!HistoryAvailable())
        return false;
    const OutfitHistory::Outfit* target = _history.Redo(&GamePlay::OwnsItem);
    if (!target)
        return false;
    WearFromHistory(*target);
    return true;
}

void GamePlay::WearFromHistory(const OutfitHistory::Outfit& target) {
    // A copy, because Items() returns a reference to the doll's own array and WearOutfit is about
    // to overwrite it. With a reference, no type would ever look changed below.
    const OutfitHistory::Outfit before = _dollGamePlay->Items();
    _dollGamePlay->WearOutfit(target);
    // Only the types that differ are reported to the cosplay check. If a step changes just the
    // hair, one pick is reported and the other types are left alone.
    for (size_t t = 0; t < target.size(); ++t) {
        if (target[t] != before[t])
            CheckCosplayPick(static_cast<Configs::ITEM_TYPE>(t), UserData::NameNumber(target[t]));
    }
    MarkWornItem();
    RefreshUndoButtons();
}

// Moves the highlight to the button of the item worn in the open tab, after the outfit changed
// without a tap on the list. If no button matches, the old highlight stays.
void GamePlay::MarkWornItem() {
    if (!_openTabType || !_dollGamePlay)
        return;
    const std::string& worn = _dollGamePlay->Item(*_openTabType);
    for (size_t k = 0; k < _listButtonItems.size(); ++k) {
        ItemBtn* button = _listButtonItems[k];
        // LoadItemButton shows buttons from the front and hides the surplus behind them, so the
        // first hidden one ends the current tab's items.
        if (!button->ActiveSelf())
            break;
        // With nothing worn for the type, the first button stands for the empty choice even if its
        // link is not empty.
        if (worn == button->SkinLink() || (k == 0 && worn.empty())) {
            UpdateSelectItemPreview(static_cast<int>(k));
            return;
        }
    }
}

// Each button is paired with a Disabled node that shows exactly when the button is not
// interactable. This runs every frame, so it must stay free of side effects on the history.
void GamePlay::RefreshUndoButtons() {
    const bool canUndo = CanUndo();
    const bool canRedo = CanRedo();
    if (_btnUndo)
        _btnUndo->SetInteractable(canUndo);
    if (_undoDisabled)
        _undoDisabled->SetActive(!canUndo);
    if (_btnRedo)
        _btnRedo->SetInteractable(canRedo);
    if (_redoDisabled)
        _redoDisabled->SetActive(!canRedo);
}

// Outside the cosplay mode this does nothing, so callers need not check the mode.
void GamePlay::CheckCosplayPick(Configs::ITEM_TYPE type, int nameNumber) {
    if (_gameMode == Configs::GAME_MODE::COSPLAY && cosplayUI)
        cosplayUI->CheckPickCorrectItem(type, nameNumber);
}

void GamePlay::SizeLowerArea(float canvasHeight) {
    if (!itemsControll || !layoutListItems)
        return;
    // The control area's y is taken as an offset from the canvas middle, so adding half the height
    // gives the distance to the bottom edge. With a height of 1920 and controlY of -200, a is 960
    // - 200 = 760.
    const float controlY = itemsControll->Rect().anchoredPosition.y;
    const float a = canvasHeight * 0.5f + controlY;
    itemsControll->Rect().sizeDelta.y = a;
    // The list's place inside the control area: its top below the control area's top.
    const float listY = layoutListItems->Rect().anchoredPosition.y - controlY;
    // A list at y -350 starts 150 below that control area, so it gets 760 - 150 - BOTTOM_RESERVE.
    // The floor at zero keeps a short canvas from giving a negative height.
    layoutListItems->Rect().sizeDelta.y = std::max(0.0f, a + listY - BOTTOM_RESERVE);
}

void GamePlay::ShowGem() {
    UserData* user = UserData::Instance();
    // Gems are stored as a float and shown rounded to the nearest whole number: 12.4 reads 12 and
    // 12.5 reads 13.
    if (_gemText && user)
        _gemText->SetText(std::to_string(static_cast<long long>(std::floor(user->Gem() + 0.5f))));
}

// Relies on the backdrop types being consecutive in the enum, from SCENERY to GRADIENT with both
// ends included. A new backdrop type must be placed between them to be counted.
bool GamePlay::IsBackdropType(Configs::ITEM_TYPE type) {
    const int t = static_cast<int>(type);
    return t >= static_cast<int>(Configs::ITEM_TYPE::SCENERY) &&
           t <= static_cast<int>(Configs::ITEM_TYPE::GRADIENT);
}

// The order matters. The doll is reset before the history starts, so the first step is the default
// outfit, and before the item list is loaded, so the right button is highlighted. Undo buttons
// come last because their state depends on the panels that ApplyModeLayout closes.
void GamePlay::SetGameMode(Configs::GAME_MODE mode) {
    _gameMode = mode;
    if (_dollGamePlay)
        _dollGamePlay->EditDoll(-1);
    if (CaptureController::Exists()) {
        if (CaptureController* capture = CaptureController::Instance())
            capture->Show(false);
    }
    if (WinLoseController::Exists())
        WinLoseController::Instance()->Show(false);
    if (WinLoseCosplayController::Exists())
        WinLoseCosplayController::Instance()->Show(false);
    Show(true);
    if (_dollGamePlay) {
        _dollGamePlay->ResetSkin();
        // Each visit to the screen starts its own steps.
        _history.Start(_dollGamePlay->Items());
    }
    // Tabs are built on the first visit and reused afterwards, so a later change to the tab list
    // does not alter them.
    if (_listCatalouge.empty())
        CreateTabs();
    LoadItemButton(_listCatalouge.empty() ? Configs::ITEM_TYPE::SKIN
                                          : _listCatalouge[0]->GetCatalougeItemType());
    ApplyModeLayout();
    if (_pageView)
        _pageView->InitializedPageView(static_cast<int>(_listCatalouge.size()), mode);
    ResetTabBar();
    RefreshUndoButtons();
}

void GamePlay::CreateTabs() {
    UserData* user = UserData::Instance();
    if (!user || !user->listCatalouge || !catalogueBtnPrefab || !_catalogueContent)
        return;
    // The bar's width is split evenly among the tabs of one page. Tabs are anchored to the left
    // and centred in their slot: with the fallback width of 200 the first sits at 100 and the
    // second at 300.
    const float slot =
        _topBtnsScrollView ? _topBtnsScrollView->Size().x / Configs::TOTAL_ITEM_EACH_TAB : 200.0f;
    for (int value : user->listCatalouge->listTabShow) {
        // The value becomes an ITEM_TYPE below, so one outside the enum's range is dropped here. A
        // skipped entry leaves no gap, because positions follow the number of tabs made so far.
        if (value < 0 || value >= Configs::ITEM_TYPE_COUNT) {
            LOG_WARN(kTag, "tab list names item type %d, which does not exist; skipped", value);
            continue;
        }
        std::unique_ptr<engine::Node> copy = catalogueBtnPrefab->Clone();
        auto* tab = dynamic_cast<CatalogueBtn*>(copy.get());
        if (!tab)
            return;
        // AddChild takes ownership, and _listCatalouge then holds plain pointers to nodes owned by
        // the content node. The cast must come before the move, while copy still holds the node.
        _catalogueContent->AddChild(std::move(copy));
        tab->SetActive(true);
        tab->Rect().anchorMin = tab->Rect().anchorMax = {0.0f, 0.5f};
        tab->Rect().anchoredPosition = {slot * (static_cast<float>(_listCatalouge.size()) + 0.5f), 0.0f};
        tab->Init(static_cast<Configs::ITEM_TYPE>(value), this);
        ButtonAnimation::AddTo(tab);
        _listCatalouge.push_back(tab);
    }
}

void GamePlay::ApplyModeLayout() {
    using M = Configs::GAME_MODE;
    if (_txtMode) {
        // Indexed by the mode's enum value, so the titles must keep the order battle, dress up,
        // cosplay. A new mode needs an entry here.
        static constexpr const char* kTitles[] = {"home_battle", "home_dress_up", "home_cosplay"};
        _txtMode->SetTextKey(kTitles[static_cast<size_t>(_gameMode)]);
    }
    if (_dollGamePlay && _dollGamePlay->GetBackgroundController())
        _dollGamePlay->GetBackgroundController()->Show(_gameMode == M::DRESS_UP);
    if (_btnTakePhoto)
        _btnTakePhoto->SetActive(_gameMode == M::DRESS_UP);
    if (_btnPK)
        _btnPK->SetActive(_gameMode == M::BATTLE);
    // The buy panel must close first: the two calls after it bring the item list back only if no
    // offer is showing.
    ShowBuyItem(false);
    ShowPKPanel(false);
    ShowCosplayPanel(false);
    // Mix and reset change the doll without a pick, so a cosplay has neither.
    if (_btnMix)
        _btnMix->SetActive(_gameMode != M::COSPLAY);
    if (_btnReset)
        _btnReset->SetActive(_gameMode != M::COSPLAY);
    if (cosplayUI)
        cosplayUI->SetActive(_gameMode == M::COSPLAY);
}

// Returns the bar to its start and marks the first tab as open. It does not load any items;
// SetGameMode has already loaded that tab's list.
void GamePlay::ResetTabBar() {
    if (_topBtnsScrollView)
        _topBtnsScrollView->SetNormalizedPosition(0.0f);
    for (size_t i = 0; i < _listCatalouge.size(); ++i) {
        _listCatalouge[i]->MoveOn(i == 0);
        _listCatalouge[i]->CheckHideCatalouge(_gameMode == Configs::GAME_MODE::DRESS_UP);
    }
    if (!_listCatalouge.empty())
        ChangeOpenTab(_listCatalouge[0]);
}

// Keeps the open tab and its type in step. MarkWornItem and OnClickNoThank use the type, so the
// tab should be changed through here rather than by setting the pointer alone.
void GamePlay::ChangeOpenTab(CatalogueBtn* btn) {
    _currentCatalogueBtn = btn;
    _openTabType = btn ? std::optional(btn->GetCatalougeItemType()) : std::nullopt;
}

// Item buttons are pooled across tabs: an existing one is reused, otherwise one is cloned and
// appended. Indices must be asked for in rising order, because an index past the end adds a single
// button, not enough to reach it. Null means the template or the grid is unavailable.
ItemBtn* GamePlay::TakeButton(size_t index) {
    if (index < _listButtonItems.size())
        return _listButtonItems[index];
    if (!_itemBtn_Pref || !_content)
        return nullptr;
    std::unique_ptr<engine::Node> copy = _itemBtn_Pref->Clone();
    auto* button = dynamic_cast<ItemBtn*>(copy.get());
    if (!button)
        return nullptr;
    copy->Rect().anchoredPosition = {0.0f, 0.0f};
    copy->Rect().localRotation = 0.0f;
    _content->AddChild(std::move(copy));
    ButtonAnimation::AddTo(button);
    _listButtonItems.push_back(button);
    return button;
}

void GamePlay::LoadItemButton(Configs::ITEM_TYPE itemType) {
    DataCenter* data = DataCenter::Instance();
    if (!data)
        return;
    const PreviewList* previews = &data->GetPreview(itemType);
    // An empty list may just mean the previews are not loaded yet, so they are loaded and the list
    // is fetched again. A type that is still empty hides every button.
    if (previews->empty()) {
        data->LoadPreview();
        previews = &data->GetPreview(itemType);
    }
    // Surplus buttons are hidden and kept for later. Going from a tab of 20 items to one of 12
    // hides buttons 12 to 19.
    for (size_t k = previews->size(); k < _listButtonItems.size(); ++k)
        _listButtonItems[k]->SetActive(false);
    // Copied out of the doll's list, which is refilled on every GetDollData call.
    std::string worn;
    if (_dollGamePlay) {
        const std::vector<std::string>& dollData = _dollGamePlay->GetDollData();
        const auto t = static_cast<size_t>(itemType);
        if (t < dollData.size())
            worn = dollData[t];
    }
    for (size_t k = 0; k < previews->size(); ++k) {
        ItemBtn* button = TakeButton(k);
        if (!button)
            break;
        const engine::SpritePtr& preview = (*previews)[k];
        const std::string previewName = preview ? preview->name : std::string();
        button->SetActive(true);
        // Named by the item's number in its type, so scripts address "Item05" in every tab.
        const bool isNone =
            previewName.size() >= 2 && previewName.compare(previewName.size() - 2, 2, "00") == 0;
        const std::string number =
            previewName.size() >= 2 ? previewName.substr(previewName.size() - 2) : previewName;
        button->SetName("Item" + number);
        button->SetInfoItemBtn(static_cast<int>(k), _dollGamePlay, isNone, preview, previewName, itemType);
        if (worn == button->SkinLink() || (k == 0 && worn.empty())) {
            // Passing false keeps the outfit already worn from counting as a cosplay pick.
            // SelectItemPreview only clears the previous highlight, so the new one is lit
            // separately.
            SelectItemPreview(button, false);
            button->SetBgChosen(true);
        }
    }
}

// Handles the tab left behind and the scroll position only. Loading the new tab's items and
// marking it as open are up to the caller.
void GamePlay::ChangeCatalogueBtn(CatalogueBtn* btn) {
    if (_scrListItem)
        _scrListItem->SetNormalizedPosition(1.0f);
    if (_currentCatalogueBtn && _currentCatalogueBtn != btn)
        _currentCatalogueBtn->MoveOn(false);
    ChangeOpenTab(btn);
}

void GamePlay::ResetStateSelectButton() {
    for (CatalogueBtn* tab : _listCatalouge) {
        tab->MoveOn(false);
        tab->CheckHideCatalouge(_gameMode == Configs::GAME_MODE::DRESS_UP);
    }
}

void GamePlay::ChangeFirstButtonWhenChangeTab(int tabIndex) {
    // The first tab of a page is the page number times the tabs per page, so page 0 opens tab 0
    // and page 1 opens tab TOTAL_ITEM_EACH_TAB. A negative page counts as 0, and a page past the
    // last tab changes nothing.
    const size_t index = static_cast<size_t>(std::max(tabIndex, 0)) * Configs::TOTAL_ITEM_EACH_TAB;
    if (index >= _listCatalouge.size())
        return;
    CatalogueBtn* tab = _listCatalouge[index];
    // Clears the mark on every tab, so the chosen one must be marked after this call.
    ResetStateSelectButton();
    ChangeOpenTab(tab);
    LoadItemButton(tab->GetCatalougeItemType());
    if (_scrListItem)
        _scrListItem->SetNormalizedPosition(1.0f);
    tab->MoveOn(true);
}

void GamePlay::SelectItemPreview(ItemBtn* itemBtn, bool isUpdateProgressCosplay) {
    if (_itemChoose && itemBtn && _itemChoose != itemBtn && _itemChoose->Name() != itemBtn->Name())
        _itemChoose->SetBgChosen(false);
    _itemChoose = itemBtn;
    auto it = std::find(_listButtonItems.begin(), _listButtonItems.end(), itemBtn);
    // The index is -1 for a null button or one that is not in the pool.
    _selectedItemIndex = it == _listButtonItems.end() ? -1 : static_cast<int>(it - _listButtonItems.begin());
    // Only a player's own choice counts towards the target, never the outfit a mode starts with.
    if (isUpdateProgressCosplay && itemBtn)
        CheckCosplayPick(itemBtn->GetItemType(), itemBtn->GetItemIndex());
}

// The same outfit string goes to the cosplay controls and to the doll in the panel's preview, so
// both show one target.
void GamePlay::InitModeCosplay(const std::string& dollData, int itemId, const UserCosplayData& entry) {
    if (cosplayUI)
        cosplayUI->Init(dollData, itemId, entry);
    if (_panelDoll)
        _panelDoll->SetDollData(UserData::ConvertStringToListSkinData(dollData));
}

const CosplayProgress& GamePlay::Cosplay() const {
    // An empty progress that lives for the whole run, so a reference can be returned even without
    // the cosplay controls.
    static const CosplayProgress none;
    return cosplayUI ? cosplayUI->Progress() : none;
}

const std::string& GamePlay::CosplayTarget() const {
    static const std::string none;
    return cosplayUI ? cosplayUI->Target() : none;
}

void GamePlay::ShowCosplayPanel(bool isShow) {
    if (layoutCosplay)
        layoutCosplay->SetActive(isShow);
    if (isShow && _panelPreview)
        _panelPreview->ResetZoom();
    // Closing the panel must not uncover the list while an item is on offer, so the buy panel is
    // asked as well.
    if (layoutListItems)
        layoutListItems->SetActive(!isShow && !CheckShowingBuyItem());
    if (_topBtnsScrollView)
        _topBtnsScrollView->SetActive(!isShow);
    // The panel stands in for every dressing control.
    for (engine::Node* control : {_btnPrevTab, _btnNextTab, static_cast<engine::Node*>(_btnUndo),
                                  static_cast<engine::Node*>(_btnRedo)})
        if (control)
            control->SetActive(!isShow);
    // Closing brings the cosplay controls back only in their own mode, because ApplyModeLayout
    // calls this for every mode.
    if (cosplayUI)
        cosplayUI->SetActive(!isShow && _gameMode == Configs::GAME_MODE::COSPLAY);
    if (_btnBack)
        _btnBack->SetActive(!isShow);
}

bool GamePlay::IsCosplayPanelShown() const {
    return layoutCosplay && layoutCosplay->ActiveSelf();
}

void GamePlay::OnClickExitLayoutCosplay() {
    PlayButtonSound();
    ShowCosplayPanel(false);
}

void GamePlay::OnClickCheckWinLoseCosplay() {
    PlayButtonSound();
    if (!cosplayUI || !_dollGamePlay)
        return;
    // A copy: the doll refills its own list on every call.
    const std::vector<std::string> outfit = _dollGamePlay->GetDollData();
    // The result screen needs a copy of the outfit and the percentage, while saving the progress
    // and the tracking event go ahead without it.
    if (WinLoseCosplayController::Exists()) {
        WinLoseCosplayController* result = WinLoseCosplayController::Instance();
        result->Show(true);
        result->Init(outfit, cosplayUI->Percent());
    }
    UserData* user = UserData::Instance();
    if (user && user->cosplayData)
        cosplayUI->SaveUserCosplayData(*user->cosplayData);
    NimbrelSDK::SDKManager::AddTrackingEvent("ev_btn_cosplay");
    if (NimbrelSDK::AdMobBanner* banner = NimbrelSDK::AdMobBanner::Instance())
        banner->LoadAd(NimbrelSDK::BANNER_TYPE::COLLAPSIBLE, false);
}

// An index outside the list clears the highlight and stores the index, but leaves _itemChoose on
// its former button.
void GamePlay::UpdateSelectItemPreview(int index) {
    if (_itemChoose)
        _itemChoose->SetBgChosen(false);
    _selectedItemIndex = index;
    if (index < 0 || static_cast<size_t>(index) >= _listButtonItems.size())
        return;
    _itemChoose = _listButtonItems[static_cast<size_t>(index)];
    _itemChoose->SetBgChosen(true);
}

// Falls back to wearing nothing through the button's own ChooseItem. Types whose first item is a
// real one are left as they are.
void GamePlay::HandleSelectBackItemNone() {
    if (!_listButtonItems.empty() && _listButtonItems[0]->ActiveSelf() && _listButtonItems[0]->IsItemNone())
        _listButtonItems[0]->ChooseItem();
}

void GamePlay::CheckBtnItem(const ItemData& itemData) {
    // Stops at the first match, since one button at most needs its state refreshed.
    for (ItemBtn* button : _listButtonItems) {
        if (button->IsMatch(itemData)) {
            button->CheckButton();
            return;
        }
    }
}

// Only clears highlights; btn itself is skipped, not lit. A null btn clears them all.
void GamePlay::CheckItemBtn(ItemBtn* btn) {
    for (ItemBtn* button : _listButtonItems) {
        if (button != btn)
            button->SetBgChosen(false);
    }
}

void GamePlay::ShowBuyItem(bool isShow, ItemBtn* itemBtn) {
    // With a button this opens an offer; without one it only switches the panels. The former
    // choice must be saved before _itemChoose is replaced, because OnClickNoThank puts back
    // _oldSkin and _oldItemBtn. The item is then worn as a preview.
    if (itemBtn) {
        if (_itemChoose) {
            _itemChoose->SetBgChosen(false);
            _oldSkin = _itemChoose->SkinLink();
            _oldItemBtn = _itemChoose;
        }
        _itemChoose = itemBtn;
        itemBtn->SetBgChosen(true);
        itemBtn->ChangeSkinTemp();
    }
    if (layoutBuyItem)
        layoutBuyItem->SetActive(isShow);
    if (layoutListItems)
        layoutListItems->SetActive(!isShow);
    if (buyItemUseGemController)
        buyItemUseGemController->HandleShowLayoutBuyItem(isShow);
    // Must follow the panel changes above, since undo is available only with the buy panel hidden
    // and the list shown.
    RefreshUndoButtons();
}

bool GamePlay::CheckShowingBuyItem() const {
    return layoutBuyItem && layoutBuyItem->ActiveSelf();
}

void GamePlay::OnClickUseDiamond() {
    PlayButtonSound();
    UserData* user = UserData::Instance();
    if (!user)
        return;
    // A balance equal to the price is enough and ends at zero. Below it a toast is shown and the
    // offer stays open.
    if (user->Gem() < static_cast<float>(Configs::PRICE_DIAMOND_BUY_ITEM)) {
        if (UIManager* ui = UIManager::Instance())
            ui->ShowToast(Localization::Str(NOT_ENOUGH_DIAMOND));
        return;
    }
    user->SetGem(user->Gem() - static_cast<float>(Configs::PRICE_DIAMOND_BUY_ITEM));
    ItemBtn* chosen = _itemChoose;
    if (chosen) {
        if (UIManager* ui = UIManager::Instance())
            ui->ShowPopupNewItem(chosen->GetSpriteItem());
        chosen->HandleBuyItem();
    }
    // After a purchase there is nothing to put back, and an empty _oldSkin makes OnClickNoThank
    // stop early.
    _oldSkin.clear();
    ShowBuyItem(false);
    NimbrelSDK::SDKManager::AddTrackingEvent("ev_diamond_unlock_item");
}

void GamePlay::OnClickWatchAds() {
    PlayButtonSound();
    NimbrelSDK::MediationManager* ads = NimbrelSDK::MediationManager::Instance();
    if (!ads)
        return;
    std::weak_ptr<void> alive = LifeToken();
    // The result may arrive after the screen has been destroyed, hence the token. A failed advert
    // leaves the offer open, so the player can still pay or decline.
    ads->ShowRewarded([this, alive](bool success) {
        if (!success || alive.expired())
            return;
        // Read when the reward arrives, not when the button was tapped, so the item unlocked is
        // the one chosen at that time.
        if (ItemBtn* chosen = _itemChoose) {
            if (UIManager* ui = UIManager::Instance())
                ui->ShowPopupNewItem(chosen->GetSpriteItem());
            chosen->HandleBuyItem();
        }
        _oldSkin.clear();
        ShowBuyItem(false);
    });
}

void GamePlay::OnClickNoThank() {
    PlayButtonSound();
    ShowBuyItem(false);
    // An empty _oldSkin means no former link was saved, so the doll and the highlight are left
    // alone.
    if (_oldSkin.empty())
        return;
    if (_itemChoose)
        _itemChoose->SetBgChosen(false);
    if (_oldItemBtn) {
        _itemChoose = _oldItemBtn;
        _oldItemBtn->SetBgChosen(true);
    }
    // The saved link belongs to the type of the open tab. With no open tab the former button's
    // type is used, and SKIN is the last resort. The link and the type must agree, as ChangeSkin
    // writes the link into that type's field.
    if (_dollGamePlay)
        _dollGamePlay->ChangeSkin(
            _oldSkin,
            _openTabType.value_or(_oldItemBtn ? _oldItemBtn->GetItemType() : Configs::ITEM_TYPE::SKIN),
            false);
    _oldSkin.clear();
    // The preview is gone; should the outfit differ from before it, that is a step too.
    RecordDressingStep();
}

// Swaps the dressing controls for the battle prompt and back. As with the cosplay panel, the list
// stays hidden if an offer is showing.
void GamePlay::ShowPKPanel(bool isShow) {
    if (layoutPKPanel)
        layoutPKPanel->SetActive(isShow);
    if (layoutListItems)
        layoutListItems->SetActive(!isShow && !CheckShowingBuyItem());
    if (buyItemUseGemController)
        buyItemUseGemController->ShowButtonWhenPrepareBattle(!isShow);
    if (_topBtnsScrollView)
        _topBtnsScrollView->SetActive(!isShow);
    if (_btnUndo)
        _btnUndo->SetActive(!isShow);
    if (_btnRedo)
        _btnRedo->SetActive(!isShow);
}

void GamePlay::OnClickBtnPK() {
    // The button stays hidden while the prompt is open. OnClickBtnExitPK shows it again, and after
    // entering a battle ApplyModeLayout does so when the mode is next set.
    if (_btnPK)
        _btnPK->SetActive(false);
    PlayButtonSound();
    ShowPKPanel(true);
}

void GamePlay::OnClickBtnExitPK() {
    PlayButtonSound();
    if (_btnPK)
        _btnPK->SetActive(true);
    ShowPKPanel(false);
}

void GamePlay::OnClickBtnEnterPK() {
    PlayButtonSound();
    NimbrelSDK::SDKManager::AddTrackingEvent("ev_btn_battle");
    if (MainView* view = MainView::Instance()) {
        // The battle music type is set even with music off; only the switch of the playing track
        // depends on the setting.
        view->SetMusicType(Configs::MUSIC_TYPE::BATTLE);
        UserData* user = UserData::Instance();
        if (user && user->IsMusic())
            view->SwitchMusic();
    }
    ShowPKPanel(false);
    if (UIManager* ui = UIManager::Instance(); ui && _dollGamePlay) {
        // A copy: the doll refills its own list on every call.
        const std::vector<std::string> outfit = _dollGamePlay->GetDollData();
        ui->ShowVersus(outfit);
    }
}

void GamePlay::OnClickCapture() {
    PlayButtonSound();
    NimbrelSDK::SDKManager::AddTrackingEvent("ev_btn_camera");
    // The daily task advances on the tap itself, whether or not the capture screen can open.
    AdvanceDailyTask(TaskId::TAKE_PHOTO);
    HandleShowCapture();
}

void GamePlay::HandleShowCapture() {
    CaptureController* capture = CaptureController::Exists() ? CaptureController::Instance() : nullptr;
    if (capture && _dollGamePlay) {
        // A copy: the doll refills its own list on every call.
        const std::vector<std::string> outfit = _dollGamePlay->GetDollData();
        capture->Show(true);
        // The edit index goes along with the outfit. SetGameMode sets it to -1, so it differs only
        // if EditDoll was called afterwards.
        capture->Init(outfit, _dollGamePlay->IndexDollEdit());
    }
    if (NimbrelSDK::AdMobBanner* banner = NimbrelSDK::AdMobBanner::Instance())
        banner->LoadAd(NimbrelSDK::BANNER_TYPE::COLLAPSIBLE, false);
}

void GamePlay::OnClickBackHomeDressUp() {
    PlayButtonSound();
    // Only asks; the screen stays as it is until the popup is answered.
    if (UIManager* ui = UIManager::Instance())
        ui->ShowPopupAskQuit();
    NimbrelSDK::SDKManager::AddTrackingEvent("ev_btn_home");
}

void GamePlay::OnClickBtnFreeDiamond() {
    PlayButtonSound();
    if (UIManager* ui = UIManager::Instance())
        ui->ShowPopupFreeDiamond();
}
