// Makes the home doll answer a tap with a squash and counts the taps for the
// doll-tapping daily task. A Button over the doll's body; prop "doll": the
// path from the parent to the doll it squashes.
#pragma once

#include <string>

#include "engine/tween/Sequence.h"
#include "engine/ui/Button.h"

class TouchDollController : public engine::Button {
public:
    explicit TouchDollController(std::string name = "TouchDollController");
    const char* TypeName() const override { return "TouchDollController"; }

    void OnClickPointerDown();

    void OnDisable() override;
    void ApplyProps(const nlohmann::json& props, engine::PrefabContext& context) override;
    void Bind(engine::PrefabBinder& binder) override;

private:
    engine::Node* _char = nullptr;
    std::string _charPath = "Doll";
    engine::Sequence mySeq;
};
