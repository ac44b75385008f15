// The first loading cover: backdrop, progress bar, a row of random avatars.
// Its own clock runs while IsStart; the bar is full at _loadingTime (10 s
// unless an early-end event moves it), then the cover finishes and removes
// itself for the rest of the run.
//
// Early ends (every caller first checks Instance()):
//   no network at start             DecreaseTimeLoading(3)
//   remote config says no open ad   DecreaseTimeLoading(3)   (service layer hook)
//   app-open ad failed / opened / closed   3 / 0 / 1
//   consent information received    IsStart = false (the bar freezes)
//   consent form dismissed          DecreaseTimeLoading(10, ignoreCheck = true)
// Whoever must know the cover is done subscribes to onFinished; the cover
// itself knows none of them.
// Without ignoreCheck only the first call counts: it consumes the ad layer's
// loading-complete flag.
#pragma once

#include <functional>
#include <vector>

#include "engine/render/Sprite.h"
#include "engine/scene/Node.h"
#include "engine/ui/Text.h"

class ArtImage;

class LoadingUI : public engine::Node {
public:
    static constexpr float LOADING_TIME = 10.0f;
    static constexpr const char* LOADING_TEXT = "loading_percent";
    static constexpr float NO_NETWORK_SECONDS = 3.0f;

    LoadingUI();
    ~LoadingUI() override;
    const char* TypeName() const override { return "LoadingUI"; }

    // The live cover; null once it has finished.
    static LoadingUI* Instance() { return _instance; }

    // Starts the cover: empty bar, clock running, avatars drawn, 3 s when offline.
    void LoadingScreen();
    // Makes the bar finish timeAdd seconds of cover clock from now.
    void DecreaseTimeLoading(float timeAdd, bool ignoreCheck = false);

    bool IsStart() const { return _isStart; }
    void SetIsStart(bool isStart) { _isStart = isStart; }
    bool IsLoadingComplete = false;
    // The "finished" notice: raised once when the bar is full, just before the
    // cover removes itself (GameManager marks loading done here).
    std::vector<std::function<void()>> onFinished;
    float LoadingTime() const { return _loadingTime; }
    float LoadingTimeTracking() const { return _loadingTimeTracking; }

    ArtImage* _loadingProgress = nullptr;
    engine::Text* _txtLoading = nullptr;
    std::vector<ArtImage*> _listAvatar;
    std::vector<engine::SpritePtr> _listSpriteAvatar;

    // One frame of the cover clock (Update passes the frame time).
    void Tick(float deltaTime);
    void Update(float deltaTime) override;
    void Bind(engine::PrefabBinder& binder) override;

private:
    void Finish();

    float _loadingTime = LOADING_TIME;
    float _loadingTimeTracking = 0;
    bool _isStart = false;
    bool _finished = false;
    static inline LoadingUI* _instance = nullptr;
};
