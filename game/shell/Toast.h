// A short floating message: it pops, drifts up and fades, then destroys
// itself. All on real time.
#pragma once

#include <string>

#include "engine/scene/Node.h"

namespace engine {
class Text;
}

class Toast : public engine::Node {
public:
    static constexpr float DEFAULT_HEIGHT = 300.0f;
    static constexpr float DEFAULT_TIME = 2.0f;

    Toast() : engine::Node("Toast") {}
    const char* TypeName() const override { return "Toast"; }

    void ShowToast(const std::string& mess, float height = DEFAULT_HEIGHT, float time = DEFAULT_TIME);
    const std::string& Message() const;
    float Duration() const { return _duration; }

    void Bind(engine::PrefabBinder& binder) override;

private:
    engine::Text* _text = nullptr;
    float _duration = DEFAULT_TIME;
};
