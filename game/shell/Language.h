// A label that shows one text id of the table in the current language and
// refreshes itself on "change_lang" and whenever it becomes active.
//
// Layouts name the id by its key: {"type": "Language", "props": {"textId":
// "home_battle", ...}} (a number is taken as the position). "textArg" fills
// a "{0}" in the text. Unless the layout says otherwise the label shrinks
// to fit its box (best fit from its font size down to MIN_FIT_SCALE of it),
// because the same box holds every language.
#pragma once

#include <string>

#include "engine/ui/Text.h"

class Language : public engine::Text {
public:
    static constexpr float MIN_FIT_SCALE = 0.6f;
    static constexpr int MIN_FIT_SIZE = 22;

    explicit Language(std::string name = "Language");
    ~Language() override;
    const char* TypeName() const override { return "Language"; }

    // The position in the table, resolving the key on first use; -1 for none.
    int TextId();
    const std::string& TextKey() const { return _textKey; }
    void SetTextId(int textId);
    void SetTextKey(std::string key);
    void SetTextArg(std::string arg);

    // Sets the text to the id's string in the current language.
    void Refresh();
    bool IsFirstLoad() const { return _isFirstLoad; }

    void OnEnable() override;
    // Text's props, and textId (key or number), textArg.
    void ApplyProps(const nlohmann::json& props, engine::PrefabContext& context) override;

private:
    void Listen();

    int _textId = -1;
    std::string _textKey;
    std::string _textArg;
    bool _isFirstLoad = true;
    bool _listening = false;
};
