// The home view: for now the player's doll idling in the default outfit and
// the mode buttons, each running the 2-second transition into its play
// switch. The full home screen grows here.
#pragma once

#include "engine/ui/Button.h"
#include "game/data/Singleton.h"
#include "game/shell/FromToHome.h"

class DollController;

class Home : public Singleton<Home> {
public:
    const char* TypeName() const override { return "Home"; }

    void Show(bool isShow) { SetActive(isShow); }
    // Refreshes the view for where the player comes from.
    void ShowHome(FromToHome fromToHome) { _lastFrom = fromToHome; }
    FromToHome LastFrom() const { return _lastFrom; }

    DollController* GetDoll() const { return _doll; }

    void Bind(engine::PrefabBinder& binder) override;

private:
    void OnBattle();
    void OnDressUp();

    engine::Button* _btnBattle = nullptr;
    engine::Button* _btnDressUp = nullptr;
    DollController* _doll = nullptr;
    FromToHome _lastFrom = FromToHome::Loading;
};
