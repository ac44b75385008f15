// The language choice in the settings popup: one button per language
// ("Lang0".."Lang4", by Configs::LANGUAGE_TYPE), each naming its language in
// that language, the current one marked by its "Selected" child. Tapping one
// changes the language at once (also the one already chosen: every label
// refreshes).
//
// It sits at the popup's root, beside "Panel" (a stable path), and moves,
// scales and fades with the panel as the popup opens and closes.
#pragma once

#include <array>

#include "engine/scene/Node.h"

namespace engine {
class Button;
}

class LanguagePicker : public engine::Node {
public:
    explicit LanguagePicker(std::string name = "Languages");
    ~LanguagePicker() override;
    const char* TypeName() const override { return "LanguagePicker"; }

    void OnClickLanguage(int langId);
    // Marks the current language.
    void UpdateSelection();

    engine::Button* LangButton(int langId) const { return _buttons[static_cast<size_t>(langId)]; }

    void Bind(engine::PrefabBinder& binder) override;
    void OnEnable() override;
    void LateUpdate(float deltaTime) override;

private:
    std::array<engine::Button*, 5> _buttons{};
    std::array<engine::Node*, 5> _selected{};
    engine::Node* _panel = nullptr;
    engine::Vec2 _home;
    bool _listening = false;
};
