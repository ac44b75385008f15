// A short effect object (the sparkle over a chosen item): its animation calls
// DestroyEffect when it has played, and the object goes 1 s later.
#pragma once

#include "engine/scene/Node.h"

class BlinkEffect : public engine::Node {
public:
    static constexpr float DESTROY_DELAY_SECONDS = 1.0f;

    explicit BlinkEffect(std::string name = "BlinkEffect") : Node(std::move(name)) {}
    const char* TypeName() const override { return "BlinkEffect"; }

    // Destroys the effect object DESTROY_DELAY_SECONDS of game time from now (once, however often called).
    void DestroyEffect();

private:
    bool _destroying = false;
};
