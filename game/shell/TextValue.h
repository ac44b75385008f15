// A number label that counts to a new value over one second, showing the
// ceiling of the value in between, or snaps to it.
#pragma once

#include "engine/ui/Text.h"

class TextValue : public engine::Text {
public:
    static constexpr float COUNT_SECONDS = 1.0f;

    explicit TextValue(std::string name = "TextValue");
    const char* TypeName() const override { return "TextValue"; }

    void SetValue(int value, bool isSnap = false);
    int Value() const { return _value; }
    bool IsCounting() const { return _counting; }

    // One frame of the count (Update passes the frame time).
    void Tick(float deltaTime);
    void Update(float deltaTime) override;

private:
    void Show();

    int _value = 0;
    bool _counting = false;
    int _start = 0;
    int _target = 0;
    float _elapsed = 0;
};
