// The player's profile: the name (edited in place), the avatar picture
// (tap it to choose another) and four statistics: matches, items owned,
// win rate and leaderboard rank. The statistics refresh whenever a gift
// unlocks an item.
//
// Prefab: Panel/InputFieldPlayerName (InputField, limit 20), Panel/BtnAvatar
// (child Avatar, the picture), Panel/Stats/TxtTotalMatch,
// TxtTotalItemUnlocked, TxtWinRate, TxtRanking.
#pragma once

#include <string>

#include "game/shell/Popup.h"

namespace engine {
class Image;
class InputField;
class Text;
}  // namespace engine

class PopupProfileController : public Popup {
public:
    PopupProfileController() : Popup("PopupProfileController") {}
    const char* TypeName() const override { return "PopupProfileController"; }

    // Fills the statistics, then the name and picture.
    void Init();
    void UpdatePlayerInfo();
    void RefreshUI();
    void UpdatePlayerName() { RefreshUI(); }

    void OnClickBtnAvatar();
    void OnStartEditName();
    void OnEndEditName();

    // NumWin * 100 / (NumWin + NumLose), whole percent, fraction dropped; 0 without a win.
    static int WinRate(int numWin, int numLose);
    // Items whose state is UNLOCK or FREE, over every type.
    static int CountOwnedItems();

    engine::InputField* NameField() const { return _inputFieldPlayerName; }

    void Bind(engine::PrefabBinder& binder) override;
    void Start() override;

private:
    engine::InputField* _inputFieldPlayerName = nullptr;
    engine::Image* _imgAvatar = nullptr;
    engine::Text* _txtTotalMatch = nullptr;
    engine::Text* _txtTotalItemUnlocked = nullptr;
    engine::Text* _txtWinRate = nullptr;
    engine::Text* _txtRanking = nullptr;
    bool _subscribed = false;
};
