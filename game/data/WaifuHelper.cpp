/*
 * Keeps one reachable object per helper class, draws weighted indices and steps volume fades. A
 * constructor makes the newest object the instance, and a destructor clears it only if it is still
 * the one held. FadeInAudio and FadeOutAudio take a first Step at once and store the fade only if
 * it goes on; Update then passes frame times to Advance, which calls Step until it returns false.
 */
#include "game/data/WaifuHelper.h"

#include <cmath>
#include <limits>

#include "engine/app/App.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Random.h"
#include "engine/resources/Prefab.h"

// ---- Kurumi

Kurumi::Kurumi() : engine::Node("Kurumi") {
    _instance = this;
}

Kurumi::~Kurumi() {
    // If a replacement was created before this object goes, the instance is already the new one
    // and must stay set.
    if (_instance == this)
        _instance = nullptr;
}

void Kurumi::Bind(engine::PrefabBinder& binder) {
    binder.Bind(this, "BlockScreen", _blockScreen);
}

void Kurumi::BlockUI(bool isBlock) {
    if (_blockScreen)
        _blockScreen->SetActive(isBlock);
}

bool Kurumi::IsBlocking() const {
    return _blockScreen && _blockScreen->ActiveSelf();
}

// ---- Kurisu

Kurisu::Kurisu() : engine::Node("Kurisu") {
    _instance = this;
}

Kurisu::~Kurisu() {
    if (_instance == this)
        _instance = nullptr;
}

int Kurisu::GetRandomWeightedIndex(const std::vector<float>& weights) const {
    return GetRandomWeightedIndex(weights, engine::Random::Engine());
}

int Kurisu::GetRandomWeightedIndex(const std::vector<float>& weights, engine::Random& random) {
    if (weights.empty())
        return -1;
    float sum = 0;
    for (size_t i = 0; i < weights.size(); ++i) {
        const float w = weights[i];
        if (w == std::numeric_limits<float>::infinity())
            return static_cast<int>(i);
        if (w >= 0 && !std::isnan(w))
            sum += w;
    }
    const float r = random.Range(0.0f, 1.0f);
    float total = 0;
    for (size_t i = 0; i < weights.size(); ++i) {
        const float w = weights[i];
        if (!(w > 0))  // zero, negative and NaN
            continue;
        // Weights 1 and 3 give shares 0.25 and 0.75: a draw of 0.2 picks index 0, a draw of 0.6
        // picks index 1. Only positive weights get here, so sum is above 0.
        total += w / sum;
        if (total >= r)
            return static_cast<int>(i);
    }
    return -1;
}

// ---- Miku

Miku::Miku() : engine::Node("Miku") {
    _instance = this;
}

Miku::~Miku() {
    if (_instance == this)
        _instance = nullptr;
}

namespace {

float LastFrameSeconds() {
    engine::App* app = engine::RunContext::Current().app;
    return app ? app->GetTime().unscaledDeltaTime : 0.0f;
}

}  // namespace

void Miku::FadeInAudio(engine::AudioSource* audioSource, float FadeTime) {
    _fade.reset();
    if (!audioSource)
        return;
    audioSource->SetVolume(0);
    audioSource->Play();
    // A zero or negative time becomes a tiny one, since Step divides by it.
    Fade fade{audioSource, FadeTime > 0 ? FadeTime : 1e-6f, 1.0f, true, 0};
    if (Step(fade, LastFrameSeconds()))
        _fade = fade;
}

void Miku::FadeOutAudio(engine::AudioSource* audioSource, float FadeTime) {
    _fade.reset();
    if (!audioSource)
        return;
    // The volume is read before the first step lowers it, because it sizes each step and is put
    // back at the end.
    Fade fade{audioSource, FadeTime > 0 ? FadeTime : 1e-6f, audioSource->Volume(), false, 0};
    if (Step(fade, LastFrameSeconds()))
        _fade = fade;
}

bool Miku::Step(Fade& fade, float frameSeconds) {
    engine::AudioSource* source = fade.source;
    if (fade.fadeIn) {
        if (source->Volume() < 1.0f) {
            // The factors 0.2 and 5 cancel out: 0.02 s of a 2 s fade adds 0.01.
            source->SetVolume(source->Volume() + 0.2f * frameSeconds / fade.fadeTime * 5.0f);
            return true;
        }
        source->SetVolume(1.0f);
        return false;
    }
    if (source->Volume() > 0.0f) {
        source->SetVolume(source->Volume() - fade.startVolume * frameSeconds / fade.fadeTime);
        return true;
    }
    // Stopping comes first, so the restored volume is not heard.
    source->Stop();
    source->SetVolume(fade.startVolume);
    return false;
}

void Miku::Advance(float frameSeconds) {
    if (!_fade)
        return;
    // With frames of 0.016 s, the first falls short of 0.02 and the second makes 0.032, so every
    // other frame steps, by its own 0.016 s and not by the sum.
    _fade->sinceStep += frameSeconds;
    // A small tolerance so float frame sums land on the step a person expects.
    if (_fade->sinceStep + 1e-6f < STEP_SECONDS)
        return;
    _fade->sinceStep = 0;
    if (!Step(*_fade, frameSeconds))
        _fade.reset();
}

void Miku::Update(float deltaTime) {
    engine::App* app = engine::RunContext::Current().app;
    Advance(app ? app->GetTime().unscaledDeltaTime : deltaTime);
}
