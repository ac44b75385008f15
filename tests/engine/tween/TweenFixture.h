// Shared fixture for the tween tests: a clean TweenManager per test, a frame
// stepper on the virtual clock, and an event log to compare against.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/tween/Tweens.h"

namespace engine::testing {

class TweenTest : public ::testing::Test {
protected:
    void SetUp() override {
        TweenManager::Instance().KillAll();
        _previousSink =
            SetLogSink([this](LogLevel level, const std::string& tag, const std::string& message) {
                if (level >= LogLevel::Warning && tag == "Tween")
                    warnings.push_back(message);
            });
    }
    void TearDown() override {
        TweenManager::Instance().KillAll();
        SetLogSink(_previousSink);
        // A test that expects warnings checks and clears them itself.
        EXPECT_TRUE(warnings.empty()) << ::testing::PrintToString(warnings);
    }

    // Runs frames of `dt` seconds with timeScale 1.
    static void Step(float dt, int frames = 1) {
        for (int i = 0; i < frames; ++i)
            TweenManager::Instance().Update(dt, dt);
    }
    // Runs frames with scaled time frozen (timeScale 0).
    static void StepPaused(float unscaledDt, int frames = 1) {
        for (int i = 0; i < frames; ++i)
            TweenManager::Instance().Update(0.0f, unscaledDt);
    }

    // Warnings logged so far, cleared.
    size_t TakeWarnings() {
        size_t count = warnings.size();
        warnings.clear();
        return count;
    }

    std::function<void()> Note(std::string event) {
        return [this, event = std::move(event)] { log.push_back(event); };
    }

    std::vector<std::string> log;
    std::vector<std::string> warnings;

private:
    LogSink _previousSink;
};

}  // namespace engine::testing
