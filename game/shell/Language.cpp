/*
 * Keeps a label's text in step with the language table. The label is named by key or by position;
 * TextId turns a key into a position on demand, and Refresh looks up the string, fills in the
 * argument and sets the text. The setters refresh at once, while ApplyProps only stores the values
 * for a later Refresh, such as the one in OnEnable. The first activation with a hub present also
 * registers for language changes, and the destructor ends that registration.
 */
#include "game/shell/Language.h"

#include <algorithm>
#include <cmath>

#include <nlohmann/json.hpp>

#include "engine/resources/Prefab.h"
#include "engine/resources/PrefabJson.h"
#include "game/shell/LanguageEvent.h"
#include "game/shell/Localization.h"

Language::Language(std::string name) : engine::Text(std::move(name)) {}

Language::~Language() {
    if (_listening)
        LanguageEvent::StopListening(Localization::CHANGE_LANG, this);
}

// A negative id is not treated as resolved, so a key that could not be looked up yet is tried
// again on the next call.
int Language::TextId() {
    if (_textId < 0 && !_textKey.empty()) {
        if (Localization* localization = Localization::Instance())
            _textId = localization->IdOf(_textKey);
    }
    return _textId;
}

void Language::SetTextId(int textId) {
    _textId = textId;
    // The key must go too: with a negative id, TextId would otherwise resolve the old key again.
    _textKey.clear();
    Refresh();
}

void Language::SetTextKey(std::string key) {
    _textKey = std::move(key);
    _textId = -1;
    Refresh();
}

void Language::SetTextArg(std::string arg) {
    _textArg = std::move(arg);
    Refresh();
}

void Language::Refresh() {
    Localization* localization = Localization::Instance();
    if (!localization)
        return;
    const int id = TextId();
    std::string text = id >= 0            ? localization->GetStr(id)
                       : _textKey.empty() ? std::string()
                                          : localization->GetStr(_textKey);  // logs the unknown key once
    // Only the first "{0}" is replaced: "Day {0}" with "3" becomes "Day 3". An empty argument
    // removes the marker.
    if (size_t at = text.find("{0}"); at != std::string::npos)
        text.replace(at, 3, _textArg);
    SetText(std::move(text));
}

void Language::Listen() {
    // Labels built before the hub (a layout on its own in a tool) join when they are next shown.
    if (_listening || !LanguageEvent::Existing())
        return;
    _listening = true;
    LanguageEvent::StartListening(Localization::CHANGE_LANG, this, [this] { Refresh(); });
}

void Language::OnEnable() {
    Listen();
    _isFirstLoad = false;
    Refresh();
}

void Language::ApplyProps(const nlohmann::json& props, engine::PrefabContext& context) {
    engine::Text::ApplyProps(props, context);
    if (auto it = props.find("textId"); it != props.end()) {
        if (it->is_string() && !it->get<std::string>().empty()) {
            _textKey = it->get<std::string>();
            // Drops the old position so that the new key is looked up.
            _textId = -1;
        } else if (it->is_number_integer() && it->get<long long>() >= 0 && it->get<long long>() < (1 << 20)) {
            _textId = it->get<int>();
            _textKey.clear();
        } else {
            context.Error("props.textId must be a text key or a non-negative text id");
        }
    }
    _textArg = engine::PropString(props, "textArg", _textArg, context);
    if (!props.contains("bestFit"))
        SetBestFit(true);
    if (!props.contains("minSize") && !props.contains("maxSize")) {
        // Font size 40 gives a range of 24 to 40. Size 30 would give 18, so MIN_FIT_SIZE raises it
        // to 22. At size 20 the outer min lowers 22 to 20, which keeps the minimum from passing
        // the maximum. This needs the font size that Text::ApplyProps has already read.
        const int floor = std::max(MIN_FIT_SIZE, static_cast<int>(std::lround(FontSize() * MIN_FIT_SCALE)));
        SetBestFitRange(std::min(floor, FontSize()), FontSize());
    }
}
