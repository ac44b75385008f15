// The play screen all three modes share. For now it shows its mode and a back
// button that returns home through the interstitial gate; the doll, the
// catalogue and the mode panels grow here.
#pragma once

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

    void Bind(engine::PrefabBinder& binder) override;

private:
    void OnBack();

    engine::Button* _btnBack = nullptr;
    engine::Text* _txtMode = nullptr;
    Configs::GAME_MODE _mode = Configs::GAME_MODE::DRESS_UP;
};
