// The play screen all three modes share. For now it shows its mode and a back
// button that returns home through the interstitial gate; the doll, the
// catalogue and the mode panels grow here.
#pragma once

#include <optional>

#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "game/data/Configs.h"
#include "game/data/Singleton.h"

class GamePlay : public Singleton<GamePlay> {
public:
    const char* TypeName() const override { return "GamePlay"; }

    void Show(bool isShow) { SetActive(isShow); }
    void SetGameMode(Configs::GAME_MODE mode);
    Configs::GAME_MODE GameMode() const { return _mode; }

    // The item type of the open catalogue tab; none while no tab is open.
    std::optional<Configs::ITEM_TYPE> OpenTabType() const { return _openTabType; }
    void SetOpenTabType(std::optional<Configs::ITEM_TYPE> type) { _openTabType = type; }
    // Marks the item at list position `index` of the open tab as chosen.
    void UpdateSelectItemPreview(int index) { _selectedItemIndex = index; }
    // The list position marked chosen; -1 when none.
    int SelectedItemIndex() const { return _selectedItemIndex; }

    void Bind(engine::PrefabBinder& binder) override;

private:
    void OnBack();

    engine::Button* _btnBack = nullptr;
    engine::Text* _txtMode = nullptr;
    Configs::GAME_MODE _mode = Configs::GAME_MODE::DRESS_UP;
    std::optional<Configs::ITEM_TYPE> _openTabType;
    int _selectedItemIndex = -1;
};
