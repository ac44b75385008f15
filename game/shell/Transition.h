// The short cover shown while the game switches between home and play screen:
// a backdrop, a row of random avatars, "Loading..." and a bar that fills over
// the loading time. The callback runs at the end while the cover still hides
// the screen, then the cover goes. A new MoveIn restarts it and drops the
// earlier callback; hiding it by other means stops its sequence.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "engine/render/Sprite.h"
#include "engine/tween/Sequence.h"
#include "engine/ui/Text.h"

class ArtImage;

class Transition : public engine::Node {
public:
    static constexpr float DEFAULT_LOADING_TIME = 2.0f;

    Transition();
    const char* TypeName() const override { return "Transition"; }

    void MoveIn(std::function<void()> callBack, float loadingTime = DEFAULT_LOADING_TIME);
    bool IsRunning() const { return sequence.IsActive(); }

    ArtImage* imgBarProgress = nullptr;
    engine::Text* txtLoading = nullptr;
    std::vector<ArtImage*> listAvatar;
    std::vector<engine::SpritePtr> listSpriteAvatar;

    void Bind(engine::PrefabBinder& binder) override;
    void OnDisable() override;

private:
    engine::Sequence sequence;
};
