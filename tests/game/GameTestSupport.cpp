/*
 * Gives each game test a clean world and takes it down again. Setup clears the game's shared state
 * and running tweens, then installs the assets, an empty preference store, a settable clock and a
 * log sink that keeps warnings and worse. Tests move animation time by hand through the frame
 * pump, which leaves the wall clock where it was.
 */
#include "GameTestSupport.h"

#include "engine/tween/TweenManager.h"
#include "game/data/GameClock.h"
#include "game/shell/GameBoot.h"

namespace gametest {

std::time_t Utc(int year, int month, int day, int hour, int minute, int second) {
    std::tm tm{};
    // tm counts years from 1900 and months from zero, so March 2024 goes in as 124 and 2.
    tm.tm_year = year - 1900;
    tm.tm_mon = month - 1;
    tm.tm_mday = day;
    tm.tm_hour = hour;
    tm.tm_min = minute;
    tm.tm_sec = second;
    return timegm(&tm);
}

void GameTest::SetUp() {
    GameBoot::ResetForTesting();
    engine::TweenManager::Instance().KillAll();
    _resources = std::make_unique<engine::Resources>(DOLL_ASSET_DIR, nullptr);
    _runContext.emplace();
    _runContext->Use(_resources.get());
    _prefs = std::make_unique<RecordingPrefs>();
    _runContext->Use(_prefs.get());
    _now = Utc(2024, 3, 5);
    GameClock::SetNowForTesting([this] { return _now; });
    auto lines = _lines;
    engine::SetLogSink([lines](engine::LogLevel level, const std::string& tag, const std::string& message) {
        if (level >= engine::LogLevel::Warning)
            lines->push_back(tag + ": " + message);
    });
}

void GameTest::TearDown() {
    engine::TweenManager::Instance().KillAll();
    GameBoot::ResetForTesting();
    engine::SetLogSink(nullptr);
    GameClock::SetNowForTesting(nullptr);
    // The context was given raw pointers to the store and the assets, so it goes before both.
    _runContext.reset();
    _prefs.reset();
    _resources.reset();
}

void GameTest::Pump(double seconds, float dt, const std::vector<engine::Node*>& nodes) {
    // Rounded to the nearest whole frame, so float error in dt cannot drop one.
    const int frames = static_cast<int>(seconds / dt + 0.5);
    for (int i = 0; i < frames; ++i) {
        engine::TweenManager::Instance().Update(dt, dt);
        for (engine::Node* node : nodes)
            node->Update(dt);
    }
}

int GameTest::Logged(const std::string& text) const {
    int n = 0;
    for (const auto& line : *_lines)
        n += line.find(text) != std::string::npos ? 1 : 0;
    return n;
}

}  // namespace gametest
