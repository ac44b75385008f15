/*
 * Plays a short scale animation on the doll when it is pressed and reports the press to the tap
 * task. The two parts are independent: the squash needs the home view to be showing, while the
 * task advances on each press.
 */
#include "game/doll/TouchDollController.h"

#include "engine/resources/Prefab.h"
#include "engine/tween/Tweens.h"
#include "game/data/TaskAdvance.h"
#include "game/shell/Home.h"
#include "game/shell/MainView.h"
#include "sdk/SDKManager.h"

TouchDollController::TouchDollController(std::string name) : Button(std::move(name)) {
    SetTransition(Transition::None);
    // Hooked to pointer down rather than to a click, so the doll reacts before the finger lifts.
    onPointerDown.push_back([this] { OnClickPointerDown(); });
}

void TouchDollController::ApplyProps(const nlohmann::json& props, engine::PrefabContext& context) {
    Button::ApplyProps(props, context);
    if (props.contains("doll") && props["doll"].is_string())
        _charPath = props["doll"].get<std::string>();
}

void TouchDollController::Bind(engine::PrefabBinder& binder) {
    Button::Bind(binder);
    if (Parent())
        binder.Bind(Parent(), _charPath, _char);
}

void TouchDollController::OnDisable() {
    Button::OnDisable();
    mySeq.Kill();
    mySeq = engine::Sequence();
}

void TouchDollController::OnClickPointerDown() {
    NimbrelSDK::SDKManager::AddTrackingEvent("ev_home_tap_character");
    MainView* view = MainView::Instance();
    if (view && view->IsShowHome() && _char) {
        // Ends the squash of an earlier tap, so that two sequences never drive the doll's scale
        // together.
        mySeq.Kill();
        mySeq = engine::Sequence::Create();
        // The steps take 0.35 s in total and end at 0.8, so the doll's resting scale has to be 0.8
        // to finish where it began.
        mySeq.Append(engine::DOScale(_char, 0.7f, 0.1f))
            .Append(engine::DOScale(_char, 0.85f, 0.15f))
            .Append(engine::DOScale(_char, 0.8f, 0.1f))
            .SetTarget(_char);
    }
    Home* home = Home::Instance();
    bool completed = false;
    if (AdvanceTapTask(&completed)) {
        if (home && home->HandTutTouch())
            home->HandTutTouch()->SetActive(false);
        if (completed && home)
            home->ShowHideNotiTask();
    }
}
