#include "engine/tween/TweenManager.h"

#include <algorithm>

#include "engine/core/Log.h"
#include "engine/tween/Animation.h"

namespace engine {

namespace {
constexpr const char* kTag = "Tween";
}  // namespace

TweenManager& TweenManager::Instance() {
    static TweenManager instance;
    return instance;
}

void TweenManager::Register(std::shared_ptr<detail::Animation> animation) {
    if (animation)
        _animations.push_back(std::move(animation));
}

void TweenManager::Update(float dt, float unscaledDt) {
    if (_updating) {
        LOG_WARN(kTag, "Update called from inside a tween callback; ignored");
        return;
    }
    _updating = true;
    // Animations registered during this pass land past `count` and wait for the next one.
    const size_t count = _animations.size();
    for (size_t i = 0; i < count; ++i) {
        // The vector may grow (and move its storage) under the callbacks; the
        // animation itself stays owned by its slot until the sweep below.
        detail::Animation* animation = _animations[i].get();
        if (animation->IsFinished() || animation->IsNested() || animation->paused)
            continue;
        if (!animation->CheckAlive())
            continue;
        animation->Advance(animation->unscaled ? unscaledDt : dt);
    }
    _updating = false;
    // No callback runs now, so the finished ones can drop theirs.
    for (auto& animation : _animations) {
        if (animation->IsFinished() && !animation->IsNested())
            animation->Release();
    }
    std::erase_if(_animations, [](const std::shared_ptr<detail::Animation>& animation) {
        return animation->IsFinished() || animation->IsNested();
    });
}

void TweenManager::KillAll() {
    for (auto& animation : _animations)
        animation->MarkKilled();
    if (!_updating)
        _animations.clear();
}

int TweenManager::KillTarget(const Node* target, bool complete) {
    if (!target)
        return 0;
    int killed = 0;
    // Completing runs callbacks that may register or kill animations: walk a snapshot by index.
    for (size_t i = 0; i < _animations.size(); ++i) {
        std::shared_ptr<detail::Animation> animation = _animations[i];
        if (animation->IsFinished() || animation->IsNested())
            continue;
        if (animation->Target() == target) {
            if (complete)
                animation->Complete();
            if (!animation->IsFinished())
                animation->MarkKilled();
            ++killed;
        } else {
            killed += animation->KillNested(target);
        }
    }
    return killed;
}

size_t TweenManager::ActiveCount() const {
    return static_cast<size_t>(std::count_if(
        _animations.begin(), _animations.end(),
        [](const auto& animation) { return !animation->IsFinished() && !animation->IsNested(); }));
}

}  // namespace engine
