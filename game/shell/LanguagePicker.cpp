/*
 * Turns taps on the language buttons into language changes and keeps the "Selected" marks in step.
 * A tap goes to Localization, whose change event comes back to UpdateSelection, so a change made
 * elsewhere moves the mark too. Bind has to run before the first LateUpdate, since it records the
 * position that the pinning scales from.
 */
#include "game/shell/LanguagePicker.h"

#include <string>

#include "engine/resources/Prefab.h"
#include "engine/ui/Button.h"
#include "game/shell/LanguageEvent.h"
#include "game/shell/Localization.h"
#include "game/shell/SFXManager.h"

LanguagePicker::LanguagePicker(std::string name) : engine::Node(std::move(name)) {}

// The listener captures this, so it must leave the hub before the object is gone.
LanguagePicker::~LanguagePicker() {
    if (_listening)
        LanguageEvent::StopListening(Localization::CHANGE_LANG, this);
}

void LanguagePicker::Bind(engine::PrefabBinder& binder) {
    for (int i = 0; i < Localization::LANGUAGE_COUNT; ++i) {
        const std::string name = "Lang" + std::to_string(i);
        auto& button = _buttons[static_cast<size_t>(i)];
        if (binder.Bind(this, name, button)) {
            button->AddListener([this, i] { OnClickLanguage(i); });
            binder.Bind(this, name + "/Selected", _selected[static_cast<size_t>(i)]);
        }
    }
    _home = Rect().anchoredPosition;
}

void LanguagePicker::OnEnable() {
    // The flag keeps a second enable from adding a second listener; with no hub yet, the next
    // enable tries again.
    if (!_listening && LanguageEvent::Existing()) {
        _listening = true;
        LanguageEvent::StartListening(Localization::CHANGE_LANG, this, [this] { UpdateSelection(); });
    }
    UpdateSelection();
}

void LanguagePicker::OnClickLanguage(int langId) {
    if (SFXManager* sfx = SFXManager::Instance())
        sfx->PlaySound(Configs::SOUND_INDEX::BUTTON);
    if (Localization* localization = Localization::Instance())
        localization->ChangeLanguage(langId);
    // Sets the mark even when no listener was registered.
    UpdateSelection();
}

void LanguagePicker::UpdateSelection() {
    const int current = Localization::CurrentLanguage();
    for (int i = 0; i < Localization::LANGUAGE_COUNT; ++i) {
        if (engine::Node* mark = _selected[static_cast<size_t>(i)])
            mark->SetActive(i == current);
    }
}

void LanguagePicker::LateUpdate(float) {
    if (!_panel && Parent())
        _panel = Parent()->Find("Panel");
    if (!_panel)
        return;
    // Pinned to the panel as if it were inside it, so the popup opens as one piece.
    const engine::Vec2 centre = _panel->Rect().anchoredPosition;
    const engine::Vec2 scale = _panel->Rect().localScale;
    alpha = _panel->alpha;
    // With home x 100, centre x 20 and scale 0.5 this gives 20 + 80 * 0.5 = 60.
    Rect().anchoredPosition = {centre.x + (_home.x - centre.x) * scale.x,
                               centre.y + (_home.y - centre.y) * scale.y};
    Rect().localScale = scale;
}
