#include "game/shell/Home.h"

#include "engine/resources/Prefab.h"
#include "game/doll/DollController.h"
#include "game/shell/GameManager.h"
#include "game/shell/MainView.h"
#include "game/shell/SFXManager.h"
#include "game/shell/Transition.h"

namespace {

void RunTransition(void (MainView::*show)()) {
    if (SFXManager* sfx = SFXManager::Instance())
        sfx->PlaySound(Configs::SOUND_INDEX::BUTTON);
    GameManager* manager = GameManager::Instance();
    Transition* transition = manager ? manager->TransitionEffect() : nullptr;
    auto switchView = [show] {
        if (MainView* view = MainView::Instance())
            (view->*show)();
    };
    if (transition)
        transition->MoveIn(switchView, Transition::DEFAULT_LOADING_TIME);
    else
        switchView();
}

}  // namespace

void Home::Bind(engine::PrefabBinder& binder) {
    if (binder.Bind(this, "BtnBattle", _btnBattle))
        _btnBattle->AddListener([this] { OnBattle(); });
    if (binder.Bind(this, "BtnDressUp", _btnDressUp))
        _btnDressUp->AddListener([this] { OnDressUp(); });
    if (binder.Bind(this, "Doll", _doll)) {
        _doll->ResetSkin();
        _doll->SetIdleAnim();
    }
}

void Home::OnBattle() {
    RunTransition(&MainView::ShowBattle);
}

void Home::OnDressUp() {
    RunTransition(&MainView::ShowDressUp);
}
