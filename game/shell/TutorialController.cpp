/*
 * Shows or hides an overlay and a hand as a pair, following a stored flag in UserData. Both nodes
 * are looked up from the parent by paths that ApplyProps can replace, so the props have to be
 * applied before Bind.
 */
#include "game/shell/TutorialController.h"

#include "engine/resources/Prefab.h"
#include "game/data/UserData.h"

void TutorialController::ApplyProps(const nlohmann::json& props, engine::PrefabContext& /*context*/) {
    if (props.contains("blackPanel") && props["blackPanel"].is_string())
        _blackPanelPath = props["blackPanel"].get<std::string>();
    if (props.contains("handTut") && props["handTut"].is_string())
        _handTutPath = props["handTut"].get<std::string>();
}

void TutorialController::Bind(engine::PrefabBinder& binder) {
    if (!Parent())
        return binder.Error("TutorialController must sit in the home screen");
    binder.Bind(Parent(), _blackPanelPath, _blackPanel);
    binder.Bind(Parent(), _handTutPath, _handTut);
    ShowBoth(false);
}

void TutorialController::ShowBoth(bool isShow) {
    if (_blackPanel)
        _blackPanel->SetActive(isShow);
    if (_handTut)
        _handTut->SetActive(isShow);
}

void TutorialController::Init() {
    ShowBoth(false);
    UserData* user = UserData::Instance();
    if (user && user->IsShowTut())
        ShowBoth(true);
}

void TutorialController::EndTut() {
    // Without user data the pair is still hidden, but nothing is stored.
    if (UserData* user = UserData::Instance())
        user->SetIsShowTut(false);
    ShowBoth(false);
}

bool TutorialController::IsShowing() const {
    // Asking the hand is enough because ShowBoth switches both nodes together; a missing hand
    // reads as not showing.
    return _handTut && _handTut->ActiveSelf();
}
