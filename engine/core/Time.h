// Frame time. Advanced once a frame by the App; in tests and tools by a
// fixed step (the virtual clock), so runs repeat exactly.
#pragma once

#include <cstdint>

namespace engine {

struct Time {
    float deltaTime = 0.0f;             // seconds, scaled by timeScale
    float unscaledDeltaTime = 0.0f;     // seconds
    float timeScale = 1.0f;             // 0 pauses scaled time
    double time = 0.0;                  // scaled seconds since start
    double unscaledTime = 0.0;          // unscaled seconds since start
    double realtimeSinceStartup = 0.0;  // seconds since start, virtual in fixed-step runs
    uint64_t frameCount = 0;

    void Advance(float unscaledSeconds) {
        unscaledDeltaTime = unscaledSeconds;
        deltaTime = unscaledSeconds * timeScale;
        unscaledTime += unscaledSeconds;
        realtimeSinceStartup += unscaledSeconds;
        time += deltaTime;
        ++frameCount;
    }
};

}  // namespace engine
