/*
 * Moves a label from its present number to a new one over a fixed time, or sets it at once.
 * SetValue only records the start and target; Update then advances the count through Tick.
 */
#include "game/shell/TextValue.h"

#include <algorithm>
#include <cmath>
#include <string>

TextValue::TextValue(std::string name) : engine::Text(std::move(name)) {}

void TextValue::SetValue(int value, bool isSnap) {
    _counting = false;
    if (isSnap) {
        _value = value;
        Show();
        return;
    }
    // Starting from the number now shown lets a new value arrive in mid-count without a jump.
    _start = _value;
    _target = value;
    _elapsed = 0;
    _counting = true;
}

void TextValue::Tick(float deltaTime) {
    if (!_counting)
        return;
    _elapsed += deltaTime;
    const float t = std::clamp(_elapsed / COUNT_SECONDS, 0.0f, 1.0f);
    // Counting from 10 to 20, a quarter of a second gives 12.5, shown as 13.
    _value =
        static_cast<int>(std::ceil(static_cast<double>(_start) + t * static_cast<double>(_target - _start)));
    Show();
    if (t >= 1.0f) {
        _value = _target;
        Show();
        _counting = false;
    }
}

void TextValue::Update(float deltaTime) {
    Tick(deltaTime);
}

void TextValue::Show() {
    SetText(std::to_string(_value));
}
