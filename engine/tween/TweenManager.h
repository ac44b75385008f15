// Runs every live tween and sequence once a frame.
#pragma once

namespace engine {

class TweenManager {
public:
    static TweenManager& Instance();
    // dt: scaled seconds; unscaledDt: real seconds (tweens marked unscaled use it).
    void Update(float dt, float unscaledDt);
    void KillAll();
};

}  // namespace engine
