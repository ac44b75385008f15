#include "engine/tween/TweenManager.h"

namespace engine {

TweenManager& TweenManager::Instance() {
    static TweenManager instance;
    return instance;
}

void TweenManager::Update(float, float) {}
void TweenManager::KillAll() {}

}  // namespace engine
