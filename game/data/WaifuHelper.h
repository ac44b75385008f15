// Three small scene helpers reached through a class-level Instance set when
// each is created: Kurumi blocks input under a full-screen cover, Kurisu picks
// weighted random indices, Miku fades audio sources in and out.
#pragma once

#include <optional>
#include <vector>

#include "engine/scene/Node.h"

namespace engine {
class AudioSource;
class Random;
}  // namespace engine

class Kurumi : public engine::Node {
public:
    Kurumi();
    ~Kurumi() override;
    const char* TypeName() const override { return "Kurumi"; }
    static Kurumi* Instance() { return _instance; }

    // Shows (true) or hides the cover that catches every touch; nothing hides it on its own.
    void BlockUI(bool isBlock);
    bool IsBlocking() const;

    void Bind(engine::PrefabBinder& binder) override;

private:
    engine::Node* _blockScreen = nullptr;
    static inline Kurumi* _instance = nullptr;
};

class Kurisu : public engine::Node {
public:
    Kurisu();
    ~Kurisu() override;
    const char* TypeName() const override { return "Kurisu"; }
    static Kurisu* Instance() { return _instance; }

    // An index into weights, or -1 when none can be chosen. The first +infinity wins without a
    // draw; zero, negative and NaN weights are never chosen.
    int GetRandomWeightedIndex(const std::vector<float>& weights) const;
    static int GetRandomWeightedIndex(const std::vector<float>& weights, engine::Random& random);

private:
    static inline Kurisu* _instance = nullptr;
};

class Miku : public engine::Node {
public:
    // Fade steps are at least this far apart (seconds of real time); each adds one frame's share.
    static constexpr float STEP_SECONDS = 0.02f;

    Miku();
    ~Miku() override;
    const char* TypeName() const override { return "Miku"; }
    static Miku* Instance() { return _instance; }

    // From silence to full volume, playing the source. Cancels any running fade.
    void FadeInAudio(engine::AudioSource* audioSource, float FadeTime);
    // To silence, then stops the source and puts its volume back. Cancels any running fade.
    void FadeOutAudio(engine::AudioSource* audioSource, float FadeTime);
    bool IsFading() const { return _fade.has_value(); }
    void StopFades() { _fade.reset(); }

    // One frame of `frameSeconds` real time (Update passes the App's unscaled frame time).
    void Advance(float frameSeconds);
    void Update(float deltaTime) override;

private:
    struct Fade {
        engine::AudioSource* source = nullptr;
        float fadeTime = 1;
        float startVolume = 1;
        bool fadeIn = true;
        float sinceStep = 0;
    };
    // One step with the last frame's duration; false once the fade has ended.
    bool Step(Fade& fade, float frameSeconds);

    std::optional<Fade> _fade;
    static inline Miku* _instance = nullptr;
};
