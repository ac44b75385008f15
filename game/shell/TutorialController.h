// The one-step first-start tutorial: a dark overlay and a hand pointing at
// the home screen's battle button, shown on every home visit until the
// player enters battle, then never again (UserData::IsShowTut, stored).
//
// Prefab: children BlackPanel and HandTut (paths set by the props
// "blackPanel" and "handTut" from the parent, defaults "BlackPanel" and "HandTut").
#pragma once

#include <string>

#include "game/data/Singleton.h"

class TutorialController : public Singleton<TutorialController> {
public:
    const char* TypeName() const override { return "TutorialController"; }

    // Hides the overlay and the hand, then shows both while the tutorial is pending.
    void Init();
    // Ends the tutorial for good and hides it.
    void EndTut();
    bool IsShowing() const;

    void ApplyProps(const nlohmann::json& props, engine::PrefabContext& context) override;
    void Bind(engine::PrefabBinder& binder) override;

private:
    void ShowBoth(bool isShow);

    std::string _blackPanelPath = "BlackPanel";
    std::string _handTutPath = "HandTut";
    engine::Node* _blackPanel = nullptr;
    engine::Node* _handTut = nullptr;
};
