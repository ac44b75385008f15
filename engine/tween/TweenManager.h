// Runs every live top-level tween and sequence once a frame.
//
// A tween or sequence registers itself here when it is created and gets its
// first step from the next Update call: one created between frames (by a
// node's Update, a click) starts on the next frame with that frame's time, and
// one created inside an Update (by a tween's callback) is not touched by that
// Update either, so it also starts on the next frame. The first step starts it
// even when its clock did not move (timeScale 0): OnStart fires, the start value
// is read, and a zero-length tween completes.
//
// Animations appended to a sequence leave this list: their sequence drives them.
// Finished ones are dropped at the end of each Update; no allocation happens per
// animation per frame.
#pragma once

#include <cstddef>
#include <memory>
#include <vector>

namespace engine {

class Node;
namespace detail {
class Animation;
}

class TweenManager {
public:
    static TweenManager& Instance();
    // dt: scaled seconds; unscaledDt: real seconds (tweens marked unscaled use it).
    void Update(float dt, float unscaledDt);
    // Stops every animation without callbacks.
    void KillAll();
    // Stops the animations whose target is `target` (nested steps included);
    // with complete, top-level ones jump to their end first. Returns how many.
    int KillTarget(const Node* target, bool complete = false);
    // Top-level animations that are still running or waiting to start.
    size_t ActiveCount() const;

    void Register(std::shared_ptr<detail::Animation> animation);

private:
    std::vector<std::shared_ptr<detail::Animation>> _animations;
    bool _updating = false;
};

}  // namespace engine
