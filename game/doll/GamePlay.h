// The play screen all three modes share: the play doll, the category tabs
// (one per type of the remote tab list, paged four at a time), the item list
// of the open tab, the diamond counter, the buy panel for diamond-locked
// items and the mode controls (photo in dress-up, PK panel in battle).
//
// Layout (children of the screen node): Backdrop, Backdrops (the doll's
// BackgroundController), Doll, ItemsControl (the lower panel), TabBar (a
// horizontal ScrollView whose content Tabs holds the tabs), PageView,
// Items (a vertical ScrollView whose content Grid holds the item buttons),
// BtnBack, TxtDiamond, BtnFreeDiamond, BtnMix, BtnReset, BtnUndo and BtnRedo
// (each with a Disabled overlay shown while it has nothing to do), BtnPhoto, BtnPK,
// BuyPanel (TxtPrice, BtnUseDiamond, BtnWatchAds, BtnNoThanks), PKPanel
// (BtnEnter, BtnExit), CosplayUI, CosplayPanel (Preview/ImgDollPreview/Picture/Doll,
// BtnCheck, BtnExit), BuyItemUseGem; templates ItemBtn and CatalogueBtn.
//
// The lower area is sized from the canvas height once the screen starts:
// ItemsControl and Items hang from the canvas centre by their top edge, the
// control area reaches the bottom and the list leaves BOTTOM_RESERVE below it.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "engine/render/Sprite.h"
#include "engine/ui/Button.h"
#include "engine/ui/ScrollView.h"
#include "engine/ui/Text.h"
#include "game/cosplay/CosplayProgress.h"
#include "game/data/Configs.h"
#include "game/data/ItemData.h"
#include "game/data/Singleton.h"
#include "game/doll/OutfitHistory.h"

class BuyItemUseGemController;
class CatalogueBtn;
class CosplayPreview;
class CosplayUI;
struct UserCosplayData;
class DollController;
class ItemBtn;
class Language;
class PageView;

class GamePlay : public Singleton<GamePlay> {
public:
    // Room under the item list (the collapsible banner's), canvas units.
    static constexpr float BOTTOM_RESERVE = 220.0f;
    static constexpr const char* NOT_ENOUGH_DIAMOND = "toast_not_enough_diamond";

    const char* TypeName() const override { return "GamePlay"; }

    void Show(bool isShow) { SetActive(isShow); }
    void SetGameMode(Configs::GAME_MODE mode);
    Configs::GAME_MODE GameMode() const { return _gameMode; }

    void LoadItemButton(Configs::ITEM_TYPE itemType);
    void ChangeCatalogueBtn(CatalogueBtn* btn);
    void ChangeFirstButtonWhenChangeTab(int tabIndex);
    void ResetStateSelectButton();
    void SelectItemPreview(ItemBtn* itemBtn, bool isUpdateProgressCosplay = false);
    void UpdateSelectItemPreview(int index);
    void HandleSelectBackItemNone();
    void CheckBtnItem(const ItemData& itemData);
    void CheckItemBtn(ItemBtn* btn);

    void ShowBuyItem(bool isShow, ItemBtn* itemBtn = nullptr);
    bool CheckShowingBuyItem() const;
    void OnClickUseDiamond();
    void OnClickWatchAds();
    void OnClickNoThank();

    // A cosplay attempt at entry itemId of the cosplay progress, its target as a doll data string; the
    // screen must be in COSPLAY mode already.
    void InitModeCosplay(const std::string& dollData, int itemId, const UserCosplayData& entry);
    const CosplayProgress& Cosplay() const;
    const std::string& CosplayTarget() const;
    CosplayUI* GetCosplayUI() const { return cosplayUI; }

    // The check panel: confirming shows the cosplay result and stores the attempt.
    void ShowCosplayPanel(bool isShow);
    bool IsCosplayPanelShown() const;
    void OnClickExitLayoutCosplay();
    void OnClickCheckWinLoseCosplay();

    void ShowPKPanel(bool isShow);
    void OnClickBtnPK();
    void OnClickBtnEnterPK();
    void OnClickBtnExitPK();

    void OnClickCapture();
    void HandleShowCapture();
    void OnClickBackHomeDressUp();
    void OnClickBtnFreeDiamond();

    // Undo and redo of the play doll's dressing: every choice, mix and reset is one step, recorded by
    // whoever dressed the doll through RecordDressingStep once the action is over. A step back to an
    // item the player does not own is skipped. Unavailable while the buy panel is open.
    void RecordDressingStep();
    bool Undo();
    bool Redo();
    bool CanUndo() const;
    bool CanRedo() const;
    const OutfitHistory& History() const { return _history; }
    // The item of the link is unlocked or free (an empty link wears nothing and is always allowed).
    static bool OwnsItem(Configs::ITEM_TYPE type, const std::string& link);
    // Greys or restores the undo and redo buttons.
    void RefreshUndoButtons();
    // Marks the open list's button of what the doll wears (its first one when it wears nothing).
    void MarkWornItem();

    // Item clicks since the last tab change.
    int ChoiceItemCount() const { return _choiceItemCount; }
    void SetChoiceItemCount(int count) { _choiceItemCount = count; }

    CatalogueBtn* GetCatalogueBtn() const { return _currentCatalogueBtn; }
    DollController* GetDoll() const { return _dollGamePlay; }
    engine::Text* TxtGem() const { return _gemText; }
    ItemBtn* ChosenItem() const { return _itemChoose; }
    const std::vector<ItemBtn*>& ItemButtons() const { return _listButtonItems; }
    const std::vector<CatalogueBtn*>& Catalogues() const { return _listCatalouge; }
    PageView* GetPageView() const { return _pageView; }
    engine::ScrollView* ItemList() const { return _scrListItem; }
    // The item type of the open tab; none while no tab is open.
    std::optional<Configs::ITEM_TYPE> OpenTabType() const { return _openTabType; }
    // Opening a tab sets it; tests without tabs set it themselves.
    void SetOpenTabType(std::optional<Configs::ITEM_TYPE> type) { _openTabType = type; }
    // The list position marked chosen; -1 when none.
    int SelectedItemIndex() const { return _selectedItemIndex; }

    // Sizes the lower area for a canvas of that height.
    void SizeLowerArea(float canvasHeight);

    void Bind(engine::PrefabBinder& binder) override;
    void Start() override;
    void Update(float deltaTime) override;
    void OnDestroy() override;

private:
    // Puts an outfit of the history on the play doll as a dressing change: the open list marks what
    // is now worn and a cosplay counts each changed type as a pick.
    void WearFromHistory(const OutfitHistory::Outfit& target);
    // A player's pick of the item with that name number (-1: nothing worn), counted in COSPLAY mode.
    void CheckCosplayPick(Configs::ITEM_TYPE type, int nameNumber);
    // Undo and redo take no step while the list is put away (buy, PK and cosplay panels).
    bool HistoryAvailable() const;
    void ShowGem();
    void ApplyModeLayout();
    void ResetTabBar();
    // The tab's type is one of the four backdrop kinds.
    static bool IsBackdropType(Configs::ITEM_TYPE type);
    void CreateTabs();
    ItemBtn* TakeButton(size_t index);
    void ChangeOpenTab(CatalogueBtn* btn);

    engine::Node* _itemBtn_Pref = nullptr;
    engine::Node* catalogueBtnPrefab = nullptr;
    engine::Text* _gemText = nullptr;
    Language* _txtMode = nullptr;
    DollController* _dollGamePlay = nullptr;
    engine::ScrollView* _topBtnsScrollView = nullptr;
    engine::Node* _content = nullptr;
    engine::Node* _catalogueContent = nullptr;
    engine::Node* layoutListItems = nullptr;
    engine::ScrollView* _scrListItem = nullptr;
    engine::Text* txtPriceDiamond = nullptr;
    engine::Node* layoutBuyItem = nullptr;
    engine::Node* layoutPKPanel = nullptr;
    engine::Button* _btnTakePhoto = nullptr;
    engine::Button* _btnPK = nullptr;
    engine::Button* _btnBack = nullptr;
    engine::Button* _btnMix = nullptr;
    engine::Button* _btnReset = nullptr;
    engine::Button* _btnUndo = nullptr;
    engine::Button* _btnRedo = nullptr;
    engine::Node* _undoDisabled = nullptr;
    engine::Node* _redoDisabled = nullptr;
    int _shortcutListener = 0;
    engine::Node* itemsControll = nullptr;
    BuyItemUseGemController* buyItemUseGemController = nullptr;
    PageView* _pageView = nullptr;
    CosplayUI* cosplayUI = nullptr;
    engine::Node* layoutCosplay = nullptr;
    CosplayPreview* _panelPreview = nullptr;
    DollController* _panelDoll = nullptr;
    engine::Node* _btnPrevTab = nullptr;
    engine::Node* _btnNextTab = nullptr;

    CatalogueBtn* _currentCatalogueBtn = nullptr;
    ItemBtn* _itemChoose = nullptr;
    std::vector<ItemBtn*> _listButtonItems;
    std::vector<CatalogueBtn*> _listCatalouge;
    Configs::GAME_MODE _gameMode = Configs::GAME_MODE::DRESS_UP;
    int _choiceItemCount = 0;
    std::string _oldSkin;
    ItemBtn* _oldItemBtn = nullptr;
    std::optional<Configs::ITEM_TYPE> _openTabType;
    int _selectedItemIndex = -1;
    OutfitHistory _history;
};
