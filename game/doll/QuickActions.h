// The two quick actions beside the play doll. Mix dresses it in a random
// outfit and Reset puts it back into the default outfit; each spends one of
// a stored count, and with none left a rewarded advert gives three more
// (that click changes nothing on the doll).
//
// Prefab (ButtonMix / ButtonReset, both Buttons): children HasQuantity (the
// count badge) with TxtQuantity, IconAds (the advert badge).
#pragma once

#include "engine/ui/Button.h"

namespace engine {
class Text;
}

class QuickActionButton : public engine::Button {
public:
    using Button::Button;
    // Shows the stored count: the count badge above 0, the advert badge at 0 or below.
    void ShowQuantity();
    void Start() override;
    void Bind(engine::PrefabBinder& binder) override;

protected:
    virtual int Count() const = 0;
    virtual void SetCount(int count) = 0;
    // Rewarded advert for three more; the doll stays as it is.
    void RefillByAdvert(const char* earnedEvent, int amount);

    engine::Node* imgHasQuantity = nullptr;
    engine::Node* imgIconAds = nullptr;
    engine::Text* txtQuantity = nullptr;
};

class ButtonMix : public QuickActionButton {
public:
    explicit ButtonMix(std::string name = "ButtonMix");
    const char* TypeName() const override { return "ButtonMix"; }
    void OnClickUseMix();

protected:
    int Count() const override;
    void SetCount(int count) override;
};

class ButtonReset : public QuickActionButton {
public:
    explicit ButtonReset(std::string name = "ButtonReset");
    const char* TypeName() const override { return "ButtonReset"; }
    void OnClickUseReset();

protected:
    int Count() const override;
    void SetCount(int count) override;
};
